#include "core/ObjectHandle.h"

#include <unordered_map>

namespace {

// The live objects both ways: by address for their handles, and by handle for the objects.
struct LiveObjects {
  std::unordered_map<uintptr_t, uint64_t> handles;
  std::unordered_map<uint64_t, CSceneObject*> objects;
  uint64_t lastHandle = 0;
};

// Never destroyed: an object with static storage may be destroyed after any static set.
LiveObjects& Live() {
  static auto* live = new LiveObjects;
  return *live;
}

// Handles count up from 1 and stay far below 2^53, so a Lua number carries each exactly.
constexpr double kHandleLimit = 9007199254740992.0;  // 2^53

}  // namespace

double ObjectToHandle(const CSceneObject* object) {
  auto found = Live().handles.find(reinterpret_cast<uintptr_t>(object));
  return found == Live().handles.end() ? 0.0 : static_cast<double>(found->second);
}

CSceneObject* HandleToObject(double handle) {
  if (!(handle >= 1.0 && handle < kHandleLimit)) return nullptr;
  auto found = Live().objects.find(static_cast<uint64_t>(handle));
  return found == Live().objects.end() ? nullptr : found->second;
}

void RegisterLiveObject(CSceneObject* object) {
  LiveObjects& live = Live();
  const uint64_t handle = ++live.lastHandle;
  live.handles[reinterpret_cast<uintptr_t>(object)] = handle;
  live.objects[handle] = object;
}

void UnregisterLiveObject(CSceneObject* object) {
  LiveObjects& live = Live();
  auto found = live.handles.find(reinterpret_cast<uintptr_t>(object));
  if (found == live.handles.end()) return;
  live.objects.erase(found->second);
  live.handles.erase(found);
}
