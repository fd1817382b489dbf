// The water's simulation side: building the ocean, its frame update, the queries and the
// console word.
#include "effects/qorWater.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CConsole.h"
#include "core/ConsoleCommand.h"
#include "core/qorScene.h"
#include "effects/COceanFFTChoppy.h"
#include "effects/CWaterRipples.h"

namespace {

// 2^8 = 256 vertices a side is the most that 16-bit indices reach; below 2^2 the ripples and
// the foam have no inner cells.
constexpr int32_t kMinLog2Size = 2, kMaxLog2Size = 8;
constexpr float kRippleStep = 0.01f;
constexpr float kInitHeightFactor = 0.1f;
constexpr float kFoldInterval = 0.2f;  // seconds a texel waits between foam events

// The bump-map frames of "savebump".
constexpr int kSaveBumpLog2 = 7, kSaveBumpFrames = 31;
constexpr float kSaveBumpAmplitude = 0.0008f, kSaveBumpPatch = 100.0f;

void keepFinite(qorScene* scene, const char* what, float& value, float fallback) {
  if (std::isfinite(value)) return;
  LogMessage(scene->GetConsole(), "Water: %s is no number, %g taken", what, fallback);
  value = fallback;
}

void keepPositive(qorScene* scene, const char* what, float& value, float fallback) {
  if (std::isfinite(value) && value > 0.0f) return;
  LogMessage(scene->GetConsole(), "Water: %s %g must be above 0, %g taken", what, value, fallback);
  value = fallback;
}

// What the ocean and the surface can be built from.
WaterParams bounded(qorScene* scene, WaterParams params) {
  const WaterParams defaults;
  if (params.log2Size < kMinLog2Size || params.log2Size > kMaxLog2Size) {
    int32_t taken = params.log2Size < kMinLog2Size ? kMinLog2Size : kMaxLog2Size;
    LogMessage(scene->GetConsole(), "Water: grid size 2^%d out of range, 2^%d taken", params.log2Size, taken);
    params.log2Size = taken;
  }
  keepFinite(scene, "choppiness", params.choppiness, defaults.choppiness);
  keepFinite(scene, "amplitude", params.amplitude, defaults.amplitude);
  keepFinite(scene, "wind x", params.windX, defaults.windX);
  keepFinite(scene, "wind z", params.windZ, defaults.windZ);
  keepFinite(scene, "height scale", params.heightScale, defaults.heightScale);
  keepPositive(scene, "patch x", params.patchX, defaults.patchX);
  keepPositive(scene, "patch z", params.patchZ, defaults.patchZ);
  keepPositive(scene, "world scale", params.worldScale, defaults.worldScale);
  return params;
}

// Where a displaced texel overtakes its neighbour, the grid folds: a breaking crest.
struct FoldTest {
  float cell, threshold, dt;

  // The timers of row i but its last texel; dx and dz are the row's, dz's next row follows.
  // Without branches, so that the row runs several texels at a time.
  [[gnu::target_clones("avx2", "default")]] void Row(float* __restrict timers, const std::complex<float>* dx,
                                                     const std::complex<float>* dz, int i, int n) const {
    for (int j = 0; j + 1 < n; ++j) {
      float timer = timers[j];
      float x = dx[j].real() + j * cell, xNext = dx[j + 1].real() + (j + 1) * cell;
      float z = dz[j].real() + i * cell, zNext = dz[j + n].real() + (i + 1) * cell;
      float counted = timer - dt;
      float fold = xNext + threshold < x ? std::fabs(x - xNext) : counted;
      fold = z > zNext + threshold ? std::fabs(z - zNext) : fold;
      // A positive timer is an event the surface has not handed on yet.
      timers[j] = timer > 0.0f ? timer : counted < -kFoldInterval ? fold : counted;
    }
  }
};

}  // namespace

qorWater::qorWater(int32_t, int32_t) {}

qorWater::~qorWater() { ReleaseDeviceObjects(); }

void qorWater::FreeSimulation() {
  ReleaseSurfaceBuffers();
  m_ocean.reset();
  m_ripples.reset();
  m_positions.clear();
  m_normals.clear();
  m_vertexFoam.clear();
  m_foamAmount.clear();
  m_foamTimer.clear();
  m_heightMap.clear();
  m_cellMap.clear();
  m_indices.clear();
  m_strips.clear();
  m_size = 0;
}

void qorWater::Init(qorScene* scene, const WaterParams& requested) {
  FreeSimulation();
  ++m_builds;
  WaterParams params = bounded(scene, requested);
  m_ocean = std::make_unique<COceanFFTChoppy>(params.choppiness, params.log2Size, params.log2Size, params.amplitude,
                                              params.windX, params.windZ, params.patchX, params.patchZ);
  m_size = 1 << params.log2Size;
  size_t texels = static_cast<size_t>(m_size) * m_size;
  m_heightMap.assign(texels, 0.0f);
  if (params.cellMap) m_cellMap.assign(texels, WaterCell{});
  m_foamAmount.assign(texels, 0.0f);
  m_foamTimer.assign(texels, 0.0f);
  if (params.ripples) SeedRipples();
  m_ocean->Update(0.0f);
  // The surface is built with the new cell size.
  m_worldScale = params.worldScale;
  BuildSurface(scene, kInitHeightFactor, false);
  BuildStripIndices(scene);
  m_heightScale = params.heightScale;
}

void qorWater::SeedRipples() {
  auto n = static_cast<uint32_t>(m_size);
  m_ripples = std::make_unique<CWaterRipples>(n, kRippleStep);
  // A raised corner, so that a sea with ripples starts with a wave running from it.
  for (uint32_t row = 3 * n / 4 + 1; row + 1 < n; ++row)
    for (uint32_t column = 3 * n / 4 + 1; column + 1 < n; ++column) m_ripples->SetHeight(column, row, n / 4);
  m_ripples->Step();
}

bool qorWater::SetRenderable(bool renderable) {
  if (!renderable) m_underWater = 0;
  return CSceneObject::SetRenderable(renderable);
}

bool qorWater::Update(qorScene* scene) {
  if (!IsRenderable()) return false;
  if (!m_ocean) return true;
  m_ocean->Update(scene->GetElapsedTime());
  UpdateFoamTimers(scene);
  if (m_ripples) m_ripples->Step();
  return true;
}

void qorWater::UpdateFoamTimers(qorScene* scene) {
  FoldTest fold{GetCellSize(), scene->GetScriptGlobal("FOAM_BUBBLES") * GetCellSize(), scene->GetDT()};
  const auto* dx = m_ocean->GetDisplacementX();
  const auto* dz = m_ocean->GetDisplacementZ();
  int n = m_size;
  for (int i = 0; i + 1 < n; ++i) {
    size_t row = static_cast<size_t>(i) * n;
    fold.Row(&m_foamTimer[row], dx + row, dz + row, i, n);
  }
}

float qorWater::GetHeight(const Vec3& point) const {
  if (m_heightMap.empty()) return 0.0f;
  return m_heightMap[CellIndex(point.x, point.z)];
}

WaterCell qorWater::GetCell(float x, float z) const {
  if (m_cellMap.empty()) return {};
  return m_cellMap[CellIndex(x, z)];
}

bool qorWater::OnCommand(qorScene* scene, int32_t id, void* data) {
  if (id != kCommandConsole || !data) return false;
  const auto& tokens = static_cast<const ConsoleCommand*>(data)->tokens;
  if (tokens.empty()) return false;
  if (tokens[0] == "help") {
    LogMessage(scene->GetConsole(), "savebump [wind] [scale] [min] [timestep] - saving bump map");
    return false;
  }
  if (tokens[0] != "savebump" || tokens.size() != 5) return false;
  SaveBumpFrames(std::atof(tokens[1].c_str()), std::atof(tokens[2].c_str()), std::atof(tokens[3].c_str()),
                 std::atof(tokens[4].c_str()));
  return true;
}

void qorWater::SaveBumpFrames(float wind, float scale, float minimum, float timeStep) {
  COceanFFTChoppy ocean(0.0f, kSaveBumpLog2, kSaveBumpLog2, kSaveBumpAmplitude, wind, 0.0f, kSaveBumpPatch,
                        kSaveBumpPatch);
  float t = 0.0f;
  for (int frame = 0; frame < kSaveBumpFrames; ++frame) {
    ocean.Update(t);
    char name[32];
    std::snprintf(name, sizeof name, "bumpmap\\bumpmap%02d.tga", frame);
    ocean.SaveBumpTga(name, scale, minimum);
    t += timeStep;
  }
}
