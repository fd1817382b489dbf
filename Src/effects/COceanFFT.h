#pragma once
// A periodic height field of ocean waves over a patch of the sea: random amplitudes under the
// wind's spectrum, each wave moving at the speed deep water gives it, summed by one inverse FFT
// per frame. Texel (row i, column j) holds the wave vector (dkx (j - nx/2), dkz (i - ny/2)).
#include <complex>
#include <vector>

#include "core/CFFT2D.h"

class COceanFFT {
 public:
  using Complex = std::complex<float>;

  // Grids of 2^log2X columns (along x) by 2^log2Z rows (along z); the patch sizes are the
  // world lengths one period of the field spans.
  COceanFFT(int log2X, int log2Z, float amplitude, float windX, float windZ, float patchX, float patchZ);
  virtual ~COceanFFT() = default;
  COceanFFT(const COceanFFT&) = delete;
  COceanFFT& operator=(const COceanFFT&) = delete;

  // Stores the spectrum's value at the texel, whose wave vector is (kx, kz) of length k.
  virtual void SetSpectrumValue(int index, float kx, float kz, float k, Complex value);
  // Turns the stored spectrum into the field: heights are then the real parts of GetHeights.
  virtual void Transform();

  // New random amplitudes, two Gaussian draws per texel, row by row.
  void InitSpectrum();
  // The field at the time in seconds.
  void Update(float seconds);
  // A 24-bit picture of nx x ny pixels, each grey level the low byte of the whole part of
  // scale x (height - minimum); false when the file cannot be written.
  bool SaveBumpTga(const char* fileName, float scale, float minimum) const;
  // 0 lets each wave run at its own frequency. A period rounds every frequency to whole turns
  // in it, so that the field at t + period is the field at t.
  void SetLoopPeriod(float seconds) { m_loopPeriod = seconds; }

  int GetSizeX() const { return m_nx; }
  int GetSizeZ() const { return m_nz; }
  const Complex* GetHeights() const { return m_h.data(); }
  const Complex* GetInitialSpectrum() const { return m_h0.data(); }
  float GetStepX() const { return m_dkx; }
  float GetStepZ() const { return m_dkz; }

 protected:
  // Multiplies entry (i, j) by (-1)^(i + j) x factor: the transform's origin is the grid's
  // centre texel, where k = 0 lies.
  void CentreAndScale(Complex* grid, float factor) const;
  void Execute(Complex* grid) { m_plan.Execute(reinterpret_cast<float*>(grid)); }

  int m_nx, m_nz;

 private:
  float Frequency(float k) const;

  float m_amplitude;
  float m_windX, m_windZ;
  int m_log2X, m_log2Z;
  float m_dkx, m_dkz;
  float m_loopPeriod = 0.0f;
  std::vector<Complex> m_h0;
  std::vector<Complex> m_h;
  CFFT2D m_plan;
};
