// Lost device and Reset with Direct3D's rules, and what survives a Reset.
#include "D3D8Fixture.h"

namespace {

using D3D8LostDevice = D3D8Fixture;

TEST_F(D3D8LostDevice, LostThenNotResetThenBackAfterReset) {
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  d3d8::MakeDeviceLost(device);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(D3D8LostDevice, ResetFailsWhileDefaultPoolResourcesLive) {
  IDirect3DVertexBuffer8* defaultBuffer = nullptr;
  IDirect3DTexture8* managed = nullptr;
  IDirect3DSurface8* depth = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_DEFAULT,
                                       &defaultBuffer),
            D3D_OK);
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
  ASSERT_EQ(device->CreateDepthStencilSurface(16, 16, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &depth),
            D3D_OK);
  // The device's own binding does not count: only the application's references do.
  device->SetRenderTarget(nullptr, depth);
  d3d8::MakeDeviceLost(device);
  device->TestCooperativeLevel();
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  defaultBuffer->Release();
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  depth->Release();
  EXPECT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  managed->Release();
}

TEST_F(D3D8LostDevice, ManagedTextureDrawsAgainAfterReset) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked;
  texture->LockRect(0, &locked, nullptr, 0);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + i * locked.Pitch)[j] = 0x00FF8000;
  texture->UnlockRect(0);
  d3d8::MakeDeviceLost(device);
  device->TestCooperativeLevel();
  device->SetTexture(0, texture);
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  // Reset restores the default state: no texture bound, lighting on.
  IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  DWORD lighting = 0;
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, DWORD(TRUE));
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetTexture(0, texture);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  DrawRect(0, 0, 16, 16, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(8, 8), 0xFFFF8000u);
  device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(D3D8LostDevice, ResetTakesTheNewBackBufferSize) {
  params.BackBufferWidth = 8;
  params.BackBufferHeight = 4;
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  D3DVIEWPORT8 viewport;
  device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 8u);
  EXPECT_EQ(viewport.Height, 4u);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  EXPECT_EQ(ReadBackBuffer().size(), 32u);
}

}  // namespace
