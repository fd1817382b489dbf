#include "core/CLevel.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/CSceneObject.h"
#include "core/HitInfo.h"
#include "core/StripPathAndExtension.h"
#include "effects/qorWater.h"
#include "core/qorScene.h"
#include "physics/CPhysicsObject.h"

namespace {

void initODEOnce() {
  static const bool initialised = dInitODE2(0) != 0;
  (void)initialised;
}

const CLevel::ObjectEntry* findEntry(const std::vector<CLevel::ObjectEntry>& list, const CSceneObject* object) {
  auto entry =
      std::find_if(list.begin(), list.end(), [object](const CLevel::ObjectEntry& e) { return e.object == object; });
  return entry == list.end() ? nullptr : &*entry;
}

template <typename T>
void eraseAll(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

uint64_t nextLevelSerial() {
  static std::atomic<uint64_t> serial{0};
  return ++serial;
}

}  // namespace

CLevel::CLevel(qorScene* scene, const std::string& fileName, const std::string& name)
    : m_scene(scene), m_fileName(fileName), m_name(name), m_serial(nextLevelSerial()) {
  // Each level starts "stderr.txt" afresh with what the process writes to its error stream.
  // Unbuffered as the stream it replaces, so that the lines before a crash, or a network session's
  // end, are in the file as they are written.
  if (std::freopen("stderr.txt", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
  initODEOnce();
  m_world = dWorldCreate();
  dWorldSetCFM(m_world, scene->GetPhysicsGlobal("CFM"));
  dWorldSetERP(m_world, scene->GetPhysicsGlobal("ERP"));
  m_contactGroup = dJointGroupCreate(0);
}

CLevel::~CLevel() {
  Clear();
  m_bodyPairs.clear();
  dWorldDestroy(m_world);
  dJointGroupDestroy(m_contactGroup);
  // The stream is the process's, and other levels may still write to it: it stays open.
  std::fflush(stderr);
}

void CLevel::SetWater(std::unique_ptr<qorWater> water) {
  if (m_water) m_water->ReleaseDeviceObjects();
  delete m_water;
  m_water = water.release();
}

void CLevel::Clear() {
  for (const ObjectEntry& entry : m_objects) entry.object->ReleaseDeviceObjects();
  if (m_water) m_water->ReleaseDeviceObjects();
  if (m_sky) m_sky->ReleaseDeviceObjects();
  for (const ObjectEntry& entry : m_objects) {
    // Objects the level does not own outlive it and must not point back at it.
    entry.object->SetOwnerLevel(nullptr);
    ForgetInSensor(entry.object);
    entry.object->OnRemove(m_scene);
    if (entry.owned) delete entry.object;
  }
  for (const ObjectEntry& entry : m_pendingAdd) {
    ForgetInSensor(entry.object);
    if (entry.owned) delete entry.object;
  }
  delete m_water;
  delete m_sky;
  m_water = nullptr;
  m_sky = nullptr;
  m_objects.clear();
  m_pendingAdd.clear();
  m_pendingRemove.clear();
  m_materials.clear();
  // Nothing listed here may outlive the objects just deleted.
  m_names.clear();
  m_staticObjects.clear();
  m_updateList.clear();
  m_postRender.clear();
  m_bodies.clear();
  m_bodyPairs.clear();
  m_rebuildUpdateList = true;
  m_terrain = nullptr;
  m_loadResult = -1;
}

int32_t CLevel::GetLoadState() const {
  // Levels load on the main thread, so there is never a loader to wait for.
  if (m_loadResult == 1) return kLoaded;
  if (m_loadResult == 0) return kLoadFailed;
  return kNotLoaded;
}

bool CLevel::AddStaticObject(CSceneObject* object) {
  // Listed twice, an object would collide twice.
  if (!IsStaticObject(object)) m_staticObjects.push_back(object);
  return true;
}

bool CLevel::IsStaticObject(const CSceneObject* object) const {
  return std::find(m_staticObjects.begin(), m_staticObjects.end(), object) != m_staticObjects.end();
}

bool CLevel::AddBody(CRigidBody* body) {
  m_bodies.push_back(body);
  return false;
}

bool CLevel::AddBodyPair(const BodyPair& pair) {
  for (const BodyPair& listed : m_bodyPairs) {
    bool same = listed.a == pair.a && listed.b == pair.b;
    bool swapped = listed.a == pair.b && listed.b == pair.a;
    if (same || swapped) return false;
  }
  m_bodyPairs.push_back(pair);
  return true;
}

void CLevel::RemoveBodiesOf(qorScene*, const std::vector<CRigidBody*>& bodies) {
  for (CRigidBody* body : bodies) {
    auto listed = std::find(m_bodies.begin(), m_bodies.end(), body);
    if (listed != m_bodies.end()) m_bodies.erase(listed);
    std::erase_if(m_bodyPairs, [body](const BodyPair& pair) { return pair.a == body || pair.b == body; });
  }
}

void CLevel::QueueObject(CSceneObject* object, bool owned) { m_pendingAdd.push_back({object, owned}); }

bool CLevel::QueueRemoval(CSceneObject* object) {
  // What joined this frame still waits among the additions, which the same application takes in
  // before it removes.
  const ObjectEntry* entry = findEntry(m_objects, object);
  if (!entry) entry = findEntry(m_pendingAdd, object);
  if (!entry) return false;
  m_pendingRemove.push_back(*entry);
  return true;
}

bool CLevel::IsLeaving(const CSceneObject* object) const { return findEntry(m_pendingRemove, object) != nullptr; }

void CLevel::ProcessPendingObjects(qorScene* scene) {
  ProcessPendingAdditions(scene);
  if (!m_pendingRemove.empty()) RemovePendingObjects(scene);
}

void CLevel::ProcessPendingAdditions(qorScene* scene) {
  if (!m_pendingAdd.empty()) AddPendingObjects(scene);
}

bool CLevel::Holds(const CSceneObject* object) const {
  return findEntry(m_objects, object) || findEntry(m_pendingAdd, object);
}

void CLevel::AddPendingObjects(qorScene* scene) {
  // The current level's device pass is over: what joins it later makes its device data now, or
  // a model placed by a script would draw untextured until the next device re-creation.
  bool late = scene && scene->GetLevel() == this && scene->AreDeviceObjectsValid() && scene->GetDevice();
  // Taken out first: making an object's device data may queue further objects, which wait for
  // the next pass.
  std::vector<ObjectEntry> additions;
  additions.swap(m_pendingAdd);
  for (const ObjectEntry& entry : additions) {
    m_objects.push_back(entry);
    entry.object->SetOwnerLevel(this);
    RegisterName(entry.object);
    if (late) entry.object->CreateDeviceObjects(scene->GetDevice(), scene);
  }
  ++m_changeCount;
  m_rebuildUpdateList = true;
}

void CLevel::RemovePendingObjects(qorScene* scene) {
  // Entries are taken out first: a removal notice may queue further removals.
  std::vector<ObjectEntry> removals;
  removals.swap(m_pendingRemove);
  for (const ObjectEntry& removal : removals) {
    auto entry = std::find_if(m_objects.begin(), m_objects.end(),
                              [&removal](const ObjectEntry& e) { return e.object == removal.object; });
    // A second removal of one object in the same batch may name an object already deleted.
    if (entry == m_objects.end()) continue;
    CSceneObject* object = entry->object;
    bool owned = entry->owned;
    object->SetOwnerLevel(nullptr);
    eraseAll(m_staticObjects, object);
    // The update list may be in the middle of a walk: it must not keep a removed object.
    std::replace(m_updateList.begin(), m_updateList.end(), object, static_cast<CSceneObject*>(nullptr));
    m_objects.erase(entry);
    UnregisterName(object);
    ForgetInSensor(object);
    // The step must not meet the bodies that the removal deletes.
    if (CPhysicsObject* physics = object->AsPhysicsObject()) RemoveBodiesOf(scene, physics->GetBodies());
    object->OnRemove(scene);
    object->ReleaseDeviceObjects();
    if (owned) delete object;
  }
  ++m_changeCount;
  m_rebuildUpdateList = true;
}

void CLevel::ForgetInSensor(const CSceneObject* object) const {
  if (m_scene) m_scene->GetSensor()->Forget(object);
}

void CLevel::RegisterName(CSceneObject* object) {
  if (!object->GetName().empty()) m_names[object->GetName()] = object;
}

void CLevel::UnregisterName(CSceneObject* object) {
  // Another object may have taken the name since: its entry stays.
  auto named = m_names.find(object->GetName());
  if (named != m_names.end() && named->second == object) m_names.erase(named);
}

CSceneObject* CLevel::FindNamedObject(const std::string& name) const {
  auto found = m_names.find(name);
  return found == m_names.end() ? nullptr : found->second;
}

void CLevel::AddNamedMaterial(const std::string& name, CMaterial* material) {
  m_materials.push_back({name, material});
}

int32_t CLevel::FindNamedIndex(const std::string& name) const {
  for (size_t i = 0; i < m_materials.size(); ++i) {
    if (m_materials[i].name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

CMaterial* CLevel::FindObjectByName(const std::string& name) const {
  int32_t index = FindNamedIndex(name);
  return index < 0 ? nullptr : m_materials[index].material;
}

bool CLevel::IntersectLine(HitInfo& hit, const Vec3& from, const Vec3& to) {
  // Each hit shortens the segment, so later objects report only nearer hits.
  Vec3 end = to;
  bool any = false;
  for (CSceneObject* object : m_staticObjects) {
    if (!object->IntersectLine(hit, from, end)) continue;
    any = true;
    end = hit.point;
  }
  return any;
}

void CLevel::CollectTriangles(std::vector<CollectedTriangle>& triangles, const CFrustum& volume) {
  for (CSceneObject* object : m_staticObjects) object->CollectTriangles(triangles, volume);
}

void CLevel::QueryStaticObjects(const Vec3& position, const Vec3& motion, float radius,
                                std::vector<SphereContact>& contacts) {
  for (CSceneObject* object : m_staticObjects) object->CollideSphere(position, motion, radius, contacts);
}

void CLevel::UpdateObjects(qorScene* scene) {
  if (m_rebuildUpdateList) RebuildUpdateList(scene->IsPaused());
  for (size_t i = 0; i < m_updateList.size(); ++i) {
    if (m_updateList[i]) m_updateList[i]->Update(scene);
  }
}

void CLevel::RebuildUpdateList(bool paused) {
  m_updateList.clear();
  for (const ObjectEntry& entry : m_objects) {
    CSceneObject* object = entry.object;
    if (object->IsUpdatable() && (!paused || object->SupportsPauseMode())) m_updateList.push_back(object);
  }
  m_rebuildUpdateList = false;
}

std::vector<CSceneObject*> CLevel::CollectFloorGrids() const {
  std::vector<CSceneObject*> grids;
  for (const ObjectEntry& entry : m_objects) {
    if (entry.object->AsFloorGrid()) grids.push_back(entry.object);
  }
  return grids;
}

std::string CLevel::GetBaseName() const { return StripPathAndExtension(m_name); }
