#pragma once
// A named world of scene objects with its own physics world. Objects enter and leave only
// through the pending lists, applied at fixed points of the frame, so that no object list
// changes while it is walked.
#include <ode/ode.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CSceneObject;
class CRigidBody;
class CMaterial;
class CFrustum;
class qorScene;
class qorWater;
class IDirect3DDevice8;
struct Vec3;
struct HitInfo;
struct SphereContact;
struct CollectedTriangle;

// Two bodies the physics step tests against each other; a missing second body pairs the
// first with the level's static world.
struct BodyPair {
  CRigidBody* a = nullptr;
  CRigidBody* b = nullptr;
};

// Something drawn once after the level's objects in the next normal render pass.
class CPostRenderEntry {
 public:
  virtual int32_t PostRender(IDirect3DDevice8* device, qorScene* scene) = 0;

 protected:
  ~CPostRenderEntry() = default;
};

class CLevel {
 public:
  struct ObjectEntry {
    CSceneObject* object;
    bool owned;
  };
  struct NamedMaterial {
    std::string name;
    CMaterial* material;
  };

  // Load states.
  enum : int32_t { kNotLoaded = 0, kLoaded = 1, kLoading = 2, kLoadFailed = 3 };

  CLevel(qorScene* scene, const std::string& fileName, const std::string& name);

  // The physics registry.
  virtual bool AddStaticObject(CSceneObject* object);
  virtual bool AddBody(CRigidBody* body);
  // False, storing nothing, when the level already pairs the same two bodies in either order.
  virtual bool AddBodyPair(const BodyPair& pair);

  virtual ~CLevel();
  CLevel(const CLevel&) = delete;
  CLevel& operator=(const CLevel&) = delete;

  // Releases and removes every object, deleting the owned ones; load result -1.
  void Clear();
  int32_t GetLoadState() const;
  void SetLoadResult(int32_t result) { m_loadResult = result; }

  void QueueObject(CSceneObject* object, bool owned);
  // False when the object is neither in the object list nor queued to join it.
  bool QueueRemoval(CSceneObject* object);
  // Queued for removal: it goes at the next application of the lists.
  bool IsLeaving(const CSceneObject* object) const;
  void ProcessPendingObjects(qorScene* scene);
  // The additions alone, for the engine functions and game code that insert: what they make
  // joins the level at once, while removals wait for the frame's own application, so that no
  // object is freed while the engine is still inside it.
  void ProcessPendingAdditions(qorScene* scene);
  // In the object list, or queued to join it.
  bool Holds(const CSceneObject* object) const;

  void RegisterName(CSceneObject* object);
  // Only while the name still maps to this object.
  void UnregisterName(CSceneObject* object);
  CSceneObject* FindNamedObject(const std::string& name) const;
  void ClearNameMap() { m_names.clear(); }

  size_t GetObjectCount() const { return m_objects.size(); }
  size_t GetPendingAdditionCount() const { return m_pendingAdd.size(); }
  CSceneObject* GetObjectAt(size_t index) const { return m_objects[index].object; }
  const std::vector<ObjectEntry>& GetObjects() const { return m_objects; }
  const std::vector<CSceneObject*>& GetStaticObjects() const { return m_staticObjects; }
  bool IsStaticObject(const CSceneObject* object) const;

  // The named materials; geometry refers to them by index.
  void AddNamedMaterial(const std::string& name, CMaterial* material);
  size_t GetNamedObjectCount() const { return m_materials.size(); }
  CMaterial* GetNamedObjectAt(size_t index) const { return m_materials[index].material; }
  int32_t FindNamedIndex(const std::string& name) const;
  CMaterial* FindObjectByName(const std::string& name) const;

  // Nearest hit of the segment among the static objects.
  bool IntersectLine(HitInfo& hit, const Vec3& from, const Vec3& to);
  void CollectTriangles(std::vector<CollectedTriangle>& triangles, const CFrustum& volume);
  void QueryStaticObjects(const Vec3& position, const Vec3& motion, float radius,
                          std::vector<SphereContact>& contacts);

  // The update list, rebuilt before the next object updates once flagged.
  void FlagUpdateList() { m_rebuildUpdateList = true; }
  bool IsUpdateListFlagged() const { return m_rebuildUpdateList; }
  void UpdateObjects(qorScene* scene);

  std::vector<CPostRenderEntry*>& GetPostRenderList() { return m_postRender; }

  // Time, gravity and the physics step; nothing while the scene is paused.
  bool Update(qorScene* scene);
  bool Step(qorScene* scene);
  // Called when an object with these bodies leaves the level.
  void RemoveBodiesOf(qorScene* scene, const std::vector<CRigidBody*>& bodies);
  const std::vector<CRigidBody*>& GetBodies() const { return m_bodies; }
  const std::vector<BodyPair>& GetBodyPairs() const { return m_bodyPairs; }

  CSceneObject* GetTerrain() const { return m_terrain; }
  // Not owned.
  void SetTerrain(CSceneObject* terrain) { m_terrain = terrain; }
  // The objects that answer the floor-grid query, in list order.
  std::vector<CSceneObject*> CollectFloorGrids() const;
  CSceneObject* GetSky() const { return m_sky; }
  void SetSky(CSceneObject* sky) { m_sky = sky; }
  qorWater* GetWater() const { return m_water; }
  // The level owns its water: a replaced one is released and deleted.
  void SetWater(std::unique_ptr<qorWater> water);

  const std::string& GetFileName() const { return m_fileName; }
  const std::string& GetName() const { return m_name; }
  // The name without directory and extension, which names the level's script events.
  std::string GetBaseName() const;
  uint32_t GetChangeCount() const { return m_changeCount; }
  // Tells this level from every other of the process, also from one made later at its address.
  uint64_t GetSerial() const { return m_serial; }
  float GetTime() const { return m_time; }
  dWorldID GetWorld() const { return m_world; }
  dJointGroupID GetContactGroup() const { return m_contactGroup; }

  // The gameplay base runs a level's main script only on the first entry.
  bool IsFirstStartDone() const { return m_firstStartDone; }
  void SetFirstStartDone() { m_firstStartDone = true; }

 private:
  void AddPendingObjects(qorScene* scene);
  void RemovePendingObjects(qorScene* scene);
  // An object the level lets go must not stay registered with the scene's sensor.
  void ForgetInSensor(const CSceneObject* object) const;
  void RebuildUpdateList(bool paused);
  void CollideWithStaticObjects(qorScene* scene, CRigidBody* body);
  void CollidePair(qorScene* scene, CRigidBody* a, CRigidBody* b);

  std::vector<CSceneObject*> m_updateList;
  bool m_rebuildUpdateList = true;
  std::vector<CPostRenderEntry*> m_postRender;
  std::unordered_map<std::string, CSceneObject*> m_names;
  dWorldID m_world = nullptr;
  dJointGroupID m_contactGroup = nullptr;
  std::vector<BodyPair> m_bodyPairs;
  std::vector<CRigidBody*> m_bodies;
  std::vector<CSceneObject*> m_staticObjects;
  int32_t m_loadResult = -1;
  qorScene* m_scene;
  std::string m_fileName;
  std::string m_name;
  CSceneObject* m_terrain = nullptr;
  CSceneObject* m_sky = nullptr;
  qorWater* m_water = nullptr;
  std::vector<ObjectEntry> m_objects;
  std::vector<NamedMaterial> m_materials;
  std::vector<ObjectEntry> m_pendingAdd;
  std::vector<ObjectEntry> m_pendingRemove;
  float m_time = 0.0f;
  uint32_t m_changeCount = 0;
  bool m_firstStartDone = false;
  uint64_t m_serial;
};
