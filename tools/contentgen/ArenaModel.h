#pragma once
// An arena's models: parts of several materials, textured by world position so that their
// textures tile at one scale, and lit through a lightmap baked from the parts themselves.
//
// The lightmap is laid out in three zones: the terrain grid over the top-left quarter (its grid
// lines as texel lines, so it is as fine as the grid), the faces of the dais turned up (the top
// the board stands on, the steps) over the top-right quarter, and one small cell for each other
// triangle in the lower half. Glowing parts share one cell at full brightness.
#include <string>
#include <vector>

#include "Lightmap.h"
#include "Product.h"
#include "mesh/Mesh.h"
#include "render/PMWriter.h"

namespace contentgen {

class ArenaModel {
 public:
  static constexpr int kLightmapSize = 1024;

  // Vertex (i, j) of the grid is vertex j * (columns + 1) + i, as HeightFieldMesh makes it.
  void AddGrid(const Mesh& mesh, const std::string& texture, int columns, int rows, float tile);
  // A part whose faces turned up share the flat zone, mapped from above: none of them may lie
  // over another.
  void AddFlat(const Mesh& mesh, const std::string& texture, float tile);
  void AddPart(const Mesh& mesh, const std::string& texture, float tile);
  // A part lit from within (lava, crystals): its texture at full brightness.
  void AddGlowing(const Mesh& mesh, const std::string& texture, float tile);
  // For a model drawn without lightmap: the mesh's own texture coordinates.
  void AddUnlit(const Mesh& mesh, const std::string& texture);
  // A named point the level script finds its effects by (a torch's flame, a lava vent).
  void AddHelper(const std::string& name, const Vec3& position);

  // The .pm file's bytes; the baked lightmap joins `out` under `lightmapPath`. Throws when the
  // parts need more cells than the lightmap holds.
  std::string Encode(const Occluders& occluders, const SkyLight& light, FileList& out, const std::string& lightmapPath);
  std::string EncodeUnlit() const;

  size_t TriangleCount() const { return m_triangles.size(); }

 private:
  enum class Chart { kGrid, kFlat, kCell, kGlow, kNone };
  struct Triangle {
    uint32_t corner[3];
    uint8_t material;
    float uv[3][2];
    Chart chart;
    float texel[3][2];
  };

  uint8_t material(const std::string& texture);
  uint32_t addVertices(const Mesh& mesh);
  void addTriangles(const Mesh& mesh, uint32_t base, uint8_t material, float tile, Chart chart);
  // The cell zone's cell for one triangle: the next free one, or the glowing parts' own.
  void placeInCell(Triangle& triangle);
  PMModel model(bool lightmapped) const;

  std::vector<Vec3> m_positions, m_normals;
  std::vector<Triangle> m_triangles;
  std::vector<std::string> m_textures;
  std::vector<PMHelper> m_helpers;
  int m_nextCell = 0;
  int m_glowCell = -1;
};

}  // namespace contentgen
