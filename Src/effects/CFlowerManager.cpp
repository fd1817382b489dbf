/*
 * Grows flowers on the terrain in clusters, draws them in lists that drop out with distance, and
 * sways the clusters that were drawn. Init takes the positions and cluster lists from a cache
 * beside the level's name, or generates and saves them. Draw notes the visible clusters in
 * m_visible; the next Update sways just those and empties the list, so a cluster out of view keeps
 * its pose. Cluster lists hold indices into m_flowers, which ties the order of the two together.
 */
#include "effects/CFlowerManager.h"

#include <algorithm>
#include <cmath>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/CTerrainMesh.h"
#include "core/EngineSettings.h"
#include "core/MathHelpers.h"
#include "core/Matrix3.h"
#include "core/Matrix4.h"
#include "core/StreamFile.h"
#include "core/StringUtil.h"
#include "core/qorScene.h"
#include "effects/tlSkyDome.h"
#include "platform/AtomicFile.h"
#include "platform/PathResolver.h"
#include "platform/crt/Rand.h"

namespace {

constexpr int32_t kUpdatesPerSettingRead = 32;
// Beyond this distance a cluster behind the camera is not drawn.
constexpr float kFacingReach = 150.0f;

float Uniform() { return static_cast<float>(crt::rand()) / static_cast<float>(crt::kRandMax); }

struct RenderState {
  D3DRENDERSTATETYPE state;
  DWORD value;
};
struct StageState {
  DWORD stage;
  D3DTEXTURESTAGESTATETYPE type;
  DWORD value;
};

// Unlit vertex colours tinted by the texture factor, whose alpha fades the far lists.
constexpr RenderState kRenderStates[] = {
    {D3DRS_LIGHTING, FALSE},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_CULLMODE, D3DCULL_NONE},
};
// Alpha comes from the texture factor alone, so DrawCluster can fade a whole list by changing one
// render state.
constexpr StageState kStageStates[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE},   {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE}, {0, D3DTSS_COLORARG2, D3DTA_TFACTOR},
    {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR}, {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

// A value of 0 gives 0.1725, or 43 of 255, and values from about 0.72 up give the full 255.
DWORD channel(float value) {
  const float lifted = std::clamp((value + 0.15f) * 1.15f, 0.0f, 1.0f);
  return static_cast<DWORD>(lifted * 255.0f);
}

// The sun light's diffuse colour (dimmed by the weather), lifted so that the grass never goes black.
D3DCOLOR baseColour(qorScene* scene) {
  // The alpha byte stays zero for the callers to fill in.
  const D3DCOLORVALUE sun = scene->GetSkyDome()->GetSunLight().Diffuse;
  return channel(sun.r) << 16 | channel(sun.g) << 8 | channel(sun.b);
}

void applyStates(IDirect3DDevice8* device, D3DCOLOR base) {
  device->SetTexture(0, nullptr);
  for (const RenderState& s : kRenderStates) device->SetRenderState(s.state, s.value);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u | base);
  for (const StageState& s : kStageStates) device->SetTextureStageState(s.stage, s.type, s.value);
}

// 1 at the fade start, 0 at the far limit; squared distances.
float fadeFactor(float distance2, const CFlowerManager::DetailLimit& limit) {
  // Linear in the squared distance, which saves a root: with limits of 100 and 200, a distance of
  // 150 gives 1 - 12500 / 30000, about 0.58.
  const float fade2 = limit.fadeStart * limit.fadeStart, far2 = limit.farLimit * limit.farLimit;
  return std::clamp(1.0f - (distance2 - fade2) / (far2 - fade2), 0.0f, 1.0f);
}

CConsole* Console() {
  qorScene* scene = qorScene::GetInstance();
  return scene ? scene->GetConsole() : nullptr;
}

}  // namespace

D3DMATRIX FlowerWorldMatrix(const FlowerRecord& flower, const Matrix3& sway) {
  Matrix3 turn;
  turn.RotationYSinCos(flower.sine, flower.cosine);
  turn.ScaleRow1(flower.scale);
  // The sway comes after the flower's own turn, so a cluster leans one way however its flowers are
  // turned. The position is set afterwards and the root stays put.
  turn *= sway;
  D3DMATRIX world{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) world.m[r][c] = turn.m[r][c];
  world._41 = flower.position.x;
  world._42 = flower.position.y;
  world._43 = flower.position.z;
  world._44 = 1.0f;
  return world;
}

CFlowerManager::CFlowerManager() = default;

CFlowerManager::~CFlowerManager() { ReleaseDeviceObjects(); }

bool CFlowerManager::ReleaseDeviceObjects() {
  m_plant.Release();
  m_blade.Release();
  // These are indices into m_clusters, so the two are emptied together. Records left in m_flowers
  // are not drawn, as DrawList reaches them through a cluster.
  m_visible.clear();
  m_visible.shrink_to_fit();
  m_clusters.clear();
  return true;
}

std::string CFlowerManager::CacheFileName(const std::string& levelName) {
  // Without a dot, rfind gives npos and substr keeps the whole name. "Field.abc" becomes
  // "field.gcf".
  const size_t dot = levelName.rfind('.');
  return ToLower(levelName.substr(0, dot) + ".gcf");
}

bool CFlowerManager::Init(IDirect3DDevice8* device, qorScene* scene) {
  ReleaseDeviceObjects();
  LogMessage(scene->GetConsole(), "Initializing flower subsystem...");
  CLevel* level = scene->GetLevel();
  auto* ground = level ? dynamic_cast<CTerrainGround*>(level->GetTerrain()) : nullptr;
  const CTerrainMesh* mesh = ground ? ground->GetGroundMesh() : nullptr;
  if (!mesh) {
    ReleaseDeviceObjects();
    return false;
  }
  const std::string cache = CacheFileName(level->GetName());
  m_drawFlowers = ReadSetting(*scene, setting::kDrawFlowers);
  // With the setting off nothing is loaded or grown, so switching it on later shows no flowers
  // until the next Init. A failed save is logged and does not stop Init.
  if (m_drawFlowers && !LoadCache(cache)) {
    Generate(*mesh);
    SaveCache(cache);
  }
  // A visible cluster starts a new swing at its first update.
  for (FlowerCluster& cluster : m_clusters) {
    cluster.start = cluster.target = cluster.current = Quaternion();
    cluster.swing = cluster.rate = 1.0f;
  }
  LogMessage(scene->GetConsole(), "There are [%u] flower clusters", static_cast<unsigned>(m_clusters.size()));
  m_plant.Create(device);
  m_blade.Create(device);
  return true;
}

bool CFlowerManager::LoadCache(const std::string& fileName) {
  // Emptied before the first possible failure, so that Generate starts from nothing.
  m_flowers.clear();
  m_clusters.clear();
  std::vector<uint8_t> bytes;
  if (!FileReadWhole(fileName.c_str(), bytes, kFlowerCacheMaxFileSize)) return false;
  FlowerCache cache;
  std::string reason;
  if (!DecodeFlowerCache(bytes.data(), bytes.size(), cache, reason)) {
    LogMessage(Console(), "Flower cache %s is damaged (%s); the flowers grow again", fileName.c_str(), reason.c_str());
    return false;
  }
  m_flowers.reserve(cache.positions.size());
  // Positions are all the cache holds of a flower; NewFlower makes the rest. File order must be
  // kept for the cluster indices to fit.
  for (const Vec3& position : cache.positions) m_flowers.push_back(NewFlower(position));
  m_clusters.resize(cache.clusters.size());
  // Fills only the lists part of a cluster; Init sets the swing afterwards.
  for (size_t i = 0; i < cache.clusters.size(); ++i)
    static_cast<FlowerClusterLists&>(m_clusters[i]) = std::move(cache.clusters[i]);
  return true;
}

bool CFlowerManager::SaveCache(const std::string& fileName) const {
  FlowerCache cache;
  cache.positions.reserve(m_flowers.size());
  for (const FlowerRecord& flower : m_flowers) cache.positions.push_back(flower.position);
  cache.clusters.assign(m_clusters.begin(), m_clusters.end());
  if (ReplaceFile(ResolvePath(fileName), EncodeFlowerCache(cache))) return true;
  LogMessage(Console(), "Flower cache %s could not be written", fileName.c_str());
  return false;
}

bool CFlowerManager::Update(qorScene* scene) {
  if (++m_updateCounter >= kUpdatesPerSettingRead) {
    m_updateCounter = 0;
    m_drawFlowers = ReadSetting(*scene, setting::kDrawFlowersLater);
  }
  // Indices noted by the last Draw.
  for (int32_t index : m_visible)
    if (static_cast<size_t>(index) < m_clusters.size()) Sway(m_clusters[index]);
  m_visible.clear();
  return true;
}

void CFlowerManager::Sway(FlowerCluster& cluster) {
  // The swing runs from 0 to 1 by a rate of 0.005 to 0.025, so it lasts roughly 40 to 200 updates.
  // It then starts from the old target, which keeps the motion continuous.
  if (cluster.swing < 1.0f) {
    QuaternionSlerp(&cluster.current, cluster.start, cluster.target, cluster.swing);
    cluster.swing += cluster.rate;
    return;
  }
  cluster.start = cluster.target;
  // Drawn ahead of the other component to fix the order of the random calls.
  const float x = 2.0f * Uniform() - 1.0f;
  const Vec3 axis(x, 0.0f, 2.0f * Uniform() - 1.0f);
  // 0.5 to 5.5 degrees, about a horizontal axis, so a cluster tilts and does not spin.
  const float angle = (Uniform() + 0.1f) * 5.0f * kPi / 180.0f;
  cluster.target.FromMatrix3(Matrix3().RotationAxis(axis, angle));
  cluster.swing = 0.0f;
  cluster.rate = (Uniform() + 0.25f) * 0.02f;
}

// Values worked out once per Draw and shared by all clusters.
struct CFlowerManager::DrawView {
  IDirect3DDevice8* device;
  qorScene* scene;
  Vec3 camera;
  Vec3 forward;
  D3DCOLOR base;
};

int32_t CFlowerManager::Draw(IDirect3DDevice8* device, qorScene* scene) {
  scene->SetMatrix(qorScene::kMatrixWorld, Matrix4());
  scene->ApplyTransforms(device);
  const DrawView view{device, scene, scene->GetCameraPosition(),
                      scene->GetMatrix(qorScene::kMatrixView).GetColumn2().Normalized(), baseColour(scene)};
  applyStates(device, view.base);
  int32_t total = 0;
  if (m_drawFlowers) {
    for (size_t i = 0; i < m_clusters.size(); ++i) {
      bool visible = false;
      total += DrawCluster(view, m_clusters[i], visible);
      if (visible) m_visible.push_back(static_cast<int32_t>(i));
    }
  }
  // applyStates turned culling off so that thin leaves show from both sides; this puts it back for
  // whatever draws next.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  return total;
}

int32_t CFlowerManager::DrawCluster(const DrawView& view, const FlowerCluster& cluster, bool& visible) {
  const Vec3 d = cluster.centre - view.camera;
  const float distance2 = Vec3Dot(d, d);
  // The test uses the centre alone, and a near cluster may reach into view with its centre behind
  // the camera.
  const bool behind = distance2 > kFacingReach * kFacingReach && Vec3Dot(d.Normalized(), view.forward) <= 0.0f;
  IDirect3DDevice8* device = view.device;
  int32_t total = 0;
  for (size_t list = 0; list < kFlowerDetailLists; ++list) {
    const DetailLimit& limit = kDetailLimits[list];
    // Stopping here relies on the far limits not growing from one list to the next.
    if (distance2 > limit.farLimit * limit.farLimit) break;
    if (behind) continue;
    visible = true;
    if (distance2 > limit.fadeStart * limit.fadeStart) {
      const DWORD alpha = static_cast<DWORD>(fadeFactor(distance2, limit) * 255.0f);
      device->SetRenderState(D3DRS_TEXTUREFACTOR, alpha << 24 | view.base);
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    }
    total += DrawList(view, cluster.lists[list], cluster);
    // The faded alpha stays in the texture factor but has no effect without blending; the colour
    // part is the same throughout.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  }
  return total;
}

int32_t CFlowerManager::DrawList(const DrawView& view, const std::vector<int32_t>& list,
                                 const FlowerCluster& cluster) {
  // One matrix serves the whole list, as the cluster sways as one.
  Matrix3 sway;
  sway.FromQuaternion(cluster.current);
  int32_t total = 0;
  for (int32_t index : list) {
    const FlowerRecord& flower = m_flowers[index];
    const D3DMATRIX world = FlowerWorldMatrix(flower, sway);
    view.device->SetTransform(D3DTS_WORLD, &world);
    const int32_t drawn = flower.mesh->Draw(view.device, view.scene);
    // A negative result is left out, so it cannot lower the total.
    if (drawn > 0) total += drawn;
  }
  return total;
}
