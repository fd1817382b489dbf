#include "models/Board.h"

#include <algorithm>

#include "mesh/Atlas.h"
#include "mesh/Primitives.h"
#include "mesh/Surface.h"
#include "models/Bake.h"

namespace contentgen {

namespace {

constexpr int kAtlas = 1024;

// A horizontal quad facing up over [x0, x1] x [z0, z1] at height y, its chart the whole 0..1.
Mesh topQuad(float x0, float z0, float x1, float z1, float y) {
  Mesh quad;
  const Vec3 up(0, 1, 0);
  quad.vertices = {{Vec3(x0, y, z0), up, 0, 1}, {Vec3(x0, y, z1), up, 0, 0}, {Vec3(x1, y, z1), up, 1, 0}, {Vec3(x1, y, z0), up, 1, 1}};
  quad.triangles = {{0, 1, 2}, {0, 2, 3}};
  return quad;
}

// The frame: a ring of bevelled rails around the squares, standing on a plinth.
Mesh frameRing(float inset, float width, float top, float bottom) {
  const float x0 = kBoardLeft - inset, x1 = inset, z0 = kBoardNear - inset, z1 = 8 * kBoardSquare + inset;
  // Rows from the inner edge over the top and down the outside: a lathe-like profile run
  // around a square instead of a circle.
  const struct {
    float out, y;
  } profile[] = {{0, 0}, {0, top - 1.5f}, {1.5f, top}, {width - 3, top}, {width, top - 3}, {width, bottom},
                 {width, bottom}, {width - 8, bottom - 4}};
  std::vector<std::vector<Vec3>> rows;
  for (const auto& p : profile) {
    // Counter-clockwise seen from above, as the lathe winds.
    rows.push_back({Vec3(x1 + p.out, p.y, z0 - p.out), Vec3(x1 + p.out, p.y, z1 + p.out),
                    Vec3(x0 - p.out, p.y, z1 + p.out), Vec3(x0 - p.out, p.y, z0 - p.out)});
  }
  // Run from the outside in, the rows wind as a lathe's profile does, and face out.
  std::reverse(rows.begin(), rows.end());
  return GridSurface(rows, true);
}

}  // namespace

BoardModel BuildBoard() {
  Material dark = Stone(0x2E241E, 0x5E4A3A, 201), light = Stone(0xB8A27C, 0xEDE0C2, 202);
  Material frame = Wood(0x5A3A24), plinth = Stone(0x3A3026, 0x6A5A48, 203);
  struct Chart {
    Mesh mesh;
    const Material* material;
    AtlasRect rect;
  };
  // Every dark square shares one chart and every light square the other, so each shows a
  // 256-texel tile; the frame and the plinth share the rest.
  std::vector<Chart> charts;
  const AtlasRect darkTile{0, 0, 512, 512}, lightTile{512, 0, 512, 512};
  for (int file = 0; file < 8; ++file)
    for (int rank = 0; rank < 8; ++rank) {
      float x = kBoardLeft + float(file) * kBoardSquare, z = kBoardNear + float(rank) * kBoardSquare;
      bool isDark = (file + rank) % 2 == 0;
      charts.push_back({topQuad(x, z, x + kBoardSquare, z + kBoardSquare, 0), isDark ? &dark : &light,
                        isDark ? darkTile : lightTile});
    }
  charts.push_back({frameRing(0, 46, 5, -28), &frame, {4, 516, 1016, 250}});
  charts.push_back({topQuad(kBoardLeft - 38, -38, 38, 838, -32), &plinth, {4, 770, 1016, 250}});
  // The underside faces down.
  std::swap(charts.back().mesh.triangles[0][1], charts.back().mesh.triangles[0][2]);
  std::swap(charts.back().mesh.triangles[1][1], charts.back().mesh.triangles[1][2]);
  for (MeshVertex& v : charts.back().mesh.vertices) v.normal = Vec3(0, -1, 0);

  // A tile is painted from its first square alone: the others show the same texels.
  BoardModel board;
  Mesh painted;
  std::vector<const Material*> materials;
  bool darkPainted = false, lightPainted = false;
  for (Chart& chart : charts) {
    PlaceInAtlas(chart.mesh, chart.rect, kAtlas);
    board.mesh.Append(chart.mesh);
    bool square = chart.material == &dark || chart.material == &light;
    bool& done = chart.material == &dark ? darkPainted : lightPainted;
    if (square && done) continue;
    if (square) done = true;
    painted.Append(chart.mesh);
    materials.insert(materials.end(), chart.mesh.triangles.size(), chart.material);
  }
  board.texture = PaintAtlas(painted, materials, VertexOcclusion(painted, 16, 20.0f), kAtlas);
  return board;
}

}  // namespace contentgen
