// The mesh toolkit's shapes are closed and face outward, its outlines fill exactly their area,
// and its atlas keeps every chart apart and inside the texture.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "mesh/Atlas.h"
#include "mesh/Extrude.h"
#include "mesh/Primitives.h"

namespace contentgen {
namespace {

constexpr float kPi = 3.14159265f;

// The enclosed volume by the divergence theorem: positive only when every face points out.
float signedVolume(const Mesh& mesh) {
  float volume = 0;
  // Each triangle and the origin span a tetrahedron whose signed volume is this product over six.
  // The parts outside a closed mesh cancel, so the origin may lie anywhere, even outside the
  // shape.
  for (const auto& t : mesh.triangles)
    volume += Vec3Dot(mesh.vertices[t[0]].position, Cross(mesh.vertices[t[1]].position, mesh.vertices[t[2]].position));
  return volume / 6;
}

// Every edge, by position, is used once in each direction.
bool Closed(const Mesh& mesh) {
  // Positions are compared in whole thousandths, so vertices that share a place but differ in
  // normal or texture coordinates count as one point.
  auto key = [&](uint32_t i) {
    const Vec3& p = mesh.vertices[i].position;
    return std::tuple(std::lround(p.x * 1000), std::lround(p.y * 1000), std::lround(p.z * 1000));
  };
  std::map<std::pair<decltype(key(0)), decltype(key(0))>, int> edges;
  for (const auto& t : mesh.triangles)
    for (int k = 0; k < 3; ++k) {
      auto a = key(t[k]), b = key(t[(k + 1) % 3]);
      // A collapsed edge would add and subtract on the same entry and leave 0, so it has to be
      // caught before the counting.
      if (a == b) return false;
      // Two faces that run along a shared edge in opposite directions bring both of its entries
      // back to 0. A hole leaves 1 and -1, and a neighbour turned the wrong way leaves 2 and -2.
      ++edges[{a, b}];
      --edges[{b, a}];
    }
  for (const auto& [edge, count] : edges)
    if (count != 0) return false;
  return true;
}

TEST(MeshToolkit, ShapesAreClosedFaceOutwardAndHoldTheirVolume) {
  // A concave outline: the foot is 4 by 1 and the upright 1 by 2, so 6 in all, and 3 once extruded
  // by 0.5.
  std::vector<SectionPoint> ell = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};  // area 6
  // The volumes come from the exact solids: the box is 4 * 2 * 3 = 24, and the tube is 5 long
  // because its axis is (3, 4, 0). Round shapes need a wider tolerance because flat facets cut the
  // curve: a 32-sided prism inside a cylinder holds about 0.6 percent less.
  const struct {
    const char* what;
    Mesh mesh;
    float volume, tolerance;
  } cases[] = {
      {"box", Box(Vec3(-1, 0, 2), Vec3(3, 2, 5)), 24, 1e-4f},
      {"ellipsoid", Ellipsoid(Vec3(5, 1, 0), Vec3(2, 3, 1), 24, 16), 4 / 3.0f * kPi * 6, 0.04f},
      {"slanted tube", Tube(Vec3(0, 0, 0), Vec3(3, 4, 0), 1, 0.5f, 32), kPi * 5 / 3 * (1 + 0.5f + 0.25f), 0.02f},
      {"cone", Cone(Vec3(1, 1, 1), Vec3(1, -3, 1), 2, 32), kPi * 4 * 4 / 3, 0.02f},
      {"lathe", Lathe({{0, 0}, {2, 0}, {2, 0}, {2, 1}, {2, 1}, {0, 1}}, 48), kPi * 4, 0.01f},
      {"capped sweep", Sweep({Vec3(0, 0, 0), Vec3(0, 0, 2), Vec3(0, 0, 4)}, {1, 1, 1}, CircleSection(32), true),
       kPi * 4, 0.01f},
      {"extruded outline", Extrude(ell, 0.5f), 3, 1e-4f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Closed(c.mesh));
    // The ratio makes the tolerance relative to each shape's size. A mesh turned inside out gives
    // about -1 here, although it would pass as closed.
    EXPECT_NEAR(signedVolume(c.mesh) / c.volume, 1.0f, c.tolerance);
    // Each vertex normal agrees with the faces that use it.
    for (const auto& t : c.mesh.triangles) {
      const Vec3& a = c.mesh.vertices[t[0]].position;
      Vec3 face = Cross(c.mesh.vertices[t[1]].position - a, c.mesh.vertices[t[2]].position - a);
      // Only the sign matters, so the face normal keeps its raw length. A triangle without area
      // also fails, since its cross product is zero.
      for (uint32_t i : t) ASSERT_GT(Vec3Dot(c.mesh.vertices[i].normal, face), 0.0f);
    }
  }
}

TEST(MeshToolkit, PlacementsMoveNormalsWithTheSurface) {
  // Squashed flat, a sphere's normals turn toward its flat sides.
  Mesh flat = Transformed(Ellipsoid(Vec3(), Vec3(1, 1, 1), 16, 8), Affine::Scaling(Vec3(4, 1, 1)));
  for (const MeshVertex& v : flat.vertices) {
    // The stretched surface is x²/16 + y² + z² = 1, and its gradient is the true normal. Normals
    // scaled like positions would fail: the sphere's point (0.6, 0.8, 0) would get (0.95, 0.32)
    // where the gradient gives (0.18, 0.98), a dot product of about 0.49.
    Vec3 gradient = Vec3(v.position.x / 16, v.position.y, v.position.z).Normalized();
    EXPECT_GT(Vec3Dot(v.normal, gradient), 0.97f);
  }
  // The direction has length 5, so the Y axis must land on (0.6, -0.8, 0), with its unit length
  // kept.
  Vec3 direction = Affine::AlignY(Vec3(3, -4, 0)).Direction(Vec3(0, 1, 0));
  EXPECT_NEAR(direction.x, 0.6f, 1e-5f);
  EXPECT_NEAR(direction.y, -0.8f, 1e-5f);
  // Straight down is the special case: the cross product of the Y axis with its opposite is zero
  // and gives no axis to turn about.
  EXPECT_NEAR(Affine::AlignY(Vec3(0, -2, 0)).Direction(Vec3(0, 1, 0)).y, -1.0f, 1e-5f);
}

TEST(MeshToolkit, OutlinesOfAnyWindingFillTheirArea) {
  std::vector<SectionPoint> star;
  for (int i = 0; i < 10; ++i) {
    float r = i % 2 ? 0.4f : 1.0f, a = 2 * kPi * float(i) / 10;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  // Ten triangles from the centre, each with sides 1 and 0.4 and 36 degrees between them, make
  // about 1.176.
  float starArea = 10 * 0.5f * 1.0f * 0.4f * std::sin(2 * kPi / 10);
  // The points run counterclockwise as built and clockwise when reversed.
  for (bool reversed : {false, true}) {
    std::vector<SectionPoint> outline = star;
    if (reversed) std::reverse(outline.begin(), outline.end());
    float area = 0;
    for (const auto& t : TriangulatePolygon(outline)) {
      const SectionPoint &a = outline[t[0]], &b = outline[t[1]], &c = outline[t[2]];
      // Twice the signed area, positive for a counterclockwise triangle. Since this must hold for
      // both windings, the areas add up without cancelling, and a triangle across one of the
      // star's notches would show as surplus.
      float twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      EXPECT_GT(twice, 0.0f);
      area += twice / 2;
    }
    EXPECT_NEAR(area, starArea, 1e-4f) << reversed;
  }
}

TEST(MeshToolkit, TheAtlasKeepsChartsApartInsideAndInProportion) {
  std::vector<std::pair<float, float>> sizes = {{10, 40}, {30, 30}, {5, 5}, {60, 8}, {12, 12}, {1, 50}};
  const int size = 128, padding = 2;
  std::vector<AtlasRect> rects = PackAtlas(sizes, size, padding);
  ASSERT_EQ(rects.size(), sizes.size());
  int used = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    const AtlasRect& r = rects[i];
    EXPECT_GE(r.x, padding);
    EXPECT_GE(r.y, padding);
    EXPECT_LE(r.x + r.width + padding, size);
    EXPECT_LE(r.y + r.height + padding, size);
    // The footprint counts the padding on both sides of the chart.
    used += (r.width + 2 * padding) * (r.height + 2 * padding);
    // On a thin side one pixel more or less changes the ratio a lot, so charts with a side below
    // 10 are left out.
    if (sizes[i].first >= 10 && sizes[i].second >= 10) {
      EXPECT_NEAR(float(r.width) / float(r.height), sizes[i].first / sizes[i].second, 0.1f) << i;
    }
    for (size_t j = 0; j < i; ++j) {
      const AtlasRect& o = rects[j];
      // A gap of one padding along either axis is enough, so neighbours may share the padding
      // between them.
      bool apart = r.x + r.width + padding <= o.x || o.x + o.width + padding <= r.x ||
                   r.y + r.height + padding <= o.y || o.y + o.height + padding <= r.y;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
  EXPECT_GT(used, size * size / 3);  // the scale is as large as fits, not merely one that fits

  Mesh box = Box(Vec3(), Vec3(1, 1, 1));
  PlaceInAtlas(box, rects[1], size);
  for (const MeshVertex& v : box.vertices) {
    // Texture coordinates times the texture size are pixels again, and the rectangle's own edges
    // still count as inside.
    EXPECT_GE(v.u * size, rects[1].x);
    EXPECT_LE(v.u * size, rects[1].x + rects[1].width);
    EXPECT_GE(v.v * size, rects[1].y);
    EXPECT_LE(v.v * size, rects[1].y + rects[1].height);
  }
}

}  // namespace
}  // namespace contentgen
