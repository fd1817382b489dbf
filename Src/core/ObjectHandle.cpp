#include "core/ObjectHandle.h"

#include <unordered_set>

namespace {

// Never destroyed: an object with static storage may be destroyed after any static set.
std::unordered_set<uintptr_t>& LiveObjects() {
  static auto* live = new std::unordered_set<uintptr_t>;
  return *live;
}

constexpr double kAddressLimit = 18446744073709551616.0;  // 2^64

}  // namespace

double ObjectToHandle(const CSceneObject* object) {
  auto address = reinterpret_cast<uintptr_t>(object);
  auto handle = static_cast<double>(address);
  // A handle must give its object back: an address a double cannot carry exactly is not given
  // out. Heap and stack addresses of this platform are far below that limit.
  if (handle >= kAddressLimit || static_cast<uintptr_t>(handle) != address) return 0.0;
  return handle;
}

CSceneObject* HandleToObject(double handle) {
  if (!(handle >= 1.0 && handle < kAddressLimit)) return nullptr;
  auto address = static_cast<uintptr_t>(handle);
  if (!LiveObjects().count(address)) return nullptr;
  return reinterpret_cast<CSceneObject*>(address);
}

void RegisterLiveObject(CSceneObject* object) { LiveObjects().insert(reinterpret_cast<uintptr_t>(object)); }

void UnregisterLiveObject(CSceneObject* object) { LiveObjects().erase(reinterpret_cast<uintptr_t>(object)); }
