// Falling triangles: how far they fall, the order they go in, and what they leave on screen.
#include <gtest/gtest.h>

#include "EffectsFixture.h"
#include "effects/CMovableTris.h"

namespace {

// The expected values assume this step in seconds; nothing here hands it to the scene, so it must
// match the fixture's frame time.
constexpr float kDT = 0.05f;

// Corner 0 is the square corner and sits exactly at `at`, with legs of `size` along +x and +y, so
// its position identifies a triangle.
MovableTriangle glass(float life, const Vec3& at, const Vec3& velocity = Vec3(), float size = 1.0f) {
  MovableTriangle triangle;
  const Vec3 corners[3] = {at, at + Vec3(size, 0, 0), at + Vec3(0, size, 0)};
  for (int i = 0; i < 3; ++i) {
    triangle.corners[i].position = corners[i];
    triangle.corners[i].normal = Vec3(0, 0, -1);
  }
  triangle.life = life;
  triangle.velocity = velocity;
  return triangle;
}

using MovableTris = EffectsScene;

TEST_F(MovableTris, TrianglesFallAtFiveHundredUnitsPerSecondEachSecondAndDriftWithTheirVelocity) {
  CMovableTris tris;
  const Vec3 start(10, 100, 5), velocity(250, 40, -20);
  tris.AddTriangle(glass(2.0f, start, velocity));
  // 30 steps of 0.05 s make 1.5 s, inside the 2 s life, so front() still has a triangle to return.
  const int n = 30;
  for (int i = 0; i < n; ++i) tris.Update(scene.get());
  // Each update lowers the velocity first: the drop is 500 dt^2 (1 + 2 + ... + n).
  Vec3 expected = start + velocity * (n * kDT) - Vec3(0, 500 * kDT * kDT * n * (n + 1) / 2, 0);
  const MovableTriangle& moved = tris.GetTriangles().front();
  // The drift adds (375, 60, -30) and the fall takes 500 * 0.0025 * 465 = 581.25, so corner 0 ends
  // at (385, -421.25, -25).
  EXPECT_NEAR((moved.corners[0].position - expected).Length(), 0.0f, 1e-2f);
  EXPECT_NEAR((moved.corners[2].position - (expected + Vec3(0, 1, 0))).Length(), 0.0f, 1e-2f);
  EXPECT_EQ(moved.corners[1].normal, Vec3(0, 0, -1));
  EXPECT_NEAR(moved.velocity.y, 40 - 500 * kDT * n, 1e-3f);
  EXPECT_NEAR(moved.life, 2.0f - n * kDT, 1e-5f);
}

TEST_F(MovableTris, TrianglesWhoseLivesEndTogetherLeaveOneAnUpdateOldestFirst) {
  CMovableTris tris;
  for (int i = 0; i < 3; ++i) tris.AddTriangle(glass(0.01f, Vec3(static_cast<float>(i), 0, 0)));
  tris.AddTriangle(glass(10.0f, Vec3(9, 0, 0)));
  // The three short lives all run out in the first update, yet only one triangle leaves per call:
  // x = 0, then 1, then 2. The fourth update removes nothing.
  const float firstLeft[] = {1, 2, 9, 9};
  for (float first : firstLeft) {
    tris.Update(scene.get());
    ASSERT_FALSE(tris.GetTriangles().empty());
    EXPECT_NEAR(tris.GetTriangles().front().corners[0].position.x, first, 1e-4f);
  }
  EXPECT_EQ(tris.GetCount(), 1u);
  EXPECT_EQ(tris.GetTriangles().size(), 1u);
}

TEST_F(MovableTris, AnEmptyObjectDrawsNothingAndATriangleIsDrawnThroughTheSortedStore) {
  CMovableTris tris;
  tris.Update(scene.get());
  scene->ClearSortedTriangles();
  EXPECT_EQ(tris.Render(scene->GetDevice(), scene.get()), 0);
  EXPECT_EQ(scene->GetSortedTriangles().GetCount(), 0u);

  scene->LookAt(Vec3(0, 0, -100), Vec3(0, 0, 0), 0);
  scene->SetFOVAndClipPlanes(60, 1, 1000);
  scene->SetBGColor(true, 0xFF000000);
  auto* shown = new CMovableTris;
  shown->AddTriangle(glass(5.0f, Vec3(-30, -30, 0), Vec3(), 60.0f));
  level->QueueObject(shown, true);
  level->ProcessPendingObjects(scene.get());
  scene->RenderFrame();
  std::vector<D3DCOLOR> pixels = ShownFrame();
  // Half the view spans about 57.7 units at this distance (100 tan 30), so this pixel looks at
  // roughly (-22, -14), inside the triangle.
  EXPECT_NE(pixels[40 * 64 + 20] & 0xFFFFFF, 0u);  // near its square corner
  EXPECT_EQ(pixels[8 * 64 + 56] & 0xFFFFFF, 0u);   // beyond its long edge
}

}  // namespace
