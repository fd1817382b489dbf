#include "effects/COceanFFTChoppy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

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

void COceanFFTChoppy::UpdateSpectrum(float seconds) {
  for (int i = 0; i <= m_nz / 2; ++i) {
    TurnRow(i, seconds);
    // Rows 0 and nz/2 are their own mirrors, and in every row the texels at columns 0 and
    // nx/2 are where a run's places wrap round the grid.
    if (i == 0 || i == m_nz / 2) {
      FillTexels(*this, i, 0, m_nx);
      continue;
    }
    FillTexels(*this, i, 0, 1);
    FillRun(i, 1, m_nx / 2);
    FillTexels(*this, i, m_nx / 2, m_nx / 2 + 1);
    FillRun(i, m_nx / 2 + 1, m_nx);
  }
}

namespace {

// One run of texels: what SetSpectrumValue does for each texel and its mirror, two floats a
// complex number. A texel's data are at [k], its mirror's at [-k], in the order of the run.
struct SpectrumRun {
  const float* own;
  const float* opposite;
  const float* cosine;
  const float* sine;
  const float* scale;
  const float* mirrorScale;
  float* h;
  float* dx;
  float* dz;
  float* mirrorH;
  float* mirrorDx;
  float* mirrorDz;
};

// The compiler runs a loop several texels at a time only forward; the mirrors, which run
// backward, are turned round on the way in and out, a complex number at a time.
void reversed(const float* from, float* to, int count) {
  for (int k = 0; k < count; ++k) {
    uint64_t pair;
    std::memcpy(&pair, from - 2 * k, sizeof pair);
    std::memcpy(to + 2 * k, &pair, sizeof pair);
  }
}

[[gnu::target_clones("avx2", "default")]] void fillForward(
    const float* __restrict own, const float* __restrict opposite, const float* __restrict cosine,
    const float* __restrict sine, const float* __restrict scale, const float* __restrict mirrorScale,
    float* __restrict h, float* __restrict dx, float* __restrict dz, float* __restrict mirrorH,
    float* __restrict mirrorDx, float* __restrict mirrorDz, float firstKx, float dkx, float kz, int count) {
  for (int k = 0; k < count; ++k) {
    float kx = dkx * (firstKx + static_cast<float>(k));
    float c = cosine[k], s = sine[k];
    float ownRe = own[2 * k], ownIm = own[2 * k + 1], oppositeRe = opposite[2 * k], oppositeIm = opposite[2 * k + 1];
    // h0(k) e + conj(h0(-k)) conj(e), with e = (c, s), multiplied out.
    float re = (ownRe + oppositeRe) * c - (ownIm + oppositeIm) * s;
    float im = (ownRe - oppositeRe) * s + (ownIm - oppositeIm) * c;
    h[2 * k] = re;
    h[2 * k + 1] = im;
    float sx = -kx * scale[k], sz = -kz * scale[k];
    dx[2 * k] = -sx * im;
    dx[2 * k + 1] = sx * re;
    dz[2 * k] = -sz * im;
    dz[2 * k + 1] = sz * re;
    // The mirror: the conjugate value at -k.
    mirrorH[2 * k] = re;
    mirrorH[2 * k + 1] = -im;
    float mx = kx * mirrorScale[k], mz = kz * mirrorScale[k];
    mirrorDx[2 * k] = mx * im;
    mirrorDx[2 * k + 1] = mx * re;
    mirrorDz[2 * k] = mz * im;
    mirrorDz[2 * k + 1] = mz * re;
  }
}

void fill(const SpectrumRun& run, float firstKx, float dkx, float kz, int count) {
  constexpr int kChunk = 128;
  float opposite[2 * kChunk], mirrorScale[kChunk], mirrorH[2 * kChunk], mirrorDx[2 * kChunk], mirrorDz[2 * kChunk];
  for (int first = 0; first < count; first += kChunk) {
    int length = std::min(kChunk, count - first);
    reversed(run.opposite - 2 * first, opposite, length);
    for (int k = 0; k < length; ++k) mirrorScale[k] = run.mirrorScale[-first - k];
    fillForward(run.own + 2 * first, opposite, run.cosine + first, run.sine + first, run.scale + first, mirrorScale,
                run.h + 2 * first, run.dx + 2 * first, run.dz + 2 * first, mirrorH, mirrorDx, mirrorDz,
                firstKx + static_cast<float>(first), dkx, kz, length);
    // Back from the mirrors' copies, texel k's to -k.
    for (int k = 0; k < length; ++k) {
      for (auto [from, to] : {std::pair{mirrorH, run.mirrorH}, {mirrorDx, run.mirrorDx}, {mirrorDz, run.mirrorDz}}) {
        std::memcpy(to - 2 * (first + k), from + 2 * k, 2 * sizeof(float));
      }
    }
  }
}

}  // namespace

void COceanFFTChoppy::FillRun(int i, int begin, int end) {
  int mirrorRow = m_nz - i, mirrorColumn = m_nx - begin;
  int at = TransformIndex(i, begin), mirror = TransformIndex(mirrorRow, mirrorColumn);
  SpectrumRun run{reinterpret_cast<const float*>(GetInitial(i, begin)),
                  reinterpret_cast<const float*>(GetInitial(mirrorRow, mirrorColumn)),
                  GetCosines() + begin,
                  GetSines() + begin,
                  &m_choppinessOverK[at],
                  &m_choppinessOverK[mirror],
                  reinterpret_cast<float*>(GetSpectrum() + at),
                  reinterpret_cast<float*>(&m_dx[at]),
                  reinterpret_cast<float*>(&m_dz[at]),
                  reinterpret_cast<float*>(GetSpectrum() + mirror),
                  reinterpret_cast<float*>(&m_dx[mirror]),
                  reinterpret_cast<float*>(&m_dz[mirror])};
  fill(run, static_cast<float>(begin - m_nx / 2), GetStepX(), GetStepZ() * static_cast<float>(i - m_nz / 2),
       end - begin);
}

void COceanFFTChoppy::Transform() {
  COceanFFT::Transform();
  Execute(m_dx.data());
  Execute(m_dz.data());
}
