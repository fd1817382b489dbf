#pragma once
// Reference counting of device resources. The application's references (AddRef/Release) and
// the device's bindings (textures, streams, render targets set on it) are counted apart: a
// resource dies when both reach zero, and only the application's references keep a
// DEFAULT-pool resource on the device's ledger, which is what Reset checks.
#include "platform/d3d8/d3d8.h"

namespace d3d8 {

class Device;

class ResourceCore {
 public:
  // An owned resource (a back buffer, a texture's level) lives as long as its owner and neither
  // holds the device nor counts on the ledger.
  ResourceCore(Device* device, D3DPOOL pool, const char* kind, bool owned = false);
  ResourceCore(const ResourceCore&) = delete;
  ResourceCore& operator=(const ResourceCore&) = delete;

  ULONG AddPublicRef();
  ULONG ReleasePublicRef();
  void Bind() { ++bindings_; }
  void Unbind();

  D3DPOOL Pool() const { return pool_; }
  Device* OwnerDevice() const { return device_; }
  const char* Kind() const { return kind_; }

 protected:
  virtual ~ResourceCore();

 private:
  void DestroyIfUnused();

  Device* device_;
  D3DPOOL pool_;
  const char* kind_;
  ULONG publicRefs_ = 1;
  ULONG bindings_ = 0;
  bool owned_;
  friend class Device;
};

// A device binding that holds one binding count on its resource.
template <class T>
class Binding {
 public:
  Binding() = default;
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;
  ~Binding() { Reset(nullptr); }
  void Reset(T* resource) {
    if (resource == resource_) return;
    if (resource) resource->Bind();
    T* old = resource_;
    resource_ = resource;
    if (old) old->Unbind();
  }
  T* get() const { return resource_; }
  T* operator->() const { return resource_; }
  explicit operator bool() const { return resource_ != nullptr; }

 private:
  T* resource_ = nullptr;
};

}  // namespace d3d8
