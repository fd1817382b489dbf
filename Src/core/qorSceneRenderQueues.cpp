// The scene's render queues: the depth-sorted transparent triangles and their producers
// (billboards, flares, decal quads), the level-material operation they draw with, and the
// per-frame lists of texture projectors and shadow receivers.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/DynamicVertexBuffer.h"
#include "render/CMaterial.h"
#include "render/CTexture.h"
#include "render/CTextureProjector.h"
#include "render/MaterialParams.h"
#include "core/MathHelpers.h"
#include "core/qorScene.h"
#include "platform/d3d8/DeviceHelpers.h"

namespace {

// Collects transparent triangles during a pass and draws them in sorted order, batch by batch.
// Producers such as AddBillboard build four corners, and AddQuad turns them into two queued
// triangles using the current view matrix. DrawSortedTriangles then orders the queue, sets blend
// states and texture stages as the kind or material changes, and copies each batch into a shared
// dynamic buffer. A triangle's kind number selects its states from one table. The projector list
// is separate: it is emptied at the start of a frame and drawn by DrawProjectedReceivers.
constexpr DWORD kTransparentFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;
constexpr int kTransparentBuffer = 3;

enum BlendGroup : int32_t { kGroupNone = -1, kGroupAlpha, kGroupAdditive, kGroupColour };
enum StageSetup { kStagesMaterial, kStagesModulate, kStagesAdd, kStagesTwoStageModulate, kStagesTwoStageAdd };
// Off and on equal FALSE and TRUE, so SetSortedBlendStates can pass them straight to the device.
enum AlphaTest { kAlphaTestUnchanged = -1, kAlphaTestOff = 0, kAlphaTestOn = 1 };

// What a kind draws with; a kind and its odd neighbour differ only in the depth test.
struct KindStates {
  BlendGroup group;
  D3DBLEND source, dest;
  AlphaTest alphaTest;
  StageSetup stages;
};
// Half the kind number is the row: kinds 8 and 9 both give row 4, additive with the two-stage
// modulate. Only row 0 takes its stages from a level material.
const KindStates kKinds[9] = {
    {kGroupAlpha, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAlphaTestUnchanged, kStagesMaterial},
    {kGroupAlpha, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAlphaTestUnchanged, kStagesModulate},
    {kGroupColour, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, kAlphaTestOff, kStagesModulate},
    {kGroupAdditive, D3DBLEND_SRCALPHA, D3DBLEND_ONE, kAlphaTestOn, kStagesModulate},
    {kGroupAdditive, D3DBLEND_SRCALPHA, D3DBLEND_ONE, kAlphaTestOn, kStagesTwoStageModulate},
    {kGroupAlpha, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAlphaTestOn, kStagesAdd},
    {kGroupColour, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, kAlphaTestOff, kStagesAdd},
    {kGroupAdditive, D3DBLEND_ONE, D3DBLEND_ONE, kAlphaTestOff, kStagesAdd},
    {kGroupAdditive, D3DBLEND_ONE, D3DBLEND_ONE, kAlphaTestOff, kStagesTwoStageAdd},
};

// The remainder keeps any non-negative kind inside the table: 18 gives 9 and wraps to row 0.
// isFlareKind tests the plain number, so a kind that wraps to row 4 does not count as a flare.
const KindStates& statesOf(int32_t kind) { return kKinds[(kind >> 1) % 9]; }
bool isFlareKind(int32_t kind) { return kind == 8 || kind == 9; }

void resetStageFiltering(IDirect3DDevice8* device, DWORD stage) {
  device->SetTextureStageState(stage, D3DTSS_MIPMAPLODBIAS, 0);
  device->SetTextureStageState(stage, D3DTSS_MAXMIPLEVEL, 0);
  device->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
}

void setStageBoth(IDirect3DDevice8* device, DWORD stage, DWORD op, DWORD arg1, DWORD arg2) {
  SetStageColour(device, stage, op, arg1, arg2);
  SetStageAlpha(device, stage, op, arg1, arg2);
}

void setStageAddressing(IDirect3DDevice8* device, DWORD stage, DWORD mode, bool withW) {
  device->SetTextureStageState(stage, D3DTSS_ADDRESSU, mode);
  device->SetTextureStageState(stage, D3DTSS_ADDRESSV, mode);
  if (withW) device->SetTextureStageState(stage, D3DTSS_ADDRESSW, mode);
}

// Texture times (or plus) the texture factor, with the vertex lighting in between when lit.
void setOneStageBlend(IDirect3DDevice8* device, DWORD op, bool throughCurrent) {
  resetStageFiltering(device, 0);
  // In stage 0 D3DTA_CURRENT means the vertex colour, so the texture is lit first and the factor
  // joins in stage 1. The stage after the last one used is disabled, or leftover settings there
  // would still be combined.
  if (throughCurrent) {
    SetStageColour(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    SetStageAlpha(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
    setStageBoth(device, 1, op, D3DTA_CURRENT, D3DTA_TFACTOR);
    DisableStage(device, 2);
  } else {
    setStageBoth(device, 0, op, D3DTA_TEXTURE, D3DTA_TFACTOR);
    DisableStage(device, 1);
  }
  device->SetTexture(1, nullptr);
}

// Stage 1 passes on stage 0's alpha unchanged. It also leaves stage 1 clamped, which
// DrawSortedTriangles sets back to wrap when it finishes.
void setTwoStageBlend(IDirect3DDevice8* device, DWORD op) {
  resetStageFiltering(device, 0);
  resetStageFiltering(device, 1);
  setStageBoth(device, 0, op, D3DTA_TEXTURE, D3DTA_TFACTOR);
  SetStageColour(device, 1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE);
  SetStageAlpha(device, 1, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT);
  setStageAddressing(device, 1, D3DTADDRESS_CLAMP, false);
  DisableStage(device, 2);
  device->SetTexture(1, nullptr);
  device->SetTexture(2, nullptr);
}


}  // namespace

// The argument counts triangles, not vertices: AddQuad passes 2 for its six vertices.
void qorScene::ReserveSortedVertices(uint32_t triangles) { m_sortedTriangles.Reserve(triangles); }

// First half of a pair of calls: fill the three vertices returned, then call AddSortedTriangle.
// AllocSortedTriangleTex works the same way but passes material -1, which tells BindSortedTexture
// that there is no level material.
TransparentVertex* qorScene::AllocSortedTriangle(int16_t material, int32_t kind, DWORD colour) {
  return m_sortedTriangles.Alloc(material, nullptr, kind, colour);
}

TransparentVertex* qorScene::AllocSortedTriangleTex(CTexture* texture, int32_t kind, DWORD colour) {
  return m_sortedTriangles.Alloc(-1, texture, kind, colour);
}

// Uses the view matrix as it stands now, so the camera must be set before anything is queued.
uint32_t qorScene::AddSortedTriangle() { return m_sortedTriangles.Add(m_matrices[kMatrixView]); }

// Returns 0 for an empty queue, -1 when the buffer or vertex format is not available, and
// otherwise the number of triangles in the draw order. The queue itself is not cleared.
int32_t qorScene::DrawSortedTriangles(IDirect3DDevice8* device) {
  if (m_sortedTriangles.GetCount() == 0) return 0;
  m_sortedTriangles.Order();
  // The queued vertices are already in world space, so the world matrix has to be the identity.
  SetMatrix(kMatrixWorld, Matrix4());
  ApplyTransforms(device);
  DynamicVertexBuffer* buffer = m_dynamicVB[kTransparentBuffer].get();
  if (!buffer || FAILED(device->SetVertexShader(kTransparentFvf))) return -1;
  device->SetStreamSource(0, buffer->GetBuffer(), sizeof(TransparentVertex));

  // Solid geometry can hide these triangles, but they do not hide one another, so the sorted order
  // decides how they blend.
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_ALPHAREF, 1);
  DWORD fog = FALSE;
  // Kept because flares switch fog off; it is put back when a flare batch is followed by another
  // kind, and again at the end.
  device->GetRenderState(D3DRS_FOGENABLE, &fog);
  for (DWORD stage = 1; stage <= 2; ++stage) {
    device->SetTexture(stage, nullptr);
    DisableStage(device, stage);
  }
  bool lighting = m_skyDomeEnabled;
  device->SetRenderState(D3DRS_LIGHTING, lighting);
  if (lighting) device->LightEnable(0, TRUE);
  const MaterialParams* fallback = FindMaterial("default");

  int32_t previousKind = -1;
  // No group yet, so that the first batch sets its blend states whatever its group.
  int32_t group = kGroupNone;
  // No 16-bit material index equals this value, so the first material batch is sure to set its
  // blend states.
  int32_t trackedMaterial = INT32_MIN;
  uint32_t first = 0;
  // Batches are run lengths within the draw order: sizes 4 and 2 start at 0 and 4. The first
  // triangle of a run supplies the kind, material, texture and colour for all of it.
  for (uint32_t size : m_sortedTriangles.GetBatches()) {
    const SortedTriangle& triangle = m_sortedTriangles.GetTriangle(m_sortedTriangles.GetDrawOrder()[first]);
    int32_t kind = triangle.kind;
    if (isFlareKind(previousKind) && !isFlareKind(kind)) device->SetRenderState(D3DRS_FOGENABLE, fog);
    const KindStates& states = statesOf(kind);
    if (states.stages == kStagesMaterial) {
      if (triangle.material != trackedMaterial) {
        trackedMaterial = triangle.material;
        group = IsAdditiveLevelMaterial(triangle.material) ? kGroupAdditive : kGroupAlpha;
        SetSortedBlendStates(device, kind, group);
      }
      ApplyLevelMaterial(device, triangle.material, 1, false, 0);
      // Must follow ApplyLevelMaterial, so that the alpha comes from the texture alone whatever
      // the material set up.
      SetStageAlpha(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
    } else {
      if (states.group != group) {
        group = states.group;
        SetSortedBlendStates(device, kind, group);
      }
      if (kind != previousKind) SetSortedStages(device, kind, group, lighting);
      BindSortedTexture(device, triangle, fallback);
    }
    device->SetRenderState(D3DRS_TEXTUREFACTOR, triangle.colour);
    // An odd kind ignores depth and shows through solid geometry; its even neighbour is hidden by
    // it.
    device->SetRenderState(D3DRS_ZENABLE, (kind & 1) ? FALSE : TRUE);
    device->SetRenderState(D3DRS_LIGHTING, lighting && group != kGroupAdditive);
    DrawSortedBatch(device, first, size);
    previousKind = kind;
    first += size;
  }

  if (lighting) {
    device->LightEnable(0, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
  }
  device->SetRenderState(D3DRS_FOGENABLE, fog);
  setStageAddressing(device, 1, D3DTADDRESS_WRAP, false);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  return static_cast<int32_t>(m_sortedTriangles.GetDrawOrder().size());
}

// An additive level material overrides row 0 with ONE and ONE; the other cases use the table's
// factors. The group alone cannot tell them apart, as the additive rows have different source
// factors.
void qorScene::SetSortedBlendStates(IDirect3DDevice8* device, int32_t kind, int32_t group) {
  const KindStates& states = statesOf(kind);
  bool additiveMaterial = states.stages == kStagesMaterial && group == kGroupAdditive;
  device->SetRenderState(D3DRS_SRCBLEND, additiveMaterial ? D3DBLEND_ONE : states.source);
  device->SetRenderState(D3DRS_DESTBLEND, additiveMaterial ? D3DBLEND_ONE : states.dest);
  if (states.alphaTest != kAlphaTestUnchanged) device->SetRenderState(D3DRS_ALPHATESTENABLE, states.alphaTest);
}

void qorScene::SetSortedStages(IDirect3DDevice8* device, int32_t kind, int32_t group, bool lighting) {
  switch (statesOf(kind).stages) {
    case kStagesModulate:
      setOneStageBlend(device, D3DTOP_MODULATE, lighting);
      break;
    case kStagesAdd:
      // The alpha and colour groups go through the vertex colour first; the additive group adds
      // the factor directly to the texture.
      setOneStageBlend(device, D3DTOP_ADD, group != kGroupAdditive);
      break;
    case kStagesTwoStageModulate:
      setTwoStageBlend(device, D3DTOP_MODULATE);
      break;
    case kStagesTwoStageAdd:
      setTwoStageBlend(device, D3DTOP_ADD);
      break;
    case kStagesMaterial:
      break;
  }
  // Flares are drawn without fog.
  if (isFlareKind(kind)) device->SetRenderState(D3DRS_FOGENABLE, FALSE);
}

// A texture of the triangle's own wins over a level material. When neither can be bound, stage 0
// is emptied so that the previous batch's texture does not show.
void qorScene::BindSortedTexture(IDirect3DDevice8* device, const SortedTriangle& triangle,
                                 const MaterialParams* fallback) {
  // The "default" material only shows under lighting, which the sky dome switches on.
  if (triangle.texture) {
    if (fallback) device->SetMaterial(&fallback->material);
    triangle.texture->Bind(device, 0);
  } else if (triangle.material >= 0) {
    CTexture* texture = GetLevelMaterialTexture(triangle.material);
    if (!texture || !texture->Bind(device, 0)) device->SetTexture(0, nullptr);
  } else {
    if (fallback) device->SetMaterial(&fallback->material);
    device->SetTexture(0, nullptr);
  }
}

// The caller must have checked that the buffer exists. Lock reports in start where the batch
// begins, and the draw uses it as the first vertex.
int32_t qorScene::DrawSortedBatch(IDirect3DDevice8* device, uint32_t first, uint32_t size) {
  DynamicVertexBuffer* buffer = m_dynamicVB[kTransparentBuffer].get();
  UINT start = 0;
  // A failed lock draws the batch from whatever the buffer holds.
  if (auto* out = static_cast<TransparentVertex*>(buffer->Lock(3 * size, &start))) {
    const std::vector<uint32_t>& order = m_sortedTriangles.GetDrawOrder();
    // Vertices are fetched through the draw order, which makes them contiguous for one draw call.
    // In a batch of 2, the second triangle lands at out + 3.
    for (uint32_t i = 0; i < size; ++i) std::memcpy(out + 3 * i, m_sortedTriangles.GetVertices(order[first + i]), 3 * sizeof *out);
    buffer->Unlock();
  }
  return device->DrawPrimitive(D3DPT_TRIANGLELIST, start, size);
}

// A non-null texture takes precedence over the material. All four corners share one normal and one
// second coordinate pair, and each triangle is filled completely before it is added.
void qorScene::AddQuad(const Vec3 corners[4], const float uv[4][2], const Vec3& normal,
                       CTexture* texture, int16_t material, int32_t kind, DWORD colour, float u1, float v1) {
  // Corners A, B, C, D go out as the triangles (D, A, C) and (C, A, B).
  static const int kOrder[2][3] = {{3, 0, 2}, {2, 0, 1}};
  ReserveSortedVertices(2);
  for (const auto& triangle : kOrder) {
    TransparentVertex* v = texture ? AllocSortedTriangleTex(texture, kind, colour) : AllocSortedTriangle(material, kind, colour);
    for (int i = 0; i < 3; ++i) {
      int corner = triangle[i];
      v[i].position = corners[corner];
      v[i].normal = normal;
      v[i].u0 = uv[corner][0];
      v[i].v0 = uv[corner][1];
      v[i].u1 = u1;
      v[i].v1 = v1;
    }
    AddSortedTriangle();
  }
}

namespace {
// Texture v grows downwards, so the first corner, at the bottom, gets v = 1 and the third, at the
// top, gets v = 0.
const float kQuadUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
}

void qorScene::AddBillboard(const Vec3& p, float width, float height, CTexture* texture, int32_t kind,
                            DWORD colour) {
  Vec3 f = m_matrices[kMatrixView].GetColumn2().Normalized();
  // Horizontal and at right angles to the view direction, so the quad stays upright. For f = (0,
  // 0, 1) and width 4 this gives (-2, 0, 0).
  Vec3 r = Vec3(-f.z, 0, f.x) * (width / 2);
  Vec3 up(0, height / 2, 0);
  const Vec3 corners[4] = {p - r - up, p + r - up, p + r + up, p - r + up};
  AddQuad(corners, kQuadUV, Vec3(0, 1, 0), texture, -1, kind, colour, 0, 0);
}

void qorScene::AddFlareQuads(const Vec3& p, float size, CTexture* texture, int32_t kind, float u, float v,
                             DWORD colour) {
  Vec3 d = (p - m_cameraPosition).Normalized();
  float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
  // Crossing with the axis that d leans on least keeps the result well away from zero: d = (0, 0,
  // 1) picks the x axis and gives r = (0, 1, 0). The point must not coincide with the camera,
  // where d has no direction.
  Vec3 axis = ax <= ay && ax <= az ? Vec3(1, 0, 0) : ay <= az ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
  Vec3 r = Cross(d, axis).Normalized();
  Vec3 up = Cross(d, r);
  float half = size / 2;
  const Vec3 corners[4] = {p + half * (-r - up), p + half * (r - up), p + half * (r + up), p + half * (-r + up)};
  AddQuad(corners, kQuadUV, -d, texture, -1, kind, colour, u, v);
}

// Queues the decal instead of drawing it, hence the 0 returned. The rectangle lies flat around the
// local origin until decal.world places it, and kind 0 gives it a level material with the depth
// test on.
int32_t qorScene::DrawDecal(const DecalQuad& decal) {
  float w = static_cast<float>(decal.width) / 2, h = static_cast<float>(decal.depth) / 2;
  const Vec3 local[4] = {Vec3(-w, 0, -h), Vec3(w, 0, -h), Vec3(w, 0, h), Vec3(-w, 0, h)};
  Vec3 corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = local[i].TransformCoord(decal.world);
  // The quad faces the camera.
  Vec3 normal = Cross(corners[2] - corners[0], corners[3] - corners[0]);
  if (Vec3Dot(normal, m_cameraPosition - corners[0]) < 0) normal = -normal;
  // The indices pick one cell of a texture grid: cellU 0.25 with indexU 2 covers u from 0.5 to
  // 0.75.
  float u0 = decal.cellU * decal.indexU, u1 = decal.cellU * (decal.indexU + 1);
  float v0 = decal.cellV * decal.indexV, v1 = decal.cellV * (decal.indexV + 1);
  const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  AddQuad(corners, uv, normal, nullptr, decal.material, 0, 0xFFFFFFFF, 0, 0);
  return 0;
}

// Returns true on each path, even when nothing was applied. A null material switches off stages 0
// and 1, and a mode other than plain or bump switches off stage 0.
bool qorScene::ApplyLevelMaterial(IDirect3DDevice8* device, int32_t index, int32_t mode, bool noBump, int32_t paint) {
  CMaterial* material = GetLevelMaterial(index);
  if (!material) {
    for (DWORD stage = 0; stage <= 1; ++stage) {
      device->SetTexture(stage, nullptr);
      DisableStage(device, stage);
    }
    return true;
  }
  if (mode == CMaterial::kModePlain || mode == CMaterial::kModeBump) {
    material->Apply(device, mode, noBump, mode == CMaterial::kModeBump ? paint : 0);
    return true;
  }
  device->SetTexture(0, nullptr);
  DisableStage(device, 0);
  return true;
}

void qorScene::ClearFrameLists() {
  m_projectors.clear();
  m_shadowReceivers.clear();
}

// Sets common states once for all projectors and restores them afterwards. It returns 0, so it
// adds nothing to the frame's count.
int32_t qorScene::DrawProjectedReceivers(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
  device->SetRenderState(D3DRS_ALPHAREF, 0);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  for (DWORD stage = 0; stage <= 2; ++stage) device->SetTexture(stage, nullptr);
  for (DWORD stage = 0; stage <= 1; ++stage) {
    device->SetTextureStageState(stage, D3DTSS_BORDERCOLOR, 0);
    setStageAddressing(device, stage, D3DTADDRESS_CLAMP, true);
    DisableStage(device, stage);
    resetStageFiltering(device, stage);
  }
  DWORD filters[3];
  const D3DTEXTURESTAGESTATETYPE filterStates[3] = {D3DTSS_MINFILTER, D3DTSS_MAGFILTER, D3DTSS_MIPFILTER};
  // Read after the filtering reset above, so the mip filter that is put back later is the linear
  // one.
  for (int i = 0; i < 3; ++i) device->GetTextureStageState(1, filterStates[i], &filters[i]);
  for (CSceneObject* object : m_projectors) {
    if (CTextureProjector* projector = object->AsTextureProjector()) projector->DrawReceivers(device, this);
  }
  for (int i = 0; i < 3; ++i) device->SetTextureStageState(1, filterStates[i], filters[i]);
  // Gives stage 0 and stage 1 their own coordinate sets again, without a transform, so that later
  // draws do not inherit projected coordinates.
  for (DWORD stage = 0; stage <= 1; ++stage) {
    device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    setStageAddressing(device, stage, D3DTADDRESS_WRAP, true);
  }
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  return 0;
}
