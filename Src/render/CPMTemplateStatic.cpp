// The static-buffer path: templates whose materials were loaded draw from buffers of their own,
// without level of detail, with bump mapping and underwater caustics.
#include <algorithm>

#include "core/CTemplateObject.h"
#include "core/TransparentQueue.h"
#include "core/qorScene.h"
#include "render/CMaterial.h"
#include "render/CPMTemplate.h"
#include "render/CTexture.h"
#include "render/PMDrawStates.h"
#include "render/StaticPass.h"
#include "render/StaticVertex.h"
#include "render/VertexShaderLoading.h"

namespace {

// Draws a template from its own vertex and index buffers, one batch at a time. RenderStaticBuffers
// culls, builds the buffers if they are absent, advances the vertices and rewrites the positions
// when the buffers hold another pose. It then runs the passes in order: the bump pass if wanted,
// the textured pass, caustics, environment. A StaticPass carries the culling, bump, fade and
// transparency state from one pass to the next. DrawStaticBatches is a second entry, which uses
// the same buffers under states its caller has set.
DWORD fogColourOf(qorScene* scene) {
  const FogParams& fog = scene->GetFog();
  // Truncates, so 0.5 gives 127 and 1.0 gives 255. The mask keeps one component from spilling into
  // its neighbour's byte.
  auto byte = [](float c) { return static_cast<DWORD>(c * 255.0f) & 0xFF; };
  return byte(fog.red) << 16 | byte(fog.green) << 8 | byte(fog.blue);
}

void setLighting(IDirect3DDevice8* device, qorScene* scene) {
  bool sky = scene->IsSkyDomeEnabled();
  device->SetRenderState(D3DRS_LIGHTING, sky ? TRUE : FALSE);
  if (sky) device->LightEnable(0, TRUE);
}

}  // namespace

// The key is tested first, so the gathering batch may be empty here; any other batch must hold at
// least one triangle, because its first one supplies the material.
bool CPMTemplate::IsOpaqueBatch(const PMBatch& batch) const {
  return batch.key != PMBatch::kGatheringKey && !IsMaterialTransparent(batch.triangles.front()->material);
}

// The batch stores its highest index minus its lowest, so the vertex count is one more: indices 10
// to 14 give lowest 10, range 4 and 5 vertices. The result counts triangles.
int32_t CPMTemplate::DrawStaticBatch(IDirect3DDevice8* device, const PMBatch& batch) {
  auto count = static_cast<UINT>(batch.triangles.size());
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, batch.lowest, batch.range + 1, batch.firstIndex, count);
  return static_cast<int32_t>(count);
}

// The stride is the record of which layout was built, so it also selects the vertex format. The
// index base of 0 matches the absolute indices stored in the buffer.
void CPMTemplate::BindStaticBuffers(IDirect3DDevice8* device) {
  device->SetStreamSource(0, m_staticVB, m_staticStride);
  device->SetVertexShader(m_staticStride == sizeof(BumpVertex) ? kBumpVertexFvf : kPlainVertexFvf);
  device->SetIndices(m_staticIB, 0);
}

int32_t CPMTemplate::RenderStaticBuffers(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object) {
  StaticPass pass{device, scene, object};
  // A mirror reverses the winding of the triangles on screen, so the culled side is reversed with
  // it.
  pass.mirrored = scene->IsMirroredPass();
  pass.cull = pass.mirrored ? D3DCULL_CW : D3DCULL_CCW;
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, pass.cull);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  if (!CullStatic(scene, object)) return 0;
  if ((!m_staticVB || !m_staticIB) && !BuildStaticBuffers(device, scene, object)) return 0;
  // UpdateVertices consumes the template's tick, so mirrored and refraction passes leave it alone
  // and draw the pose that the object already has.
  bool changed = !pass.mirrored && !scene->IsRefractionPass() && UpdateVertices(scene, object);
  // A deformer's script may have reset the template, and its buffers with it.
  if (!m_staticVB || !m_staticIB) return 0;
  // The buffer is the template's: it must hold the pose of the object drawn now.
  bool samePose = m_staticPose == object || (m_staticPoseAtRest && HoldsRestPose(object));
  // A rewrite is needed when the vertices have just moved, or when the buffer holds another
  // object's pose and the two do not share the rest positions.
  if (changed || !samePose) RewriteStaticPositions(object);
  pass.bump = m_staticStride == sizeof(BumpVertex) && !pass.mirrored;

  object->SetVisible(true);
  scene->SetMatrix(qorScene::kMatrixWorld, object->GetModelMatrix());
  scene->ApplyTransforms(device);
  // Stays null when the object is not black or the texture is not found; the batches then keep the
  // textures of their materials.
  CTexture* black = nullptr;
  if (object->IsBlack()) {
    scene->LoadTexture(".\\textures\\", "misc\\black", 0);
    black = scene->FindTexture("misc\\black");
  }
  int32_t drawn = 0;
  if (pass.bump) {
    drawn = DrawStaticBumpPass(pass);
  } else {
    // The textured pass does not bind the buffers itself, so without a bump pass they are bound
    // here.
    device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    setLighting(device, scene);
    BindStaticBuffers(device);
  }
  {
    // The light lives until the end of this block, so it is gone before the closing states below
    // are set.
    ObjectLight light(device, *object);
    pass.fogColour = fogColourOf(scene);
    drawn += DrawStaticTextured(pass, black);
    if (AreCausticsEnabled() && object->GetCaustics() && !pass.mirrored && scene->IsCameraUnderWater())
      drawn += DrawStaticCaustics(pass);
    // Puts stage 1 back on its default coordinate set and turns stage 2 off before the environment
    // pass.
    SetStage(device, 1, D3DTSS_TEXCOORDINDEX, 1);
    SetStage(device, 2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SetStage(device, 2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    if (!object->IsBlack() && HasEnvironment() && !pass.mirrored)
      drawn += DrawEnvironmentPass(device, scene, *this, *object, object->GetModelMatrix());
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    if (scene->IsSkyDomeEnabled()) device->LightEnable(0, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    if (!scene->IsSkyDomeEnabled()) DisableOwnLights(device, scene, *object);
  }
  // This path draws the full mesh, hence the highest level of detail.
  object->SetLastLOD(1.0f);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  return drawn;
}

// Changes device states only when a batch differs in transparency from the one before;
// pass.transparent remembers the current side. Opaque batches go back to multiplying the frame in
// a bump pass, and to plain drawing otherwise.
void CPMTemplate::SwitchStaticTransparency(StaticPass& pass, bool transparent) {
  IDirect3DDevice8* device = pass.device;
  if (transparent == pass.transparent) return;
  pass.transparent = transparent;
  if (transparent) {
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Blended batches take the real fog colour, while multiplied ones need white.
    if (pass.bump) device->SetRenderState(D3DRS_FOGCOLOR, pass.fogColour);
    return;
  }
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_CULLMODE, pass.cull);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  if (pass.bump) {
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  } else if (pass.fadeByte == 255) {
    // Only at full fade: below 255 blending stays on, because opaque batches then fade through
    // their alpha as well.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  }
}

int32_t CPMTemplate::DrawStaticTextured(StaticPass& pass, CTexture* black) {
  IDirect3DDevice8* device = pass.device;
  if (pass.bump) {
    // The textured pass multiplies the lit frame.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    // Multiplying by white changes nothing, so distant pixels keep the colour the lit frame
    // already has instead of being fogged twice.
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFF);
  }
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_ALPHAREF, kModelAlphaRef);
  // With a bump pass the result is source times destination; otherwise it is ordinary alpha
  // blending.
  device->SetRenderState(D3DRS_SRCBLEND, pass.bump ? D3DBLEND_DESTCOLOR : D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, pass.bump ? D3DBLEND_ZERO : D3DBLEND_INVSRCALPHA);
  SetStageColour(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  SetStageAlpha(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
  SetStage(device, 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  SetStage(device, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  // A fade of 0.5 gives 127, and the multiplication below copies it into all four channels as
  // 0x7F7F7F7F. Stage 0 multiplies the texture's alpha by it.
  pass.fadeByte = static_cast<DWORD>(std::clamp(pass.object->GetFade(), 0.0f, 1.0f) * 255.0f);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, pass.fadeByte * 0x01010101u);
  if (pass.fadeByte < 255) device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  int32_t drawn = 0;
  for (const PMBatch& batch : m_batches) {
    if (batch.triangles.empty()) continue;
    // Gathered triangles are not drawn in this loop: they go to the scene's sorted list, or are
    // left out if the object does not use sorting.
    if (batch.key == PMBatch::kGatheringKey) {
      if (pass.object->IsSortedTransparency()) HandOverStaticGathered(pass, batch);
      continue;
    }
    // Without the bump shader nothing supplies the light a normal map needs: it is left out.
    pass.scene->ApplyLevelMaterial(pass.device, GetLevelMaterialIndex(batch.key), 1, !pass.bump,
                                   pass.object->GetSkin());
    // Must follow the material, whose own texture at stage 0 it replaces.
    if (black) black->Bind(device, 0);
    SwitchStaticTransparency(pass, IsMaterialTransparent(batch.triangles.front()->material));
    drawn += DrawStaticBatch(device, batch);
  }
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
  if (pass.fadeByte < 255) device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  if (pass.bump) {
    device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGCOLOR, pass.fogColour);
  }
  // The last batch may have been transparent, so its states are undone here for the passes that
  // follow.
  if (pass.transparent) {
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, pass.cull);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  }
  return drawn;
}

// Copies each visible triangle of the batch into the scene's sorted list. The reservation is an
// upper bound, since hidden parts are skipped afterwards.
void CPMTemplate::HandOverStaticGathered(StaticPass& pass, const PMBatch& batch) {
  pass.scene->ReserveSortedVertices(static_cast<uint32_t>(batch.triangles.size()));
  for (const PMTriangle* triangle : batch.triangles) {
    // The batch points into m_triangles, so the pointer difference is the triangle's index.
    auto index = static_cast<int32_t>(triangle - m_triangles.data());
    if (pass.object->IsPartHidden(index)) continue;
    TransparentVertex corners[3];
    bool transparent = false;
    auto material = static_cast<int16_t>(GetTriangleCorners(pass.object, index, corners, transparent));
    TransparentVertex* out = pass.scene->AllocSortedTriangle(material, 0, 0xFFFFFFFF);
    std::copy(corners, corners + 3, out);
    pass.scene->AddSortedTriangle();
  }
}

// Only the very object whose pose is in the buffer draws from it here; the shared rest pose that
// RenderStaticBuffers accepts does not count.
int32_t CPMTemplate::DrawStaticBatches(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object, int32_t mode) {
  // Shadow casters and receivers may draw before the first static draw built the buffers, or
  // while they hold another object's pose: those draw from the object's own vertices.
  if (!m_staticVB || !m_staticIB || m_staticPose != object) return DrawDynamic(device, scene, object, mode, true);
  BindStaticBuffers(device);
  int32_t drawn = 0;
  for (const PMBatch& batch : m_batches) {
    if (batch.triangles.empty()) continue;
    if (mode == kDrawEnvironment && !batch.environment) continue;
    if (!object->GetDrawTransparentBatches() && IsMaterialTransparent(batch.triangles.front()->material)) continue;
    if (mode == kDrawEnvironment) {
      // Stage 1 is set for each batch, to null if need be, so that no reflection is left over from
      // the batch before.
      CTexture* reflection = batch.environment->GetTexture(5);
      if (reflection && batch.key != PMBatch::kGatheringKey)
        reflection->Bind(device, 1);
      else
        device->SetTexture(1, nullptr);
      if (CTexture* environment = batch.environment->GetTexture(4)) environment->Bind(device, 0);
    }
    drawn += DrawStaticBatch(device, batch);
  }
  return drawn;
}
