/*
 * Couples a dynamics body, which works in physics units, to a collision shape and matrices that
 * are mostly in engine units. The constructors create the body and set its pose first, then fill
 * in the shape and mass, then sync. SetPose writes to the dynamics, and SyncFromDynamics reads
 * back the world matrix, sphere centres and world box. Each full sync of a dynamic body also saves
 * the pose before it, which the contact methods need to tell where a shape came from.
 */
#include "physics/CRigidBody.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CLevel.h"
#include "physics/CPhysicsObject.h"
#include "physics/CollisionFile.h"
#include "render/CPMTemplate.h"

namespace {

constexpr float kToPhysics = 0.01f;
constexpr float kToEngine = 100.0f;

Vec3 Multiply(const Vec3& a, const Vec3& b) { return Vec3(a.x * b.x, a.y * b.y, a.z * b.z); }

float Volume(const CBoundingBox& box) {
  Vec3 size = box.max - box.min;
  return size.x * size.y * size.z;
}

// Vectors are rows here, so the length of each row is the scale along that axis, whatever the
// rotation.
Vec3 rowLengths(const Matrix4& m) {
  auto row = [&m](int r) { return Vec3(m.m[r][0], m.m[r][1], m.m[r][2]).Length(); };
  return Vec3(row(0), row(1), row(2));
}

CBoundingBox cubeOf(float halfSide) {
  CBoundingBox box;
  box.Set(Vec3(-halfSide, -halfSide, -halfSide), Vec3(halfSide, halfSide, halfSide));
  return box;
}

}  // namespace

CRigidBody::CRigidBody(CLevel* level, float radius, const Matrix4& matrix, float mass)
    : shape(std::make_unique<CollisionShape>()) {
  CreateDynamicsBody(level, matrix, false);
  kind = kSphere;
  // The radius is stored in physics units and the local box in engine units: a radius of 50 gives
  // 0.5 and a box from -50 to 50.
  shape->radius = shape->radiusCopy = kToPhysics * radius;
  shape->localBox = cubeOf(radius);
  shape->volume = Volume(shape->localBox);
  SetSphereMass(shape->radius, mass);
  // The syncs inside SetPose ran before kind and box were set, so the world box is only right
  // after this one.
  SyncFromDynamics();
}

CRigidBody::CRigidBody(CLevel* level, const std::string& collisionFile, const Matrix4& matrix, float mass,
                       const Vec3* offset)
    : shape(std::make_unique<CollisionShape>()) {
  // The offset must be in place before CreateDynamicsBody, because SetPose subtracts it from the
  // position.
  if (offset) {
    centreOffset = *offset;
    hasCentreOffset = true;
  }
  CreateDynamicsBody(level, matrix, false);
  kind = kSphereSet;
  SpheresFromCollisionFile(collisionFile, mass);
}

CRigidBody::CRigidBody(CLevel* level, const CBoundingBox& modelBox, const Matrix4& matrix, float mass,
                       int32_t buildKind)
    : shape(std::make_unique<CollisionShape>()) {
  // A static body gets no dynamics body. Its body pointer stays null, and the mass, force and
  // velocity methods test for that.
  CreateDynamicsBody(level, matrix, buildKind == kBuildStatic);
  switch (buildKind) {
    case kBuildBoxWithMass:
      BoxWithMass(modelBox, mass);
      break;
    case kBuildSphereFromDiagonal:
      SphereFromDiagonal(modelBox, mass);
      break;
    case kBuildSphereFromHeight:
      SphereFromHeight(modelBox, mass);
      break;
    // Plain and static boxes both end here and get no mass.
    default:
      ShapeFromModelBox(modelBox);
      break;
  }
  bool sphere = buildKind == kBuildSphereFromDiagonal || buildKind == kBuildSphereFromHeight;
  kind = sphere ? kSphere : kBox;
  SyncFromDynamics();
}

CRigidBody::~CRigidBody() {
  // Joints attached to the body go limp with it; their owners destroy them first.
  if (body) dBodyDestroy(body);
}

void CRigidBody::CreateDynamicsBody(CLevel* level, const Matrix4& matrix, bool isStaticBody) {
  isStatic = isStaticBody;
  if (!isStatic) {
    body = dBodyCreate(level->GetWorld());
    dBodyEnable(body);
  }
  // Flags and friction are reset here, so a caller's own values must be set after construction.
  uprightGround = compound = onGround = false;
  SetPose(matrix);
  friction = 300.0f;
}

void CRigidBody::ShapeFromModelBox(const CBoundingBox& box) { shape->localBox = box; }

void CRigidBody::BoxWithMass(const CBoundingBox& box, float mass) {
  SetBoxMass(box.min, box.max, mass);
  shape->localBox = box;
  shape->volume = Volume(box);
}

void CRigidBody::SphereFromDiagonal(const CBoundingBox& box, float mass) {
  // Uses the scale that SetPose took from the matrix, so the dynamics body must be created first.
  // An unscaled box of 30 by 40 by 0 has a diagonal of 50, hence a half of 25 and a radius of
  // 0.25.
  float half = 0.5f * Multiply(box.max - box.min, scale).Length();
  SetSphereMass(kToPhysics * half, mass);
  shape->localBox = cubeOf(half);
  shape->radius = kToPhysics * half;
}

void CRigidBody::SphereFromHeight(const CBoundingBox& box, float mass) {
  float half = 0.5f * std::fabs(box.max.y - box.min.y);
  SetSphereMass(kToPhysics * half, mass);
  shape->localBox = cubeOf(half);
  shape->radius = shape->radiusCopy = kToPhysics * half;
}

void CRigidBody::SpheresFromCollisionFile(const std::string& path, float mass) {
  std::vector<ConvexPrimitive> primitives;
  // A file that cannot be used leaves no spheres, zero boxes and the mass the body was made
  // with; so does a file of no primitives, whose box would otherwise span the whole world.
  if (ReadCollisionFile(path, primitives) != CollisionFileRead::kRead || primitives.empty()) return;
  CBoundingBox box;
  // Starts inside out, so the first Expand replaces both corners.
  box.Set(Vec3(1e20f, 1e20f, 1e20f), Vec3(-1e20f, -1e20f, -1e20f));
  m_unchangedSyncs = 0;
  for (const ConvexPrimitive& primitive : primitives) {
    ShapeSphere sphere;
    sphere.localCentre = (primitive.box.min + primitive.box.max) * 0.5f + centreOffset;
    // The sphere encloses its primitive box. A box of 60 by 80 by 0 gives a half of 50 and a
    // radius of 0.5, while the shape's box reaches only 25 from the centre.
    float half = 0.5f * (primitive.box.max - primitive.box.min).Length();
    sphere.radius = kToPhysics * half;
    shape->spheres.push_back(sphere);
    // The box grows by half the sphere's radius, not the radius.
    Vec3 reach(0.5f * half, 0.5f * half, 0.5f * half);
    CBoundingBox grown;
    grown.Set(sphere.localCentre - reach, sphere.localCentre + reach);
    box.Expand(grown);
  }
  // The radius, volume and mass below are taken from the lowered box, and CollideBody compares
  // that volume to choose which body acts as the box.
  box.min.y -= 150.0f;
  shape->localBox = box;
  shape->radius = 0.005f * (box.max - box.min).Length();
  shape->volume = Volume(box);
  SyncFromDynamics();
  SetBoxMass(box.min, box.max, mass);
}

// Places the body at the matrix less the centre offset. The rotation stays in pose, which a static
// body uses as it is, while a dynamic body takes only position and scale from the matrix.
void CRigidBody::SetPose(const Matrix4& matrix) {
  m_unchangedSyncs = 0;
  Matrix4 copy = matrix;
  copy.SetTranslation(copy.GetTranslation() - centreOffset);
  pose = worldMatrix = copy;
  // For a static body this is the only sync in here; it carries the pose into the world matrix,
  // world box and position.
  SyncFromDynamics();
  scale = rowLengths(copy);
  if (!body) return;
  // The dynamics body always starts unrotated.
  const dReal identity[4] = {1, 0, 0, 0};
  dBodySetQuaternion(body, identity);
  Vec3 position = copy.GetTranslation() * kToPhysics;
  dBodySetPosition(body, position.x, position.y, position.z);
  SyncFromDynamics();
}

// Packs 12 rotation values, 3 position values and 15 shape values and compares them bit for bit
// with the last call. A new value that affects the sync must be added here, or a resting body
// would not pick it up.
bool CRigidBody::SyncedAlready() {
  std::array<double, 30> now{};
  const dReal* r = dBodyGetRotation(body);
  const dReal* p = dBodyGetPosition(body);
  std::copy(r, r + 12, now.begin());
  std::copy(p, p + 3, now.begin() + 12);
  const float shapeInputs[15] = {scale.x, scale.y, scale.z, centreOffset.x, centreOffset.y, centreOffset.z,
                                 shape->localBox.min.x, shape->localBox.min.y, shape->localBox.min.z,
                                 shape->localBox.max.x, shape->localBox.max.y, shape->localBox.max.z,
                                 static_cast<float>(kind), hasCentreOffset ? 1.0f : 0.0f,
                                 static_cast<float>(shape->spheres.size())};
  std::copy(shapeInputs, shapeInputs + 15, now.begin() + 15);
  // Child part boxes can change under a body that does not move.
  const bool same = !compound && std::memcmp(now.data(), m_syncInputs.data(), sizeof now) == 0;
  // Two full syncs are needed after a change: the first writes the new current pose, the second
  // copies it into the previous one. The counter goes 1, 2, and the third call with equal inputs
  // is the first to be skipped.
  const bool settled = same && m_unchangedSyncs >= 2;
  m_unchangedSyncs = same ? std::min(m_unchangedSyncs + 1, 2) : 1;
  m_syncInputs = now;
  return settled;
}

void CRigidBody::SyncFromDynamics() {
  if (body && SyncedAlready()) return;
  if (body) {
    // The previous values must be saved before anything below overwrites the current ones.
    for (ShapeSphere& sphere : shape->spheres) sphere.previousWorldCentre = sphere.worldCentre;
    shape->previousPosition = worldMatrix.GetTranslation() * kToPhysics;
    shape->previousWorldMatrix = worldMatrix;
    // Engine matrices act on row vectors: the rows are the columns of the dynamics rotation.
    const dReal* r = dBodyGetRotation(body);
    const dReal* p = dBodyGetPosition(body);
    const float scales[3] = {scale.x, scale.y, scale.z};
    for (int i = 0; i < 3; ++i) {
      // The dynamics library stores rotations as three rows of four values, so r[j * 4 + i] is row
      // j, column i, which transposes the matrix.
      for (int j = 0; j < 3; ++j) worldMatrix.m[i][j] = scales[i] * static_cast<float>(r[j * 4 + i]);
      worldMatrix.m[i][3] = 0.0f;
    }
    worldMatrix.SetTranslation(Vec3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])));
    worldMatrix.m[3][3] = 1.0f;
    // The translation is still in physics units at this point, matching the scaled centre. At
    // scale 1 and unrotated, a local x of 100 on a body at x = 2 lands at 3. Only then is the
    // matrix converted to engine units.
    for (ShapeSphere& sphere : shape->spheres) sphere.worldCentre = (sphere.localCentre * kToPhysics).TransformCoord(worldMatrix);
    worldMatrix.SetTranslation(worldMatrix.GetTranslation() * kToEngine);
    if (hasCentreOffset) {
      Matrix4 offset;
      offset.Translation(centreOffset);
      // Undoes the subtraction in SetPose: unrotated at scale 1, with a pose at x = 500 and an
      // offset of 20, the body sits at 480 and the matrix reads 500 again. Sphere centres were
      // computed before this because their local centres already include the offset.
      worldMatrix = offset * worldMatrix;
    }
  } else {
    worldMatrix = pose;
  }
  UpdateWorldBox();
  shape->position = worldMatrix.GetTranslation() * kToPhysics;
}

void CRigidBody::UpdateWorldBox() {
  // A sphere's box is only moved, since rotation does not change it and its size was fixed at
  // construction.
  if (kind == kSphere) {
    Vec3 at = worldMatrix.GetTranslation();
    shape->worldBox.Set(shape->localBox.min + at, shape->localBox.max + at);
    return;
  }
  CBoundingBox box = shape->localBox;
  for (const CBoundingBox& part : ChildPartBoxes()) box.Expand(part);
  shape->worldBox.Transform(box, worldMatrix);
}

// Empty unless the body is compound and has an owner, which AddBodiesToLevel sets; syncs before
// that see the plain box.
std::vector<CBoundingBox> CRigidBody::ChildPartBoxes() const {
  std::vector<CBoundingBox> boxes;
  CTemplateObject* parent = compound && owner ? owner->AsTemplateObject() : nullptr;
  if (!parent) return boxes;
  for (CTemplateObject* child : parent->GetChildren()) {
    CPhysicsObject* part = child->AsPhysicsObject();
    if (!part || !child->IsRenderable() || !part->IsCollidable() || !child->GetTemplate()) continue;
    CBoundingBox model;
    model.Set(child->GetTemplate()->GetBoxMin(), child->GetTemplate()->GetBoxMax());
    boxes.push_back(CBoundingBox().Transform(model, child->GetLocalMatrix()));
  }
  return boxes;
}

void CRigidBody::AddForce(const Vec3& force) {
  if (body) dBodyAddForce(body, force.x, force.y, force.z);
}

// In physics units per second, so a length of 1 is 100 engine units per second. A static body
// answers zero.
Vec3 CRigidBody::GetLinearVelocity() const {
  if (!body) return Vec3();
  const dReal* v = dBodyGetLinearVel(body);
  return Vec3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

void CRigidBody::SetSphereMass(float radius, float mass) {
  if (!body) return;
  dMass m;
  dMassSetZero(&m);
  dMassSetSphere(&m, 1, 2 * radius);
  SetMass(m, mass);
}

void CRigidBody::SetBoxMass(const Vec3& min, const Vec3& max, float mass) {
  if (!body) return;
  dMass m;
  dMassSetZero(&m);
  Vec3 size = max - min;
  dMassSetBox(&m, 1, 0.02 * size.x, 0.01 * size.y, 0.01 * size.z);
  SetMass(m, mass);
}

void CRigidBody::SetMass(dMass& m, float total) {
  // A flat or empty shape has no volume: scaling its zero mass would fill the world with NaN.
  if (!(m.mass > 0)) return;
  // Scales mass and inertia together to the wanted total, so the density of 1 the callers use only
  // settles how the mass is spread.
  dMassAdjust(&m, total);
  dBodySetMass(body, &m);
}

bool CRigidBody::GetWorldBox(CBoundingBox& box) {
  box = shape->worldBox;
  return true;
}

bool CRigidBody::GetScaledBox(CBoundingBox& box) {
  box.Set(Multiply(shape->localBox.min, scale), Multiply(shape->localBox.max, scale));
  return true;
}

float CRigidBody::QueryReserved() { return 0.0f; }

bool CRigidBody::OnContact(qorScene*, CRigidBody*, CContactList&) { return false; }
