#include "platform/d3d8/Resource.h"

#include "platform/d3d8/Device.h"

namespace d3d8 {

ResourceCore::ResourceCore(Device* device, D3DPOOL pool, const char* kind, bool owned)
    : device_(device), pool_(pool), kind_(kind), owned_(owned) {
  if (owned_)
    publicRefs_ = 0;
  else
    device_->OnResourceCreated(this);
}

ResourceCore::~ResourceCore() = default;

ULONG ResourceCore::AddPublicRef() { return ++publicRefs_; }

ULONG ResourceCore::ReleasePublicRef() {
  if (publicRefs_ == 0) return 0;
  ULONG left = --publicRefs_;
  if (left == 0 && !owned_) {
    device_->OnResourceUnreferenced(this);
    DestroyIfUnused();
  }
  return left;
}

void ResourceCore::Unbind() {
  if (bindings_ > 0 && --bindings_ == 0) DestroyIfUnused();
}

void ResourceCore::DestroyIfUnused() {
  if (publicRefs_ != 0 || bindings_ != 0 || owned_) return;
  Device* device = device_;
  device->MakeCurrent();
  delete this;
  device->OnResourceDestroyed();
}

}  // namespace d3d8
