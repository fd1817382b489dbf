#pragma once
// A periodic height field of ocean waves over a patch of the sea: random amplitudes under the
// wind's spectrum, each wave moving at the speed deep water gives it, summed by one inverse FFT
// per frame. Texel (row i, column j) holds the wave vector (dkx (j - nx/2), dkz (i - ny/2)).
#include <complex>
#include <vector>

#include "core/CFFT2D.h"
#include "effects/OceanSpectrum.h"

class COceanFFT {
 public:
  using Complex = std::complex<float>;

  // Grids of 2^log2X columns (along x) by 2^log2Z rows (along z); the patch sizes are the
  // world lengths one period of the field spans.
  COceanFFT(int log2X, int log2Z, float amplitude, float windX, float windZ, float patchX, float patchZ);
  virtual ~COceanFFT() = default;
  COceanFFT(const COceanFFT&) = delete;
  COceanFFT& operator=(const COceanFFT&) = delete;

  // Stores the spectrum's value for the wave vector (kx, kz) of length k at its place in the
  // transform's grid: the texel's, moved by half the grid each way.
  virtual void SetSpectrumValue(int index, float, float, float, const Complex& value) { m_h[index] = value; }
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
  void SetLoopPeriod(float seconds);

  int GetSizeX() const { return m_nx; }
  int GetSizeZ() const { return m_nz; }
  const Complex* GetHeights() const { return m_h.data(); }
  const Complex* GetInitialSpectrum() const { return m_h0.data(); }
  float GetStepX() const { return m_dkx; }
  float GetStepZ() const { return m_dkz; }

 protected:
  // Every texel's value at the time, through SetSpectrumValue. Each ocean runs the loop made
  // for its own SetSpectrumValue, which then joins the loop instead of being called per texel.
  virtual void UpdateSpectrum(float seconds);
  // The phase turns of row i's waves at the time, for the row's texels.
  void TurnRow(int i, float seconds) {
    SinCosRow(&m_frequency[static_cast<size_t>(i) * m_nx], seconds, m_nx, m_sine.data(), m_cosine.data());
  }
  // Texels [begin, end) of a turned row i, and their mirrors, through SetSpectrumValue.
  template <typename Ocean>
  void FillTexels(Ocean& ocean, int i, int begin, int end);
  // For oceans that fill runs of texels themselves.
  const Complex* GetInitial(int row, int column) const { return &m_h0[static_cast<size_t>(row) * m_nx + column]; }
  const float* GetCosines() const { return m_cosine.data(); }
  const float* GetSines() const { return m_sine.data(); }
  Complex* GetSpectrum() { return m_h.data(); }
  // The texel's place in the transform's grid. The texels put k = 0 at the centre, the
  // transform at its origin: moved by half the grid each way, every wave keeps its value and
  // the field comes out centred, with no sign (-1)^(i + j) left to apply to it.
  int TransformIndex(int row, int column) const {
    return ((row + m_nz / 2) & (m_nz - 1)) * m_nx + ((column + m_nx / 2) & (m_nx - 1));
  }
  void Execute(Complex* grid) { m_plan.Execute(reinterpret_cast<float*>(grid)); }

  int m_nx, m_nz;

 private:
  // Each wave's length of k and angular frequency, for the rows Update visits.
  void ComputeFrequencies();

  float m_amplitude;
  float m_windX, m_windZ;
  int m_log2X, m_log2Z;
  float m_dkx, m_dkz;
  float m_loopPeriod = 0.0f;
  std::vector<float> m_waveNumber;
  std::vector<float> m_frequency;
  std::vector<float> m_sine, m_cosine;  // the turns of the row being filled
  std::vector<Complex> m_h0;
  std::vector<Complex> m_h;
  CFFT2D m_plan;
};

template <typename Ocean>
void COceanFFT::FillTexels(Ocean& ocean, int i, int begin, int end) {
  int mirrorRow = (m_nz - i) & (m_nz - 1);
  float kz = m_dkz * static_cast<float>(i - m_nz / 2);
  for (int j = begin; j < end; ++j) {
    float kx = m_dkx * static_cast<float>(j - m_nx / 2);
    int index = i * m_nx + j, mirrorColumn = (m_nx - j) & (m_nx - 1);
    int mirror = mirrorRow * m_nx + mirrorColumn;
    float c = m_cosine[j], s = m_sine[j];
    // h0(k) e + conj(h0(-k)) conj(e), with e = (c, s), multiplied out.
    const Complex& own = m_h0[index];
    const Complex& opposite = m_h0[mirror];
    Complex value((own.real() + opposite.real()) * c - (own.imag() + opposite.imag()) * s,
                  (own.real() - opposite.real()) * s + (own.imag() - opposite.imag()) * c);
    float k = m_waveNumber[index];
    ocean.Ocean::SetSpectrumValue(TransformIndex(i, j), kx, kz, k, value);
    // The mirror makes the grid Hermitian, so that the field comes out real.
    if (i != m_nz / 2) {
      ocean.Ocean::SetSpectrumValue(TransformIndex(mirrorRow, mirrorColumn), -kx, -kz, k,
                                    Complex(value.real(), -value.imag()));
    }
  }
}
