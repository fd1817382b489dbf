/*
 * Supplies the default behaviour of scene objects and the bookkeeping behind their names, flags
 * and script properties. Construction and destruction enter and remove the object in the live
 * object registry. Changes to the update and pause flags are passed on to the owner level, if
 * there is one, and a new name is registered there again. Script values go through NumberEntry and
 * StringEntry, which create missing entries and keep the count in m_kept in step with the stored
 * text.
 */
#include "core/CSceneObject.h"

#include <cstdio>

#include "core/CLevel.h"
#include "core/ObjectHandle.h"
#include "platform/crt/CrtString.h"

CSceneObject::CSceneObject() { RegisterLiveObject(this); }

// Delegating to the default constructor gives the copy a registration of its own; the assignment
// then copies only the fields.
CSceneObject::CSceneObject(const CSceneObject& other) : CSceneObject() { *this = other; }

// Runs after the destructors of derived classes, so the object stays registered while they work.
CSceneObject::~CSceneObject() { UnregisterLiveObject(this); }

bool CSceneObject::SupportsPauseMode() { return m_supportsPauseMode; }

// Only a real change flags the level's update list. The result is the new state, not a sign of
// success.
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

// An object without collision of its own reports no contacts here, and the sphere and line queries
// below leave their output arguments untouched.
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
// The one type query the base class answers with itself; a derived class overrides the one that
// fits it.
CSceneObject* CSceneObject::AsSceneObject() { return this; }

// The level receives just the object, so it must be unregistered while m_name still holds the old
// name and registered once it holds the new one.
void CSceneObject::SetName(const std::string& name) {
  if (m_ownerLevel) m_ownerLevel->UnregisterName(this);
  m_kept.Change(m_name.size(), name.size());
  m_name = name;
  if (m_ownerLevel) m_ownerLevel->RegisterName(this);
}

// Asks without creating an entry, unlike GetNumber. "health" lives in m_health and does not enter
// the map.
bool CSceneObject::HasNumber(const std::string& key) const { return key == "health" || m_numbers.count(key) != 0; }

bool CSceneObject::HasString(const std::string& key) const { return key == "name" || m_strings.count(key) != 0; }

float& CSceneObject::NumberEntry(const std::string& key) {
  auto [entry, added] = m_numbers.try_emplace(key, 0.0f);
  if (added) m_kept.Change(0, KeptText::EntryBytes(key.size(), 0));
  return entry->second;
}

// Counts the key with an empty text; KeepString adds the text itself. Setting "title" to "abc"
// counts an entry with a 5-character key, then a change from 0 to 3.
std::string& CSceneObject::StringEntry(const std::string& key) {
  auto [entry, added] = m_strings.try_emplace(key);
  if (added) m_kept.Change(0, KeptText::EntryBytes(key.size(), 0));
  return entry->second;
}

float CSceneObject::GetNumber(const std::string& key) {
  if (key == "health") return m_health;
  return NumberEntry(key);
}

void CSceneObject::SetNumber(const std::string& key, float value) {
  if (key == "health") {
    m_health = value;
    return;
  }
  NumberEntry(key) = value;
}

// The reference points at the stored text, so a later SetString on the same key changes what it
// shows.
const std::string& CSceneObject::GetString(const std::string& key) {
  if (key == "name") return m_name;
  return StringEntry(key);
}

void CSceneObject::SetString(const std::string& key, const std::string& value) {
  // Scripts rename with any spelling of "name"; reading it back is exact.
  if (crt::stricmp(key.c_str(), "name") == 0) {
    SetName(value);
    return;
  }
  KeepString(key, value);
}

void CSceneObject::KeepString(const std::string& key, const std::string& value) {
  // The value may itself come from GetString: adding an entry to an unordered_map does not move
  // the existing ones.
  std::string& entry = StringEntry(key);
  m_kept.Change(entry.size(), value.size());
  entry = value;
}

// Six decimals are kept: 1.5, 0, -2 becomes "1.500000 0.000000 -2.000000". The key "name" does not
// rename the object here, as SetString is bypassed.
void CSceneObject::SetVector(const std::string& key, float x, float y, float z) {
  char text[128];
  snprintf(text, sizeof text, "%f %f %f", x, y, z);
  KeepString(key, text);
}

void CSceneObject::GetVector(const std::string& key, float& x, float& y, float& z) {
  // Zeroed first because sscanf writes only what it can parse: "1 2" gives 1, 2, 0, and a missing
  // entry gives three zeros.
  x = y = z = 0.0f;
  sscanf(StringEntry(key).c_str(), "%f %f %f", &x, &y, &z);
}
