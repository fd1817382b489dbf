#include "core/CSceneObject.h"

#include <cstdio>

#include "core/CLevel.h"
#include "core/ObjectHandle.h"
#include "platform/crt/CrtString.h"

CSceneObject::CSceneObject() { RegisterLiveObject(this); }

CSceneObject::CSceneObject(const CSceneObject& other) : CSceneObject() { *this = other; }

CSceneObject::~CSceneObject() { UnregisterLiveObject(this); }

bool CSceneObject::SupportsPauseMode() { return m_supportsPauseMode; }

bool CSceneObject::SetUpdatable(bool updatable) {
  if (updatable != m_updatable) {
    m_updatable = updatable;
    FlagOwnerUpdateList();
  }
  return updatable;
}

bool CSceneObject::SetRenderable(bool renderable) {
  m_renderable = renderable;
  return renderable;
}

void CSceneObject::SetSupportPauseMode(bool supports) {
  if (supports != m_supportsPauseMode) {
    m_supportsPauseMode = supports;
    FlagOwnerUpdateList();
  }
}

void CSceneObject::FlagOwnerUpdateList() {
  if (m_ownerLevel) m_ownerLevel->FlagUpdateList();
}

void CSceneObject::ReservedHook(uintptr_t, uintptr_t) {}

bool CSceneObject::InitialUpdate(qorScene*, CLevel*) { return true; }

void CSceneObject::OnSwitchLevel(qorScene*, bool) {}

int32_t CSceneObject::CollideBody(qorScene*, CRigidBody*) { return 0; }

void CSceneObject::CollideSphere(const Vec3&, const Vec3&, float, std::vector<SphereContact>&) {}

bool CSceneObject::OnRemove(qorScene*) { return false; }

bool CSceneObject::IntersectLine(HitInfo&, const Vec3&, const Vec3&) { return false; }

bool CSceneObject::ReservedQuery(uintptr_t, uintptr_t, uintptr_t) { return false; }

void CSceneObject::CollectTriangles(std::vector<CollectedTriangle>&, const CFrustum&) {}

bool CSceneObject::OnCommand(qorScene*, int32_t, void*) { return false; }

void CSceneObject::FaceTowards(const Vec3&, bool) {}

CRoadNetwork* CSceneObject::AsRoadNetwork() { return nullptr; }
CSceneObject* CSceneObject::AsReservedA() { return nullptr; }
CSceneObject* CSceneObject::AsModelObject() { return nullptr; }
CParticleSource* CSceneObject::AsParticleSource() { return nullptr; }
CTemplateObject* CSceneObject::AsTemplateObject() { return nullptr; }
CFloorGrid* CSceneObject::AsFloorGrid() { return nullptr; }
CTextureProjector* CSceneObject::AsTextureProjector() { return nullptr; }
CSceneObject* CSceneObject::AsPlayer() { return nullptr; }
CSceneObject* CSceneObject::AsReservedB() { return nullptr; }
CCar* CSceneObject::AsCar() { return nullptr; }
CCharacter* CSceneObject::AsCharacter() { return nullptr; }
CSceneObject* CSceneObject::AsReservedC() { return nullptr; }
CSceneObject* CSceneObject::AsReservedD() { return nullptr; }
CPhysicsObject* CSceneObject::AsPhysicsObject() { return nullptr; }
CSceneObject* CSceneObject::AsSceneObject() { return this; }

void CSceneObject::SetName(const std::string& name) {
  if (m_ownerLevel) m_ownerLevel->UnregisterName(this);
  m_name = name;
  if (m_ownerLevel) m_ownerLevel->RegisterName(this);
}

float CSceneObject::GetNumber(const std::string& key) {
  if (key == "health") return m_health;
  return m_numbers[key];
}

void CSceneObject::SetNumber(const std::string& key, float value) {
  if (key == "health") {
    m_health = value;
    return;
  }
  m_numbers[key] = value;
}

const std::string& CSceneObject::GetString(const std::string& key) {
  if (key == "name") return m_name;
  return m_strings[key];
}

void CSceneObject::SetString(const std::string& key, const std::string& value) {
  // Scripts rename with any spelling of "name"; reading it back is exact.
  if (crt::stricmp(key.c_str(), "name") == 0) {
    SetName(value);
    return;
  }
  m_strings[key] = value;
}

void CSceneObject::SetVector(const std::string& key, float x, float y, float z) {
  char text[128];
  snprintf(text, sizeof text, "%f %f %f", x, y, z);
  m_strings[key] = text;
}

void CSceneObject::GetVector(const std::string& key, float& x, float& y, float& z) {
  x = y = z = 0.0f;
  sscanf(m_strings[key].c_str(), "%f %f %f", &x, &y, &z);
}
