// The contacts rigid bodies make: spheres against static planes, against each other and
// against the box of another body.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics/CContactList.h"
#include "physics/CRigidBody.h"

namespace {

constexpr float kToPhysics = 0.01f;
constexpr float kToEngine = 100.0f;
constexpr float kHalfPi = 1.5707963f;
constexpr int kBoxPlanes = 6;

// The foot point of a sphere centre on a plane it has not passed.
Vec3 footPoint(const CollisionPlane& plane, const Vec3& centre) {
  // Normals point into the solid and Side is positive inside. For ground at height 0 a centre at y
  // = 30 has a Side of -30 and its foot is at y = 0; a centre already inside is its own foot.
  return centre + std::max(0.0f, -plane.Side(centre)) * plane.n;
}

// A contact counts only when its foot point lies inside every other plane of the solid, within
// the tolerance.
bool insideOthers(const CollisionPlane* planes, int32_t count, int32_t except, const Vec3& foot, float tolerance) {
  for (int32_t k = 0; k < count; ++k) {
    // The negated test also rejects a NaN. A single plane has no others and passes.
    if (k != except && !(planes[k].Side(foot) > -tolerance)) return false;
  }
  return true;
}

float softDepth(float radius, float depth) {
  // Rises from 0 at first touch to the full radius at depth = radius, with about 0.71 of the
  // radius at half that depth, then falls back to 0 at twice the radius.
  return radius > 0.0f ? radius * std::sin(kHalfPi * depth / radius) : 0.0f;
}

dContact makeContact(const Vec3& position, const Vec3& normal, float depth) {
  dContact contact;
  // Only the geometry is filled in here; the surface fields start at zero and the caller sets
  // those its mode uses.
  std::memset(&contact, 0, sizeof contact);
  contact.geom.pos[0] = position.x;
  contact.geom.pos[1] = position.y;
  contact.geom.pos[2] = position.z;
  contact.geom.normal[0] = normal.x;
  contact.geom.normal[1] = normal.y;
  contact.geom.normal[2] = normal.z;
  contact.geom.depth = depth;
  return contact;
}

void setBounce(dContact& contact, dReal mu, dReal bounce, dReal bounceVelocity) {
  contact.surface.mode = dContactBounce;
  contact.surface.mu = mu;
  contact.surface.bounce = bounce;
  contact.surface.bounce_vel = bounceVelocity;
}

CollisionPlane toPhysics(CollisionPlane plane) {
  // The normal has no unit, so only the distance is converted.
  plane.d *= kToPhysics;
  return plane;
}

}  // namespace

void CRigidBody::NoteHit(const dContact& contact, CSceneObject* other) {
  float depth = static_cast<float>(contact.geom.depth) * kToEngine;
  // Strictly deeper only: the first of two equal contacts stays, and a contact of depth zero is
  // not noted.
  if (!(depth > hitDepth)) return;
  const dReal* pos = contact.geom.pos;
  hitPoint = Vec3(static_cast<float>(pos[0]), static_cast<float>(pos[1]), static_cast<float>(pos[2])) * kToEngine;
  hitDepth = depth;
  hitObject = other;
  if (!other) hitValue = 0;
}

void CRigidBody::AddContact(CContactList& list, dContact& contact, CSceneObject* other) {
  // For a unit normal this means within 60 degrees of straight up. The normal is straightened
  // before the contact is noted and listed, so an upright body gets no sideways push from a slope.
  if (contact.geom.normal[1] > 0.5) {
    onGround = true;
    if (uprightGround) {
      contact.geom.normal[0] = contact.geom.normal[2] = 0;
      contact.geom.normal[1] = 1;
    }
  }
  NoteHit(contact, other);
  list.Add(contact);
}

// The result is 0 even when contacts were made; callers read the count from the list, as
// CGroundPlane does. A body of kind kBox adds nothing.
int32_t CRigidBody::CollidePlanes(const CollisionPlane* planes, int32_t count, CContactList& list,
                                  const uint8_t* flags) {
  if (kind == kSphere) {
    CollidePlanesSphere(planes, count, list, flags);
  } else if (kind == kSphereSet) {
    for (const ShapeSphere& sphere : shape->spheres) CollidePlanesSphereSet(sphere, planes, count, list, flags);
  }
  return 0;
}

void CRigidBody::CollidePlanesSphere(const CollisionPlane* planes, int32_t count, CContactList& list,
                                     const uint8_t* flags) {
  // Measured in engine units, as the planes are.
  float r = shape->radius * kToEngine;
  Vec3 p0 = shape->previousPosition * kToEngine, p1 = shape->position * kToEngine;
  for (int32_t i = 0; i < count; ++i) {
    if (flags && !flags[i]) continue;
    const CollisionPlane& plane = planes[i];
    // A centre that was a radius or more inside at the previous pose has passed the plane.
    if (plane.Side(p0) >= r) continue;
    // With a radius of 50 over ground at height 0, a centre at y = 30 has a Side of -30 and a
    // depth of 20. The contact then lies at the sphere's lowest point, y = -20, which is -0.2 in
    // physics units, with a depth of 0.2.
    float depth = r + plane.Side(p1);
    if (!(depth > 0.0f)) continue;
    if (!insideOthers(planes, count, i, footPoint(plane, p1), 0.1f * kToEngine)) continue;
    dContact contact = makeContact((p1 + r * plane.n) * kToPhysics, -plane.n, kToPhysics * std::min(depth, 2 * r));
    // Friction follows the slope: level ground gets the body's full value, a vertical wall none.
    setBounce(contact, std::fabs(plane.n.y) * friction, 0.3, 0.05);
    // Moving the contact to the sphere's centre leaves the contact forces no lever arm, so they
    // cannot tip an upright body over.
    if (uprightGround && contact.geom.normal[1] > 0.5) {
      contact.geom.pos[0] = shape->position.x;
      contact.geom.pos[1] = shape->position.y;
      contact.geom.pos[2] = shape->position.z;
    }
    AddContact(list, contact, nullptr);
  }
}

void CRigidBody::CollidePlanesSphereSet(const ShapeSphere& sphere, const CollisionPlane* planes, int32_t count,
                                        CContactList& list, const uint8_t* flags) {
  float r = sphere.radius * kToEngine;
  Vec3 c0 = sphere.previousWorldCentre * kToEngine, c1 = sphere.worldCentre * kToEngine;
  for (int32_t i = 0; i < count; ++i) {
    if (flags && !flags[i]) continue;
    const CollisionPlane& plane = planes[i];
    if (plane.Side(c0) >= r) continue;
    float depth = r + plane.Side(c1);
    if (!(depth >= 0.0f)) continue;
    // The tolerance grows with the depth instead of being fixed: nothing at first touch, a fifth
    // of the radius once the depth equals the radius.
    if (!insideOthers(planes, count, i, footPoint(plane, c1), 0.2f * softDepth(r, depth))) continue;
    dContact contact = makeContact((c1 + r * plane.n) * kToPhysics, -plane.n, kToPhysics * std::min(depth, 2 * r));
    setBounce(contact, std::fabs(plane.n.y) * friction, 0.01, 0.001);
    // Touching scenery forgets the last object touched, so only a later contact with a body sets
    // it again.
    lastTouched = nullptr;
    AddContact(list, contact, nullptr);
  }
}

// Picks the method by the two kinds. Two spheres meet directly; otherwise one side acts as a box
// and the other, the holder, brings its spheres. Pairs with a kBox body make no contacts.
int32_t CRigidBody::CollideBody(CRigidBody* other, CContactList& list) {
  if (kind == kSphere && other->kind == kSphere) {
    float ra = shape->radius, rb = other->shape->radius;
    Vec3 pa = shape->position, pb = other->shape->position;
    float distance = (pa - pb).Length();
    if (distance > ra + rb) return 0;
    // Coinciding centres give no direction, so the x axis is used and the division by zero
    // avoided. Otherwise the point is the middle of the overlap: radii 1 and 2 at distance 2.5 put
    // it 0.75 from this centre towards the other, with a depth of 0.5.
    dContact contact = distance <= 0.0f
                           ? makeContact(pa, Vec3(1.0f, 0.0f, 0.0f), ra + rb)
                           : makeContact(pa + ((rb - ra - distance) / 2) * ((pa - pb) * (1.0f / distance)),
                                         (pa - pb) * (1.0f / distance), ra + rb - distance);
    contact.surface.mode = dContactSoftERP | dContactSoftCFM | dContactSlip1 | dContactSlip2;
    contact.surface.mu = 1e20;
    contact.surface.soft_erp = 0.5;
    contact.surface.soft_cfm = 0.3;
    contact.surface.slip1 = contact.surface.slip2 = 0.1;
    lastTouched = other->owner;
    other->lastTouched = owner;
    NoteHit(contact, other->owner);
    other->NoteHit(contact, owner);
    // Added directly and not through AddContact, so resting on another sphere does not set
    // onGround or straighten the normal.
    list.Add(contact);
    return 1;
  }
  if (kind == kSphere && other->kind == kSphereSet) return other->CollideWithCompoundBox(this, list);
  CBoundingBox box;
  if (kind == kSphereSet && other->kind == kSphereSet) {
    // The smaller body's spheres meet the larger body's box.
    if (other->shape->volume > shape->volume) {
      other->GetScaledBox(box);
      return other->CollideWithBox(this, box, list);
    }
    // The normals push the holder, which is the other body here, so the joints must take the
    // bodies in reverse. The flag is cleared afterwards so that later contacts in the list are not
    // reversed too. Equal volumes also come this way.
    list.SetSwap(true);
    GetScaledBox(box);
    int32_t added = CollideWithBox(other, box, list);
    list.SetSwap(false);
    return added;
  }
  if (kind == kSphereSet && other->kind == kSphere) {
    list.SetSwap(true);
    int32_t added = CollideWithCompoundBox(other, list);
    list.SetSwap(false);
    return added;
  }
  return 0;
}

int32_t CRigidBody::CollideWithCompoundBox(CRigidBody* holder, CContactList& list) {
  int32_t added = 0;
  for (const CBoundingBox& part : ChildPartBoxes()) added += CollideWithBox(holder, part, list);
  CBoundingBox box;
  GetScaledBox(box);
  return added + CollideWithBox(holder, box, list);
}

int32_t CRigidBody::CollideWithBox(CRigidBody* holder, const CBoundingBox& box, CContactList& list) {
  // The box is widened on x and z and never pushes from below.
  float g = holder->kind == kSphere ? 10.0f : 20.0f;
  const CollisionPlane local[kBoxPlanes] = {
      {Vec3(0.0f, -1.0f, 0.0f), -box.max.y},         {Vec3(1.0f, 0.0f, 0.0f), box.min.x - g},
      {Vec3(-1.0f, 0.0f, 0.0f), -box.max.x - g},     {Vec3(0.0f, 0.0f, 1.0f), box.min.z - 1.5f * g},
      {Vec3(0.0f, 0.0f, -1.0f), -box.max.z - 1.5f * g}, {Vec3(0.0f, 1.0f, 0.0f), box.min.y},
  };
  // The bottom face makes no contacts, but insideOthers still tests it, so a foot point too far
  // below the box is refused for the other faces.
  const uint8_t flags[kBoxPlanes] = {1, 1, 1, 1, 1, 0};
  CollisionPlane current[kBoxPlanes], previous[kBoxPlanes];
  for (int i = 0; i < kBoxPlanes; ++i) {
    current[i] = toPhysics(local[i].Transformed(worldMatrix));
    // The box may have moved too, so the holder's previous centres are measured against the planes
    // of the box's own previous pose.
    previous[i] = toPhysics(local[i].Transformed(shape->previousWorldMatrix));
  }
  size_t before = list.GetCount();
  holder->CollideWithBoxPlanes(this, current, previous, flags, list);
  // Counts growth of the list only; a contact that was merged or took the place of a shallower one
  // is not included.
  return static_cast<int32_t>(list.GetCount() - before);
}

void CRigidBody::CollideWithBoxPlanes(CRigidBody* box, const CollisionPlane* current,
                                      const CollisionPlane* previous, const uint8_t* flags, CContactList& list) {
  auto collide = [&](float r, const Vec3& c0, const Vec3& c1, int j) {
    // Only a face whose inside the sphere had already reached at the previous pose pushes.
    if (!(previous[j].Side(c0) >= -r)) return;
    float depth = r + current[j].Side(c1);
    if (!(depth >= 0.0f)) return;
    if (!insideOthers(current, kBoxPlanes, j, footPoint(current[j], c1), 0.2f * softDepth(r, depth))) return;
    dContact contact = makeContact(c1 + r * current[j].n, -current[j].n, std::min(depth, 2 * r));
    // A sphere set slides without friction and records the hit on both bodies. A single sphere
    // gets friction by slope, and the box body is not told.
    if (kind == kSphereSet) {
      setBounce(contact, 0.0, 0.5, 0.01);
      lastTouched = box->owner;
      box->lastTouched = owner;
      box->NoteHit(contact, owner);
    } else {
      setBounce(contact, std::fabs(current[j].n.y) * friction, 0.3, 0.01);
      lastTouched = box->owner;
    }
    // Called on the holder, so standing on the top face of a box sets the holder's onGround.
    AddContact(list, contact, box->owner);
  };
  auto eachPlane = [&](float r, const Vec3& c0, const Vec3& c1) {
    for (int j = 0; j < kBoxPlanes; ++j) {
      if (flags[j]) collide(r, c0, c1, j);
    }
  };
  // The centres and radii are in physics units, as are the planes that CollideWithBox converted,
  // so nothing is scaled here.
  if (kind == kSphereSet) {
    for (const ShapeSphere& sphere : shape->spheres) eachPlane(sphere.radius, sphere.previousWorldCentre, sphere.worldCentre);
  } else {
    eachPlane(shape->radius, shape->previousPosition, shape->position);
  }
}
