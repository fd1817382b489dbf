/*
 * Gathers meshes into one shared list of vertices and triangles, gives the lit triangles their
 * place in a square lightmap, and encodes the whole as a PM model. Grids fill the upper left
 * quarter of the lightmap, flat faces share the upper right one, and the lower half is cut into
 * small cells for the other lit triangles. Grid and cell texels are set as meshes are added, but
 * flat ones depend on the extent of all flat faces, so Encode sets them. Encode therefore comes
 * after the last mesh, and bakes the lightmap from the same texels the model is written with.
 */
#include "ArenaModel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Encoders.h"
#include "render/PMWriter.h"

namespace contentgen {

namespace {

constexpr int kZone = ArenaModel::kLightmapSize / 2;
constexpr int kCell = 8;

// The normal's side follows the winding: a = (0,0,0), b = (0,0,1), c = (1,0,0) gives (0,1,0),
// facing up. The flat chart's test relies on this.
Vec3 faceNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
  Vec3 e1 = b - a, e2 = c - a;
  Vec3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
  n.Normalize();
  return n;
}

// Texture coordinates from the world position, projected along the face's main axis.
void planar(const Vec3& p, const Vec3& normal, float tile, float uv[2]) {
  float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  // Ties go to y first, then x. Facing up with a tile of 4, the point (6, 0, 3) gets (1.5, 0.75).
  // The two side projections negate y, so v grows downwards.
  if (ay >= ax && ay >= az) uv[0] = p.x / tile, uv[1] = p.z / tile;
  else if (ax >= az) uv[0] = p.z / tile, uv[1] = -p.y / tile;
  else uv[0] = p.x / tile, uv[1] = -p.y / tile;
}

}  // namespace

// Gives a texture's index, adding it on first use. Triangles store the index, so the order of
// m_textures must not change afterwards.
uint8_t ArenaModel::material(const std::string& texture) {
  auto found = std::find(m_textures.begin(), m_textures.end(), texture);
  if (found != m_textures.end()) return uint8_t(found - m_textures.begin());
  m_textures.push_back(texture);
  return uint8_t(m_textures.size() - 1);
}

// Returns where the mesh's vertices start in the shared list. Triangles number their corners
// within the mesh and need this added.
uint32_t ArenaModel::addVertices(const Mesh& mesh) {
  auto base = uint32_t(m_positions.size());
  for (const MeshVertex& v : mesh.vertices) {
    m_positions.push_back(v.position);
    m_normals.push_back(v.normal);
  }
  return base;
}

void ArenaModel::addTriangles(const Mesh& mesh, uint32_t base, uint8_t materialIndex, float tile, Chart chart) {
  for (const auto& t : mesh.triangles) {
    Triangle triangle{};
    triangle.material = materialIndex;
    triangle.chart = chart;
    const Vec3 &a = mesh.vertices[t[0]].position, &b = mesh.vertices[t[1]].position, &c = mesh.vertices[t[2]].position;
    Vec3 normal = faceNormal(a, b, c);
    for (int k = 0; k < 3; ++k) {
      triangle.corner[k] = base + t[k];
      const MeshVertex& v = mesh.vertices[t[k]];
      // A tile of 0 keeps the mesh's own texture coordinates.
      if (tile > 0) planar(v.position, normal, tile, triangle.uv[k]);
      else triangle.uv[k][0] = v.u, triangle.uv[k][1] = v.v;
    }
    // Flat faces are charted by x and z alone, which would squeeze a steep face and lay a downward
    // one over those above it. Such triangles get a cell of their own instead.
    if (chart == Chart::kFlat && normal.y < 0.99f) triangle.chart = Chart::kCell;
    if (triangle.chart == Chart::kCell || triangle.chart == Chart::kGlow) placeInCell(triangle);
    m_triangles.push_back(triangle);
  }
}

void ArenaModel::placeInCell(Triangle& triangle) {
  const int perRow = kLightmapSize / kCell;
  int cell = m_nextCell;
  if (triangle.chart == Chart::kGlow) {
    // A negative m_glowCell means none is taken yet; the first glowing triangle takes one and all
    // later ones share it.
    if (m_glowCell < 0) m_glowCell = m_nextCell++;
    cell = m_glowCell;
  } else {
    ++m_nextCell;
  }
  int x = (cell % perRow) * kCell, y = kZone + (cell / perRow) * kCell;
  // Corners stay one texel inside the cell: cell 0 gets (1, 1), (7, 1) and (1, 7), counted from
  // the left edge and kZone down.
  const float corners[3][2] = {{x + 1.0f, y + 1.0f}, {x + kCell - 1.0f, y + 1.0f}, {x + 1.0f, y + kCell - 1.0f}};
  for (int k = 0; k < 3; ++k) triangle.texel[k][0] = corners[k][0], triangle.texel[k][1] = corners[k][1];
}

void ArenaModel::AddGrid(const Mesh& mesh, const std::string& texture, int columns, int rows, float tile) {
  uint32_t base = addVertices(mesh);
  size_t first = m_triangles.size();
  addTriangles(mesh, base, material(texture), tile, Chart::kGrid);
  for (size_t i = first; i < m_triangles.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      uint32_t vertex = m_triangles[i].corner[k] - base;
      // Vertices must lie row by row, columns + 1 to a row: with 4 columns, vertex 7 is column 2
      // of row 1.
      int column = int(vertex % uint32_t(columns + 1)), row = int(vertex / uint32_t(columns + 1));
      // Runs from 1 at the first column to kZone - 1 at the last, leaving a texel free at the
      // zone's edges.
      m_triangles[i].texel[k][0] = 1 + float(column) * (kZone - 2) / float(columns);
      m_triangles[i].texel[k][1] = 1 + float(row) * (kZone - 2) / float(rows);
    }
}

void ArenaModel::AddFlat(const Mesh& mesh, const std::string& texture, float tile) {
  addTriangles(mesh, addVertices(mesh), material(texture), tile, Chart::kFlat);
}

void ArenaModel::AddPart(const Mesh& mesh, const std::string& texture, float tile) {
  addTriangles(mesh, addVertices(mesh), material(texture), tile, Chart::kCell);
}

void ArenaModel::AddGlowing(const Mesh& mesh, const std::string& texture, float tile) {
  addTriangles(mesh, addVertices(mesh), material(texture), tile, Chart::kGlow);
}

void ArenaModel::AddHelper(const std::string& name, const Vec3& position) {
  m_helpers.push_back(MakePMHelper(name, position));
}

void ArenaModel::AddUnlit(const Mesh& mesh, const std::string& texture) {
  addTriangles(mesh, addVertices(mesh), material(texture), 0, Chart::kNone);
}

PMModel ArenaModel::model(bool lightmapped) const {
  PMModel model;
  model.fixedMesh = true;
  model.positions = m_positions;
  model.normals = m_normals;
  for (const Triangle& t : m_triangles) {
    // The file winds the other way round from the mesh, and drawing negates its v.
    const int order[3] = {0, 2, 1};
    float uv[3][2], lightmap[3][2];
    for (int k = 0; k < 3; ++k) {
      uv[k][0] = t.uv[order[k]][0], uv[k][1] = -t.uv[order[k]][1];
      lightmap[k][0] = t.texel[order[k]][0] / kLightmapSize, lightmap[k][1] = -t.texel[order[k]][1] / kLightmapSize;
    }
    // Corners go out as 0, 2, 1, the order used for both mappings above; changing one without the
    // other would give corners each other's coordinates.
    model.triangles.push_back(MakePMTriangle(uint16_t(t.corner[0]), uint16_t(t.corner[2]), uint16_t(t.corner[1]),
                                             t.material, PMCornerMapping(uv)));
    if (lightmapped) model.lightmapMappings.push_back({PMCornerMapping(lightmap)});
  }
  for (const std::string& texture : m_textures) model.materials.push_back(MakePMMaterial(texture, false));
  model.helpers = m_helpers;
  return model;
}

std::string ArenaModel::Encode(const Occluders& occluders, const SkyLight& light, FileList& out,
                               const std::string& lightmapPath) {
  constexpr int kCells = (kLightmapSize / kCell) * (kZone / kCell);
  // Cells are handed out unchecked while meshes are added, so the count is tested here, before
  // anything is written to the output list.
  if (m_nextCell > kCells) throw std::length_error("the lightmap has no room for another cell");
  // The flat zone spans the flat faces' extent.
  float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
  for (const Triangle& t : m_triangles)
    if (t.chart == Chart::kFlat)
      for (uint32_t c : t.corner) {
        x0 = std::min(x0, m_positions[c].x), x1 = std::max(x1, m_positions[c].x);
        z0 = std::min(z0, m_positions[c].z), z1 = std::max(z1, m_positions[c].z);
      }
  std::vector<LitTriangle> lit;
  bool glowBaked = false;
  for (Triangle& t : m_triangles) {
    LitTriangle l;
    for (int k = 0; k < 3; ++k) {
      l.corner[k] = m_positions[t.corner[k]];
      l.normal[k] = m_normals[t.corner[k]];
      if (t.chart == Chart::kFlat) {
        // Stored in the triangle itself, since model(true) reads it below. With x from -10 to 10,
        // x = 0 lands at one and a half kZone, the middle of the right half.
        t.texel[k][0] = kZone + 1 + (l.corner[k].x - x0) / (x1 - x0) * (kZone - 2);
        t.texel[k][1] = 1 + (l.corner[k].z - z0) / (z1 - z0) * (kZone - 2);
      }
      l.texel[k][0] = t.texel[k][0], l.texel[k][1] = t.texel[k][1];
    }
    l.occluded = t.chart != Chart::kGrid;
    l.glows = t.chart == Chart::kGlow;
    // The glowing parts' cell is baked once.
    if (l.glows && glowBaked) continue;
    glowBaked |= l.glows;
    lit.push_back(l);
  }
  out.push_back({lightmapPath, EncodePng(BakeLightmap(kLightmapSize, kLightmapSize, lit, occluders, light))});
  std::vector<uint8_t> bytes = EncodePMFile(model(true));
  return std::string(bytes.begin(), bytes.end());
}

// Needs no earlier Encode, as model(false) leaves out the lightmap mappings.
std::string ArenaModel::EncodeUnlit() const {
  std::vector<uint8_t> bytes = EncodePMFile(model(false));
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace contentgen
