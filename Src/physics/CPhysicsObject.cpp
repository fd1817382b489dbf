/*
 * Carries an object's rigid bodies from entry into a level to removal. InitialUpdate builds them,
 * pairs them with the world and with objects already present, and hands them to the level; Update
 * then copies the dynamics back into the scene. The first body in m_bodies sets the object's pose
 * and answers box queries. ReleaseBodies empties both lists, so the destructor may run it again
 * after OnRemove.
 */
#include "physics/CPhysicsObject.h"

#include "core/CLevel.h"
#include "core/CommandRecord.h"
#include "physics/CRigidBody.h"
#include "render/CPMTemplate.h"

namespace {

// Physics objects, car parts and boxes; characters; cars.
bool pairsByKind(int32_t kind) { return kind == kKindPhysicsObject || kind == kKindCharacter || kind == kKindCar; }

}  // namespace

CPhysicsObject::CPhysicsObject() { SetKind(kKindPhysicsObject); }

CPhysicsObject::~CPhysicsObject() { ReleaseBodies(nullptr); }

// The results of the three steps are not checked: an object that got no bodies has empty loops in
// the next two and still receives its base update.
bool CPhysicsObject::InitialUpdate(qorScene* scene, CLevel* level) {
  CreateBodies(scene, level);
  AddCollisionPairs(scene, level);
  AddBodiesToLevel(scene, level);
  return CTemplateObject::InitialUpdate(scene, level);
}

bool CPhysicsObject::Update(qorScene* scene) {
  for (CRigidBody* body : m_bodies) body->SyncFromDynamics();
  if (!m_bodies.empty()) {
    dBodyID main = m_bodies.front()->body;
    // A disabled body leaves the local matrix alone, which is how a character seated by
    // EnterVehicle keeps its place in the car. The call names CTemplateObject, so an override in a
    // derived class is not run.
    if (main && dBodyIsEnabled(main)) CTemplateObject::SetLocalMatrix(m_bodies.front()->GetTransform());
  }
  return CTemplateObject::Update(scene);
}

bool CPhysicsObject::OnCommand(qorScene*, int32_t id, void* data) {
  if (id != kCommandRecord || !data) return false;
  auto* record = static_cast<CommandRecord*>(data);
  if (record->type != kRecordBodyBox || !record->box || m_bodies.empty()) return false;
  return m_bodies.front()->GetScaledBox(*record->box);
}

void CPhysicsObject::EnableBodies() {
  for (CRigidBody* body : m_bodies) {
    if (body->body) dBodyEnable(body->body);
  }
}

void CPhysicsObject::DisableBodies() {
  for (CRigidBody* body : m_bodies) {
    if (body->body) dBodyDisable(body->body);
  }
}

bool CPhysicsObject::GetBodyBox(CBoundingBox* box) {
  if (!box || m_bodies.empty()) return true;
  return m_bodies.front()->GetScaledBox(*box);
}

bool CPhysicsObject::CreateBodies(qorScene*, CLevel* level) {
  CPMTemplate* model = GetTemplate();
  if (!level->GetTerrain() || !model) return false;
  CBoundingBox box;
  box.Set(model->GetBoxMin(), model->GetBoxMax());
  // The plain-box build stores only the model box: the mass given here is not applied, and a body
  // of kind kBox makes no contacts of its own.
  AdoptBody(new CRigidBody(level, box, GetWorldMatrix(), 1.0f, CRigidBody::kBuildPlainBox));
  return true;
}

bool CPhysicsObject::AddBodiesToLevel(qorScene*, CLevel* level) {
  if (!level->GetTerrain()) return false;
  for (CRigidBody* body : m_bodies) {
    body->owner = this;
    level->AddBody(body);
  }
  return true;
}

bool CPhysicsObject::AddCollisionPairs(qorScene*, CLevel* level) {
  for (CRigidBody* body : m_bodies) {
    // A null partner stands for the static world. This pair does not depend on the collides flag,
    // which is tested only for pairs with other objects.
    if (pairsWithWorld && !body->isStatic) level->AddBodyPair({body, nullptr});
    if (!body->collides || !pairsWithObjects) continue;
    for (size_t i = 0; i < level->GetObjectCount(); ++i) {
      CSceneObject* object = level->GetObjectAt(i);
      CPhysicsObject* other = object != this && pairsByKind(object->GetKind()) ? object->AsPhysicsObject() : nullptr;
      if (!other) continue;
      for (CRigidBody* partner : other->GetBodies()) {
        if (partner->collides && !(body->isStatic && partner->isStatic)) level->AddBodyPair({body, partner});
      }
    }
  }
  return true;
}

bool CPhysicsObject::ReleaseBodies(qorScene*) {
  for (dJointID joint : m_joints) dJointDestroy(joint);
  m_joints.clear();
  for (CRigidBody* body : m_bodies) delete body;
  m_bodies.clear();
  return true;
}

void CPhysicsObject::AddForce(const Vec3& force) {
  for (CRigidBody* body : m_bodies) body->AddForce(force);
}
