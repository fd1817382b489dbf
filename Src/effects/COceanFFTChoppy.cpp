#include "effects/COceanFFTChoppy.h"

#include <cmath>

COceanFFTChoppy::COceanFFTChoppy(float choppiness, int log2X, int log2Z, float amplitude, float windX, float windZ,
                                 float patchX, float patchZ)
    : COceanFFT(log2X, log2Z, amplitude, windX, windZ, patchX, patchZ),
      m_dx(static_cast<size_t>(m_nx) * m_nz),
      m_dz(m_dx.size()),
      m_choppinessOverK(m_dx.size()) {
  for (int i = 0; i < m_nz; ++i) {
    float kz = GetStepZ() * static_cast<float>(i - m_nz / 2);
    for (int j = 0; j < m_nx; ++j) {
      float kx = GetStepX() * static_cast<float>(j - m_nx / 2);
      float k = std::sqrt(kx * kx + kz * kz);
      m_choppinessOverK[TransformIndex(i, j)] = k > 0.0f ? choppiness / k : 0.0f;
    }
  }
}

void COceanFFTChoppy::UpdateSpectrum(float seconds) { FillSpectrum(*this, seconds); }

void COceanFFTChoppy::Transform() {
  COceanFFT::Transform();
  Execute(m_dx.data());
  Execute(m_dz.data());
}
