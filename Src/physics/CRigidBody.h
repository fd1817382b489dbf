#pragma once
// One body of the dynamics library with a collision shape of the engine's own. The dynamics
// library only integrates motion; every contact is made here and turned into contact joints by
// the level's physics step. One physics unit is 100 engine units.
#include <ode/ode.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/CBoundingBox.h"
#include "core/Matrix4.h"
#include "core/ObjectHandle.h"
#include "core/Vec3.h"
#include "physics/CollisionShape.h"

class CContactList;
class CLevel;
class CSceneObject;
class qorScene;

class CRigidBody {
 public:
  // Stored shape kinds; only spheres and sphere sets make contacts.
  enum : int32_t { kBox = 1, kSphere = 3, kSphereSet = 4 };
  // Construction kinds of the model body.
  enum : int32_t { kBuildPlainBox = 0, kBuildBoxWithMass = 2, kBuildSphereFromDiagonal = 3,
                   kBuildSphereFromHeight = 4, kBuildStatic = 5 };

  // A sphere of radius (engine units).
  CRigidBody(CLevel* level, float radius, const Matrix4& pose, float mass);
  // One sphere per primitive box of a collision file; the offset moves the file's origin.
  CRigidBody(CLevel* level, const std::string& collisionFile, const Matrix4& pose, float mass,
             const Vec3* centreOffset = nullptr);
  // A shape built from a model's bounding box by construction kind.
  CRigidBody(CLevel* level, const CBoundingBox& modelBox, const Matrix4& pose, float mass, int32_t buildKind);

  // Takes the dynamics body out of the level's world, which must still exist.
  virtual ~CRigidBody();
  CRigidBody(const CRigidBody&) = delete;
  CRigidBody& operator=(const CRigidBody&) = delete;

  // Contacts against a convex set of static planes (engine units); flags may be null.
  virtual int32_t CollidePlanes(const CollisionPlane* planes, int32_t count, CContactList& list,
                                const uint8_t* flags);
  // Adds the contacts with the other body; returns how many were added.
  virtual int32_t CollideBody(CRigidBody* other, CContactList& list);
  virtual float QueryReserved();
  virtual bool OnContact(qorScene* scene, CRigidBody* other, CContactList& list);
  virtual bool GetWorldBox(CBoundingBox& box);
  virtual bool GetScaledBox(CBoundingBox& box);

  void SetPose(const Matrix4& matrix);
  void SyncFromDynamics();
  void CreateDynamicsBody(CLevel* level, const Matrix4& pose, bool isStaticBody);
  const Matrix4& GetTransform() const { return worldMatrix; }
  void AddForce(const Vec3& force);
  Vec3 GetLinearVelocity() const;
  void SetSphereMass(float radius, float mass);
  void SetBoxMass(const Vec3& min, const Vec3& max, float mass);

  bool collides = true;
  bool isStatic = false;
  std::unique_ptr<CollisionShape> shape;
  int32_t kind = kBox;
  CSceneObject* owner = nullptr;
  Vec3 scale;
  Vec3 centreOffset;
  bool hasCentreOffset = false;
  Matrix4 worldMatrix;
  float friction = 300.0f;
  bool uprightGround = false;
  bool compound = false;
  bool onGround = false;
  Matrix4 pose;
  dBodyID body = nullptr;
  // The owner of the last body that touched this one; it may be deleted before it is read.
  ObjectLink lastTouched;

  // The deepest contact since it was last read (engine units): point, depth, the owner of the
  // other body (null for scenery and once deleted) and a word that scenery contacts clear.
  Vec3 hitPoint;
  float hitDepth = 0.0f;
  ObjectLink hitObject;
  uint32_t hitValue = 0;

 private:
  void ShapeFromModelBox(const CBoundingBox& box);
  void BoxWithMass(const CBoundingBox& box, float mass);
  void SphereFromDiagonal(const CBoundingBox& box, float mass);
  void SphereFromHeight(const CBoundingBox& box, float mass);
  void SpheresFromCollisionFile(const std::string& path, float mass);
  void UpdateWorldBox();
  // True when the dynamics pose and the shape are as they were for the last two syncs: the body
  // (one at rest, say) is in sync already, and another sync would write the same values.
  bool SyncedAlready();
  // The model boxes of the owner's renderable, collidable child parts, in this body's frame.
  std::vector<CBoundingBox> ChildPartBoxes() const;
  // The holder's spheres against the child part boxes, then against the whole box.
  int32_t CollideWithCompoundBox(CRigidBody* holder, CContactList& list);
  void SetMass(dMass& mass, float total);

  void CollidePlanesSphere(const CollisionPlane* planes, int32_t count, CContactList& list, const uint8_t* flags);
  void CollidePlanesSphereSet(const ShapeSphere& sphere, const CollisionPlane* planes, int32_t count,
                              CContactList& list, const uint8_t* flags);
  // This body's box against the spheres of the holder.
  int32_t CollideWithBox(CRigidBody* holder, const CBoundingBox& box, CContactList& list);
  // This body's spheres against the moving planes of the box body.
  void CollideWithBoxPlanes(CRigidBody* box, const CollisionPlane* current, const CollisionPlane* previous,
                            const uint8_t* flags, CContactList& list);
  void NoteHit(const dContact& contact, CSceneObject* other);
  void AddContact(CContactList& list, dContact& contact, CSceneObject* other);
  std::array<double, 30> m_syncInputs{};
  int32_t m_unchangedSyncs = 0;
};
