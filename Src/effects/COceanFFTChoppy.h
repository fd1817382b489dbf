#pragma once
// The ocean with its horizontal displacement: crests lean and gather into sharp peaks, the
// troughs between them widen. The choppiness scales the displacement; its sign says which way.
#include "effects/COceanFFT.h"

class COceanFFTChoppy : public COceanFFT {
 public:
  COceanFFTChoppy(float choppiness, int log2X, int log2Z, float amplitude, float windX, float windZ, float patchX,
                  float patchZ);

  // Also the displacements' spectra: -i k/|k| times the value, 0 at k = 0.
  void SetSpectrumValue(int index, float kx, float kz, float k, const Complex& value) override {
    COceanFFT::SetSpectrumValue(index, kx, kz, k, value);
    // The table holds the choppiness over |k| at each place of the grid, 0 at k = 0: the
    // transform is linear, so the choppiness may scale the spectrum rather than the field.
    float scale = m_choppinessOverK[index];
    // (0, -kx / k) x value, without the complex product's zero terms.
    float sx = -kx * scale, sz = -kz * scale;
    m_dx[index] = Complex(-sx * value.imag(), sx * value.real());
    m_dz[index] = Complex(-sz * value.imag(), sz * value.real());
  }
  // Also the displacements: their real parts are the x and z offsets.
  void Transform() override;

  const Complex* GetDisplacementX() const { return m_dx.data(); }
  const Complex* GetDisplacementZ() const { return m_dz.data(); }

 protected:
  void UpdateSpectrum(float seconds) override;

 private:
  // Texels [begin, end) of turned row i, whose mirrors lie in another row, the run's texels
  // and their mirrors each in one piece of their rows: SetSpectrumValue several at a time.
  void FillRun(int i, int begin, int end);

  std::vector<Complex> m_dx;
  std::vector<Complex> m_dz;
  std::vector<float> m_choppinessOverK;
};
