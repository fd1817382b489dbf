#pragma once
// A spectral quantity as a function of wavelength in nanometres.
#include <vector>

class CSpectralCurve {
 public:
  virtual ~CSpectralCurve() = default;
  virtual float Evaluate(float wavelength) const = 0;
  // The integral from 350 nm up to the wavelength, summed at whole nanometres.
  virtual float AverageUpTo(float wavelength) const;
  // The largest value at whole nanometres from 350 to 800.
  virtual float Maximum() const;
};

// Samples spaced evenly from the lowest to the highest wavelength; 0 outside that range.
class CRegularSpectralCurve : public CSpectralCurve {
 public:
  CRegularSpectralCurve(const float* samples, int count, float lowest, float highest);
  float Evaluate(float wavelength) const override;

 private:
  std::vector<float> m_samples;
  float m_lowest, m_highest;
};

// Amplitudes at given wavelengths, in ascending order; the end amplitudes hold beyond them.
class CIrregularSpectralCurve : public CSpectralCurve {
 public:
  CIrregularSpectralCurve(const float* wavelengths, const float* amplitudes, int count);
  float Evaluate(float wavelength) const override;

 private:
  std::vector<float> m_wavelengths;
  std::vector<float> m_amplitudes;
};
