/*
 * Checks how transparent triangles are collected, sorted by depth and split into batches, all on
 * the CPU without a device. Triangles enter a queue directly, or through a scene whose billboards,
 * flares and decals land in the queue that GetSortedTriangles returns. Either way the depth is
 * fixed by the view in force when a triangle is added. The sorting tests call Order before they
 * read the draw order or the batches; the scene tests read triangles and vertices in the order of
 * adding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/qorScene.h"

namespace {

// A triangle around (0, 0, z), so that its view depth is z under the identity view.
void AddTriangleAt(TransparentQueue& queue, float z, DWORD colour = 0xFFFFFFFF) {
  // Room is reserved before Alloc hands out the three vertices, and the positions must be filled
  // in before Add, which takes the depth from them.
  queue.Reserve(1);
  TransparentVertex* v = queue.Alloc(-1, nullptr, 2, colour);
  v[0].position = Vec3(-1, 0, z);
  v[1].position = Vec3(1, 0, z);
  v[2].position = Vec3(0, 1, z);
  queue.Add(Matrix4());
}

template <typename Field>
std::vector<Field> Drawn(TransparentQueue& queue, Field SortedTriangle::*field) {
  // The draw order holds indices into the triangles as added, so it is only meaningful once Order
  // has sorted them.
  queue.Order();
  std::vector<Field> values;
  for (uint32_t index : queue.GetDrawOrder()) values.push_back(queue.GetTriangle(index).*field);
  return values;
}

TEST(TransparentQueue, DrawsFarthestFirstAndEqualDepthsInTheirOrder) {
  struct Case {
    std::vector<float> added, drawn;
  };
  const Case cases[] = {
      {{5, 10, 1}, {10, 5, 1}},
      {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
      {{3, 7, 3, 7}, {7, 7, 3, 3}},
  };
  for (const Case& c : cases) {
    TransparentQueue queue;
    for (float z : c.added) AddTriangleAt(queue, z);
    EXPECT_EQ(Drawn(queue, &SortedTriangle::depth), c.drawn);
  }
  // Equal depths, told apart by colour, keep the order in which they were added.
  TransparentQueue queue;
  // Depths alone cannot show whether a sort swapped two equal triangles; the colours 1, 2, 3 can.
  for (DWORD colour : {1u, 2u, 3u}) AddTriangleAt(queue, 4, colour);
  EXPECT_EQ(Drawn(queue, &SortedTriangle::colour), (std::vector<DWORD>{1, 2, 3}));
}

TEST(TransparentQueue, NeighboursOfOneStateShareBatchesOfAtMost1024) {
  struct Case {
    const char* what;
    std::vector<DWORD> colours;
    std::vector<uint32_t> batches;
  };
  // 2000 triangles of one state split into 1024 + 976. In the second case the 2 lies between the
  // 1s in draw order, so the first 1 cannot join the later pair without being drawn out of turn.
  const Case cases[] = {
      {"one state", std::vector<DWORD>(2000, 7), {1024, 976}},
      {"alternating", {1, 2, 1, 1}, {1, 1, 2}},
  };
  for (const Case& c : cases) {
    TransparentQueue queue;
    // Ever nearer triangles, so that the draw order is the order of adding.
    float z = 10000;
    for (DWORD colour : c.colours) AddTriangleAt(queue, z--, colour);
    EXPECT_EQ(queue.Order(), c.batches.size()) << c.what;
    EXPECT_EQ(queue.GetBatches(), c.batches) << c.what;
  }
}

TEST(TransparentQueue, TheSceneViewGivesTheDepth) {
  qorScene scene;
  Matrix4 view;
  view.Translation(0, 0, 100);  // the camera 100 units behind the origin
  scene.SetMatrix(qorScene::kMatrixView, view);
  scene.ReserveSortedVertices(1);
  TransparentVertex* v = scene.AllocSortedTriangle(-1, 2, 0);
  v[0].position = Vec3(-1, 0, 5);
  v[1].position = Vec3(1, 0, 5);
  v[2].position = Vec3(0, 1, 5);
  EXPECT_EQ(scene.AddSortedTriangle(), 1u);
  // The view adds 100 to z, so 5 becomes 105. The camera position is the inverse of that shift,
  // hence -100 below.
  EXPECT_FLOAT_EQ(scene.GetSortedTriangles().GetTriangle(0).depth, 105);
  EXPECT_FLOAT_EQ(scene.GetCameraPosition().z, -100);
}

TEST(TransparentQueue, ABillboardFacesTheCamera) {
  qorScene scene;
  scene.AddBillboard(Vec3(0, 0, 0), 2, 4, nullptr, 2, 0xFFFFFFFF);
  const TransparentQueue& queue = scene.GetSortedTriangles();
  ASSERT_EQ(queue.GetCount(), 2u);
  for (uint32_t t = 0; t < 2; ++t) {
    for (int i = 0; i < 3; ++i) {
      const Vec3& p = queue.GetVertices(t)[i].position;
      EXPECT_FLOAT_EQ(std::abs(p.x), 1) << t << i;
      EXPECT_FLOAT_EQ(std::abs(p.y), 2) << t << i;
      EXPECT_EQ(p.z, 0) << t << i;
    }
  }
  // Texture (0, 0) is at a top corner.
  const TransparentVertex& corner = queue.GetVertices(0)[0];
  // Texture coordinates are not negative here, so a sum of zero means that both are zero.
  EXPECT_EQ(corner.u0 + corner.v0, 0);
  EXPECT_GT(corner.position.y, 0);
}

TEST(TransparentQueue, AFlareQuadStandsAcrossTheLineOfSight) {
  qorScene scene;
  scene.AddFlareQuads(Vec3(0, 0, 50), 10, nullptr, 8, 0.25f, 0.75f, 0xFFFFFFFF);
  const TransparentQueue& queue = scene.GetSortedTriangles();
  ASSERT_EQ(queue.GetCount(), 2u);
  for (uint32_t t = 0; t < 2; ++t) {
    for (int i = 0; i < 3; ++i) {
      const TransparentVertex& v = queue.GetVertices(t)[i];
      EXPECT_FLOAT_EQ(v.position.z, 50);
      // A side of 10 puts each corner 5 * sqrt(2), about 7.07, from the centre. Measuring the
      // distance instead of x and y lets the quad be turned about the line of sight.
      EXPECT_FLOAT_EQ(Vec3(v.position.x, v.position.y, 0).Length(), 5 * std::sqrt(2.0f));
      EXPECT_EQ(v.u1, 0.25f);
      EXPECT_EQ(v.v1, 0.75f);
    }
  }
}

TEST(TransparentQueue, ADecalQuadCoversItsCellAndFacesTheCamera) {
  qorScene scene;
  Matrix4 view;
  view.Translation(0, -100, 0);  // the camera above the ground
  scene.SetMatrix(qorScene::kMatrixView, view);
  DecalQuad decal{20, 10, 0.25f, 0.5f, 1, 0, 3, Matrix4()};
  EXPECT_EQ(scene.DrawDecal(decal), 0);
  const TransparentQueue& queue = scene.GetSortedTriangles();
  ASSERT_EQ(queue.GetCount(), 2u);
  for (uint32_t t = 0; t < 2; ++t) {
    EXPECT_EQ(queue.GetTriangle(t).kind, 0);
    EXPECT_EQ(queue.GetTriangle(t).material, 3);
    for (int i = 0; i < 3; ++i) {
      const TransparentVertex& v = queue.GetVertices(t)[i];
      EXPECT_FLOAT_EQ(std::abs(v.position.x), 10);
      EXPECT_FLOAT_EQ(std::abs(v.position.z), 5);
      // The view shifts by -100, which puts the camera at y = 100, so a quad facing it has its
      // normal pointing up.
      EXPECT_GT(v.normal.y, 0);
      // Cell (1, 0) of 0.25 x 0.5 cells.
      EXPECT_EQ(v.u0, v.position.x < 0 ? 0.25f : 0.5f);
      // Column 1 of width 0.25 spans u from 0.25 to 0.5, and row 0 of height 0.5 spans v from 0 to
      // 0.5.
      EXPECT_EQ(v.v0, v.position.z < 0 ? 0.0f : 0.5f);
    }
  }
}

}  // namespace
