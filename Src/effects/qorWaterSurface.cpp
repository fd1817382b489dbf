// The water's surface: the ocean grid displaced around the camera, its normals and foam, the
// height and cell maps that answer the queries, the drawn vertices and the strip list.
#include <algorithm>
#include <cmath>

#include "core/CConsole.h"
#include "core/TruncateSaturated.h"
#include "core/qorScene.h"
#include "effects/COceanFFTChoppy.h"
#include "effects/CWaterRipples.h"
#include "effects/qorWater.h"
#include "render/CStriper.h"
#include "script/CScriptSystem.h"

namespace {

constexpr float kRippleHeight = 4.0f;
// Flatter normals across the waves soften the light on them.
constexpr float kNormalSideScale = 0.8f;

Vec3 cross(const Vec3& a, const Vec3& b) {
  return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

}  // namespace

void qorWater::BuildSurface(qorScene* scene, float heightFactor, bool withRipples) {
  if (!m_ocean) return;
  size_t count = static_cast<size_t>(m_size) * m_size;
  if (m_positions.size() != count) {
    m_positions.resize(count);
    m_normals.resize(count);
    m_vertexFoam.resize(count);
    m_vertexTexel.resize(count);
  }
  DisplaceVertices(scene, heightFactor, withRipples);
  JoinTileEdges();
  RecordCells(scene->GetCameraPosition());
  ComputeNormals();
  UpdateFoam(scene);
}

void qorWater::DisplaceVertices(qorScene* scene, float heightFactor, bool withRipples) {
  const Vec3& camera = scene->GetCameraPosition();
  float cell = GetCellSize();
  int n = m_size;
  // The mesh follows the camera in whole cells; the waves stay where they are in the world.
  auto columnOffset = static_cast<uint32_t>(TruncateSaturated(camera.x / cell));
  auto rowOffset = static_cast<uint32_t>(TruncateSaturated(camera.z / cell));
  float x0 = camera.x - (n * cell / 2 + std::fmod(camera.x, cell));
  float z0 = camera.z - (std::fmod(camera.z, cell) + n * cell / 2);
  auto mask = static_cast<uint32_t>(n - 1);
  const auto* h = m_ocean->GetHeights();
  const auto* dx = m_ocean->GetDisplacementX();
  const auto* dz = m_ocean->GetDisplacementZ();
  const CWaterRipples* ripples = withRipples ? m_ripples.get() : nullptr;
  for (int row = 0; row < n; ++row) {
    uint32_t texelRow = (static_cast<uint32_t>(row) + rowOffset) & mask;
    for (int column = 0; column < n; ++column) {
      uint32_t texelColumn = (static_cast<uint32_t>(column) + columnOffset) & mask;
      uint32_t texel = texelRow * n + texelColumn;
      size_t vertex = static_cast<size_t>(row) * n + column;
      float y = heightFactor * h[texel].real();
      if (ripples) y += kRippleHeight * ripples->GetHeight(texelColumn, texelRow);
      m_positions[vertex] = Vec3(x0 + column * cell + dx[texel].real(), y, z0 + row * cell - dz[texel].real());
      m_vertexFoam[vertex] = m_foamAmount[texel];
      m_vertexTexel[vertex] = texel;
    }
  }
}

void qorWater::JoinTileEdges() {
  // Copies of the mesh (n - 1) cells apart then share their border vertices.
  int n = m_size;
  float width = (n - 1) * GetCellSize();
  for (int row = 0; row < n; ++row) {
    size_t first = static_cast<size_t>(row) * n;
    m_positions[first + n - 1] = m_positions[first] + Vec3(width, 0.0f, 0.0f);
  }
  size_t lastRow = static_cast<size_t>(n - 1) * n;
  for (int column = 0; column < n; ++column) m_positions[lastRow + column] = m_positions[column] + Vec3(0.0f, 0.0f, width);
}

void qorWater::RecordCells(const Vec3& camera) {
  int n = m_size;
  float cell = GetCellSize();
  auto mask = static_cast<uint32_t>(n - 1);
  // Each vertex is first laid over the cell its grid place lies in: where the displacement
  // leaves a cell without a vertex, that one answers rather than a height of an earlier frame.
  uint32_t firstColumn = static_cast<uint32_t>(TruncateSaturated(camera.x / cell)) - n / 2;
  uint32_t firstRow = static_cast<uint32_t>(TruncateSaturated(camera.z / cell)) - n / 2;
  for (int row = 0; row < n; ++row) {
    size_t cellRow = static_cast<size_t>((firstRow + row) & mask) * n;
    for (int column = 0; column < n; ++column) {
      size_t home = cellRow + ((firstColumn + column) & mask);
      m_heightMap[home] = m_positions[static_cast<size_t>(row) * n + column].y;
      if (!m_cellMap.empty()) m_cellMap[home] = WaterCell{column, row};
    }
  }
  for (int row = 0; row < n; ++row) {
    for (int column = 0; column < n; ++column) {
      const Vec3& p = m_positions[static_cast<size_t>(row) * n + column];
      size_t cell = CellIndex(p.x, p.z);
      m_heightMap[cell] = p.y;
      if (!m_cellMap.empty()) m_cellMap[cell] = WaterCell{column, row};
    }
  }
}

void qorWater::ComputeNormals() {
  int n = m_size;
  const Vec3 up(0.0f, 1.0f, 0.0f);
  // The border rows and columns stay flat; the interior is written below.
  std::fill_n(m_normals.begin(), n, up);
  std::fill_n(m_normals.end() - n, n, up);
  for (int row = 1; row + 1 < n; ++row) {
    m_normals[static_cast<size_t>(row) * n] = up;
    m_normals[static_cast<size_t>(row) * n + n - 1] = up;
    for (int column = 1; column + 1 < n; ++column) {
      size_t v = static_cast<size_t>(row) * n + column;
      // The cross products of the four edges around the vertex, taken in turn, sum to this one.
      Vec3 normal = cross(m_positions[v + n] - m_positions[v - n], m_positions[v + 1] - m_positions[v - 1]);
      float length = normal.Length();
      m_normals[v] = length < 1e-10f ? up : normal * (1.0f / length);
    }
  }
}

void qorWater::UpdateFoam(qorScene* scene) {
  CScriptSystem* script = scene->GetScriptSystem();
  if (script && !script->GetState()) script = nullptr;
  float steepest = scene->GetScriptGlobal("FOAM_NORMALY");
  float whip = scene->GetScriptGlobal("FOAM_WHIP");
  float fadeOut = scene->GetScriptGlobal("FOAM_FADEOUT");
  float dt = scene->GetDT();
  for (size_t v = 0; v < m_positions.size(); ++v) {
    uint32_t texel = m_vertexTexel[v];
    float& timer = m_foamTimer[texel];
    if (timer > 0.0f && script) {
      const Vec3& p = m_positions[v];
      float handled[1] = {0.0f};
      // A script that does not take the event is asked again next frame.
      if (script->CallEvent("SpawnFoamBubbles", {p.x, p.y, p.z, timer}, handled) && handled[0] > 0.0f) timer = 0.0f;
    }
    float& amount = m_foamAmount[texel];
    float up = m_normals[v].y;
    if (up < steepest) {
      amount = std::min(1.0f, amount + dt * (steepest - up) * whip);
    } else {
      amount = std::max(0.0f, amount - fadeOut * dt);
    }
  }
}

float qorWater::FillVertices(WaterVertex* out, const Vec3& camera, float uvScale) const {
  float cell = GetCellSize();
  int64_t columnOffset = TruncateSaturated(camera.x / cell);
  int64_t rowOffset = TruncateSaturated(camera.z / cell);
  int n = m_size;
  // The texture follows the world cells the mesh was laid over.
  std::vector<float> u(n), v(n);
  for (int i = 0; i < n; ++i) {
    u[i] = static_cast<float>(static_cast<double>(i + columnOffset) * cell * uvScale);
    v[i] = static_cast<float>(static_cast<double>(i + rowOffset) * cell * uvScale);
  }
  float lowest = m_positions.empty() ? 0.0f : m_positions[0].y;
  for (int row = 0; row < n; ++row) {
    for (int column = 0; column < n; ++column) {
      size_t i = static_cast<size_t>(row) * n + column;
      const Vec3& p = m_positions[i];
      const Vec3& normal = m_normals[i];
      out[i] = WaterVertex{p.x, p.y, p.z, normal.x * kNormalSideScale, normal.y, normal.z * kNormalSideScale,
                           FoamAlpha(m_vertexFoam[i]) << 24 | 0x00FFFFFF, u[column], v[row]};
      lowest = std::min(lowest, p.y);
    }
  }
  return lowest;
}

void qorWater::BuildStripIndices(qorScene* scene) {
  int n = m_size;
  std::vector<uint16_t> faces;
  faces.reserve(6 * static_cast<size_t>(n - 1) * (n - 1));
  for (int row = 0; row + 1 < n; ++row) {
    for (int column = 0; column + 1 < n; ++column) {
      int e = row * n + column;
      for (int index : {e, e + 1, e + n, e + 1, e + n + 1, e + n}) faces.push_back(static_cast<uint16_t>(index));
    }
  }
  StripRequest request;
  request.faceCount = static_cast<uint32_t>(faces.size() / 3);
  request.faces16 = faces.data();
  request.output16 = true;
  request.fewestNeighboursFirst = true;
  request.joinStrips = true;
  CStriper striper;
  STRIPERRESULT result;
  if (!striper.Init(request) || !striper.Compute(result)) {
    LogMessage(scene->GetConsole(), "Water: the surface could not be stripped");
    return;
  }
  LogMessage(scene->GetConsole(), "STRIPERRESULT: %d ", static_cast<int>(result.stripCount));
  const auto* indices = static_cast<const uint16_t*>(result.indices);
  uint32_t start = 0;
  for (uint32_t strip = 0; strip < result.stripCount; ++strip) {
    uint32_t length = result.lengths[strip];
    if (length >= 3) {
      auto [low, high] = std::minmax_element(indices + start, indices + start + length);
      m_strips.push_back(WaterStrip{*low, static_cast<uint32_t>(*high - *low + 1), start, length - 2});
    }
    start += length;
  }
  m_indices.assign(indices, indices + start);
  LogMessage(scene->GetConsole(), "indexcount: %d (unstipped %d)", static_cast<int>(start),
             static_cast<int>(faces.size()));
}
