#pragma once
// What every D3DX object made for a device shares: its reference count and the device it
// holds a reference to.
#include "platform/d3d8/d3d8.h"

template <typename Interface>
class D3DXObject : public Interface {
 public:
  explicit D3DXObject(LPDIRECT3DDEVICE8 device) : m_device(device) { m_device->AddRef(); }
  D3DXObject(const D3DXObject&) = delete;
  D3DXObject& operator=(const D3DXObject&) = delete;

  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetDevice(LPDIRECT3DDEVICE8* device) override {
    if (!device) return D3DERR_INVALIDCALL;
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
  }

 protected:
  ~D3DXObject() override { m_device->Release(); }

  LPDIRECT3DDEVICE8 m_device;

 private:
  ULONG m_references = 1;
};
