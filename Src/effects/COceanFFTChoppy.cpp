#include "effects/COceanFFTChoppy.h"

COceanFFTChoppy::COceanFFTChoppy(float choppiness, int log2X, int log2Z, float amplitude, float windX, float windZ,
                                 float patchX, float patchZ)
    : COceanFFT(log2X, log2Z, amplitude, windX, windZ, patchX, patchZ),
      m_choppiness(choppiness),
      m_dx(static_cast<size_t>(m_nx) * m_nz),
      m_dz(m_dx.size()) {}

void COceanFFTChoppy::SetSpectrumValue(int index, float kx, float kz, float k, Complex value) {
  COceanFFT::SetSpectrumValue(index, kx, kz, k, value);
  if (k == 0.0f) {
    m_dx[index] = m_dz[index] = Complex(0.0f, 0.0f);
    return;
  }
  // (0, -kx / k) x value, without the complex product's zero terms.
  float sx = -kx / k, sz = -kz / k;
  m_dx[index] = Complex(-sx * value.imag(), sx * value.real());
  m_dz[index] = Complex(-sz * value.imag(), sz * value.real());
}

void COceanFFTChoppy::Transform() {
  COceanFFT::Transform();
  Execute(m_dx.data());
  Execute(m_dz.data());
  CentreAndScale(m_dx.data(), m_choppiness);
  CentreAndScale(m_dz.data(), m_choppiness);
}
