#include "platform/d3dx/ID3DXRenderToSurface.h"

#include "platform/d3d8/DeviceHelpers.h"
#include "platform/d3dx/D3DXObject.h"

namespace {

class RenderToSurface : public D3DXObject<ID3DXRenderToSurface> {
 public:
  RenderToSurface(LPDIRECT3DDEVICE8 device, const D3DXRTS_DESC& desc) : D3DXObject(device), m_desc(desc) {}

  HRESULT GetDesc(D3DXRTS_DESC* desc) override {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = m_desc;
    return D3D_OK;
  }

  HRESULT BeginScene(LPDIRECT3DSURFACE8 surface, const D3DVIEWPORT8* viewport) override;
  HRESULT EndScene() override;

  HRESULT OnLostDevice() override {
    if (m_inScene) EndScene();
    ReleaseInterface(m_depth);
    return D3D_OK;
  }

  HRESULT OnResetDevice() override {
    if (!m_desc.DepthStencil || m_depth) return D3D_OK;
    return m_device->CreateDepthStencilSurface(m_desc.Width, m_desc.Height, m_desc.DepthStencilFormat,
                                               D3DMULTISAMPLE_NONE, &m_depth);
  }

 private:
  ~RenderToSurface() override { OnLostDevice(); }

  void RestoreTargets();

  D3DXRTS_DESC m_desc;
  IDirect3DSurface8* m_depth = nullptr;
  IDirect3DSurface8* m_savedTarget = nullptr;
  IDirect3DSurface8* m_savedDepth = nullptr;
  D3DVIEWPORT8 m_savedViewport{};
  bool m_inScene = false;
};

HRESULT RenderToSurface::BeginScene(LPDIRECT3DSURFACE8 surface, const D3DVIEWPORT8* viewport) {
  if (!surface || m_inScene) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  HRESULT result = surface->GetDesc(&desc);
  if (FAILED(result)) return result;
  m_device->GetRenderTarget(&m_savedTarget);
  // The device may have no depth buffer: then there is none to put back.
  if (FAILED(m_device->GetDepthStencilSurface(&m_savedDepth))) m_savedDepth = nullptr;
  m_device->GetViewport(&m_savedViewport);
  D3DVIEWPORT8 whole{0, 0, desc.Width, desc.Height, 0, 1};
  result = m_device->SetRenderTarget(surface, m_depth);
  if (SUCCEEDED(result)) result = m_device->SetViewport(viewport ? viewport : &whole);
  if (SUCCEEDED(result)) result = m_device->BeginScene();
  if (FAILED(result)) {
    RestoreTargets();
    return result;
  }
  m_inScene = true;
  return D3D_OK;
}

HRESULT RenderToSurface::EndScene() {
  if (!m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = false;
  HRESULT result = m_device->EndScene();
  RestoreTargets();
  return result;
}

void RenderToSurface::RestoreTargets() {
  if (m_savedTarget) m_device->SetRenderTarget(m_savedTarget, m_savedDepth);
  m_device->SetViewport(&m_savedViewport);
  ReleaseInterface(m_savedTarget);
  ReleaseInterface(m_savedDepth);
}

}  // namespace

HRESULT D3DXCreateRenderToSurface(LPDIRECT3DDEVICE8 device, UINT width, UINT height, D3DFORMAT format,
                                  BOOL depthStencil, D3DFORMAT depthStencilFormat,
                                  LPD3DXRENDERTOSURFACE* renderToSurface) {
  if (!device || !renderToSurface || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  *renderToSurface = nullptr;
  auto* created = new RenderToSurface(device, {width, height, format, depthStencil, depthStencilFormat});
  HRESULT result = created->OnResetDevice();
  if (FAILED(result)) {
    created->Release();
    return result;
  }
  *renderToSurface = created;
  return D3D_OK;
}
