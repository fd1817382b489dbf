// Device loss is simulated: a hook makes the device lost; it can be reset once no DEFAULT-pool
// resource is held by the application, and MANAGED and SYSTEMMEM resources survive it.
#include "platform/d3d8/D3D8Extensions.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/Direct3D8.h"

namespace d3d8 {

void Device::MarkLost() { cooperative_ = Cooperative::kLost; }

HRESULT Device::TestCooperativeLevel() {
  switch (cooperative_) {
    case Cooperative::kLost:
      // The loss is over at once: the next test finds the device ready for Reset.
      cooperative_ = Cooperative::kNotReset;
      return D3DERR_DEVICELOST;
    case Cooperative::kNotReset:
      return D3DERR_DEVICENOTRESET;
    default:
      return D3D_OK;
  }
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
  if (!params || !IsBackBufferFormat(params->Windowed && params->BackBufferFormat == D3DFMT_UNKNOWN
                                         ? D3DFMT_X8R8G8B8
                                         : params->BackBufferFormat))
    return D3DERR_INVALIDCALL;
  if (ledger_.LiveCount() > 0) {
    if (cooperative_ == Cooperative::kOk) cooperative_ = Cooperative::kNotReset;
    return D3DERR_INVALIDCALL;
  }
  D3DPRESENT_PARAMETERS resolved = *params;
  if (resolved.Windowed && resolved.BackBufferFormat == D3DFMT_UNKNOWN)
    resolved.BackBufferFormat = D3DFMT_X8R8G8B8;
  if (resolved.BackBufferWidth == 0) resolved.BackBufferWidth = params_.BackBufferWidth;
  if (resolved.BackBufferHeight == 0) resolved.BackBufferHeight = params_.BackBufferHeight;
  if (resolved.BackBufferCount == 0) resolved.BackBufferCount = 1;
  if (resolved.EnableAutoDepthStencil && !IsDepthFormat(resolved.AutoDepthStencilFormat))
    return D3DERR_INVALIDCALL;
  MakeCurrent();
  ReleaseBindings();
  autoDepth_.reset();
  flipChain_.reset();
  params_ = resolved;
  *params = resolved;
  CreateSwapChain();
  cooperative_ = Cooperative::kOk;
  return D3D_OK;
}

void MakeDeviceLost(IDirect3DDevice8* device) {
  if (Device* ours = dynamic_cast<Device*>(device)) ours->MarkLost();
}

}  // namespace d3d8
