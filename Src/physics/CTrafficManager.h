#pragma once
// Keeps a pool of cars and pedestrians around the camera: members that fall far behind are
// hidden and recycled, and hidden members come back at a random place ahead, up to the density
// the settings allow. A level script describes the kinds of member with TrafficBegin,
// TrafficMember and TrafficEnd; the game object makes the pool's objects, and one that makes
// none leaves the pool empty.
#include <cstdint>
#include <string>
#include <vector>

#include "core/CSceneObject.h"
#include "core/ObjectHandle.h"
#include "core/Vec3.h"

class CCar;
class CCharacter;
class CTemplateObject;
class CRoadNetwork;

// One kind of member, as a script gave it.
struct TrafficMemberKind {
  int32_t count = 0;
  std::string model;
  std::string driverModel;  // empty for none
  std::vector<std::string> extraWords;  // kept, not used
};

class CTrafficManager : public CSceneObject {
 public:
  // An object of the pool; both links read as null once a script destroyed what they name.
  struct PoolEntry {
    ObjectLink object;
    size_t kind = 0;
    ObjectLink driver;
    float factor = 1.0f;
    float behindTimer = 0.0f;
  };

  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool InitialUpdate(qorScene* scene, CLevel* level) override { return CreatePool(scene, level); }
  bool Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }

  bool CreatePool(qorScene* scene, CLevel* level);
  void AddMemberKind(TrafficMemberKind kind) { m_kinds.push_back(std::move(kind)); }
  const std::vector<TrafficMemberKind>& GetMemberKinds() const { return m_kinds; }
  const std::vector<PoolEntry>& GetPool() const { return m_pool; }
  // Null without one or once it is gone.
  CRoadNetwork* GetRoadNetwork() const;
  void SetRoadNetwork(CRoadNetwork* network);

 private:
  struct Counts {
    int32_t cars = 0, emptyCars = 0, pedestrians = 0;
  };

  // The object of the model through the game's hook, prepared and in the level; null when none.
  CTemplateObject* MakeMember(qorScene* scene, CLevel* level, const std::string& model, bool clipDistance);
  void SeatDriver(qorScene* scene, PoolEntry& entry);
  Counts CountActive() const;
  bool IsCandidate(qorScene* scene, PoolEntry& entry, const Vec3& camera, const Vec3& view);
  void Recycle(qorScene* scene, PoolEntry& entry);
  void Spawn(qorScene* scene, PoolEntry& entry, const Vec3& camera, const Vec3& view, const Counts& counts);
  void SpawnInOpen(qorScene* scene, CTemplateObject* object, const Vec3& camera, const Vec3& view);
  void SpawnOnNetwork(qorScene* scene, PoolEntry& entry, CRoadNetwork& network, const Vec3& camera,
                      const Vec3& view, const Counts& counts);
  void Activate(CTemplateObject* object);

  std::vector<TrafficMemberKind> m_kinds;
  std::vector<PoolEntry> m_pool;
  ObjectLink m_network;
};
