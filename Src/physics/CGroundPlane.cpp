/*
 * Collides a body with one plane whose normal points down into the ground, hence the negated
 * height, and joins the contacts to the world.
 */
#include "physics/CGroundPlane.h"

#include "core/CLevel.h"
#include "physics/CContactList.h"
#include "physics/CRigidBody.h"

int32_t CGroundPlane::CollideBody(qorScene*, CRigidBody* body) {
  const CollisionPlane ground = {Vec3(0.0f, -1.0f, 0.0f), -m_height};
  CContactList list(m_level->GetWorld(), m_level->GetContactGroup());
  body->CollidePlanes(&ground, 1, list, nullptr);
  list.CreateJoints(body->body, nullptr);
  return static_cast<int32_t>(list.GetCount());
}
