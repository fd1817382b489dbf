// The level's physics step: gravity, the registered pairs' contacts as contact joints, one
// world step with a clamped time step, all within what a step may cost (PhysicsStepBounds).
#include <algorithm>
#include <cstdlib>

#include "core/CLevel.h"
#include "core/CSceneObject.h"
#include "core/EngineSettings.h"
#include "physics/CContactList.h"
#include "physics/CRigidBody.h"
#include "core/qorScene.h"

namespace {

constexpr float kMinStep = 0.02f;
constexpr float kMaxStep = 0.1f;

bool hasEnabledDynamics(const CRigidBody* body) { return body->body && dBodyIsEnabled(body->body); }

// Most pairs are apart: their boxes are asked first, which tells the same as asking first whether
// both bodies move.
bool boxesMeet(CRigidBody* a, CRigidBody* b) {
  CBoundingBox boxA, boxB;
  a->GetWorldBox(boxA);
  b->GetWorldBox(boxB);
  return boxA.Overlaps(boxB.min, boxB.max);
}

// The solvers' working memory, refused past each one's bound.
template <size_t kBound>
void* allocateWithin(dsizeint size) {
  return size <= kBound ? std::malloc(size) : nullptr;
}
void* shrinkBlock(void* block, dsizeint, dsizeint smaller) {
  void* shrunk = std::realloc(block, smaller);
  return shrunk ? shrunk : block;
}
void freeBlock(void* block, dsizeint) { std::free(block); }

constexpr dWorldStepMemoryFunctionsInfo kExactSolverMemory = {
    sizeof(dWorldStepMemoryFunctionsInfo), allocateWithin<PhysicsStepBounds::kExactSolverMemory>, shrinkBlock,
    freeBlock};
constexpr dWorldStepMemoryFunctionsInfo kIterativeSolverMemory = {
    sizeof(dWorldStepMemoryFunctionsInfo), allocateWithin<PhysicsStepBounds::kIterativeSolverMemory>, shrinkBlock,
    freeBlock};

// The exact step, or, for touching bodies too many for it, the iterative one. A refused step
// leaves every body as it was.
void stepWorld(dWorldID world, dReal step, PhysicsStepBounds& bounds) {
  dWorldSetStepMemoryManager(world, &kExactSolverMemory);
  if (dWorldStep(world, step)) return;
  bounds.NoteCut(PhysicsStepBounds::kExactSolver);
  dWorldSetStepMemoryManager(world, &kIterativeSolverMemory);
  if (!dWorldQuickStep(world, step)) bounds.NoteCut(PhysicsStepBounds::kUnstepped);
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
  PhysicsStepBounds& bounds = scene->GetPhysicsStepBounds();
  for (size_t i = 0; i < m_bodyPairs.size(); ++i) {
    BodyPair pair = m_bodyPairs[i];
    if (pair.a && pair.b) {
      if (hasEnabledDynamics(pair.a) && hasEnabledDynamics(pair.b) && boxesMeet(pair.a, pair.b) &&
          bounds.AdmitPair(pair.a, pair.b))
        CollidePair(scene, pair.a, pair.b);
    } else if (CRigidBody* alone = pair.a ? pair.a : pair.b) {
      if (hasEnabledDynamics(alone)) CollideWithStaticObjects(scene, alone);
    }
  }
  // The real frame time is not subdivided: one clamped step keeps the world stable.
  float step = std::max(kMinStep, std::min(kMaxStep, scene->GetDT()));
  stepWorld(m_world, step, bounds);
  dJointGroupEmpty(m_contactGroup);
  bounds.EndStep(scene->GetConsole());
  return true;
}

void CLevel::CollideWithStaticObjects(qorScene* scene, CRigidBody* body) {
  if (m_terrain) m_terrain->CollideBody(scene, body);
  for (size_t i = 0; i < m_staticObjects.size(); ++i) m_staticObjects[i]->CollideBody(scene, body);
}

void CLevel::CollidePair(qorScene* scene, CRigidBody* a, CRigidBody* b) {
  CContactList list(m_world, m_contactGroup);
  if (!a->CollideBody(b, list)) return;
  if (list.IsCut()) scene->GetPhysicsStepBounds().NoteCut(PhysicsStepBounds::kPairContacts);
  a->OnContact(scene, b, list);
  b->OnContact(scene, a, list);
  if (!hasEnabledDynamics(a) || !hasEnabledDynamics(b)) return;
  // The contact normals push body A away from body B: a lone dynamic B is the second body.
  if (a->collides && b->collides) {
    list.CreateJoints(a->body, b->body);
  } else if (a->collides) {
    list.CreateJoints(a->body, nullptr);
  } else if (b->collides) {
    list.CreateJoints(nullptr, b->body);
  }
}
