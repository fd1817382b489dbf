/*
 * Checks the vertices and strip indices that a sphere mesh builds from its radius, scale and
 * tessellation. The helper sets up a mesh, and the tests then ask it for positions, normals,
 * texture coordinates or indices. Vertices come ring by ring from the top, with count + 1 rings of
 * one vertex per segment, so vertex k of ring r is r * segments + k. The index tests depend on
 * that numbering. Small meshes are compared with values worked out by hand, larger ones by counts
 * and closure.
 */
#include "render/CSphereMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace {

// The rings divide the whole sphere from pole to pole, and first and count pick the bands to
// build. With 8 rings, first 2 and count 4 the mesh runs from 2/8 to 6/8 of the way down.
CSphereMesh Mesh(int32_t segments, int32_t rings, int32_t first, int32_t count, float radius = 10.0f) {
  CSphereMesh mesh;
  mesh.SetRadius(radius);
  mesh.SetTessellation(segments, rings, first, count);
  return mesh;
}

void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST(SphereMesh, FourSegmentSphereHasPolesAndEquator) {
  std::vector<Vec3> p = Mesh(4, 2, 0, 2).BuildPositions();
  ASSERT_EQ(p.size(), 12u);
  // A ring starts at -z and goes round through +x, +z and -x. The poles are rings too: their four
  // vertices share one point but keep separate indices.
  const Vec3 equator[4] = {{0, 0, -10}, {10, 0, 0}, {0, 0, 10}, {-10, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    ExpectNear(p[k], Vec3(0, 10, 0), "top");
    ExpectNear(p[4 + k], equator[k], "equator");
    ExpectNear(p[8 + k], Vec3(0, -10, 0), "bottom");
  }
}

TEST(SphereMesh, IndicesOfBothModes) {
  CSphereMesh mesh = Mesh(4, 2, 0, 2);
  // The joined strip repeats the last index of a band and the first of the next, here 0 and 8. The
  // triangles across the joint have no area and draw nothing. The two modes also list each pair in
  // opposite order, 4, 0 against 0, 4.
  EXPECT_EQ(mesh.BuildIndices(CSphereMesh::kJoinedStrip),
            (std::vector<uint32_t>{4, 0, 5, 1, 6, 2, 7, 3, 4, 0, 0, 8, 8, 4, 9, 5, 10, 6, 11, 7, 8, 4}));
  EXPECT_EQ(mesh.BuildIndices(CSphereMesh::kStripPerBand),
            (std::vector<uint32_t>{0, 4, 1, 5, 2, 6, 3, 7, 0, 4, 4, 8, 5, 9, 6, 10, 7, 11, 4, 8}));
  EXPECT_TRUE(mesh.BuildIndices(2).empty());
}

// Counts for the tessellations the sky dome, the planets and a thin ring use.
TEST(SphereMesh, CountsAndClosure) {
  struct Case {
    int32_t segments, rings, first, count;
  };
  for (Case c : {Case{64, 64, 0, 33}, Case{16, 16, 0, 16}, Case{32, 64, 10, 3}, Case{3, 1, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << c.segments << "/" << c.rings << "/" << c.first << "/" << c.count);
    CSphereMesh mesh = Mesh(c.segments, c.rings, c.first, c.count);
    size_t vertices = size_t(c.count + 1) * c.segments;
    EXPECT_EQ(mesh.BuildPositions().size(), vertices);
    EXPECT_EQ(mesh.BuildNormals().size(), vertices);
    EXPECT_EQ(mesh.BuildTexCoords(true).size(), vertices);
    std::vector<uint32_t> joined = mesh.BuildIndices(CSphereMesh::kJoinedStrip);
    std::vector<uint32_t> bands = mesh.BuildIndices(CSphereMesh::kStripPerBand);
    // A band takes 2 * segments + 2 indices, and each joint between bands adds 2. For 4 segments
    // and 2 bands that is 10 + 2 + 10 = 22, the length of the joined list in the test above.
    ASSERT_EQ(joined.size(), size_t(2 * c.count * (c.segments + 2) - 2));
    ASSERT_EQ(bands.size(), size_t(c.count * (2 * c.segments + 2)));
    for (uint32_t index : joined) EXPECT_LT(index, vertices);
    // Every band strip ends on the pair it started with: the ring is closed without a seam vertex.
    size_t perBand = 2 * c.segments + 2;
    for (int32_t band = 0; band < c.count; ++band) {
      size_t start = band * perBand;
      EXPECT_EQ(bands[start], bands[start + perBand - 2]);
      EXPECT_EQ(bands[start + 1], bands[start + perBand - 1]);
      EXPECT_EQ(bands[start], uint32_t(band * c.segments));
    }
  }
}

TEST(SphereMesh, TexCoordsFollowLatitudeOrTheBand) {
  CSphereMesh mesh = Mesh(8, 8, 2, 4);
  std::vector<SphereTexCoord> band = mesh.BuildTexCoords(false);
  std::vector<SphereTexCoord> sphere = mesh.BuildTexCoords(true);
  EXPECT_FLOAT_EQ(band.front().v, 0.0f);
  EXPECT_FLOAT_EQ(band.back().v, 1.0f);
  // On the sphere v is the share of the way from pole to pole, 2/8 at the first ring and 6/8 at
  // the last. On the band it runs from 0 to 1 over the built part alone.
  EXPECT_NEAR(sphere.front().v, 0.25f, 1e-6f);
  EXPECT_NEAR(sphere.back().v, 0.75f, 1e-6f);
  EXPECT_NEAR(band[3].u, 3.0f / 8.0f, 1e-6f);
}

TEST(SphereMesh, ScaleStretchesPositionsAndTiltsNormals) {
  CSphereMesh mesh = Mesh(8, 4, 0, 4);
  mesh.SetScale(2, 1, 1);
  std::vector<Vec3> p = mesh.BuildPositions();
  std::vector<Vec3> n = mesh.BuildNormals();
  // Vertex 2 of ring 1: 45 degrees from the top, 90 degrees around, towards +x.
  float s = std::sqrt(0.5f);
  ExpectNear(p[8 + 2], Vec3(2 * 10 * s, 10 * s, 0), "stretched");
  // The normal before scaling is (s, s, 0). Scaling gives (2s, s, 0), and normalising that is the
  // same as normalising (2, 1, 0).
  ExpectNear(n[8 + 2], Vec3(2, 1, 0).Normalized(), "tilted");
  for (const Vec3& normal : n) EXPECT_NEAR(normal.Length(), 1.0f, 1e-5f);
}

TEST(SphereMesh, DegenerateTessellationsGiveNoMesh) {
  // Zero segments or rings leave no angle to step by, and a count of 0 leaves no band. Negative
  // values must be caught as well, before they are used as sizes.
  for (auto [segments, rings, count] : {std::tuple{0, 4, 4}, {4, 0, 4}, {4, 4, 0}, {-4, 4, 4}, {4, 4, -1}}) {
    CSphereMesh mesh = Mesh(segments, rings, 0, count);
    EXPECT_TRUE(mesh.BuildPositions().empty());
    EXPECT_TRUE(mesh.BuildNormals().empty());
    EXPECT_TRUE(mesh.BuildTexCoords(true).empty());
    EXPECT_TRUE(mesh.BuildIndices(CSphereMesh::kJoinedStrip).empty());
  }
}

}  // namespace
