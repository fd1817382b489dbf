// The level's physics step: gravity, the registered pairs' contacts as contact joints, one
// world step with a clamped time step.
#include <algorithm>

#include "core/CLevel.h"
#include "core/CSceneObject.h"
#include "core/EngineSettings.h"
#include "physics/CContactList.h"
#include "physics/CRigidBody.h"
#include "core/qorScene.h"

namespace {

constexpr float kMinStep = 0.02f;
constexpr float kMaxStep = 0.1f;

bool HasEnabledDynamics(const CRigidBody* body) { return body->body && dBodyIsEnabled(body->body); }

// Most pairs are apart: their boxes are asked first, which tells the same as asking first whether
// both bodies move.
bool BoxesMeet(CRigidBody* a, CRigidBody* b) {
  CBoundingBox boxA, boxB;
  a->GetWorldBox(boxA);
  b->GetWorldBox(boxB);
  return boxA.Overlaps(boxB.min, boxB.max);
}

}  // namespace

bool CLevel::Update(qorScene* scene) {
  if (scene->IsPaused()) return true;
  m_time += scene->GetDT();
  // The console word "tg" switches gravity off through the setting.
  bool gravityOff = ReadSetting(*scene, setting::kGravity) == 0;
  dWorldSetGravity(m_world, 0, gravityOff ? 0.0f : scene->GetPhysicsGlobal("G_GRAVITY"), 0);
  return Step(scene);
}

bool CLevel::Step(qorScene* scene) {
  for (size_t i = 0; i < m_bodyPairs.size(); ++i) {
    BodyPair pair = m_bodyPairs[i];
    if (pair.a && pair.b) {
      if (BoxesMeet(pair.a, pair.b)) CollidePair(scene, pair.a, pair.b);
    } else if (CRigidBody* alone = pair.a ? pair.a : pair.b) {
      if (HasEnabledDynamics(alone)) CollideWithStaticObjects(scene, alone);
    }
  }
  // The real frame time is not subdivided: one clamped step keeps the world stable.
  float step = std::max(kMinStep, std::min(kMaxStep, scene->GetDT()));
  dWorldStep(m_world, step);
  dJointGroupEmpty(m_contactGroup);
  return true;
}

void CLevel::CollideWithStaticObjects(qorScene* scene, CRigidBody* body) {
  if (m_terrain) m_terrain->CollideBody(scene, body);
  for (size_t i = 0; i < m_staticObjects.size(); ++i) m_staticObjects[i]->CollideBody(scene, body);
}

void CLevel::CollidePair(qorScene* scene, CRigidBody* a, CRigidBody* b) {
  if (!HasEnabledDynamics(a) || !HasEnabledDynamics(b)) return;
  CContactList list(m_world, m_contactGroup);
  if (!a->CollideBody(b, list)) return;
  a->OnContact(scene, b, list);
  b->OnContact(scene, a, list);
  if (!HasEnabledDynamics(a) || !HasEnabledDynamics(b)) return;
  // The contact normals push body A away from body B: a lone dynamic B is the second body.
  if (a->collides && b->collides) {
    list.CreateJoints(a->body, b->body);
  } else if (a->collides) {
    list.CreateJoints(a->body, nullptr);
  } else if (b->collides) {
    list.CreateJoints(nullptr, b->body);
  }
}
