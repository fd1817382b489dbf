#pragma once
// Keeps a pool of cars and pedestrians around the camera. A level script describes the kinds of
// member with TrafficBegin, TrafficMember and TrafficEnd; the pool is made from them at the
// initial update. Until the pool's behaviour joins, the pool stays empty, as it does for a game
// object that creates no traffic objects.
#include <cstdint>
#include <string>
#include <vector>

#include "core/CSceneObject.h"

// One kind of member, as a script gave it.
struct TrafficMemberKind {
  int32_t count = 0;
  std::string model;
  std::string driverModel;  // empty for none
  std::vector<std::string> extraWords;  // kept, not used
};

class CTrafficManager : public CSceneObject {
 public:
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }

  void AddMemberKind(TrafficMemberKind kind) { m_kinds.push_back(std::move(kind)); }
  const std::vector<TrafficMemberKind>& GetMemberKinds() const { return m_kinds; }

 private:
  std::vector<TrafficMemberKind> m_kinds;
};
