// Collision files as contentgen writes them and as the rigid bodies and the tree collider read
// them, sound and damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "../core/ConsoleTestUtil.h"
#include "PhysicsTestUtil.h"
#include "core/CConsole.h"
#include "physics/CTreeCollider.h"
#include "physics/CollisionFile.h"
#include "physics/CollisionFileFormat.h"

namespace {

// A box, a wedge cut by a slanted plane whose last face makes no contacts, and a bare box.
std::vector<ConvexPrimitive> samplePrimitives() {
  // Side(p) works out as n.p - d with the normals pointing into the solid. At the box centre (0,
  // 7.5, 0) the slanted plane gives -6 + 12.5 = 6.5, above zero as the world test needs of an
  // inside point. Any plane added here has to keep the centre on its positive side.
  ConvexPrimitive wedge;
  wedge.box.Set(Vec3(-10, 0, -10), Vec3(10, 15, 10));
  wedge.planes = {{Vec3(0, 1, 0), 0}, {Vec3(0.6f, -0.8f, 0), -12.5f}, {Vec3(0, 0, 1), -10}};
  // One flag for each plane, in the same order as the planes.
  wedge.flags = {true, true, false};
  ConvexPrimitive bare;
  bare.box.Set(Vec3(100, 0, 0), Vec3(101, 2, 3));
  return {contentgen::BoxPrimitive(Cube(50, Vec3(10, 20, 30))), wedge, bare};
}

void expectSamePrimitive(const ConvexPrimitive& read, const ConvexPrimitive& written, const char* what) {
  EXPECT_EQ(read.box.min, written.box.min) << what;
  EXPECT_EQ(read.box.max, written.box.max) << what;
  // ASSERT_EQ leaves only this helper, not the test that called it. It keeps the loop from
  // indexing past the shorter plane list.
  ASSERT_EQ(read.planes.size(), written.planes.size()) << what;
  for (size_t i = 0; i < read.planes.size(); ++i) {
    EXPECT_EQ(read.planes[i].n, written.planes[i].n) << what << i;
    EXPECT_EQ(read.planes[i].d, written.planes[i].d) << what << i;
  }
  EXPECT_EQ(read.flags, written.flags) << what;
}

using CollisionFileTest = PhysicsTest;

TEST_F(CollisionFileTest, TheWriterAndBothReadersAgreeOnEveryRecord) {
  const std::vector<ConvexPrimitive> written = samplePrimitives();
  std::string file = WriteCollisionFile("sample.col", written);
  // The nine planes are six of the first box, three of the wedge and none of the bare box, so a
  // change to the samples changes this sum.
  EXPECT_EQ(ReadFile(file).size(), sizeof(ColFileHeader) + 3 * sizeof(ColPrimitiveHeader) + 9 * kColBytesPerPlane);

  std::vector<ConvexPrimitive> read;
  ASSERT_EQ(ReadCollisionFile(file, read), CollisionFileRead::kRead);
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); ++i) expectSamePrimitive(read[i], written[i], "file");

  std::vector<ConvexPrimitive> loaded;
  // A default Matrix4 must leave the primitives exactly as written, since the helper compares
  // floats without tolerance.
  ASSERT_TRUE(CTreeCollider::LoadPrimitives(file, loaded, Matrix4()));
  ASSERT_EQ(loaded.size(), written.size());
  for (size_t i = 0; i < loaded.size(); ++i) expectSamePrimitive(loaded[i], written[i], "tree collider");

  // The rigid body's spheres: one at the centre of each primitive's box, half its diagonal wide.
  CRigidBody body(level.get(), file, At(0, 0, 0), 1);
  ASSERT_EQ(body.shape->spheres.size(), written.size());
  for (size_t i = 0; i < written.size(); ++i) {
    const CBoundingBox& box = written[i].box;
    EXPECT_EQ(body.shape->spheres[i].localCentre, (box.min + box.max) * 0.5f) << i;
    // The factor 0.005 is one half times the 0.01 that turns file units into dynamics units. The
    // bare box measures 1 x 2 x 3, its diagonal is about 3.742 and its radius about 0.0187, while
    // the centre stays in file units.
    EXPECT_FLOAT_EQ(body.shape->spheres[i].radius, 0.005f * (box.max - box.min).Length()) << i;
  }
}

TEST_F(CollisionFileTest, TheTreeColliderMovesPrimitivesIntoTheWorld) {
  std::string file = WriteCollisionFile("sample.col", samplePrimitives());
  Matrix4 world;
  world.RotationY(0.7f);
  // The turn changes the slanted normals and the shift changes the plane distances, so a loader
  // that moves only one of the two fails below.
  world = world * At(300, -40, 25);
  std::vector<ConvexPrimitive> local, moved;
  ReadCollisionFile(file, local);
  CTreeCollider::LoadPrimitives(file, moved, world);
  ASSERT_EQ(moved.size(), local.size());
  for (size_t i = 0; i < local.size(); ++i) {
    CBoundingBox box;
    box.Transform(local[i].box, world);
    EXPECT_EQ(moved[i].box.min, box.min) << i;
    Vec3 inside = ((local[i].box.min + local[i].box.max) * 0.5f).TransformCoord(world);
    for (size_t k = 0; k < local[i].planes.size(); ++k) {
      const CollisionPlane& plane = moved[i].planes[k];
      // For a unit normal, n * d is the point of the plane nearest the origin, here (-7.5, 10, 0)
      // for the slanted plane. Moving that point gives a check that doesn't repeat the loader's
      // plane arithmetic.
      Vec3 onPlane = (local[i].planes[k].n * local[i].planes[k].d).TransformCoord(world);
      EXPECT_NEAR(plane.n.Length(), 1.0f, 1e-6) << i << k;
      EXPECT_NEAR(plane.Side(onPlane), 0.0f, 1e-3) << i << k;
      // A plane with both normal and distance negated still passes the zero check above; only the
      // sign at an inside point tells the two apart.
      EXPECT_GT(plane.Side(inside), 0.0f) << i << k;
    }
  }
}

TEST_F(CollisionFileTest, ADamagedFileIsRefusedWholeWithALogLine) {
  const std::string sound = contentgen::EncodeCollisionFile(samplePrimitives());
  // The type of the value decides how many bytes are overwritten, hence the explicit int32_t and
  // float arguments below.
  auto patched = [&sound](size_t at, auto value) {
    std::string bytes = sound;
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return bytes;
  };
  // The first primitive's header opens with its 32-bit plane count, so the box floats patched
  // below lie from first + 4 on.
  const size_t first = sizeof(ColFileHeader), planes = first + sizeof(ColPrimitiveHeader);
  struct Case {
    const char* damage;
    std::string bytes;
  };
  // Each text has to match the end of the log line word for word. The count 1 << 28 is positive,
  // so a sign check alone lets it through, and at 16 bytes of floats a plane it comes to 2^32
  // bytes, more than 32 bits hold. Cutting two bytes off the end damages only the last primitive,
  // after two sound ones.
  const Case cases[] = {
      {"shorter than its header", sound.substr(0, 40)},
      {"negative primitive count", patched(0, int32_t{-1})},
      {"more primitives than the file holds", patched(0, int32_t{1000})},
      {"negative plane count", patched(first, int32_t{-6})},
      {"more planes than the file holds", patched(first, int32_t{1 << 28})},
      {"truncated primitive", sound.substr(0, sound.size() - 2)},
      {"a box corner outside the world", patched(first + 4, std::numeric_limits<float>::quiet_NaN())},
      {"a box corner outside the world", patched(first + 20, 2e6f)},
      {"a plane outside the world", patched(planes + 12, std::numeric_limits<float>::infinity())},
      {"a plane outside the world", patched(planes + 4, -1e30f)},
  };
  for (const Case& c : cases) {
    WriteBytes("damaged.col", c.bytes);
    // Starting with one element shows both faults: a cleared list would have size 0, and one that
    // kept the primitives read before the damage would have grown.
    std::vector<ConvexPrimitive> primitives(1);
    EXPECT_EQ(ReadCollisionFile("damaged.col", primitives), CollisionFileRead::kDamaged) << c.damage;
    EXPECT_EQ(primitives.size(), 1u) << c.damage;
    EXPECT_EQ(logLines(*scene.GetConsole()).back(), std::string("Warning: damaged collision file 'damaged.col', ") + c.damage);

    EXPECT_FALSE(CTreeCollider::LoadPrimitives("damaged.col", primitives, Matrix4())) << c.damage;
    EXPECT_EQ(primitives.size(), 1u) << c.damage;
    CRigidBody body(level.get(), "damaged.col", At(0, 0, 0), 1);
    EXPECT_TRUE(body.shape->spheres.empty()) << c.damage;
    EXPECT_EQ(body.shape->localBox.max, Vec3()) << c.damage;
  }
}

// A body whose collision file gives it nothing has no spheres, a box of no size, radius 0 and the
// mass it was made with: a file of no primitives must not leave the box spanning the world.
TEST_F(CollisionFileTest, ABodyWithoutPrimitivesHasNoSpheresAndNoSize) {
  WriteCollisionFile("empty.col", std::vector<ConvexPrimitive>{});
  for (const char* file : {"nowhere.col", "empty.col"}) {
    // The 5 given here is not the mass expected below: 1 is what ODE gives a newly created body,
    // so a body without spheres must leave that untouched.
    CRigidBody body(level.get(), file, At(0, 300, 0), 5);
    EXPECT_EQ(body.kind, CRigidBody::kSphereSet) << file;
    EXPECT_TRUE(body.shape->spheres.empty()) << file;
    EXPECT_EQ(body.shape->radius, 0.0f) << file;
    CBoundingBox world;
    body.GetWorldBox(world);
    EXPECT_EQ(world.min, Vec3(0, 300, 0)) << file;
    EXPECT_EQ(world.max, Vec3(0, 300, 0)) << file;
    dMass mass;
    dBodyGetMass(body.body, &mass);
    EXPECT_EQ(mass.mass, 1) << file;
  }
}

}  // namespace
