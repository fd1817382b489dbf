#include "effects/CSpectralCurve.h"

#include <algorithm>

namespace {
constexpr int kLowestWavelength = 350;
constexpr int kHighestWavelength = 800;
}  // namespace

float CSpectralCurve::AverageUpTo(float wavelength) const {
  if (wavelength <= kLowestWavelength) return 0.0f;
  float sum = 0.0f;
  int samples = 0;
  for (int nm = kLowestWavelength; nm < wavelength; ++nm, ++samples) sum += Evaluate(float(nm));
  return sum * (wavelength - kLowestWavelength) / float(samples);
}

float CSpectralCurve::Maximum() const {
  float highest = Evaluate(float(kLowestWavelength));
  for (int nm = kLowestWavelength + 1; nm <= kHighestWavelength; ++nm)
    highest = std::max(highest, Evaluate(float(nm)));
  return highest;
}

CRegularSpectralCurve::CRegularSpectralCurve(const float* samples, int count, float lowest,
                                             float highest)
    : m_samples(samples, samples + count), m_lowest(lowest), m_highest(highest) {}

float CRegularSpectralCurve::Evaluate(float wavelength) const {
  if (m_samples.empty() || wavelength < m_lowest || wavelength > m_highest) return 0.0f;
  if (m_samples.size() == 1) return m_samples[0];
  float position = (wavelength - m_lowest) / (m_highest - m_lowest) * float(m_samples.size() - 1);
  size_t index = std::min(size_t(position), m_samples.size() - 1);
  float fraction = position - float(index);
  // At the highest wavelength the fraction is 0 and there is no upper sample.
  if (fraction <= 1e-8f || index + 1 >= m_samples.size()) return m_samples[index];
  return m_samples[index] + fraction * (m_samples[index + 1] - m_samples[index]);
}

CIrregularSpectralCurve::CIrregularSpectralCurve(const float* wavelengths, const float* amplitudes,
                                                 int count)
    : m_wavelengths(wavelengths, wavelengths + count), m_amplitudes(amplitudes, amplitudes + count) {}

float CIrregularSpectralCurve::Evaluate(float wavelength) const {
  if (m_amplitudes.empty()) return 0.0f;
  if (wavelength <= m_wavelengths.front()) return m_amplitudes.front();
  if (wavelength >= m_wavelengths.back()) return m_amplitudes.back();
  size_t upper = size_t(std::upper_bound(m_wavelengths.begin(), m_wavelengths.end(), wavelength) -
                        m_wavelengths.begin());
  size_t lower = upper - 1;
  float t = (wavelength - m_wavelengths[lower]) / (m_wavelengths[upper] - m_wavelengths[lower]);
  return m_amplitudes[lower] + t * (m_amplitudes[upper] - m_amplitudes[lower]);
}
