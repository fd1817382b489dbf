#pragma once
// The scripted model object that owns rigid bodies. It builds them when it enters a level,
// registers them and its collision pairs with the level's physics, and each frame takes its pose
// from its first body, the main body. Car parts, cars, characters and boxes derive from it.
#include <ode/ode.h>

#include <cstdint>
#include <vector>

#include "core/CTemplateObject.h"

class CRigidBody;
struct CBoundingBox;

class CPhysicsObject : public CTemplateObject {
 public:
  CPhysicsObject();
  // The level's world must still exist: the level releases the bodies of every object it lets go.
  ~CPhysicsObject() override;

  // Builds the bodies, registers the pairs and the bodies, then raises "InitialUpdate".
  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  // Takes the pose of the main body while its dynamics body is enabled.
  bool Update(qorScene* scene) override;
  bool OnRemove(qorScene* scene) override { return ReleaseBodies(scene); }
  // Answers the body-box record; ignores everything else.
  bool OnCommand(qorScene* scene, int32_t id, void* data) override;
  CPhysicsObject* AsPhysicsObject() override { return this; }

  virtual void EnableBodies();
  virtual void DisableBodies();
  // The main body's scaled box; a null box, or an object without bodies, leaves it and answers true.
  virtual bool GetBodyBox(CBoundingBox* box);
  // Without a terrain in the level nothing is built: the object stays a scripted model.
  virtual bool CreateBodies(qorScene* scene, CLevel* level);
  virtual bool AddBodiesToLevel(qorScene* scene, CLevel* level);
  // Once, at entry: objects entering later pair their bodies with these themselves.
  virtual bool AddCollisionPairs(qorScene* scene, CLevel* level);
  // A child part that the compound box of its parent's main body takes in; car parts say when.
  virtual bool IsCollidable() const { return false; }

  // Destroys the joints, then the bodies, in the level's world; true.
  bool ReleaseBodies(qorScene* scene);
  void AddForce(const Vec3& force);
  const std::vector<CRigidBody*>& GetBodies() const { return m_bodies; }

  uint32_t flagWord = 0;  // the car's messages use it
  bool pairsWithObjects = true;
  bool pairsWithWorld = true;

 protected:
  // Owned from here on; joints go before the bodies they hold.
  void AdoptBody(CRigidBody* body) { m_bodies.push_back(body); }
  void AdoptJoint(dJointID joint) { m_joints.push_back(joint); }

 private:
  std::vector<CRigidBody*> m_bodies;
  std::vector<dJointID> m_joints;
};
