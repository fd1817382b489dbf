#pragma once
// Drawing into a surface (a texture level, usually) instead of the back buffer: BeginScene
// points the device's render target, depth buffer and viewport at it, EndScene puts them back.
#include "platform/d3d8/d3d8.h"

struct D3DXRTS_DESC {
  UINT Width;
  UINT Height;
  D3DFORMAT Format;
  BOOL DepthStencil;
  D3DFORMAT DepthStencilFormat;
};

class ID3DXRenderToSurface : public IUnknown8 {
 public:
  virtual HRESULT GetDevice(LPDIRECT3DDEVICE8* device) = 0;
  virtual HRESULT GetDesc(D3DXRTS_DESC* desc) = 0;
  // A null viewport covers the whole surface. The device must not be inside a scene.
  virtual HRESULT BeginScene(LPDIRECT3DSURFACE8 surface, const D3DVIEWPORT8* viewport) = 0;
  virtual HRESULT EndScene() = 0;
  // The depth buffer lives in the default pool: it goes before a Reset and comes back after.
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};
typedef ID3DXRenderToSurface* LPD3DXRENDERTOSURFACE;

HRESULT D3DXCreateRenderToSurface(LPDIRECT3DDEVICE8 device, UINT width, UINT height, D3DFORMAT format,
                                  BOOL depthStencil, D3DFORMAT depthStencilFormat,
                                  LPD3DXRENDERTOSURFACE* renderToSurface);
