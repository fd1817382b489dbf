// Decals clipped onto the level's static ground, and the flat footprint drawn when there is none.
#include <gtest/gtest.h>

#include <cmath>

#include "ShadowFixture.h"
#include "core/Quaternion.h"
#include "render/CDecalShadow.h"
#include "render/CMaterial.h"

namespace {

// Follows a decal from its footprint to the triangles it queues. Clipping a polygon by one plane
// is tested alone; then BuildGeometry cuts the ground under a placed footprint into mapped
// triangles, and Render adds them to the scene's sorted triangles. With no ground triangles built,
// Render queues the footprint itself as two flat ones. The decal reads the fixture's footprint
// live, so a test changes its size after the decal is made.
ClipPolygon Triangle(const Vec3& a, const Vec3& b, const Vec3& c) {
  ClipPolygon polygon;
  polygon.points[0] = a, polygon.points[1] = b, polygon.points[2] = c;
  polygon.count = 3;
  return polygon;
}

TEST(ClipPolygonByPlane, KeepsCutsOrDropsByTheSideOfThePlane) {
  // The plane's four numbers are a normal and an offset: x * 1 + 0 >= 0 is the side kept.
  const Vec4 xAtLeastZero(1, 0, 0, 0);
  // In the quad case one corner is cut off and the two edges that met there each gain a point on
  // the plane, so 2 + 2 corners remain. The slack is 0.001: a triangle 0.0009 outside passes
  // whole.
  const struct {
    const char* what;
    ClipPolygon polygon;
    bool kept;
    int corners;
  } cases[] = {
      {"wholly inside", Triangle(Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(1, 0, 1)), true, 3},
      {"one corner outside: a quad", Triangle(Vec3(-1, 0, 0), Vec3(2, 0, 0), Vec3(2, 0, 1)), true, 4},
      {"within the slack outside", Triangle(Vec3(-0.0009f, 0, 0), Vec3(-0.0005f, 0, 1), Vec3(-0.0001f, 0, 2)), true, 3},
      {"wholly outside", Triangle(Vec3(-1, 0, 0), Vec3(-2, 0, 0), Vec3(-1, 0, 1)), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClipPolygon out;
    ASSERT_EQ(ClipPolygonByPlane(xAtLeastZero, c.polygon, out), c.kept);
    if (!c.kept) continue;
    EXPECT_EQ(out.count, c.corners);
    for (int i = 0; i < out.count; ++i) EXPECT_GE(out.points[i].x, -0.001f);
  }
  // The cut runs through the plane.
  ClipPolygon out;
  // The edges from x = -1 to x = 1 cross at (0, 0, 0) and (0, 0, 1), so exactly two corners must
  // lie on the plane.
  ASSERT_TRUE(ClipPolygonByPlane(xAtLeastZero, Triangle(Vec3(-1, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 2)), out));
  int onPlane = 0;
  for (int i = 0; i < out.count; ++i) onPlane += std::fabs(out.points[i].x) < 1e-5f;
  EXPECT_EQ(onPlane, 2);
}

class DecalShadow : public ShadowScene {
 protected:
  void SetUp() override {
    ShadowScene::SetUp();
    Start(0, 0);
    footprint.width = 100;
    footprint.depth = 100;
    decal = std::make_unique<CDecalShadow>(footprint, "");
    decal->SetPlacement(Vec3(0, 10, 0), Vec3(1, 1, 1), Quaternion());
  }
  void TearDown() override {
    // The decal goes first, while the scene it was used with still stands.
    decal.reset();
    ShadowScene::TearDown();
  }
  // Ground triangles wholly under the footprint, in the plane y = 0.
  void GroundOfTriangles(int count) {
    PMModel model = FixedModel();
    for (int i = 0; i < count; ++i) {
      // Rows of 20 with a step of 4. For 300 triangles x runs from -40 to 36 and z from -40 to 16,
      // all within the footprint's 50 either way, so none is cut and each gives one decal
      // triangle.
      float x = -40.0f + static_cast<float>(i % 20) * 4, z = -40.0f + static_cast<float>(i / 20) * 4;
      // Taken before the three points are added, so it is the index of the first of them.
      auto first = static_cast<uint16_t>(model.positions.size());
      for (const Vec3& p : {Vec3(x, 0, z), Vec3(x + 1, 0, z), Vec3(x, 0, z + 1)}) model.positions.push_back(p);
      float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
      model.triangles.push_back(MakePMTriangle(first, first + 1, first + 2, 0, PMCornerMapping(uv)));
    }
    Place(Template("models\\ground" + std::to_string(count), model), Vec3(), true);
  }
  size_t Queued() { return scene->GetSortedTriangles().GetCount(); }

  // Must outlive the decal that refers to it, hence its place before it.
  DecalFootprint footprint;
  std::unique_ptr<CDecalShadow> decal;
};

TEST_F(DecalShadow, GroundUnderTheFootprintIsClippedToItAndMappedAcrossIt) {
  PMModel ground = FixedModel();
  AddGround(ground, -80, -80, 80, 80, 0);
  Place(Template("models\\ground", ground), Vec3(), true);
  ASSERT_TRUE(decal->BuildGeometry(Vec3(0, -1000, 0), scene.get()));
  ASSERT_FALSE(decal->GetTriangles().empty());
  // Each corner of the footprint shows up with its UV; nothing lies outside it.
  const struct {
    Vec3 at;
    float u, v;
  } corners[] = {{Vec3(-50, 0, -50), 0, 0}, {Vec3(50, 0, -50), 1, 0}, {Vec3(-50, 0, 50), 0, -1}, {Vec3(50, 0, 50), 1, -1}};
  // u goes from 0 to 1 along x and v from 0 to -1 along z. A corner may belong to several
  // triangles, and each of them must carry the same mapping there.
  for (const auto& corner : corners) {
    bool found = false;
    for (const DecalTriangle& t : decal->GetTriangles()) {
      for (int i = 0; i < 3; ++i) {
        if ((t.position[i] - corner.at).Length() > 1e-3f) continue;
        found = true;
        EXPECT_NEAR(t.uv[i][0], corner.u, 1e-4f);
        EXPECT_NEAR(t.uv[i][1], corner.v, 1e-4f);
      }
    }
    EXPECT_TRUE(found) << corner.at.x << ", " << corner.at.z;
  }
  for (const DecalTriangle& t : decal->GetTriangles()) {
    for (const Vec3& p : t.position) {
      // The margin leaves room for the clipper's slack of 0.001.
      EXPECT_LE(std::fabs(p.x), 50.001f);
      EXPECT_LE(std::fabs(p.z), 50.001f);
    }
  }
  decal->Render(device, scene.get());
  EXPECT_EQ(Queued(), decal->GetTriangles().size());
}

TEST_F(DecalShadow, TakesNoMoreGroundOnceItHolds256TrianglesAndAppendsOnEachBuild) {
  GroundOfTriangles(300);
  ASSERT_TRUE(decal->BuildGeometry(Vec3(0, -1000, 0), scene.get()));
  // 300 triangles lie under the footprint, so the limit and not the ground ends the build.
  EXPECT_EQ(decal->GetTriangles().size(), 256u);

  // Placing the decal again drops the triangles it held; otherwise the full list would take
  // nothing from the next build.
  decal->SetPlacement(Vec3(0, 10, 0), Vec3(1, 1, 1), Quaternion());
  footprint.width = footprint.depth = 8;  // 4 of the triangles
  ASSERT_TRUE(decal->BuildGeometry(Vec3(0, -1000, 0), scene.get()));
  size_t once = decal->GetTriangles().size();
  ASSERT_GT(once, 0u);
  // Built again without a new placement, so the same triangles are added a second time. They are
  // few enough to stay clear of the limit.
  ASSERT_TRUE(decal->BuildGeometry(Vec3(0, -1000, 0), scene.get()));
  EXPECT_EQ(decal->GetTriangles().size(), 2 * once);
}

TEST_F(DecalShadow, WithoutGroundOrAreaNothingIsBuilt) {
  EXPECT_FALSE(decal->BuildGeometry(Vec3(0, -1000, 0), scene.get()));
  PMModel ground = FixedModel();
  AddGround(ground, -80, -80, 80, 80, 0);
  Place(Template("models\\ground", ground), Vec3(), true);
  // The ground is there now, so only the footprint's missing area can make the build fail.
  for (int32_t width : {0, -5}) {
    footprint.width = width;
    EXPECT_FALSE(decal->BuildGeometry(Vec3(0, -1000, 0), scene.get()));
    EXPECT_TRUE(decal->GetTriangles().empty());
  }
}

TEST_F(DecalShadow, AFlatFootprintIsDrawnOnlyWhileBigEnoughOnScreen) {
  footprint.width = footprint.depth = 10;
  // The camera at the origin looking along +z: the view depth is the footprint's z.
  scene->LookAt(Vec3(0, 0, 0), Vec3(0, 0, 1), 0);
  const struct {
    // No geometry is built, so the flat form is what Render uses. At a depth of 300 the 10 x 10
    // footprint is too small to draw, at 200 it is big enough, and at -20 it lies behind the
    // camera.
    float depth;
    bool drawn;
  } cases[] = {{300, false}, {200, true}, {0.5f, true}, {-20, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    // The count covers the whole scene's list, so triangles of the case before must go first.
    scene->ClearSortedTriangles();
    decal->SetPlacement(Vec3(0, 0, c.depth), Vec3(1, 1, 1), Quaternion());
    decal->Render(device, scene.get());
    EXPECT_EQ(Queued(), c.drawn ? 2u : 0u);
  }
}

TEST_F(DecalShadow, TheMaterialIsFoundByNameOrByLightmap) {
  PMModel ground = FixedModel();
  AddGround(ground, -1, -1, 1, 1, 0);
  Template("models\\ground", ground);
  CMaterial* material = new CMaterial();
  ASSERT_TRUE(scene->InsertMaterial(material, level, "decal_test"));
  int32_t index = level->FindNamedIndex("decal_test");
  CDecalShadow named(footprint, "decal_test");
  named.CreateDeviceObjects(device, scene.get());
  EXPECT_EQ(named.GetMaterialId(), index);
  // Releasing forgets the index, so the material has to be looked up again by the next
  // CreateDeviceObjects.
  named.ReleaseDeviceObjects();
  EXPECT_EQ(named.GetMaterialId(), -1);

  CDecalShadow unknown(footprint, "no such material");
  // A name that is not found leaves -1 and is no error.
  unknown.CreateDeviceObjects(device, scene.get());
  EXPECT_EQ(unknown.GetMaterialId(), -1);

  ASSERT_TRUE(scene->InsertMaterial(new CMaterial(), level, qorScene::MakeLightmapMaterialName(7, 0xFFFF)));
  // With an empty name the lightmap's number picks the material, through the name built from 7 and
  // 0xFFFF.
  footprint.lightmapId = 7;
  CDecalShadow lightmapped(footprint, "");
  lightmapped.CreateDeviceObjects(device, scene.get());
  EXPECT_EQ(lightmapped.GetMaterialId(), level->FindNamedIndex(qorScene::MakeLightmapMaterialName(7, 0xFFFF)));
  level->ProcessPendingObjects(scene.get());
}

}  // namespace
