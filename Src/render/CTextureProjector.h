#pragma once
// Casts a texture from a placed projector onto what lies in front of it: the level terrain inside
// its frustum, the level's floor grids and the template objects registered as shadow receivers
// this frame. Its render registers it; the scene's projection pass then draws the receivers again,
// blended with the projected texture.
#include <cstdint>
#include <string>
#include <vector>

#include "core/CFrustum.h"
#include "core/CSceneObject.h"
#include "core/Matrix4.h"
#include "render/COctree.h"

class CLevel;
class CTexture;

class CTextureProjector : public CSceneObject {
 public:
  enum MatrixKind : int32_t { kPlacement = 0, kProjection = 1 };
  enum BlendMode : uint32_t { kBlendAlpha = 0, kBlendColour = 1, kBlendAdd = 2 };

  // Placed at the origin with a 90-degree perspective.
  CTextureProjector();
  ~CTextureProjector() override;

  bool ReleaseDeviceObjects() override { return true; }
  // Finds a texture given by name.
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  // Collects the receivers inside the frustum.
  bool Update(qorScene* scene) override;
  // Registers the projector for the scene's projection pass. 0.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  CTextureProjector* AsTextureProjector() override { return this; }

  // Any other kind changes nothing.
  void SetMatrix(int32_t kind, const Matrix4& matrix);
  void SetTexture(CTexture* texture);
  // Receivers with this object id are skipped; -1 skips none.
  void SetExcludedId(int32_t id) { m_excludedId = id; }

  // The projection pass for this projector: the primitive count, -1 without a texture.
  int32_t DrawReceivers(IDirect3DDevice8* device, qorScene* scene);
  int32_t DrawStatic(IDirect3DDevice8* device, qorScene* scene);
  int32_t DrawObjects(IDirect3DDevice8* device, qorScene* scene);

  const Matrix4& GetViewProjection() const { return m_viewProjection; }
  const CFrustum& GetFrustum() const { return m_frustum; }
  const std::vector<CSceneObject*>& GetReceivers() const { return m_receivers; }
  const COctree::NodeList& GetTerrainNodes() const { return m_terrainNodes; }
  int32_t GetExcludedId() const { return m_excludedId; }

 private:
  void SetUpPlanarStages(IDirect3DDevice8* device, qorScene* scene);
  void SetUpCubeStages(IDirect3DDevice8* device, qorScene* scene);
  int32_t DrawTerrainNodes(IDirect3DDevice8* device, qorScene* scene);

  std::string m_textureName;
  CTexture* m_texture = nullptr;  // not owned
  Matrix4 m_placement;
  Matrix4 m_projection;
  Matrix4 m_viewProjection;
  bool m_placed = false;
  COctree::NodeList m_terrainNodes;
  uint32_t m_terrainReserved = 0;
  std::vector<CSceneObject*> m_receivers;
  CFrustum m_frustum;
  int32_t m_excludedId = -1;
  bool m_debugFrustum = false;
  // The floor grids follow the level's object list: its change count, and the level itself,
  // since another level may have reached the same count.
  uint32_t m_seenChangeCount = UINT32_MAX;
  const CLevel* m_seenLevel = nullptr;
  uint32_t m_textureFactor = 0xFFFFFFFF;
  uint32_t m_blendMode = kBlendAlpha;
};
