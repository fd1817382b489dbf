#include "effects/COceanFFT.h"

#include <cmath>

#include "core/TruncateSaturated.h"
#include "core/WriteTGA24.h"
#include "effects/OceanSpectrum.h"

namespace {
constexpr float kTwoPi = 6.2831855f;
constexpr float kGravity = 9.81f;
constexpr float kHalfSqrt2 = 0.70710677f;
}  // namespace

COceanFFT::COceanFFT(int log2X, int log2Z, float amplitude, float windX, float windZ, float patchX, float patchZ)
    : m_nx(1 << log2X),
      m_nz(1 << log2Z),
      m_amplitude(amplitude),
      m_windX(windX),
      m_windZ(windZ),
      m_log2X(log2X),
      m_log2Z(log2Z),
      m_dkx(kTwoPi / patchX),
      m_dkz(kTwoPi / patchZ),
      m_h0(static_cast<size_t>(m_nx) * m_nz),
      m_h(m_h0.size()) {
  m_plan.Create(m_log2X, m_log2Z, +1);
  InitSpectrum();
}

void COceanFFT::InitSpectrum() {
  GaussianRandom random;
  for (int i = 0; i < m_nz; ++i) {
    float kz = m_dkz * static_cast<float>(i - m_nz / 2);
    for (int j = 0; j < m_nx; ++j) {
      float kx = m_dkx * static_cast<float>(j - m_nx / 2);
      float r1 = random.Next();
      float r2 = random.Next();
      float scale = std::sqrt(PhillipsSpectrum(m_amplitude, kx, kz, m_windX, m_windZ)) * kHalfSqrt2;
      m_h0[static_cast<size_t>(i) * m_nx + j] = Complex(r2, r1) * scale;
    }
  }
}

float COceanFFT::Frequency(float k) const {
  float omega = std::sqrt(kGravity * k);
  if (m_loopPeriod <= 0.0f) return omega;
  float turn = kTwoPi / m_loopPeriod;
  return std::round(omega / turn) * turn;
}

void COceanFFT::Update(float seconds) {
  for (int i = 0; i <= m_nz / 2; ++i) {
    int mirrorRow = (m_nz - i) & (m_nz - 1);
    float kz = m_dkz * static_cast<float>(i - m_nz / 2);
    for (int j = 0; j < m_nx; ++j) {
      float kx = m_dkx * static_cast<float>(j - m_nx / 2);
      float k = std::sqrt(kx * kx + kz * kz);
      float phase = Frequency(k) * seconds;
      Complex e(std::cos(phase), std::sin(phase));
      int index = i * m_nx + j;
      int mirror = mirrorRow * m_nx + ((m_nx - j) & (m_nx - 1));
      Complex value = m_h0[index] * e + std::conj(m_h0[mirror]) * std::conj(e);
      SetSpectrumValue(index, kx, kz, k, value);
      // The mirror makes the grid Hermitian, so that the field comes out real.
      if (i != m_nz / 2) SetSpectrumValue(mirror, -kx, -kz, k, std::conj(value));
    }
  }
  Transform();
}

void COceanFFT::SetSpectrumValue(int index, float, float, float, Complex value) { m_h[index] = value; }

void COceanFFT::Transform() {
  Execute(m_h.data());
  CentreAndScale(m_h.data(), 1.0f);
}

void COceanFFT::CentreAndScale(Complex* grid, float factor) const {
  for (int i = 0; i < m_nz; ++i) {
    Complex* row = grid + static_cast<size_t>(i) * m_nx;
    float sign = (i & 1) ? -factor : factor;
    for (int j = 0; j < m_nx; ++j, sign = -sign) row[j] *= sign;
  }
}

bool COceanFFT::SaveBumpTga(const char* fileName, float scale, float minimum) const {
  std::vector<unsigned char> pixels(m_h.size() * 3);
  for (size_t i = 0; i < m_h.size(); ++i) {
    auto grey = static_cast<unsigned char>(TruncateSaturated(scale * (m_h[i].real() - minimum)) & 0xFF);
    pixels[3 * i] = pixels[3 * i + 1] = pixels[3 * i + 2] = grey;
  }
  return WriteTGA24(fileName, m_nx, m_nz, pixels.data()) == 1;
}
