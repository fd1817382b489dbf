#include "effects/CSun.h"

#include <algorithm>

#include "core/DeviceMatrix.h"
#include "core/DynamicVertexBuffer.h"
#include "core/qorScene.h"
#include "effects/EffectDevice.h"
#include "effects/tlSkyDome.h"
#include "render/CTexture.h"

namespace {

constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr int kSunBuffer = 4;  // the scene's dynamic buffer of that vertex format
constexpr int32_t kStreakCopies = 10;
constexpr int32_t kStreakOffsets[kStreakCopies] = {0, 1, 2, 3, 4, -1, -2, -3, -4, -5};

D3DCOLOR packDoubled(const D3DCOLORVALUE& c) {
  auto channel = [](float value) { return D3DCOLOR(std::clamp(2.0f * value, 0.0f, 1.0f) * 255.0f); };
  return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

}  // namespace

bool CSun::ReleaseDeviceObjects() {
  if (m_texture) m_texture->ReleaseDeviceObjects();
  m_texture = nullptr;
  return true;
}

bool CSun::CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) {
  m_texture = scene->FindTexture("Sun");
  return m_texture && m_texture->Create(device);
}

D3DCOLOR CSun::GetColour() const { return packDoubled(m_sky.GetSunColor()); }

void CSun::WriteQuads(Vertex* out, int32_t copies, float halfSize) const {
  Vec3 n = m_sky.GetSunDirection().Normalized();
  Vec3 centre = m_sky.GetSunDirection() * kDistance;
  Vec3 p = (-n).Perpendicular(), q;
  Vec3Cross(&q, -n, p);
  const D3DCOLOR colour = GetColour();
  const struct {
    Vec3 offset;
    float u, v;
  } kCorners[4] = {{(q - p) * halfSize, 0, 0}, {(-p - q) * halfSize, 0, 1}, {(p + q) * halfSize, 1, 0},
                   {(p - q) * halfSize, 1, 1}};
  for (int32_t copy = 0; copy < copies; ++copy) {
    Vec3 lift(0.0f, float(kStreakOffsets[copy]) * halfSize, 0.0f);
    for (const auto& corner : kCorners) *out++ = {centre + corner.offset + lift, colour, corner.u, corner.v};
  }
}

void CSun::SetStates(IDirect3DDevice8* device) const {
  if (m_texture)
    m_texture->Bind(device, 0);
  else
    device->SetTexture(0, nullptr);
  SetStage(device, 0, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, 0);
  device->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 0);
  DisableStage(device, 1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
}

int32_t CSun::Render(IDirect3DDevice8* device, qorScene* scene) {
  DynamicVertexBuffer* buffer = scene->GetDynamicVB(kSunBuffer);
  if (!buffer) return 0;
  const int32_t copies = scene->IsReflectionPass() ? kStreakCopies : 1;
  const float halfSize = scene->IsCameraUnderWater() ? 3.0f * m_size : m_size;
  UINT start = 0;
  auto* vertices = static_cast<Vertex*>(buffer->Lock(UINT(4 * copies), &start));
  if (!vertices) return 0;
  WriteQuads(vertices, copies, halfSize);
  buffer->Unlock();
  Matrix4 world;
  world.Translation(scene->GetCameraPosition());
  SetDeviceTransform(device, D3DTS_WORLD, world);
  SetStates(device);
  device->SetStreamSource(0, buffer->GetBuffer(), sizeof(Vertex));
  device->SetVertexShader(kFvf);
  for (int32_t copy = 0; copy < copies; ++copy) device->DrawPrimitive(D3DPT_TRIANGLESTRIP, start + UINT(4 * copy), 2);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  return 2 * copies;
}
