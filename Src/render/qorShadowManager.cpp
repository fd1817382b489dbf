/*
 * Draws the silhouettes of moving casters into a fixed pool of slot textures, then lays those
 * textures on the scene as decals or projections. Records are allocated while device objects are
 * being made; LogStatus closes that phase and sizes the groups, and casters can be bound only
 * after it. In a frame, Update empties the groups, SetCaster fills them, Render bounds them, picks
 * the nearest and draws their textures, and ApplyShadows places the result. The candidate lists
 * carry the selection from Render to ApplyShadows, pointing into the group vector, so that vector
 * must not be resized between the two. Blurring is optional: when its resources cannot be made,
 * silhouettes go straight into the slot textures.
 */
#include "render/qorShadowManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/DeviceMatrix.h"
#include "core/EngineSettings.h"
#include "core/ErrorReport.h"
#include "core/MathHelpers.h"
#include "core/Quaternion.h"
#include "core/qorScene.h"
#include "platform/d3d8/DeviceHelpers.h"
#include "platform/d3dx/D3DXMath.h"
#include "platform/d3dx/D3DXTexture.h"
#include "platform/d3dx/ID3DXRenderToSurface.h"
#include "render/CMaterial.h"
#include "render/CPMTemplate.h"
#include "render/CTexture.h"
#include "render/CTextureProjector.h"
#include "render/InvertRigidTransform.h"

namespace {

constexpr const char* kSourceFile = ".\\Src\\qorShadowManager";
// A macro, not a function, so that __LINE__ names the line of the failing call.
#define REPORT(code) ReportError(static_cast<uint32_t>(code), kSourceFile, __LINE__, __DATE__, __TIME__)

// The counter climbs from 0 to 31 over 31 updates and the next one reads the settings, hence a
// cycle of 32. Both blur flags start false and stay so until the first read.
constexpr uint32_t kSettingsPeriod = 31;
// Below this a group has no extent to draw from: the ortho view would be singular.
constexpr float kMinRadius = 1e-3f;

struct BlurVertex {
  float x, y, z, u, v;
};
// The layout must match D3DFVF_XYZ | D3DFVF_TEX1, three position floats and two texture
// coordinates. The size is also the stream stride in Blur, so padding would shear the quad.
static_assert(sizeof(BlurVertex) == 20);

// A look-at that stays defined when the view runs along the usual up vector.
Matrix4 lookAt(const Vec3& eye, const Vec3& at) {
  Vec3 direction = (at - eye).Normalized();
  // The view axes come from cross products with up, which vanish when the two are parallel. Light
  // falling straight down, (0, -1, 0), therefore takes +Z as up; the switch happens within about
  // 2.6 degrees of the vertical.
  D3DXVECTOR3 up = std::fabs(direction.y) > 0.999f ? D3DXVECTOR3(0, 0, 1) : D3DXVECTOR3(0, 1, 0);
  D3DXVECTOR3 from(eye.x, eye.y, eye.z), to(at.x, at.y, at.z);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &from, &to, &up);
  return FromD3DMatrix(view);
}

Matrix4 ortho(float width, float height, float zNear, float zFar) {
  D3DXMATRIX projection;
  D3DXMatrixOrthoLH(&projection, width, height, zNear, zFar);
  return FromD3DMatrix(projection);
}

void fillTransparentBlack(D3DXVECTOR4* out, const D3DXVECTOR2*, const D3DXVECTOR2*, LPVOID) {
  *out = D3DXVECTOR4(0, 0, 0, 0);
}

bool groupNearer(const qorShadowManager::ShadowGroup* a, const qorShadowManager::ShadowGroup* b) {
  return a->distanceSquared < b->distanceSquared;
}

// Keeps the nearest `slots` groups in front, unsorted among themselves.
void selectNearest(std::vector<qorShadowManager::ShadowGroup*>& candidates, uint32_t slots) {
  // Besides saving work, this keeps begin() + slots inside the vector. The list is not cut to size
  // below, so readers must take no more than the usable slot count from its front.
  if (candidates.size() <= slots) return;
  std::nth_element(candidates.begin(), candidates.begin() + slots, candidates.end(), groupNearer);
}

// Maps an intensity to an alpha byte, rounding to nearest: 1.0 gives 168, and 0.2 gives 34, which
// a lowest of 50 raises to 50. The float is clamped before the cast because converting one outside
// the integer's range is undefined; 2.0 becomes 256 there and 255 after the second clamp.
int32_t clampAlpha(float intensity, int32_t lowest) {
  int32_t alpha = static_cast<int32_t>(std::clamp(intensity * 168.0f + 0.5f, -1.0f, 256.0f));
  return std::clamp(alpha, lowest, 255);
}

}  // namespace

void qorShadowManager::DecalSlot::Release() {
  footprint.lightmapId = 0xFFFF;
  footprint.width = 0;
  footprint.depth = 0;
  footprint.uScale = 1.0f;
  footprint.vScale = 1.0f;
  footprint.uOffset = 0.0f;
  footprint.vOffset = 0.0f;
  decal.reset();
  texture.reset();
}

void qorShadowManager::ProjectedSlot::Release() {
  // The projector was handed a raw pointer to this texture, so it goes first.
  projector.reset();
  texture.reset();
}

qorShadowManager::qorShadowManager(uint32_t decalSlots, uint32_t projectedSlots) {
  ResizeDecalSlots(decalSlots);
  m_projectedSlots.resize(projectedSlots);
}

qorShadowManager::~qorShadowManager() {
  ReleaseDeviceObjects();
  ReleaseDirect3DObjects();
}

void qorShadowManager::ResizeDecalSlots(uint32_t count) { m_decalSlots.resize(count); }

void qorShadowManager::ReleaseDirect3DObjects() {
  ReleaseInterface(m_stepTexture);
  ReleaseInterface(m_blurTexture);
  ReleaseInterface(m_blurQuad);
}

// Returns the manager to its state before creation; CreateDeviceObjects also calls it to undo a
// half-finished attempt. The records themselves survive, while groups and candidates go together
// because the candidates point into the groups.
bool qorShadowManager::ReleaseDeviceObjects() {
  ReleaseDirect3DObjects();
  // Reopens allocation, which LogStatus closed with -1. Indices are handed out from 0 again and
  // reuse the records already there.
  m_nextIndex = 0;
  for (DecalSlot& slot : m_decalSlots) slot.Release();
  for (ProjectedSlot& slot : m_projectedSlots) slot.Release();
  m_usableDecalSlots = 0;
  m_usableProjectedSlots = 0;
  m_groups.clear();
  m_decalCandidates.clear();
  m_projectedCandidates.clear();
  m_blurAvailable = false;
  return true;
}

// Failure here only turns blurring off; the manager goes on without it. The quad lives in the
// default pool, so it has to be released before a device reset.
void qorShadowManager::CreateBlurQuad(IDirect3DDevice8* device) {
  if (FAILED(device->CreateVertexBuffer(4 * sizeof(BlurVertex), D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1,
                                        D3DPOOL_DEFAULT, &m_blurQuad))) {
    m_blurQuad = nullptr;
    m_blurAvailable = false;
    return;
  }
  // Already in clip space, since Blur draws it with identity matrices: it covers the whole
  // viewport as a two-triangle strip. V runs against Y, so the top edge (y = 1) reads the
  // texture's first row (v = 0).
  static const BlurVertex kQuad[4] = {
      {-1, -1, 0.5f, 0, 1}, {-1, 1, 0.5f, 0, 0}, {1, -1, 0.5f, 1, 1}, {1, 1, 0.5f, 1, 0}};
  BYTE* data = nullptr;
  if (FAILED(m_blurQuad->Lock(0, sizeof kQuad, &data, 0))) {
    ReleaseInterface(m_blurQuad);
    m_blurAvailable = false;
    return;
  }
  std::memcpy(data, kQuad, sizeof kQuad);
  m_blurQuad->Unlock();
}

bool qorShadowManager::CreateStepTexture(IDirect3DDevice8* device) {
  if (FAILED(D3DXCreateTexture(device, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &m_stepTexture))) {
    m_stepTexture = nullptr;
    return false;
  }
  IDirect3DSurface8* surface = nullptr;
  // The texture stays in its member on this failure; the caller's ReleaseDeviceObjects frees it.
  if (FAILED(m_stepTexture->GetSurfaceLevel(0, &surface))) return false;
  // Transparent black on the left half, opaque white on the right.
  uint32_t texels[8][8];
  for (auto& row : texels)
    for (int x = 0; x < 8; ++x) row[x] = x < 4 ? 0x00000000 : 0xFFFFFFFF;
  RECT source = {0, 0, 8, 8};
  // The 32 is the source pitch in bytes: 8 texels of 4 bytes a row.
  D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, texels, D3DFMT_A8R8G8B8, 32, nullptr, &source, D3DX_DEFAULT, 0);
  surface->Release();
  return true;
}

// Width, height and format go in as the wanted values and come back as what the device accepts.
// The slot textures are then made with the same values, so the blur texture and the slots agree in
// size and format. If no check succeeds they are left untouched and only blurring is lost.
void qorShadowManager::CreateBlurTexture(IDirect3DDevice8* device, UINT& width, UINT& height, D3DFORMAT& format) {
  UINT w = width, h = height, levels = 1;
  D3DFORMAT f = format;
  DWORD usage = D3DUSAGE_RENDERTARGET;
  if (FAILED(D3DXCheckTextureRequirements(device, &w, &h, &levels, usage, &f, D3DPOOL_DEFAULT))) {
    // The failed check may have altered its in-out arguments, so the second one starts again from
    // the caller's values.
    w = width, h = height, levels = 1, f = format;
    usage = 0;
    if (FAILED(D3DXCheckTextureRequirements(device, &w, &h, &levels, usage, &f, D3DPOOL_DEFAULT))) {
      m_blurAvailable = false;
      ReleaseInterface(m_blurQuad);
      return;
    }
  }
  width = w, height = h, format = f;
  if (FAILED(device->CreateTexture(w, h, 1, usage, f, D3DPOOL_DEFAULT, &m_blurTexture))) {
    m_blurTexture = nullptr;
    m_blurAvailable = false;
    ReleaseInterface(m_blurQuad);
    return;
  }
  D3DXFillTexture(m_blurTexture, fillTransparentBlack, nullptr);
}

// The caller owns the returned reference and must release it.
IDirect3DTexture8* qorShadowManager::CreateSlotTexture(IDirect3DDevice8* device, qorScene* scene, UINT width,
                                                        UINT height, D3DFORMAT format) {
  IDirect3DTexture8* texture = nullptr;
  // The casters are drawn straight into it when there is no blur.
  HRESULT result = device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture);
  if (FAILED(result)) {
    LogMessage(scene->GetConsole(), "Shadow manager error!");
    REPORT(result);
    return nullptr;
  }
  HRESULT filled = D3DXFillTexture(texture, fillTransparentBlack, nullptr);
  // A failed fill is reported but does not cost the slot its texture.
  if (FAILED(filled)) REPORT(filled);
  return texture;
}

// Ties slot k to a material named after it, such as "decal_shadow#0", through which the decal
// finds its texture. The caller keeps its own reference to the texture, whatever the result.
bool qorShadowManager::CreateDecalSlot(IDirect3DDevice8* device, qorScene* scene, uint32_t k,
                                       IDirect3DTexture8* texture) {
  DecalSlot& slot = m_decalSlots[k];
  slot.texture = std::make_unique<CTexture>(texture);
  char name[32];
  std::snprintf(name, sizeof name, "decal_shadow#%u", k);
  CLevel* level = scene->GetLevel();
  // A material already in the level under this name is reused and merely pointed at the new
  // texture below.
  CMaterial* material = level->FindObjectByName(name);
  if (!material) {
    material = new CMaterial();
    material->SetTexture(CMaterial::kBaseSlot, "decal_shadow", nullptr);
    if (!scene->InsertMaterial(material, level, name)) {
      // The insertion failed, so the material still belongs to this function.
      delete material;
      return false;
    }
  }
  material->SetTexture(CMaterial::kBaseSlot, "decal_shadow", slot.texture.get());
  slot.decal = std::make_unique<CDecalShadow>(slot.footprint, name);
  slot.decal->SetPlacement(Vec3(0, 0, 0), Vec3(1, 1, 1), Quaternion());
  slot.decal->CreateDeviceObjects(device, scene);
  return true;
}

// Can be called again at any time, since it starts by releasing everything. Blur resources are
// optional, whereas the step texture and every slot are required: one failure among those undoes
// the whole creation.
bool qorShadowManager::CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) {
  ReleaseDeviceObjects();
  if (!scene->GetLevel()) return false;
  // Assumed available until a step fails; CreateBlurQuad and CreateBlurTexture clear the flag, so
  // it must be set before them.
  m_blurAvailable = true;
  CreateBlurQuad(device);
  if (!CreateStepTexture(device)) {
    ReleaseDeviceObjects();
    return false;
  }
  ID3DXRenderToSurface* helper = scene->GetTempTexture();
  // Nothing can be drawn into textures without the helper. That counts as success only when no
  // slots were asked for; the usable counts stay 0 either way.
  if (!helper) return m_decalSlots.empty() && m_projectedSlots.empty();
  D3DXRTS_DESC desc{};
  helper->GetDesc(&desc);
  UINT width = desc.Width, height = desc.Height;
  D3DFORMAT format = desc.Format;
  if (m_blurAvailable) CreateBlurTexture(device, width, height, format);
  for (uint32_t k = 0; k < m_decalSlots.size(); ++k) {
    IDirect3DTexture8* texture = CreateSlotTexture(device, scene, width, height, format);
    bool made = texture && CreateDecalSlot(device, scene, k, texture);
    // Drops the reference from CreateSlotTexture on success and failure alike.
    if (texture) texture->Release();
    if (!made) {
      ReleaseDeviceObjects();
      return false;
    }
  }
  for (ProjectedSlot& slot : m_projectedSlots) {
    IDirect3DTexture8* texture = CreateSlotTexture(device, scene, width, height, format);
    if (!texture) {
      ReleaseDeviceObjects();
      return false;
    }
    slot.texture = std::make_unique<CTexture>(texture);
    texture->Release();
    slot.projector = std::make_unique<CTextureProjector>();
    slot.projector->SetTexture(slot.texture.get());
  }
  // Set last, once every slot is complete. Render and ApplyShadows go by these counts and so never
  // touch a partly built slot.
  m_usableDecalSlots = static_cast<uint32_t>(m_decalSlots.size());
  m_usableProjectedSlots = static_cast<uint32_t>(m_projectedSlots.size());
  return true;
}

// Hands out consecutive indices and grows the records only when an index is new. A reused record
// keeps its type but loses its slot.
int32_t qorShadowManager::AllocateShadow() {
  if (m_nextIndex < 0) return -1;
  int32_t index = m_nextIndex++;
  if (m_records.size() <= static_cast<size_t>(index)) m_records.resize(index + 1);
  m_records[index] = ShadowRecord{index, m_records[index].type, -1};
  return index;
}

// Until LogStatus has sized the groups, every index is out of range and the call does nothing. The
// matrix is stored as it is now, but the object is held by pointer and read again while rendering,
// so it must outlive the frame's Render. When several casters share an index, the last type given
// wins.
void qorShadowManager::SetCaster(int32_t index, int32_t type, CTemplateObject* object) {
  if (!object || index < 0 || static_cast<size_t>(index) >= m_records.size() ||
      static_cast<size_t>(index) >= m_groups.size())
    return;
  ShadowGroup& group = m_groups[index];
  group.record = index;
  m_records[index].type = type;
  group.casters.push_back({object, object->GetModelMatrix()});
}

void qorShadowManager::SetLightColor(float r, float g, float b, float a) {
  m_lightColor[0] = r;
  m_lightColor[1] = g;
  m_lightColor[2] = b;
  m_lightColor[3] = a;
}

void qorShadowManager::LogStatus(qorScene* scene) {
  // One group for each record, so a record's index also finds its group. Call this after all
  // objects have allocated: later requests get -1.
  m_groups.assign(m_records.size(), ShadowGroup());
  // The candidates pointed into the groups just replaced.
  m_decalCandidates.clear();
  m_projectedCandidates.clear();
  m_nextIndex = -1;
  CConsole* console = scene->GetConsole();
  LogMessage(console, "Shadow manager successfully initialized");
  auto count = static_cast<unsigned>(m_records.size());
  if (count == 0) {
    LogMessage(console, "There is no shadows were allocated by objects");
  } else if (count == 1) {
    LogMessage(console, "There is [%u] shadow were allocated by objects", count);
  } else {
    LogMessage(console, "There are [%u] shadows were allocated by objects", count);
  }
}

bool qorShadowManager::Update(qorScene* scene) {
  for (ShadowGroup& group : m_groups) group.casters.clear();
  if (m_frameCounter < kSettingsPeriod) {
    ++m_frameCounter;
    return true;
  }
  m_frameCounter = 0;
  m_blurDecaled = ReadSetting(*scene, setting::kBlurDecaledShadows);
  m_blurProjected = ReadSetting(*scene, setting::kBlurProjectedShadows);
  return true;
}

// Grows the first sphere to the smallest one enclosing both. Radius 1 at x = 0 and radius 3 at x =
// 4 span -1 to 7: delta is 2 and length 4, so the centre moves by 6/8 of the way to x = 3 and the
// radius becomes (4 + 3 + 1) / 2 = 4.
void qorShadowManager::MergeSphere(Vec3& centre, float& radius, const Vec3& otherCentre, float otherRadius) {
  Vec3 d = otherCentre - centre;
  float delta = otherRadius - radius;
  float lengthSquared = Vec3Dot(d, d);
  // The radii differ by at least the distance between centres, so one sphere holds the other and
  // the larger is the answer. Coinciding centres always end here.
  if (delta * delta >= lengthSquared) {
    if (delta >= 0.0f) {
      centre = otherCentre;
      radius = otherRadius;
    }
    return;
  }
  float length = std::sqrt(lengthSquared);
  // The guard avoids dividing by a nearly zero distance; the centre then stays put.
  if (length > 1e-6f) centre = centre + d * ((length + delta) / (2.0f * length));
  radius = (length + otherRadius + radius) / 2.0f;
}

// Blends the direction with the line from each nearby point light to the sphere, more strongly the
// closer the light is. The lights act in turn on the result so far, so their device order matters.
Vec3 qorShadowManager::BendLight(IDirect3DDevice8* device, DWORD maxLights, const Vec3& direction, const Vec3& centre,
                                 float radius) {
  Vec3 light = direction;
  for (DWORD i = 0; i < std::min<DWORD>(maxLights, 8); ++i) {
    // A light never set reads as off.
    BOOL enabled = FALSE;
    if (FAILED(device->GetLightEnable(i, &enabled)) || !enabled) continue;
    D3DLIGHT8 point{};
    if (FAILED(device->GetLight(i, &point)) || point.Type != D3DLIGHT_POINT) continue;
    Vec3 d = centre - Vec3(point.Position.x, point.Position.y, point.Position.z);
    // With range 8 and radius 2 the reach is 10. At distance 5, t is 0.5 and the two directions
    // count equally; at the edge of the reach t approaches 1 and the light has no effect, so
    // shadows do not jump as an object enters its range.
    float reach = point.Range + radius;
    float lengthSquared = Vec3Dot(d, d);
    // A light at the centre has no direction to bend toward.
    if (lengthSquared >= reach * reach || lengthSquared < 1e-12f) continue;
    float length = std::sqrt(lengthSquared);
    float t = length / reach;
    light = light * t + d * ((1.0f - t) / length);
  }
  // Keeps the shadow falling downward and limits its length: a horizontal (1, 0, 0) becomes (1,
  // -0.25, 0) before normalizing.
  if (light.y >= -0.25f) light.y = -0.25f;
  return light.Normalized();
}

// Computes what selection and drawing need: the sphere around all casters that have a model, the
// bent light and the squared distance to the camera.
bool qorShadowManager::BoundGroup(ShadowGroup& group, IDirect3DDevice8* device, qorScene* scene) {
  bool any = false;
  for (const ShadowCaster& caster : group.casters) {
    CPMTemplate* model = caster.object->GetTemplate();
    if (!model) continue;
    Vec3 scale = caster.matrix.GetScale();
    Vec3 centre = model->GetCenter().TransformCoord(caster.matrix);
    // The largest axis scale keeps the sphere enclosing under uneven scaling.
    float radius = model->GetRadius() * std::max({scale.x, scale.y, scale.z});
    if (!any) {
      group.centre = centre;
      group.radius = radius;
      any = true;
    } else {
      MergeSphere(group.centre, group.radius, centre, radius);
    }
  }
  // Written as a negated comparison so that a NaN radius is rejected too.
  if (!any || !(group.radius >= kMinRadius)) return false;
  group.intensity = m_lightColor[3];
  group.lightDirection = BendLight(device, scene->GetCaps().MaxActiveLights, m_lightDirection, group.centre, group.radius);
  Vec3 toCamera = group.centre - scene->GetCameraPosition();
  group.distanceSquared = Vec3Dot(toCamera, toCamera);
  return true;
}

// Draws the casters in one flat colour and alpha, both from the texture factor, which Render must
// set beforehand. Needs a group bounded in this frame.
int32_t qorShadowManager::DrawCasters(IDirect3DDevice8* device, qorScene* scene, const ShadowGroup& group) {
  device->SetTexture(0, nullptr);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
  float r = group.radius;
  // The eye stands 2r from the centre against the light, so the sphere fills depths r to 3r
  // exactly. With radius 5 the eye is 10 away and the planes lie at 5 and 15.
  SetDeviceTransform(device, D3DTS_PROJECTION, ortho(2 * r, 2 * r, r, 3 * r));
  SetDeviceTransform(device, D3DTS_VIEW, lookAt(group.centre - group.lightDirection * (2 * r), group.centre));
  int32_t drawn = 0;
  for (const ShadowCaster& caster : group.casters) {
    CPMTemplate* model = caster.object->GetTemplate();
    if (!model) continue;
    SetDeviceTransform(device, D3DTS_WORLD, caster.matrix);
    int32_t count = model->Draw(device, scene, caster.object, CPMTemplate::kDrawGeometry);
    if (count > 0) drawn += count;
  }
  return drawn;
}

// Averages copies of the blur texture, each shifted along a small circle, into the current render
// target. Relies on the ONE/ONE blend factors and clamped addressing set by Render. It overwrites
// the texture factor, so Render sets that anew for each slot.
int32_t qorShadowManager::Blur(IDirect3DDevice8* device, int passes) {
  device->SetTexture(0, m_blurTexture);
  // Each pass contributes an equal share: 8 passes give 32, a factor of 0x20202020, or about an
  // eighth per channel.
  DWORD q = static_cast<DWORD>(256 / passes) & 0xFF;
  device->SetRenderState(D3DRS_TEXTUREFACTOR, q * 0x01010101u);
  device->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 0);
  float bias = 0.0f;
  DWORD biasBits;
  // The state takes a DWORD holding the float's bits, not a converted number.
  std::memcpy(&biasBits, &bias, sizeof biasBits);
  device->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, biasBits);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  Matrix4 identity;
  for (D3DTRANSFORMSTATETYPE state : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
    SetDeviceTransform(device, state, identity);
  device->SetStreamSource(0, m_blurQuad, sizeof(BlurVertex));
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
  for (int i = 0; i < passes; ++i) {
    float theta = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(passes);
    // Two coordinates come out as (u, v, 1, 0): the third row is the one that moves them.
    Matrix4 shift;
    // The circle's radius is 1/128 of the texture, whatever its size. Of 8 passes, pass 0 shifts
    // by (0, 1/128) and pass 2 by (1/128, 0).
    shift.m[2][0] = std::sin(theta) / 128.0f;
    shift.m[2][1] = std::cos(theta) / 128.0f;
    SetDeviceTransform(device, D3DTS_TEXTURE0, shift);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // The first pass overwrites what the target held from an earlier frame; the later ones add to
    // it.
    if (i == 0) device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  }
  // The next slot's casters are drawn with these states, so the coordinate transform and blending
  // must be off again.
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetStreamSource(0, nullptr, 0);
  return passes <= 1 ? 2 : 2 * passes;
}

// Without blur the casters go straight into the slot's texture. With blur they go into the shared
// blur texture first and are then blurred into the slot, which is why slots are finished one after
// another.
int32_t qorShadowManager::RenderSlot(IDirect3DDevice8* device, qorScene* scene, ShadowGroup& group,
                                     CTexture* slotTexture, bool blur, bool bordered) {
  ID3DXRenderToSurface* helper = scene->GetTempTexture();
  IDirect3DTexture8* target = blur ? m_blurTexture : slotTexture->GetD3DTexture();
  if (!target) return 0;
  auto drawInto = [&](IDirect3DTexture8* texture, bool border, auto&& draw) {
    IDirect3DSurface8* surface = nullptr;
    if (FAILED(texture->GetSurfaceLevel(0, &surface))) return 0;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    // The border leaves a one-texel rim undrawn: a 256-texel side is drawn from 1 over 254 texels.
    // Clear is confined to the viewport as well, so the rim keeps the transparent black it was
    // filled with, and clamped sampling beyond the edge finds no shadow.
    D3DVIEWPORT8 viewport = border ? D3DVIEWPORT8{1, 1, desc.Width - 2, desc.Height - 2, 0.0f, 1.0f}
                                   : D3DVIEWPORT8{0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    int32_t drawn = 0;
    if (SUCCEEDED(helper->BeginScene(surface, &viewport))) {
      drawn = draw();
      helper->EndScene();
    }
    surface->Release();
    return drawn;
  };
  int32_t drawn = drawInto(target, bordered, [&] {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    return DrawCasters(device, scene, group);
  });
  if (blur && slotTexture->GetD3DTexture()) {
    // The blurred copy always has the rim, even for decals whose silhouette was drawn without one.
    drawn += drawInto(slotTexture->GetD3DTexture(), true, [&] { return Blur(device, kBlurPasses); });
  }
  return drawn;
}

// Must run after the frame's casters are bound and before ApplyShadows, which uses the candidates
// and slot numbers left here.
int32_t qorShadowManager::Render(IDirect3DDevice8* device, qorScene* scene) {
  m_decalCandidates.clear();
  m_projectedCandidates.clear();
  for (ShadowGroup& group : m_groups) {
    if (group.casters.empty() || group.record < 0 || !BoundGroup(group, device, scene)) continue;
    int32_t type = m_records[group.record].type;
    if (type == kDecalShadow) m_decalCandidates.push_back(&group);
    if (type == kProjectedShadow) m_projectedCandidates.push_back(&group);
  }
  selectNearest(m_decalCandidates, m_usableDecalSlots);
  selectNearest(m_projectedCandidates, m_usableProjectedSlots);
  if (!scene->GetTempTexture()) {
    // Emptied so that ApplyShadows does not place textures that were not drawn this frame.
    m_decalCandidates.clear();
    m_projectedCandidates.clear();
    return m_decalSlots.empty() && m_projectedSlots.empty() ? 1 : 0;
  }
  uint32_t decals = std::min<uint32_t>(static_cast<uint32_t>(m_decalCandidates.size()), m_usableDecalSlots);
  uint32_t projected = std::min<uint32_t>(static_cast<uint32_t>(m_projectedCandidates.size()), m_usableProjectedSlots);
  if (decals == 0 && projected == 0) return 0;

  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // These factors take effect only while Blur has blending enabled; the silhouettes themselves are
  // drawn opaque.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  int32_t drawn = 0;
  for (uint32_t k = 0; k < decals; ++k) {
    ShadowGroup& group = *m_decalCandidates[k];
    int32_t alpha = clampAlpha(group.intensity, 50);
    // PlaceDecal finds its texture through this number, so it must match the slot drawn below.
    m_records[group.record].slot = static_cast<int32_t>(k);
    // The first caster's fade stands for the whole group.
    float fade = std::clamp(group.casters.front().object->GetFade(), 0.0f, 1.0f);
    // Colour stays black and only the alpha byte varies: alpha 168 at fade 0.5 gives 84, or
    // 0x54000000.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, static_cast<DWORD>(static_cast<int32_t>(alpha * fade)) << 24);
    drawn += RenderSlot(device, scene, group, m_decalSlots[k].texture.get(), m_blurAvailable && m_blurDecaled, false);
  }
  for (uint32_t k = 0; k < projected; ++k) {
    ShadowGroup& group = *m_projectedCandidates[k];
    int32_t alpha = clampAlpha(group.intensity, 0);
    m_records[group.record].slot = static_cast<int32_t>(k);
    // Projected shadows have no minimum darkness and ignore the casters' fade.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, static_cast<DWORD>(alpha) << 24);
    drawn += RenderSlot(device, scene, group, m_projectedSlots[k].texture.get(), m_blurAvailable && m_blurProjected,
                        true);
  }
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  return drawn;
}

// Uses the same light and radius as the drawn silhouette, so the decal covers the area that was
// rendered. Inverting the view matrix turns it into a placement in the world, looking along the
// light.
void qorShadowManager::PlaceDecal(IDirect3DDevice8* device, qorScene* scene, const ShadowGroup& group) {
  const Vec3& light = group.lightDirection;
  Matrix4 view = lookAt(group.centre - light * 200.0f, group.centre + light * 10.0f * 100.0f);
  Matrix4 turn;
  turn.RotationX(1.5f * kPi);
  DecalSlot& slot = m_decalSlots[m_records[group.record].slot];
  // Whole units, cut off rather than rounded: a radius of 2.7 gives a width of 5.
  slot.footprint.width = static_cast<int32_t>(2.0f * group.radius);
  slot.footprint.depth = slot.footprint.width;
  slot.decal->SetTransform(turn * InvertRigidTransform(view));
  if (slot.decal->BuildGeometry(light * 1000.0f, scene)) slot.decal->Render(device, scene);
}

// Projects from the group's centre along the light. The orthographic window is one diameter wide,
// as in DrawCasters, so the silhouette lands at its true size, on whatever lies up to 1000 units
// further on.
void qorShadowManager::PlaceProjector(IDirect3DDevice8* device, qorScene* scene, const ShadowGroup& group) {
  const Vec3& light = group.lightDirection;
  Matrix4 view = lookAt(group.centre, group.centre + light * 1000.0f);
  CTextureProjector* projector = m_projectedSlots[m_records[group.record].slot].projector.get();
  projector->SetMatrix(CTextureProjector::kPlacement, InvertRigidTransform(view));
  projector->SetMatrix(CTextureProjector::kProjection, ortho(2 * group.radius, 2 * group.radius, 0, 1000));
  // The id is the record's index, the same number AllocateShadow returned.
  projector->SetExcludedId(group.record);
  projector->Update(scene);
  projector->Render(device, scene);
}

// Recomputes the counts just as Render did, so only groups whose textures were drawn this frame
// are placed. It does nothing when Render found no candidates.
void qorShadowManager::ApplyShadows(IDirect3DDevice8* device, qorScene* scene) {
  uint32_t decals = std::min<uint32_t>(static_cast<uint32_t>(m_decalCandidates.size()), m_usableDecalSlots);
  uint32_t projected = std::min<uint32_t>(static_cast<uint32_t>(m_projectedCandidates.size()), m_usableProjectedSlots);
  for (uint32_t k = 0; k < decals; ++k) PlaceDecal(device, scene, *m_decalCandidates[k]);
  for (uint32_t k = 0; k < projected; ++k) PlaceProjector(device, scene, *m_projectedCandidates[k]);
}
