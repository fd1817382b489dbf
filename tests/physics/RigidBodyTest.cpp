/*
 * Checks how rigid bodies find contacts, how a contact list merges and drops them, how a body's
 * pose follows the dynamics world, and the bounding box arithmetic beneath. Bodies are made
 * directly in the fixture's level and collided by hand into a local CContactList, so no frame runs
 * and a test sees just the contacts it caused. Poses, boxes and hitDepth are in engine units,
 * while contact depths, positions and ODE calls use units of 100 engine units. Plane and box
 * contacts also depend on the previous pose, so the order of construction, SetPose and
 * SyncFromDynamics matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PhysicsTestUtil.h"
#include "core/CTemplateObject.h"
#include "physics/CContactList.h"
#include "physics/CRigidBody.h"

namespace {

// The contact has no initialiser of its own, so it is zeroed first. With y and z at 0, two of
// these lie exactly their difference in x apart.
dContact contactAt(dReal x, dReal depth) {
  dContact contact;
  std::memset(&contact, 0, sizeof contact);
  contact.geom.pos[0] = x;
  contact.geom.normal[1] = 1;
  contact.geom.depth = depth;
  return contact;
}

TEST_F(PhysicsTest, ContactsWithinTheMergeRadiusBecomeOne) {
  struct Case {
    dReal apart;
    size_t count;
  };
  // The merge radius includes its edge: 0.01 still merges, 0.02 does not.
  for (const Case& c : {Case{0.005, 1}, Case{0.01, 1}, Case{0.02, 2}}) {
    CContactList list(level->GetWorld(), level->GetContactGroup());
    list.Add(contactAt(0, 0.1));
    list.Add(contactAt(c.apart, 0.5));
    ASSERT_EQ(list.GetCount(), c.count) << c.apart;
    if (c.count == 1) {
      const dContactGeom& merged = list.GetEntries()[0].contact.geom;
      // The depths are blended, not maximised: 0.07 + 0.15 = 0.22, shallower than the deeper
      // contact. The position is the plain midpoint.
      EXPECT_NEAR(merged.depth, 0.7 * 0.1 + 0.3 * 0.5, 1e-9);
      EXPECT_NEAR(merged.pos[0], c.apart / 2, 1e-9);
    }
  }
}

TEST_F(PhysicsTest, AFullListKeepsTheDeepestContacts) {
  CContactList list(level->GetWorld(), level->GetContactGroup());
  ASSERT_EQ(list.GetMaxContacts(), 10);
  // Depths 0.1 to 1.2 one apart, then a shallower one than all that stay.
  for (int i = 1; i <= 12; ++i) list.Add(contactAt(i, 0.1 * i));
  // The list is full, with 0.3 to 1.2 left after 0.1 and 0.2 gave way, so 0.05 must be refused and
  // not replace anything. Spacing of 1 keeps the contacts from merging.
  list.Add(contactAt(20, 0.05));
  ASSERT_EQ(list.GetCount(), 10u);
  EXPECT_TRUE(list.IsCut());
  dReal shallowest = 1;
  for (const CContactList::Entry& entry : list.GetEntries()) shallowest = std::min(shallowest, entry.contact.geom.depth);
  EXPECT_NEAR(shallowest, 0.3, 1e-9);
}

TEST_F(PhysicsTest, ContactsKeepTheSwapFlagOfTheirMoment) {
  CContactList list(level->GetWorld(), level->GetContactGroup());
  list.Add(contactAt(0, 0.1));
  // Applies to contacts added from here on; the one already in the list keeps 0.
  list.SetSwap(true);
  list.Add(contactAt(1, 0.1));
  EXPECT_EQ(list.GetEntries()[0].swap, 0);
  EXPECT_EQ(list.GetEntries()[1].swap, 1);
}

TEST_F(PhysicsTest, TwoSpheresMeetInOneContact) {
  struct Case {
    float bx;
    dReal depth, normalX;
  };
  // Radii 50 and 30 engine units: touching at 80, overlapping by 20 at 60, centres alike at 0.
  for (const Case& c : {Case{80, 0, -1}, Case{60, 0.2, -1}, Case{0, 0.8, 1}}) {
    CRigidBody a(level.get(), 50, At(0, 0, 0), 1), b(level.get(), 30, At(c.bx, 0, 0), 1);
    CContactList list(level->GetWorld(), level->GetContactGroup());
    EXPECT_EQ(a.CollideBody(&b, list), 1) << c.bx;
    ASSERT_EQ(list.GetCount(), 1u);
    const dContactGeom& geom = list.GetEntries()[0].contact.geom;
    EXPECT_NEAR(geom.depth, c.depth, 1e-6) << c.bx;
    EXPECT_NEAR(geom.normal[0], c.normalX, 1e-6) << c.bx;
  }
  // A gap of 1 gives no contact, while exact touching at 80 above gives one of depth 0.
  CRigidBody a(level.get(), 50, At(0, 0, 0), 1), far(level.get(), 30, At(81, 0, 0), 1);
  CContactList list(level->GetWorld(), level->GetContactGroup());
  EXPECT_EQ(a.CollideBody(&far, list), 0);
}

// The deepest contact names the other body's owner only while that owner lives.
TEST_F(PhysicsTest, TheDeepestContactForgetsAnOwnerDeletedSince) {
  CRigidBody a(level.get(), 50, At(0, 0, 0), 1), b(level.get(), 30, At(60, 0, 0), 1);
  auto* owner = new CTemplateObject;
  b.owner = owner;
  CContactList list(level->GetWorld(), level->GetContactGroup());
  ASSERT_EQ(a.CollideBody(&b, list), 1);
  EXPECT_NEAR(a.hitDepth, 20, 1e-3);
  EXPECT_EQ(a.hitObject.Get(), owner);
  // The owner was never queued in a level, so the test deletes it itself. The reference in a must
  // then read null, not a stale pointer.
  delete owner;
  EXPECT_EQ(a.hitObject.Get(), nullptr);
}

TEST_F(PhysicsTest, ABodyStartsUnrotatedWithItsScaleAndPosition) {
  Matrix4 pose, rotation;
  pose.Scaling(2, 3, 4);
  rotation.RotationY(0.7f);
  // Vectors are rows, so this scales first, then turns, then moves. The expected matrix has the
  // scale on its diagonal and the position in its last row, with the turn of 0.7 gone.
  pose = pose * rotation * At(100, 200, 300);
  CRigidBody body(level.get(), 10, pose, 1);
  const dReal* q = dBodyGetQuaternion(body.body);
  // ODE puts w first, so 1 here means no rotation.
  EXPECT_EQ(q[0], 1);
  const Matrix4& world = body.GetTransform();
  const float expected[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {100, 200, 300, 1}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(world.m[r][c], expected[r][c], 1e-3) << r << c;
  }
}

// A block filling x < 0, y < 0: its top face and its side face.
const CollisionPlane kBlock[2] = {{Vec3(0, -1, 0), 0}, {Vec3(-1, 0, 0), 0}};
// One flag for each plane of kBlock. The side face makes no contact itself but still bounds the
// top: a foot 15 beyond it finds nothing.
const uint8_t kTopOnly[2] = {1, 0};

TEST_F(PhysicsTest, ASphereTouchesAPlaneItHasNotPassed) {
  struct Case {
    const char* what;
    Vec3 previous, current;
    size_t contacts;
  };
  // Radius 50 engine units.
  const Case cases[] = {
      {"falls onto the top", Vec3(-100, 20, 0), Vec3(-100, 10, 0), 1},
      {"was a radius deep already", Vec3(-100, -60, 0), Vec3(-100, -10, 0), 0},
      {"foot 5 beyond the side", Vec3(5, 20, 0), Vec3(5, 10, 0), 1},
      {"foot 15 beyond the side", Vec3(15, 20, 0), Vec3(15, 10, 0), 0},
  };
  for (const Case& c : cases) {
    // The constructor's pose becomes the previous one when SetPose gives the current one; the pair
    // tells a sphere arriving at the face from one already deep behind it.
    CRigidBody sphere(level.get(), 50, At(c.previous.x, c.previous.y, c.previous.z), 1);
    sphere.SetPose(At(c.current.x, c.current.y, c.current.z));
    CContactList list(level->GetWorld(), level->GetContactGroup());
    // The result is 0 even where a contact is added, so the list's count is what must be checked.
    EXPECT_EQ(sphere.CollidePlanes(kBlock, 2, list, kTopOnly), 0);
    ASSERT_EQ(list.GetCount(), c.contacts) << c.what;
    if (!c.contacts) continue;
    const dContact& contact = list.GetEntries()[0].contact;
    // The centre is at 10 and the radius is 50, so the foot is at -40: depth 0.4 and position -0.4
    // in dynamics units, and hitDepth 40 in engine units.
    EXPECT_NEAR(contact.geom.depth, 0.4, 1e-6) << c.what;
    EXPECT_NEAR(contact.geom.normal[1], 1, 1e-6) << c.what;
    EXPECT_NEAR(contact.geom.pos[1], -0.4, 1e-6) << c.what;
    EXPECT_TRUE(sphere.onGround) << c.what;
    EXPECT_NEAR(sphere.hitDepth, 40, 1e-3) << c.what;
  }
}

TEST_F(PhysicsTest, ABoxNeverPushesASphereSetFromBelow) {
  std::string small = WriteCollisionFile("small.col", {Cube(20)});
  std::string large = WriteCollisionFile("large.col", {Cube(200)});
  CRigidBody box(level.get(), large, At(0, 0, 0), 1);
  // The heights come from the body's own box and not from the 200 in the file, as the two need not
  // agree: the degenerate file below gives a box reaching 150 under its points.
  const CBoundingBox& reach = box.shape->localBox;
  struct Case {
    float y;
    size_t contacts;
  };
  // Each small sphere sinks half its radius into the large box: from below, then from above.
  const float r = 0.5f * std::sqrt(3.0f) * 40;
  for (const Case& c : {Case{reach.min.y - r / 2, 0}, Case{reach.max.y + r / 2, 1}}) {
    CRigidBody spheres(level.get(), small, At(0, c.y, 0), 1);
    spheres.SyncFromDynamics();  // the previous pose is the current one
    CContactList list(level->GetWorld(), level->GetContactGroup());
    spheres.CollideBody(&box, list);
    EXPECT_EQ(list.GetCount(), c.contacts) << c.y;
  }
}

TEST_F(PhysicsTest, ADegenerateCollisionFileGivesRadiusZeroAndAFiniteBody) {
  CBoundingBox point;
  point.Set(Vec3(10, 20, 30), Vec3(10, 20, 30));
  // Two equal points: neither is dropped, so the shape has two spheres of radius 0.
  std::string file = WriteCollisionFile("point.col", {point, point});
  CRigidBody body(level.get(), file, At(0, 0, 0), 5);
  ASSERT_EQ(body.shape->spheres.size(), 2u);
  EXPECT_EQ(body.shape->spheres[0].radius, 0.0f);
  EXPECT_FLOAT_EQ(body.shape->localBox.min.y, 20 - 150);
  EXPECT_FLOAT_EQ(body.shape->localBox.max.y, 20);
  dWorldSetGravity(level->GetWorld(), 0, -10, 0);
  // Steps the world directly, so gravity is set on it above and not through the script global. A
  // mass or inertia the solver cannot use would show as a position that is not finite.
  dWorldStep(level->GetWorld(), 0.05);
  EXPECT_TRUE(std::isfinite(dBodyGetPosition(body.body)[1]));
}

TEST(BoundingBox, RaysHitTheNearFaceOrStartInside) {
  CBoundingBox box;
  box.Set(Vec3(0, 0, 0), Vec3(10, 10, 10));
  struct Case {
    Vec3 origin, direction;
    bool hit;
    Vec3 point;
  };
  const Case cases[] = {
      {Vec3(5, 5, 5), Vec3(1, 0, 0), true, Vec3(5, 5, 5)},       // inside
      {Vec3(-5, 5, 5), Vec3(1, 0, 0), true, Vec3(0, 5, 5)},      // through the low x face
      {Vec3(-5, 5, 5), Vec3(-1, 0, 0), false, Vec3()},           // pointing away
      {Vec3(-5, 20, 5), Vec3(1, 0, 0), false, Vec3()},           // passes above
      {Vec3(5, -5, 5), Vec3(0, 1, 0), true, Vec3(5, 0, 5)},      // zero x and z components
      {Vec3(-10, -30, 5), Vec3(1, 2, 0), true, Vec3(5, 0, 5)},   // the later face decides
  };
  for (const Case& c : cases) {
    Vec3 hit;
    bool result = box.IntersectRay(c.origin, c.direction, hit);
    EXPECT_EQ(result, c.hit) << c.origin.x << "," << c.origin.y;
    // The point is compared on a hit alone, since a miss promises nothing about it. In the last
    // case the ray enters the x range at t = 10 and the y range at t = 15; the box is entered at
    // the later, giving (5, 0, 5).
    if (c.hit && result) {
      EXPECT_EQ(hit, c.point) << c.origin.x << "," << c.origin.y;
    }
  }
}

TEST(BoundingBox, OverlapsIncludeTouchingFacesAndTransformsEncloseTheCorners) {
  CBoundingBox box;
  box.Set(Vec3(0, 0, 0), Vec3(10, 10, 10));
  EXPECT_TRUE(box.Overlaps(Vec3(10, 0, 0), Vec3(20, 10, 10)));
  EXPECT_FALSE(box.Overlaps(Vec3(10.01f, 0, 0), Vec3(20, 10, 10)));
  Matrix4 turn;
  turn.RotationY(3.14159265f / 4);
  CBoundingBox turned;
  turned.Transform(box, turn);
  // Turned by 45 degrees, the square of 10 needs its diagonal, 14.14, as width; the height stays
  // 10 because the turn is about y.
  EXPECT_NEAR(turned.max.x - turned.min.x, 10 * std::sqrt(2.0f), 1e-3);
  EXPECT_NEAR(turned.max.y, 10, 1e-4);
}

// The box of the eight corners, each taken through the matrix as a point.
CBoundingBox cornerBox(const CBoundingBox& box, const Matrix4& m) {
  Vec3 corners[8];
  box.GetCorners(corners);
  CBoundingBox out;
  // Starts inside out, so that the first corner sets both limits.
  out.Set(Vec3(1e20f, 1e20f, 1e20f), Vec3(-1e20f, -1e20f, -1e20f));
  for (const Vec3& corner : corners) {
    CBoundingBox point;
    const Vec3 p = corner.TransformCoord(m);
    point.Set(p, p);
    out.Expand(point);
  }
  return out;
}

// The short way for matrices that keep w at 1 gives the corners' box to the last bit, also when
// a box is transformed into itself; a projective matrix takes the corners' way.
TEST(BoundingBox, TransformsGiveTheCornersBoxExactly) {
  Matrix4 scaled, turned, tilted, moved, projective;
  scaled.Scaling(0.37f, 2.9f, 1.3f);
  turned.RotationY(0.731f);
  tilted.RotationX(-1.9f);
  moved.Translation(Vec3(123.4f, -0.01f, 98765.4f));
  projective = scaled;
  // With row vectors this makes w = 1 + 0.25 z, about -0.94 at z = -7.77 and 1.075 at z = 0.3, so
  // w differs between the corners.
  projective.m[2][3] = 0.25f;
  CBoundingBox box;
  box.Set(Vec3(-41.3f, 0.0f, -7.77f), Vec3(13.1f, 250.7f, 0.3f));
  for (const Matrix4& m : {scaled * turned * moved, turned * tilted * moved, tilted * scaled, projective}) {
    const CBoundingBox expected = cornerBox(box, m);
    CBoundingBox out = box;
    // Source and result are the same box, so this fails if a limit is overwritten before its last
    // use.
    out.Transform(out, m);
    for (const Vec3* v : {&out.min, &out.max}) {
      const Vec3& e = v == &out.min ? expected.min : expected.max;
      // Compares bits, so even 0 and -0, equal under ==, count as different.
      EXPECT_EQ(std::memcmp(v, &e, sizeof e), 0) << v->x << " " << v->y << " " << v->z;
    }
  }
}

// A body at rest is not worked out again; one moved in the dynamics world while at rest, or
// posed anew, is.
TEST_F(PhysicsTest, ABodyAtRestFollowsAMoveMadeInTheDynamicsWorld) {
  CRigidBody body(level.get(), 10, At(0, 100, 0), 1);
  dBodyDisable(body.body);
  // Repeated syncs bring the body into the state where its pose is no longer worked out, which the
  // move below must break.
  for (int i = 0; i < 3; ++i) body.SyncFromDynamics();
  dBodySetPosition(body.body, 5, 1, 0);
  body.SyncFromDynamics();
  EXPECT_NEAR(body.GetTransform().GetTranslation().x, 500, 1e-3);
  CBoundingBox box;
  body.GetWorldBox(box);
  // The box must follow as well as the matrix: x = 5 in the dynamics world is 500, less the radius
  // of 10.
  EXPECT_NEAR(box.min.x, 490, 1e-3);
  for (int i = 0; i < 3; ++i) body.SyncFromDynamics();
  body.SetPose(At(-300, 100, 0));
  EXPECT_NEAR(body.GetTransform().GetTranslation().x, -300, 1e-3);
}

}  // namespace
