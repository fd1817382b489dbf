/*
 * Projects a texture onto level surfaces and objects by drawing them again with texture
 * coordinates generated from the projector's view. SetMatrix keeps the combined matrix and the
 * frustum in step, Update gathers the terrain nodes inside that frustum and refreshes the floor
 * grids, and Render only hands the projector to the scene. DrawReceivers then sets blending and
 * texture stages before it draws the static receivers and the objects, working on the lists the
 * last Update left.
 */
#include "render/CTextureProjector.h"

#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/DeviceMatrix.h"
#include "core/MathHelpers.h"
#include "core/qorScene.h"
#include "platform/d3d8/DeviceHelpers.h"
#include "platform/d3dx/D3DXMath.h"
#include "render/CTerrain.h"
#include "render/CTexture.h"
#include "render/InvertRigidTransform.h"
#include "render/qorShadowManager.h"

namespace {

// Null without a level, without a terrain, or when the terrain is of another class; callers take
// all three as no terrain.
CTerrain* terrainOf(qorScene* scene) {
  CLevel* level = scene->GetLevel();
  return level ? dynamic_cast<CTerrain*>(level->GetTerrain()) : nullptr;
}

void setTextureTransform(IDirect3DDevice8* device, DWORD stage, const Matrix4& matrix) {
  SetDeviceTransform(device, static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), matrix);
}

Matrix4 rows(const float (&cells)[16]) { return Matrix4(cells); }

}  // namespace

CTextureProjector::CTextureProjector() {
  // Each call rebuilds the combined matrix and the frustum, so they are complete only after the
  // second one, which brings in the projection: 90 degrees, square, depth 10 to 10000.
  SetMatrix(kPlacement, Matrix4());
  D3DXMATRIX perspective;
  D3DXMatrixPerspectiveFovLH(&perspective, kPi / 2, 1.0f, 10.0f, 10000.0f);
  SetMatrix(kProjection, FromD3DMatrix(perspective));
}

CTextureProjector::~CTextureProjector() { m_texture = nullptr; }

// The placement must only rotate and translate, since its inverse is taken by transposing. Points
// are row vectors, so the product reads left to right: world to projector space, then to clip
// space. The frustum comes from the same product, which keeps culling and projection in agreement.
void CTextureProjector::SetMatrix(int32_t kind, const Matrix4& matrix) {
  if (kind == kPlacement) {
    m_placement = matrix;
  } else if (kind == kProjection) {
    m_projection = matrix;
  } else {
    return;
  }
  m_viewProjection = InvertRigidTransform(m_placement) * m_projection;
  m_frustum.FromMatrix(m_viewProjection);
  m_placed = true;
}

void CTextureProjector::SetTexture(CTexture* texture) {
  // An empty name keeps CreateDeviceObjects from replacing this pointer with a lookup by name.
  m_textureName.clear();
  m_texture = texture;
}

bool CTextureProjector::CreateDeviceObjects(IDirect3DDevice8*, qorScene* scene) {
  ReleaseDeviceObjects();
  if (!m_textureName.empty()) m_texture = scene->FindTexture(m_textureName);
  return true;
}

bool CTextureProjector::Update(qorScene* scene) {
  if (!m_placed) return true;
  m_terrainNodes.clear();
  CTerrain* terrain = terrainOf(scene);
  if (COctree* octree = terrain ? terrain->GetOctree() : nullptr) octree->CollectInFrustum(m_terrainNodes, m_frustum);
  // Room is kept 16 nodes ahead of the largest count so far: 40 nodes reserve 56, and the next
  // reserve comes only when more than 56 are found.
  if (m_terrainNodes.size() > m_terrainReserved) {
    m_terrainReserved = static_cast<uint32_t>(m_terrainNodes.size()) + 16;
    m_terrainNodes.reserve(m_terrainReserved);
  }
  CLevel* level = scene->GetLevel();
  if (!level) return true;
  // Collecting the floor grids is skipped while both the level and its change count are the same
  // as last time; the terrain nodes are gathered anew on each call because the frustum may have
  // moved.
  if (level != m_seenLevel || level->GetChangeCount() != m_seenChangeCount) {
    m_seenLevel = level;
    m_seenChangeCount = level->GetChangeCount();
    m_receivers = level->CollectFloorGrids();
  }
  return true;
}

int32_t CTextureProjector::Render(IDirect3DDevice8* device, qorScene* scene) {
  scene->AddProjector(this);
  if (m_debugFrustum) {
    scene->SetMatrix(qorScene::kMatrixWorld, Matrix4());
    scene->ApplyTransforms(device);
    m_frustum.DrawEdges(device, m_projection, m_placement);
  }
  return 0;
}

// Stage 0 multiplies the texture by the texture factor, and stage 1 multiplies that by the step
// texture, which cuts off what lies behind the projector. Both stages compute their coordinates
// from the camera-space position, so the vertices need none of their own.
void CTextureProjector::SetUpPlanarStages(IDirect3DDevice8* device, qorScene* scene) {
  qorShadowManager* shadows = scene->GetShadowManager();
  device->SetTexture(1, shadows ? shadows->GetStepTexture() : nullptr);
  device->SetTexture(2, nullptr);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 0);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 1);
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  SetStage(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
  SetStage(device, 1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE);
  // Point sampling keeps the step texture's edge hard instead of blending its two halves.
  for (D3DTEXTURESTAGESTATETYPE filter : {D3DTSS_MINFILTER, D3DTSS_MAGFILTER, D3DTSS_MIPFILTER})
    device->SetTextureStageState(1, filter, D3DTEXF_POINT);
  DisableStage(device, 2);
  // Generated positions are in camera space, so the camera matrix takes them back to the world
  // before the projector's matrix applies.
  const Matrix4 toProjector = scene->GetMatrix(qorScene::kMatrixCamera) * m_viewProjection;
  // u = 0.5 x + 0.5 w, v = 0.5 w - 0.5 y of the projector's clip coordinates.
  static const float kTexture[16] = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0, 0};
  // u = 0.5 z + 0.5 w: the step texture's transparent half lies behind the projector.
  static const float kStep[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0.5f, 0, 0};
  // With w = 1, x from -1 to 1 gives u from 0 to 1, and y = 1 gives v = 0, the top row of the
  // texture.
  setTextureTransform(device, 0, toProjector * rows(kTexture));
  // A point on the near plane has z = 0, so with w = 1 its u is 0.5, right where the two halves of
  // the step texture meet.
  setTextureTransform(device, 1, toProjector * rows(kStep));
}

// The cube map is looked up by direction and needs one stage only. Its alpha comes from the
// texture alone, while the planar set-up also multiplies alpha by the texture factor.
void CTextureProjector::SetUpCubeStages(IDirect3DDevice8* device, qorScene* scene) {
  device->SetTexture(1, nullptr);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 0);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  SetStage(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_TFACTOR);
  DisableStage(device, 1);
  // The third coordinate becomes z + w.
  Matrix4 shift;
  // Inside the frustum x/w and y/w stay within -1 to 1 and z/w within 0 to 1, so the third
  // coordinate becomes 1 to 2 after the division, never smaller than the others, and the lookup
  // lands on the positive Z face.
  shift.m[3][2] = 1.0f;
  setTextureTransform(device, 0, scene->GetMatrix(qorScene::kMatrixCamera) * m_viewProjection * shift);
}

int32_t CTextureProjector::DrawReceivers(IDirect3DDevice8* device, qorScene* scene) {
  if (!m_texture) return -1;
  switch (m_blendMode) {
    case kBlendAlpha:
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      break;
    case kBlendColour:
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
      break;
    case kBlendAdd:
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
      break;
    default:
      break;
  }
  device->SetRenderState(D3DRS_TEXTUREFACTOR, m_textureFactor);
  // Binding comes before the two tests below: the device texture is created on the first bind, and
  // until then both getters return null.
  m_texture->Bind(device, 0);
  if (m_texture->GetD3DTexture()) {
    SetUpPlanarStages(device, scene);
  } else if (m_texture->GetCubeTexture()) {
    SetUpCubeStages(device, scene);
  }
  int32_t drawn = 0;
  // The list is evaluated in order, static receivers first. A part that failed returns -1 and is
  // left out of the sum, so -1 and 120 give 120.
  for (int32_t part : {DrawStatic(device, scene), DrawObjects(device, scene)}) {
    if (part > 0) drawn += part;
  }
  return drawn;
}

int32_t CTextureProjector::DrawStatic(IDirect3DDevice8* device, qorScene* scene) {
  if (m_terrainNodes.empty() && m_receivers.empty()) return 0;
  // Terrain nodes are drawn with an identity world matrix, their vertices being used as world
  // positions.
  scene->SetMatrix(qorScene::kMatrixWorld, Matrix4());
  scene->ApplyTransforms(device);
  if (FAILED(device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2))) return -1;
  int32_t drawn = DrawTerrainNodes(device, scene);
  // Receivers drawn with no pass flags leave textures and materials alone, so the projector's stages apply.
  uint32_t flags = scene->GetPassFlags();
  scene->SetPassFlags(0);
  for (CSceneObject* receiver : m_receivers) receiver->Render(device, scene);
  // The flags go back before anything else renders, as they belong to the scene and not to this
  // projector.
  scene->SetPassFlags(flags);
  return drawn;
}

int32_t CTextureProjector::DrawTerrainNodes(IDirect3DDevice8* device, qorScene* scene) {
  CTerrain* terrain = terrainOf(scene);
  if (!terrain) return 0;
  int32_t drawn = 0;
  for (OctreeNode* node : m_terrainNodes) {
    IDirect3DVertexBuffer8* buffer = terrain->GetVertexBuffer(node->vertexBuffer);
    // The stride matches the vertex format set in DrawStatic: 12 bytes of position, 12 of normal
    // and two texture coordinate pairs of 8 each make 40. A node whose buffer is missing is passed
    // over and the others are still drawn.
    if (!buffer || FAILED(device->SetStreamSource(0, buffer, 40))) continue;
    for (const IndexSubset& subset : node->subsets) {
      int32_t count = node->DrawIndexedSubset(device, subset);
      if (count > 0) drawn += count;
    }
  }
  // Unbinding makes the device let go of the last terrain buffer.
  device->SetStreamSource(0, nullptr, 0);
  return drawn;
}

int32_t CTextureProjector::DrawObjects(IDirect3DDevice8* device, qorScene* scene) {
  if (scene->GetShadowReceiverCount() == 0) return 0;
  // No texture coordinates in this format: the stages generate them from the position.
  if (FAILED(device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL))) return -1;
  int32_t drawn = 0;
  for (const ShadowReceiver& receiver : scene->GetShadowReceivers()) {
    CTemplateObject* object = receiver.object->AsTemplateObject();
    if (!object) continue;
    // A negative excluded id switches the test off, so objects with negative ids are still drawn.
    if (m_excludedId >= 0 && object->GetId() == m_excludedId) continue;
    int32_t count = object->DrawForProjector(device, scene, receiver.matrix, m_frustum);
    if (count > 0) drawn += count;
  }
  return drawn;
}
