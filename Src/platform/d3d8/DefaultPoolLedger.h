#pragma once
// The DEFAULT-pool resources the application still holds. Reset fails while any is alive.
#include <cstddef>
#include <vector>

namespace d3d8 {

class ResourceCore;

class DefaultPoolLedger {
 public:
  void Add(ResourceCore* resource) { live_.push_back(resource); }
  void Remove(ResourceCore* resource);
  size_t LiveCount() const { return live_.size(); }

 private:
  std::vector<ResourceCore*> live_;
};

}  // namespace d3d8
