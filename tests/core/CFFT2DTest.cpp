#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "core/CFFT2D.h"

namespace {
using Complex = std::complex<double>;

// X[u][v] = sum over r, c of x[r][c] e^(sign 2 pi i (u r / rows + v c / columns)).
std::vector<Complex> naiveDft(const std::vector<float>& data, int rows, int columns, int sign) {
  std::vector<Complex> out(static_cast<size_t>(rows) * columns);
  for (int u = 0; u < rows; ++u)
    for (int v = 0; v < columns; ++v) {
      Complex sum;
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
          size_t i = static_cast<size_t>(r * columns + c);
          double phase = sign * 2 * std::numbers::pi * (double(u * r) / rows + double(v * c) / columns);
          sum += Complex(data[2 * i], data[2 * i + 1]) * std::polar(1.0, phase);
        }
      out[static_cast<size_t>(u * columns + v)] = sum;
    }
  return out;
}

std::vector<float> sampleData(int count) {
  std::vector<float> data(2 * static_cast<size_t>(count));
  for (size_t i = 0; i < data.size(); ++i) data[i] = std::sin(0.7f * i) + 0.25f * static_cast<float>(i % 5);
  return data;
}
}  // namespace

TEST(CFFT2D, AgreesWithANaiveDft) {
  struct Case {
    int log2RowLength, log2Rows, sign, exponent;
  } cases[] = {{3, 3, -1, -1}, {3, 3, 1, 1}, {3, 3, 0, 1}, {3, 2, -5, -1}, {1, 3, 2, 1}};
  for (const Case& c : cases) {
    int columns = 1 << c.log2RowLength, rows = 1 << c.log2Rows;
    std::vector<float> data = sampleData(rows * columns);
    std::vector<Complex> expected = naiveDft(data, rows, columns, c.exponent);
    CFFT2D fft;
    ASSERT_TRUE(fft.Create(c.log2RowLength, c.log2Rows, c.sign));
    fft.Execute(data.data());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(data[2 * i], expected[i].real(), 1e-3) << c.log2RowLength << c.log2Rows << " at " << i;
      EXPECT_NEAR(data[2 * i + 1], expected[i].imag(), 1e-3) << c.log2RowLength << c.log2Rows << " at " << i;
    }
  }
}

TEST(CFFT2D, RunsOnArraysOfAnyAlignmentAndAgain) {
  std::vector<float> buffer(2 + 2 * 64);
  std::vector<float> data = sampleData(64);
  std::copy(data.begin(), data.end(), buffer.begin() + 2);
  CFFT2D forward, backward;
  ASSERT_TRUE(forward.Create(3, 3, -1));
  ASSERT_TRUE(backward.Create(3, 3, 1));
  forward.Execute(buffer.data() + 2);
  backward.Execute(buffer.data() + 2);
  for (size_t i = 0; i < data.size(); ++i) EXPECT_NEAR(buffer[2 + i] / 64, data[i], 1e-4) << i;
}

TEST(CFFT2D, RefusesImpossibleSizesAndRunsNothingWithoutAPlan) {
  CFFT2D fft;
  EXPECT_FALSE(fft.Create(-1, 3, 1));
  EXPECT_FALSE(fft.Create(20, 20, 1));
  std::vector<float> data = sampleData(4);
  std::vector<float> before = data;
  fft.Execute(data.data());
  EXPECT_EQ(data, before);
  ASSERT_TRUE(fft.Create(1, 1, 1));
  fft.Destroy();
  fft.Execute(data.data());
  EXPECT_EQ(data, before);
}
