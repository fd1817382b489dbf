/*
 * Makes random starting amplitudes once, then for each requested time turns their phases and
 * transforms the result into heights in the same grid. The transform overwrites the spectrum, so
 * every Update fills the whole grid again from the starting amplitudes, which stay unchanged.
 * Changing the loop period alters only the frequencies, not the random amplitudes.
 */
#include "effects/COceanFFT.h"

#include <cmath>

#include "core/MathHelpers.h"
#include "core/TruncateSaturated.h"
#include "core/WriteTGA24.h"
#include "effects/OceanSpectrum.h"

namespace {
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
  ComputeFrequencies();
  InitSpectrum();
}

void COceanFFT::InitSpectrum() {
  GaussianRandom random;
  for (int i = 0; i < m_nz; ++i) {
    // Wave numbers are centred on zero: with 64 rows, i - 32 runs from -32 to 31.
    float kz = m_dkz * static_cast<float>(i - m_nz / 2);
    for (int j = 0; j < m_nx; ++j) {
      float kx = m_dkx * static_cast<float>(j - m_nx / 2);
      float r1 = random.Next();
      float r2 = random.Next();
      // The factor of one over root two splits the wave's power evenly between the real and
      // imaginary parts. A spectrum value of 8 gives a scale of 2.
      float scale = std::sqrt(PhillipsSpectrum(m_amplitude, kx, kz, m_windX, m_windZ)) * kHalfSqrt2;
      m_h0[static_cast<size_t>(i) * m_nx + j] = Complex(r2, r1) * scale;
    }
  }
}

void COceanFFT::SetLoopPeriod(float seconds) {
  m_loopPeriod = seconds;
  ComputeFrequencies();
}

void COceanFFT::ComputeFrequencies() {
  // Only rows 0 to nz/2 are needed, 33 of 64, because the others are filled as mirrors.
  m_frequency.resize(static_cast<size_t>(m_nz / 2 + 1) * m_nx);
  m_waveNumber.resize(m_frequency.size());
  m_sine.resize(m_nx);
  m_cosine.resize(m_nx);
  float turn = m_loopPeriod > 0.0f ? kTwoPi / m_loopPeriod : 0.0f;
  for (int i = 0; i <= m_nz / 2; ++i) {
    float kz = m_dkz * static_cast<float>(i - m_nz / 2);
    for (int j = 0; j < m_nx; ++j) {
      float kx = m_dkx * static_cast<float>(j - m_nx / 2);
      float k = std::sqrt(kx * kx + kz * kz), omega = std::sqrt(kGravity * k);
      m_waveNumber[static_cast<size_t>(i) * m_nx + j] = k;
      // With a period of 10 s a turn is about 0.628, so a frequency of 2.0 becomes 3 turns, about
      // 1.885. Waves slower than half a turn per period round to 0 and stand still.
      m_frequency[static_cast<size_t>(i) * m_nx + j] = turn > 0.0f ? std::round(omega / turn) * turn : omega;
    }
  }
}

void COceanFFT::Update(float seconds) {
  UpdateSpectrum(seconds);
  Transform();
}

void COceanFFT::UpdateSpectrum(float seconds) {
  for (int i = 0; i <= m_nz / 2; ++i) {
    // The sine and cosine buffers hold a single row, so each row must be turned right before it is
    // filled.
    TurnRow(i, seconds);
    FillTexels(*this, i, 0, m_nx);
  }
}

void COceanFFT::Transform() { Execute(m_h.data()); }

bool COceanFFT::SaveBumpTga(const char* fileName, float scale, float minimum) const {
  std::vector<unsigned char> pixels(m_h.size() * 3);
  for (size_t i = 0; i < m_h.size(); ++i) {
    // Values past 255 wrap rather than clamp: 300 becomes 44. The scale and minimum must map the
    // heights into 0 to 255 for a continuous picture.
    auto grey = static_cast<unsigned char>(TruncateSaturated(scale * (m_h[i].real() - minimum)) & 0xFF);
    pixels[3 * i] = pixels[3 * i + 1] = pixels[3 * i + 2] = grey;
  }
  return WriteTGA24(fileName, m_nx, m_nz, pixels.data()) == 1;
}
