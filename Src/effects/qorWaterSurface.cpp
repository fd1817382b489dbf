// The water's surface: the ocean grid displaced around the camera, its normals and foam, the
// height and cell maps that answer the queries, the drawn vertices and the strip list.
#include <algorithm>
#include <cmath>
#include <vector>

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

// One row of vertices with x, y and z apart, so that rows run several vertices at a time: eight
// on machines with AVX2, four on every other, from one binary.
struct RowOfThree {
  float* __restrict x;
  float* __restrict y;
  float* __restrict z;

  void Load(const Vec3* row, int count) {
    for (int k = 0; k < count; ++k) x[k] = row[k].x, y[k] = row[k].y, z[k] = row[k].z;
  }
};

// The normals of a row's inner vertices from the rows above and below it: the cross products of
// the four edges around a vertex, taken in turn, sum to the cross product of the two diagonals
// across it.
[[gnu::target_clones("avx2", "default")]] void innerNormals(RowOfThree above, RowOfThree here, RowOfThree below,
                                                            RowOfThree normal, int count) {
  const float* __restrict ux = above.x, * __restrict uy = above.y, * __restrict uz = above.z;
  const float* __restrict hx = here.x, * __restrict hy = here.y, * __restrict hz = here.z;
  const float* __restrict dx = below.x, * __restrict dy = below.y, * __restrict dz = below.z;
  float* __restrict nx = normal.x, * __restrict ny = normal.y, * __restrict nz = normal.z;
  for (int k = 1; k + 1 < count; ++k) {
    float ax = dx[k] - ux[k], ay = dy[k] - uy[k], az = dz[k] - uz[k];
    float bx = hx[k + 1] - hx[k - 1], by = hy[k + 1] - hy[k - 1], bz = hz[k + 1] - hz[k - 1];
    float cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    float length = std::sqrt(cx * cx + cy * cy + cz * cz);
    float inverse = 1.0f / length;
    float x = cx * inverse, y = cy * inverse, z = cz * inverse;
    // Too short to have a direction: up.
    bool flat = length < 1e-10f;
    nx[k] = flat ? 0.0f : x;
    ny[k] = flat ? 1.0f : y;
    nz[k] = flat ? 0.0f : z;
  }
}

// The cells of a row's vertices, as the height map counts them: truncated toward zero.
[[gnu::target_clones("avx2", "default")]] void cellsOf(RowOfThree row, float cell, uint32_t mask, int count,
                                                       uint32_t* __restrict out) {
  for (int k = 0; k < count; ++k) {
    auto column = static_cast<uint32_t>(TruncateSaturated(row.x[k] / cell)) & mask;
    auto cellRow = static_cast<uint32_t>(TruncateSaturated(row.z[k] / cell)) & mask;
    out[k] = cellRow * static_cast<uint32_t>(count) + column;
  }
}

// Steep water whips foam up, the rest lets it fade.
struct FoamRule {
  float steepest, whip, fadeOut, dt;

  [[gnu::target_clones("avx2", "default")]] void Gather(float* __restrict amounts, const float* __restrict normalY,
                                                        int count) const {
    for (int k = 0; k < count; ++k) {
      float y = normalY[k], amount = amounts[k];
      float whipped = std::min(1.0f, amount + dt * (steepest - y) * whip);
      float faded = std::max(0.0f, amount - fadeOut * dt);
      amounts[k] = y < steepest ? whipped : faded;
    }
  }
};

}  // namespace

void qorWater::BuildSurface(qorScene* scene, float heightFactor, bool withRipples) {
  if (!m_ocean) return;
  size_t count = static_cast<size_t>(m_size) * m_size;
  if (m_positions.size() != count) {
    m_positions.resize(count);
    m_normals.resize(count);
    m_vertexFoam.resize(count);
  }
  const uint32_t builds = m_builds;
  DisplaceVertices(scene->GetCameraPosition(), heightFactor, withRipples);
  ComputeNormals(scene);
  HandOnFoamEvents(scene);
  // A sea built by a foam handler is laid out for this frame too; it has no events yet.
  if (m_builds != builds) {
    DisplaceVertices(scene->GetCameraPosition(), heightFactor, withRipples);
    ComputeNormals(scene);
  }
}

void qorWater::DisplaceVertices(const Vec3& camera, float heightFactor, bool withRipples) {
  float cell = GetCellSize();
  int n = m_size;
  auto mask = static_cast<uint32_t>(n - 1);
  // The mesh follows the camera in whole cells; the waves stay where they are in the world.
  m_texelColumn = static_cast<uint32_t>(TruncateSaturated(camera.x / cell));
  m_texelRow = static_cast<uint32_t>(TruncateSaturated(camera.z / cell));
  float x0 = camera.x - (n * cell / 2 + std::fmod(camera.x, cell));
  float z0 = camera.z - (std::fmod(camera.z, cell) + n * cell / 2);
  // Copies of the mesh (n - 1) cells apart share their border vertices: the last column and
  // row repeat the first.
  const Vec3 acrossX((n - 1) * cell, 0.0f, 0.0f), acrossZ(0.0f, 0.0f, (n - 1) * cell);
  const auto* h = m_ocean->GetHeights();
  const auto* dx = m_ocean->GetDisplacementX();
  const auto* dz = m_ocean->GetDisplacementZ();
  const CWaterRipples* ripples = withRipples ? m_ripples.get() : nullptr;
  // Each vertex is first laid over the cell its grid place lies in: where the displacement
  // leaves a cell without a vertex, that one answers rather than a height of an earlier frame.
  uint32_t homeColumn = m_texelColumn - n / 2, homeRow = m_texelRow - n / 2;
  for (int row = 0; row < n; ++row) {
    uint32_t texelRow = (static_cast<uint32_t>(row) + m_texelRow) & mask;
    size_t first = static_cast<size_t>(row) * n, texels = static_cast<size_t>(texelRow) * n;
    Vec3* out = &m_positions[first];
    float z = z0 + row * cell;
    for (int column = 0; column < n; ++column) {
      uint32_t texelColumn = (static_cast<uint32_t>(column) + m_texelColumn) & mask;
      size_t texel = texels + texelColumn;
      if (row == n - 1) {
        out[column] = m_positions[column] + acrossZ;
      } else if (column == n - 1) {
        out[column] = out[0] + acrossX;
      } else {
        float y = heightFactor * h[texel].real();
        if (ripples) y += kRippleHeight * ripples->GetHeight(texelColumn, texelRow);
        out[column] = Vec3(x0 + column * cell + dx[texel].real(), y, z - dz[texel].real());
      }
      m_vertexFoam[first + column] = m_foamAmount[texel];
      size_t home = static_cast<size_t>((homeRow + row) & mask) * n + ((homeColumn + column) & mask);
      m_heightMap[home] = out[column].y;
      if (!m_cellMap.empty()) m_cellMap[home] = WaterCell{column, row};
    }
  }
}

void qorWater::ComputeNormals(qorScene* scene) {
  FoamRule foam{scene->GetScriptGlobal("FOAM_NORMALY"), scene->GetScriptGlobal("FOAM_WHIP"),
                scene->GetScriptGlobal("FOAM_FADEOUT"), scene->GetDT()};
  int n = m_size;
  auto mask = static_cast<uint32_t>(n - 1);
  float cell = GetCellSize();
  const Vec3 up(0.0f, 1.0f, 0.0f);
  // Three rows of positions in turn, the normals of the middle one and the cells it fell into.
  std::vector<float> scratch(12 * static_cast<size_t>(n));
  std::vector<uint32_t> cells(n);
  RowOfThree rows[4];
  for (int r = 0; r < 4; ++r) rows[r] = {&scratch[3 * r * n], &scratch[(3 * r + 1) * n], &scratch[(3 * r + 2) * n]};
  RowOfThree& normal = rows[3];
  rows[0].Load(&m_positions[0], n);
  rows[1].Load(&m_positions[n], n);
  // The border rows and columns stay flat.
  normal.y[0] = normal.y[n - 1] = 1.0f;
  for (int row = 0; row < n; ++row) {
    size_t first = static_cast<size_t>(row) * n;
    const RowOfThree& here = rows[row % 3];
    if (row == 0 || row == n - 1) {
      std::fill_n(&m_normals[first], n, up);
      std::fill_n(normal.y, n, 1.0f);
    } else {
      rows[(row + 1) % 3].Load(&m_positions[first + n], n);
      innerNormals(rows[(row - 1) % 3], here, rows[(row + 1) % 3], normal, n);
      normal.y[0] = normal.y[n - 1] = 1.0f;
      m_normals[first] = m_normals[first + n - 1] = up;
      for (int k = 1; k + 1 < n; ++k) m_normals[first + k] = Vec3(normal.x[k], normal.y[k], normal.z[k]);
    }
    cellsOf(here, cell, mask, n, cells.data());
    // In the order of the vertices, so that the last one into a cell answers for it.
    for (int column = 0; column < n; ++column) m_heightMap[cells[column]] = here.y[column];
    if (!m_cellMap.empty()) {
      for (int column = 0; column < n; ++column) m_cellMap[cells[column]] = WaterCell{column, row};
    }
    // The row's texels run from the mesh's column offset to the end of the texel row, then on
    // from its start.
    float* amounts = &m_foamAmount[static_cast<size_t>((static_cast<uint32_t>(row) + m_texelRow) & mask) * n];
    int wrap = n - static_cast<int>(m_texelColumn & mask);
    foam.Gather(amounts + (n - wrap), normal.y, wrap);
    foam.Gather(amounts, normal.y + wrap, n - wrap);
  }
}

void qorWater::HandOnFoamEvents(qorScene* scene) {
  CScriptSystem* script = scene->GetScriptSystem();
  if (!script || !script->GetState()) return;
  if (std::none_of(m_foamTimer.begin(), m_foamTimer.end(), [](float timer) { return timer > 0.0f; })) return;
  struct FoamEvent {
    size_t texel;
    Vec3 position;
    float size;
  };
  std::vector<FoamEvent> events;
  int n = m_size;
  auto mask = static_cast<uint32_t>(n - 1);
  for (int row = 0; row < n; ++row) {
    size_t texelRow = static_cast<size_t>((static_cast<uint32_t>(row) + m_texelRow) & mask) * n;
    for (int column = 0; column < n; ++column) {
      size_t texel = texelRow + ((static_cast<uint32_t>(column) + m_texelColumn) & mask);
      const Vec3& position = m_positions[static_cast<size_t>(row) * n + column];
      if (m_foamTimer[texel] > 0.0f) events.push_back({texel, position, m_foamTimer[texel]});
    }
  }
  // The handlers may build a new sea ("init"): the events are handed on from a list of their
  // own, and none is marked taken in a sea they do not belong to.
  const uint32_t builds = m_builds;
  for (const FoamEvent& event : events) {
    float handled[1] = {0.0f};
    const Vec3& p = event.position;
    // A script that does not take the event is asked again next frame.
    bool taken = script->CallEvent("SpawnFoamBubbles", {p.x, p.y, p.z, event.size}, handled) && handled[0] > 0.0f;
    if (m_builds != builds) return;
    if (taken) m_foamTimer[event.texel] = 0.0f;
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
