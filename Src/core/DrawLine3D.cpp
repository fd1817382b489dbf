/*
 * Draws one line whatever state the device is in: the transform, texture factor, shader and stage
 * settings it needs are read, replaced for the draw and written back afterwards. The texture
 * factor carries the colour, since the vertices hold positions only.
 */
#include "core/DrawLine3D.h"

#include "core/DeviceMatrix.h"
#include "platform/d3d8/d3d8.h"

namespace {

struct StageState {
  DWORD stage;
  D3DTEXTURESTAGESTATETYPE type;
  DWORD value;  // what the line draws with
};

// Stage 0 passes the texture factor through; stage 1 ends the cascade.
constexpr StageState kLineStages[8] = {
    {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {0, D3DTSS_COLORARG1, D3DTA_TFACTOR},
    {0, D3DTSS_COLORARG2, D3DTA_TFACTOR},   {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
    {0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR},   {0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

}  // namespace

HRESULT DrawLine3D(IDirect3DDevice8* device, float x1, float y1, float z1, float x2, float y2, float z2,
                   uint32_t colour) {
  D3DMATRIX world;
  device->GetTransform(D3DTS_WORLD, &world);
  // The points are already in world space, so the world transform has to be the identity.
  SetDeviceTransform(device, D3DTS_WORLD, Matrix4());

  DWORD textureFactor = 0;
  device->GetRenderState(D3DRS_TEXTUREFACTOR, &textureFactor);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, colour);
  DWORD shader = 0;
  device->GetVertexShader(&shader);
  device->SetVertexShader(D3DFVF_XYZ);

  // Each saved value shares its index with its row of kLineStages, which the loop after the draw
  // relies on.
  DWORD saved[8];
  for (int i = 0; i < 8; ++i) {
    device->GetTextureStageState(kLineStages[i].stage, kLineStages[i].type, &saved[i]);
    device->SetTextureStageState(kLineStages[i].stage, kLineStages[i].type, kLineStages[i].value);
  }
  IDirect3DBaseTexture8* texture = nullptr;
  // GetTexture adds a reference, which the Release after the draw gives back once the texture is
  // set again.
  device->GetTexture(0, &texture);
  device->SetTexture(0, nullptr);

  const float points[6] = {x1, y1, z1, x2, y2, z2};
  // One line is two vertices of three floats, a stride of 12 bytes.
  device->DrawPrimitiveUP(D3DPT_LINELIST, 1, points, 3 * sizeof(float));

  device->SetTexture(0, texture);
  if (texture) texture->Release();
  for (int i = 0; i < 8; ++i) device->SetTextureStageState(kLineStages[i].stage, kLineStages[i].type, saved[i]);
  if (shader != 0) device->SetVertexShader(shader);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, textureFactor);
  return device->SetTransform(D3DTS_WORLD, &world);
}

HRESULT DrawLine3D(IDirect3DDevice8* device, const Vec3& from, const Vec3& to, uint32_t colour) {
  return DrawLine3D(device, from.x, from.y, from.z, to.x, to.y, to.z, colour);
}
