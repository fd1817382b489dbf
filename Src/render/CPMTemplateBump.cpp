// Dot-product-3 bump mapping on the static path: a lit pass that lays the depth, then the
// textured pass through the bump shader multiplies it with the normal map lit from light 0.
#include "core/CTemplateObject.h"
#include "core/qorScene.h"
#include "render/CPMTemplate.h"
#include "render/PMDrawStates.h"
#include "render/ShaderConstants.h"
#include "render/StaticPass.h"
#include "render/StaticVertex.h"
#include "render/VertexShaderLoading.h"

// Draws the lit pass over the opaque batches, then sets the device up for the textured pass
// without drawing it: on return the shader, its constants, the vertex stream and the indices are
// bound, and lighting and depth writes are off. The count returned covers the lit pass alone.
int32_t CPMTemplate::DrawStaticBumpPass(StaticPass& pass) {
  IDirect3DDevice8* device = pass.device;
  BindStaticBuffers(device);
  device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
  // Without the sky dome, neither the lighting state nor light 0 is switched on here.
  if (pass.scene->IsSkyDomeEnabled()) {
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->LightEnable(0, TRUE);
  }
  int32_t drawn = 0;
  for (const PMBatch& batch : m_batches) {
    if (batch.triangles.empty() || !IsOpaqueBatch(batch)) continue;
    pass.scene->ApplyLevelMaterial(device, GetLevelMaterialIndex(batch.key), 1, false, 0);
    // Textures and stages are set after ApplyLevelMaterial, for each batch, so that nothing it
    // binds there reaches this pass.
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    SetStageColour(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
    SetStageAlpha(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
    SetStage(device, 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SetStage(device, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    drawn += DrawStaticBatch(device, batch);
  }
  ShaderMatrices m(device, pass.scene->GetMatrix(qorScene::kMatrixProjection));
  SetConstantMatrix(device, 2, m.worldViewProjection);
  SetConstantMatrix(device, 6, m.worldView);
  Matrix4 inverse = m.worldView;
  inverse.Invert();
  // Rows 0 to 2 of the inverse fill registers 10 to 12, between the matrices at 6 and 13; row 3,
  // the translation, is left out.
  for (int r = 0; r < 3; ++r) SetConstant(device, 10 + r, inverse.m[r][0], inverse.m[r][1], inverse.m[r][2], inverse.m[r][3]);
  SetConstantMatrix(device, 13, m.world);
  SetConstant(device, 0, 0, 0, 0, 0);
  SetConstant(device, 1, 1, 1, 1, 255);
  SetConstant(device, 18, 0.5f, 0.5f, 0.5f, 0.35f);
  D3DLIGHT8 light{};
  device->GetLight(0, &light);
  // Negated, the direction points towards the light; the range travels in w.
  SetConstant(device, 21, -light.Direction.x, -light.Direction.y, -light.Direction.z, light.Range);
  device->SetVertexShader(GetGameShader(device, GameShader::kDot3));
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetStreamSource(0, m_staticVB, m_staticStride);
  device->SetIndices(m_staticIB, 0);
  return drawn;
}
