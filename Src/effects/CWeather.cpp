#include "effects/CWeather.h"

#include <algorithm>
#include <cmath>

#include "core/CLevel.h"
#include "core/DeviceMatrix.h"
#include "core/HitInfo.h"
#include "core/MathHelpers.h"
#include "core/qorScene.h"
#include "effects/EffectDevice.h"
#include "render/CSphereMesh.h"
#include "render/CTexture.h"

namespace {

constexpr DWORD kCloudFvf = D3DFVF_XYZ | D3DFVF_TEX1;
constexpr int32_t kRainKind = 6;
constexpr DWORD kOpaqueWhite = 0xFFFFFFFF;
constexpr char kTag[] = "CWeather";
constexpr int32_t kCloudSegments = 32, kCloudRings = 33;

struct CloudVertex {
  Vec3 position;
  float u, v;
};
static_assert(sizeof(CloudVertex) == 20);

// Twice round the dome: u climbs to 1 over half the ring and starts again.
float cloudU(int32_t segment) {
  float u = 2.0f * float(segment) / float(kCloudSegments);
  while (u > 1.0f) u -= 1.0f;
  return u;
}

float byteFraction() { return float(RandomByte()) / 256.0f; }

}  // namespace

CWeather::~CWeather() { ReleaseDeviceObjects(); }

float CWeather::LevelOf(int32_t kind) {
  static const float kLevels[] = {1.0f, 0.95f, 0.8f, 0.45f};
  return kLevels[std::clamp(kind, 0, 3)];
}

bool CWeather::ReleaseDeviceObjects() {
  for (CTexture*& layer : m_layers) {
    if (layer) layer->ReleaseDeviceObjects();
    layer = nullptr;
  }
  ReleaseInterface(m_vertexBuffer);
  ReleaseInterface(m_indexBuffer);
  m_vertexCount = m_primitiveCount = 0;
  m_created = false;
  return true;
}

bool CWeather::CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) {
  ReleaseDeviceObjects();
  if (!CreateCloudDome(device, scene)) {
    ReleaseDeviceObjects();
    return false;
  }
  static const char* const kLayerNames[3] = {"sky1", "sky2", "sky3"};
  for (int i = 0; i < 3; ++i) {
    scene->LoadTexture(".\\Textures\\Weather\\", kLayerNames[i], -1);
    m_layers[i] = scene->FindTexture(kLayerNames[i]);
  }
  scene->LoadTexture(".\\Textures\\sprite\\", "rain", -1);
  scene->LoadTexture(".\\Textures\\sprite\\", "rainspark", -1);
  m_created = true;
  return true;
}

// A flattened band from the zenith to a little below the horizon, its last ring pulled down.
bool CWeather::CreateCloudDome(IDirect3DDevice8* device, qorScene* scene) {
  CSphereMesh sphere;
  sphere.SetRadius(500.0f);
  sphere.SetScale(1.0f, 0.7f, 1.0f);
  sphere.SetTessellation(kCloudSegments, 64, 0, kCloudRings);
  std::vector<Vec3> positions = sphere.BuildPositions();
  std::vector<CloudVertex> vertices(positions.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    int32_t ring = int32_t(i) / kCloudSegments, segment = int32_t(i) % kCloudSegments;
    vertices[i] = {positions[i], cloudU(segment), float(ring) / float(kCloudRings)};
    if (ring == kCloudRings) vertices[i].position.y -= 100.0f;
  }
  m_vertexBuffer = CreateStaticVertexBuffer(device, scene, kTag, vertices, kCloudFvf, 0);
  m_indexBuffer = CreateStripIndexBuffer(device, scene, kTag, sphere, &m_primitiveCount);
  m_vertexCount = UINT(vertices.size());
  return m_vertexBuffer && m_indexBuffer;
}

bool CWeather::SetWeather(int32_t kind, float seconds) {
  if (m_fade < 1.0f) return false;
  if (kind == m_kind) return true;
  m_previousKind = m_kind;
  m_kind = kind;
  m_duration = seconds;
  m_elapsed = 0.0f;
  m_fade = seconds == 0.0f ? 1.0f : 0.0f;
  m_fromLight = LevelOf(m_previousKind);
  m_toLight = LevelOf(m_kind);
  return true;
}

bool CWeather::Update(qorScene* scene) {
  if (!m_created) return false;
  UpdateFade(scene->GetDT());
  if (int32_t(m_curtains.size()) < m_rainLevel) SpawnCurtain(scene);
  for (const auto& curtain : m_curtains) curtain->Update(scene);
  std::erase_if(m_curtains, [](const auto& curtain) { return curtain->GetLife() <= 0.0f; });
  return true;
}

// Each update shows the progress of the one before.
void CWeather::UpdateFade(float dt) {
  if (m_fade >= 1.0f) {
    m_light = m_toLight;
    return;
  }
  m_light = m_fromLight + (m_toLight - m_fromLight) * m_fade;
  // A duration of no length (or below it, or no number) ends the fade at once.
  m_fade = m_duration > 0.0f ? std::min(m_elapsed / m_duration, 1.0f) : 1.0f;
  m_elapsed += dt;
}

// A curtain somewhere within 1500 units around the camera, its top 2500 above it, its foot on
// the ground found below (or 2500 below the camera where there is none).
void CWeather::SpawnCurtain(qorScene* scene) {
  float z = byteFraction() - 0.5f;
  float x = byteFraction() - 0.5f;
  Vec3 heading = Vec3(x, 0.0f, z).Normalized();
  float distance = byteFraction() * 1500.0f;
  Vec3 top = scene->GetCameraPosition() + heading * distance;
  top.y += kRainHeight;
  Vec3 ground = top - Vec3(0.0f, 2.0f * kRainHeight, 0.0f);
  HitInfo hit;
  CLevel* level = scene->GetLevel();
  if (level && level->IntersectLine(hit, top, ground))
    ground = hit.point - Vec3(0.0f, CRainEmitter::kBelowGround, 0.0f);
  float life = 3.0f + float(RandomByte()) * 3.0f / 256.0f;
  float scrollSpeed = 1.0f + byteFraction();
  float width = 400.0f + float(RandomByte()) * 300.0f / 256.0f;
  m_curtains.push_back(std::make_unique<CRainEmitter>(top, ground, width, scrollSpeed, life));
}

int32_t CWeather::Render(IDirect3DDevice8* device, qorScene* scene) {
  const bool underWater = scene->IsCameraUnderWater();
  if (scene->IsReflectionPass() || !IsSkyPass(scene, underWater)) return 0;
  if (!m_created) return -1;
  const bool mirrored = scene->IsMirroredPass();
  const Matrix4 savedView = scene->GetMatrix(qorScene::kMatrixView);
  DWORD fog = FALSE, clipPlanes = 0, cull = D3DCULL_CCW;
  device->GetRenderState(D3DRS_FOGENABLE, &fog);
  device->GetRenderState(D3DRS_CLIPPLANEENABLE, &clipPlanes);
  device->GetRenderState(D3DRS_CULLMODE, &cull);
  if (mirrored) {
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    if (underWater) {
      Matrix4 turn;
      turn.RotationZ(kPi);
      scene->SetMatrix(qorScene::kMatrixView, turn * savedView);
      SetDeviceTransform(device, D3DTS_VIEW, turn * savedView);
    }
  } else if (!m_curtains.empty()) {
    DrawRain(scene);
  }
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  Matrix4 turn, flatten, place;
  turn.RotationY(0.01f * scene->GetElapsedTime());
  flatten.Scaling(1.0f, 0.5f, 1.0f);
  place.Translation(scene->GetCameraPosition());
  SetDeviceTransform(device, D3DTS_WORLD, turn * flatten * place);
  SetCloudStates(device);
  int32_t count = 0;
  if (m_fade < 1.0f) count += DrawLayer(device, m_previousKind, 1.0f - m_fade);
  count += DrawLayer(device, m_kind, m_fade);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_WRAP0, 0);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, cull);
  if (mirrored) {
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, clipPlanes);
    scene->SetMatrix(qorScene::kMatrixView, savedView);
    SetDeviceTransform(device, D3DTS_VIEW, savedView);
  }
  device->SetRenderState(D3DRS_FOGENABLE, fog);
  return count;
}

// Two sorted triangles a curtain, then a splash where its foot is down.
void CWeather::DrawRain(qorScene* scene) const {
  CTexture* rain = scene->FindTexture("rain");
  scene->ReserveSortedVertices(uint32_t(2 * m_curtains.size()));
  static const int kTriangles[2][3] = {{CRainEmitter::kTopLeft, CRainEmitter::kTopRight, CRainEmitter::kBottomRight},
                                       {CRainEmitter::kBottomLeft, CRainEmitter::kTopLeft, CRainEmitter::kBottomRight}};
  for (const auto& curtain : m_curtains) {
    for (const auto& triangle : kTriangles) {
      TransparentVertex* v = scene->AllocSortedTriangleTex(rain, kRainKind, kOpaqueWhite);
      for (int i = 0; i < 3; ++i) v[i] = curtain->GetCorner(triangle[i]);
      scene->AddSortedTriangle();
    }
  }
  CTexture* spark = scene->FindTexture("rainspark");
  for (const auto& curtain : m_curtains) {
    Vec3 drop;
    if (!curtain->SpawnDrop(&drop)) continue;
    float width = 16.0f + float(RandomByte()) * 16.0f / 256.0f;
    float height = 10.0f + float(RandomByte()) * 10.0f / 256.0f;
    drop.y += height / 2.0f;
    scene->AddBillboard(drop, width, height, spark, kRainKind, kOpaqueWhite);
  }
}

void CWeather::SetCloudStates(IDirect3DDevice8* device) const {
  SetStage(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, 0);
  device->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 0);
  DisableStage(device, 1);
  device->SetStreamSource(0, m_vertexBuffer, sizeof(CloudVertex));
  device->SetIndices(m_indexBuffer, 0);
  device->SetVertexShader(kCloudFvf);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_WRAP0, D3DWRAP_U | D3DWRAP_V | D3DWRAP_W);
  // Seen from inside.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
}

// Fine has no layer, and a layer whose texture is missing is left out rather than drawn white.
int32_t CWeather::DrawLayer(IDirect3DDevice8* device, int32_t kind, float factor) const {
  if (kind < kCloudy || kind > kStorm) return 0;
  CTexture* layer = m_layers[kind - kCloudy];
  if (!layer || !layer->Bind(device, 0)) return 0;
  DWORD level = DWORD(std::clamp(factor, 0.0f, 1.0f) * 255.0f);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, level * 0x01010101u);
  device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, m_vertexCount, 0, m_primitiveCount);
  return int32_t(m_primitiveCount);
}
