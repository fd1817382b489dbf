#include "platform/d3d8/DefaultPoolLedger.h"

#include <algorithm>

#include "platform/d3d8/Resource.h"

namespace d3d8 {

void DefaultPoolLedger::Remove(ResourceCore* resource) {
  auto it = std::find(live_.begin(), live_.end(), resource);
  if (it != live_.end()) live_.erase(it);
}

}  // namespace d3d8
