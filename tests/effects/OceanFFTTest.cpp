// The ocean's random amplitudes, its spectrum and one step of the field, each against a
// computation of its own: the polar method by hand, the spectrum's formula in double precision
// and a direct inverse DFT of the same spectrum.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <complex>
#include <vector>

#include "effects/COceanFFTChoppy.h"
#include "effects/OceanSpectrum.h"
#include "platform/crt/Rand.h"

namespace {

using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

TEST(OceanSpectrum, GaussianDrawsComeInPairsFromThePolarMethod) {
  crt::srand(7);
  // The same draws by hand: pairs of uniform values in (-1, 1) until one falls inside the circle.
  double u1, u2, s;
  do {
    u1 = 2.0 * crt::rand() / 32767.0 - 1.0;
    u2 = 2.0 * crt::rand() / 32767.0 - 1.0;
    s = u1 * u1 + u2 * u2;
  } while (s >= 1.0);
  double factor = std::sqrt(-2.0 * std::log(s) / s);
  int nextRand = crt::rand();

  crt::srand(7);
  GaussianRandom random;
  EXPECT_NEAR(random.Next(), u1 * factor, 1e-5);
  EXPECT_NEAR(random.Next(), u2 * factor, 1e-5);  // the kept half, drawing nothing
  EXPECT_EQ(crt::rand(), nextRand);

  double sum = 0, squares = 0;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) {
    double value = random.Next();
    sum += value;
    squares += value * value;
  }
  EXPECT_NEAR(sum / kDraws, 0.0, 0.03);
  EXPECT_NEAR(squares / kDraws, 1.0, 0.05);
}

double phillips(double a, double kx, double kz, double wx, double wz) {
  double k2 = kx * kx + kz * kz, w2 = wx * wx + wz * wz;
  double l = w2 / 9.81;
  double along = kx * wx + kz * wz;
  return a * std::exp(-1.0 / (k2 * l * l)) / (k2 * k2) * along * along / (k2 * w2);
}

// The row of phase turns goes four at a time: each lane must give the one-at-a-time answer to
// the bit, across quarter turns, halfway roundings of the turn count and phases where every
// float is whole; the odd end of a short row goes one at a time.
TEST(OceanSpectrum, FourPhasesAtOnceMatchOneAtATimeToTheBit) {
  const float kPhases[] = {0.0f,        -0.0f,     1.5707963f, 1.5707964f, -1.5707964f, 3.1415927f,
                           3.1415925f,  9.424778f, 6.2831855f, 3.1415927e3f, -2.5e4f,    1.0e5f,
                           5.2707e7f,   6.0e7f,    -8.4e7f,    1.0e20f,      0.3f,       -0.7f};
  constexpr int kCount = sizeof kPhases / sizeof kPhases[0];  // not a multiple of four
  for (float seconds : {1.0f, 0.37f, 1234.5f}) {
    std::array<float, kCount> sine{}, cosine{};
    SinCosRow(kPhases, seconds, kCount, sine.data(), cosine.data());
    for (int j = 0; j < kCount; ++j) {
      float s, c;
      SinCos(kPhases[j] * seconds, s, c);
      EXPECT_EQ(std::bit_cast<uint32_t>(sine[j]), std::bit_cast<uint32_t>(s)) << kPhases[j] << " x " << seconds;
      EXPECT_EQ(std::bit_cast<uint32_t>(cosine[j]), std::bit_cast<uint32_t>(c)) << kPhases[j] << " x " << seconds;
    }
  }
}

TEST(OceanSpectrum, PhillipsFollowsTheWindAndIsCalmWithoutIt) {
  for (const auto& [a, kx, kz, wx, wz] : {std::array<float, 5>{0.0008f, 0.3f, -0.2f, 30, 10},
                                          std::array<float, 5>{2.0f, 0.05f, 0.02f, 8, 0}}) {
    double expected = phillips(a, kx, kz, wx, wz);
    EXPECT_NEAR(PhillipsSpectrum(a, kx, kz, wx, wz), expected, 1e-6 * expected);
  }
  // Across the wind nothing rises; against it as much as with it.
  EXPECT_EQ(PhillipsSpectrum(1.0f, 0.0f, 0.5f, 30, 0), 0.0f);
  EXPECT_FLOAT_EQ(PhillipsSpectrum(1.0f, -0.5f, 0.0f, 30, 0), PhillipsSpectrum(1.0f, 0.5f, 0.0f, 30, 0));
  const struct {
    float amplitude, kx, kz, windX, windZ;
  } kCalm[] = {
      {0.0008f, 0.0f, 0.0f, 30, 10},    // k = 0
      {0.0008f, 0.3f, 0.1f, 0, 0},      // no wind: 0 / 0 otherwise
      {-0.0008f, 0.3f, 0.1f, 30, 10},   // a negative amplitude has no square root
      {NAN, 0.3f, 0.1f, 30, 10},
      {0.0008f, 0.3f, 0.1f, INFINITY, 10},
  };
  for (const auto& calm : kCalm)
    EXPECT_EQ(PhillipsSpectrum(calm.amplitude, calm.kx, calm.kz, calm.windX, calm.windZ), 0.0f)
        << calm.amplitude << " " << calm.windX;
}

// The grid's spectrum at time t, by the formula for every texel: its own wave and its mirror's.
std::vector<Complex> spectrumAt(const COceanFFT& ocean, double t) {
  int nx = ocean.GetSizeX(), nz = ocean.GetSizeZ();
  std::vector<Complex> values(static_cast<size_t>(nx) * nz);
  const auto* h0 = ocean.GetInitialSpectrum();
  for (int i = 0; i < nz; ++i) {
    for (int j = 0; j < nx; ++j) {
      double kx = ocean.GetStepX() * (j - nx / 2), kz = ocean.GetStepZ() * (i - nz / 2);
      double omega = std::sqrt(9.81 * std::hypot(kx, kz));
      Complex e = std::polar(1.0, omega * t);
      Complex mine(h0[i * nx + j]), mirror(h0[((nz - i) % nz) * nx + (nx - j) % nx]);
      values[i * nx + j] = mine * e + std::conj(mirror) * std::conj(e);
    }
  }
  return values;
}

// sum over (i, j) of the spectrum times the wave term, with k = 0 at the centre texel.
Complex inverseDft(const std::vector<Complex>& spectrum, int nx, int nz, int row, int column) {
  Complex sum = 0;
  for (int i = 0; i < nz; ++i)
    for (int j = 0; j < nx; ++j)
      sum += spectrum[i * nx + j] * std::polar(1.0, 2.0 * kPi * (double(i * row) / nz + double(j * column) / nx));
  return ((row + column) & 1) ? -sum : sum;
}

TEST(OceanFFT, OneStepMatchesADirectInverseDft) {
  crt::srand(3);
  constexpr float kChoppiness = -2.5f;
  COceanFFTChoppy ocean(kChoppiness, 3, 3, 0.5f, 6.0f, 2.0f, 30.0f, 20.0f);
  constexpr double kTime = 1.7;
  ocean.Update(static_cast<float>(kTime));
  int nx = ocean.GetSizeX(), nz = ocean.GetSizeZ();
  ASSERT_EQ(nx, 8);
  std::vector<Complex> spectrum = spectrumAt(ocean, kTime);
  // The displacements' spectra: -i k / |k| times the height's, none at k = 0. A texel of the
  // lower half is written as its mirror's conjugate with the mirror's wave vector turned round,
  // which differs from its own on the edge rows and columns, where k and -k are the same texel.
  std::vector<double> kx(spectrum.size()), kz(spectrum.size());
  for (int i = 0; i <= nz / 2; ++i)
    for (int j = 0; j < nx; ++j) {
      double ownX = ocean.GetStepX() * (j - nx / 2), ownZ = ocean.GetStepZ() * (i - nz / 2);
      kx[i * nx + j] = ownX, kz[i * nx + j] = ownZ;
      int mirror = ((nz - i) % nz) * nx + (nx - j) % nx;
      if (i != nz / 2) kx[mirror] = -ownX, kz[mirror] = -ownZ;
    }
  std::vector<Complex> sx(spectrum.size()), sz(spectrum.size());
  for (size_t t = 0; t < spectrum.size(); ++t) {
    double k = std::hypot(kx[t], kz[t]);
    if (k == 0) continue;
    sx[t] = Complex(0, -kx[t] / k) * spectrum[t];
    sz[t] = Complex(0, -kz[t] / k) * spectrum[t];
  }
  double rms = 0;
  for (int i = 0; i < nx * nz; ++i) rms += std::norm(ocean.GetHeights()[i]);
  rms = std::sqrt(rms / (nx * nz));
  ASSERT_GT(rms, 1e-3) << "a sea with waves";
  for (int row = 0; row < nz; ++row) {
    for (int column = 0; column < nx; ++column) {
      int at = row * nx + column;
      Complex height = inverseDft(spectrum, nx, nz, row, column);
      EXPECT_NEAR(ocean.GetHeights()[at].real(), height.real(), 1e-4 * rms) << row << "," << column;
      EXPECT_NEAR(ocean.GetHeights()[at].imag(), 0.0, 1e-4 * rms) << "heights come out real";
      EXPECT_NEAR(ocean.GetDisplacementX()[at].real(), kChoppiness * inverseDft(sx, nx, nz, row, column).real(),
                  1e-3 * rms);
      EXPECT_NEAR(ocean.GetDisplacementZ()[at].real(), kChoppiness * inverseDft(sz, nx, nz, row, column).real(),
                  1e-3 * rms);
    }
  }
}

TEST(OceanFFT, TheCentreTexelIsStillAndALoopPeriodRepeatsTheField) {
  crt::srand(11);
  COceanFFTChoppy ocean(-1.0f, 4, 4, 0.0008f, 30.0f, 10.0f, 100.0f, 100.0f);
  EXPECT_EQ(ocean.GetInitialSpectrum()[8 * 16 + 8], COceanFFT::Complex(0, 0)) << "k = 0";
  ocean.SetLoopPeriod(2.0f);
  ocean.Update(0.25f);
  std::vector<COceanFFT::Complex> first(ocean.GetHeights(), ocean.GetHeights() + 256);
  ocean.Update(1.25f);
  double moved = 0;
  for (int i = 0; i < 256; ++i) moved += std::abs(ocean.GetHeights()[i].real() - first[i].real());
  EXPECT_GT(moved, 1e-3) << "the waves run between";
  ocean.Update(2.25f);
  for (int i = 0; i < 256; ++i) EXPECT_NEAR(ocean.GetHeights()[i].real(), first[i].real(), 1e-4);
}

}  // namespace
