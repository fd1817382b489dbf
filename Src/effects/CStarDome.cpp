#include "effects/CStarDome.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/DeviceMatrix.h"
#include "effects/EffectDevice.h"
#include "platform/crt/Rand.h"

namespace {

struct StarVertex {
  Vec3 position;
  D3DCOLOR colour;
};
static_assert(sizeof(StarVertex) == 16);

constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Two draws of the generator: one of six pale tints or white, then a dimming of up to 75 %.
D3DCOLOR starTint() {
  static const float kTints[6][3] = {{1, 0.75f, 0.75f}, {0.75f, 1, 0.75f}, {0.75f, 0.75f, 1},
                                     {1, 1, 0.75f},     {1, 0.75f, 1},     {0.75f, 1, 1}};
  int pick = crt::rand() % 100;
  const float white[3] = {1, 1, 1};
  const float* tint = pick < 6 ? kTints[pick] : white;
  float dim = 1.0f - 0.75f * float(crt::rand()) / float(crt::kRandMax);
  auto channel = [&](int c) { return D3DCOLOR(std::clamp(tint[c] * dim, 0.0f, 1.0f) * 255.0f); };
  return channel(0) << 16 | channel(1) << 8 | channel(2);
}

}  // namespace

CStarDome::~CStarDome() { ReleaseDeviceObjects(); }

bool CStarDome::ReleaseDeviceObjects() {
  ReleaseInterface(m_vertexBuffer);
  return true;
}

Vec3 CStarDome::StarPosition(int32_t index) {
  if (index == 0) return Vec3(0.0f, kRadius, 0.0f);
  float a = float(index) * 0.02617994f;
  float P = std::sin(a * std::sin(a)) + std::cos(a) - 0.1f * std::cos(a * std::sin(a));
  float Q = std::cos(a * std::cos(a)) + std::sin(a) - 0.1f * std::sin(a * std::cos(a));
  float X = std::cos(P * a) * std::sin(Q / a) - std::sin(Q * a) * std::cos(P / a);
  float s = 1.0f / std::sqrt(X * X + Q * Q + P * P);
  return Vec3(P * s, std::fabs(X * s), Q * s) * kRadius;
}

bool CStarDome::CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) {
  ReleaseDeviceObjects();
  std::vector<StarVertex> stars(kStarCount);
  for (int32_t i = 0; i < kStarCount; ++i) {
    D3DCOLOR tint = starTint();
    stars[size_t(i)] = {StarPosition(i), i == 0 ? 0u : tint};
  }
  m_vertexBuffer = CreateStaticVertexBuffer(device, scene, "tlStarDome", stars, kFvf, D3DUSAGE_POINTS);
  return m_vertexBuffer != nullptr;
}

int32_t CStarDome::Render(IDirect3DDevice8* device, qorScene*) {
  if (!m_vertexBuffer) return 0;
  D3DMATRIX view;
  device->GetTransform(D3DTS_VIEW, &view);
  D3DMATRIX turned = view;
  turned._41 = turned._42 = turned._43 = 0.0f;
  SetDeviceTransform(device, D3DTS_WORLD, Matrix4());
  device->SetTransform(D3DTS_VIEW, &turned);
  SetStage(device, 0, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT);
  DisableStage(device, 1);
  device->SetTexture(0, nullptr);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVDESTALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetStreamSource(0, m_vertexBuffer, sizeof(StarVertex));
  device->SetVertexShader(kFvf);
  device->DrawPrimitive(D3DPT_POINTLIST, 0, UINT(m_drawnCount));
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetTransform(D3DTS_VIEW, &view);
  return m_drawnCount;
}
