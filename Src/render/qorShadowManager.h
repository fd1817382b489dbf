#pragma once
// Dynamic shadows of moving objects. Objects allocate a record while the scene makes its device
// objects and bind themselves to it as casters every frame; each frame the records nearest the
// camera get a slot, their casters are drawn as a dark silhouette seen from the light into the
// slot's texture, and the texture is laid on the ground as a decal or cast by a projector.
// Made anew with every creation of the scene's device objects.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/CSceneObject.h"
#include "core/Matrix4.h"
#include "core/Vec3.h"
#include "platform/d3d8/d3d8.h"
#include "render/CDecalShadow.h"

class CTemplateObject;
class CTexture;
class CTextureProjector;

class qorShadowManager : public CSceneObject {
 public:
  enum ShadowType : int32_t { kDecalShadow = 0, kProjectedShadow = 1 };
  static constexpr int kBlurPasses = 8;

  struct ShadowRecord {
    int32_t index = -1;
    int32_t type = -1;
    int32_t slot = -1;
  };
  struct ShadowCaster {
    CTemplateObject* object = nullptr;
    Matrix4 matrix;
  };
  struct ShadowGroup {
    std::vector<ShadowCaster> casters;
    Vec3 centre;
    float radius = 0.0f;
    float distanceSquared = 0.0f;
    int32_t record = -1;
    Vec3 lightDirection;
    float intensity = 0.0f;
  };
  struct DecalSlot {
    DecalFootprint footprint;
    std::unique_ptr<CDecalShadow> decal;
    std::unique_ptr<CTexture> texture;
    // Back to a fresh footprint frame; the decal and texture go.
    void Release();
  };
  struct ProjectedSlot {
    std::unique_ptr<CTextureProjector> projector;
    std::unique_ptr<CTexture> texture;
    void Release();
  };

  qorShadowManager(uint32_t decalSlots, uint32_t projectedSlots);
  ~qorShadowManager() override;

  bool ReleaseDeviceObjects() override;
  // False without a current level, or when the step texture or a slot texture cannot be made.
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  // Empties the caster lists; re-reads the blur settings every 32 updates.
  bool Update(qorScene* scene) override;
  // Bounds, selects and draws the frame's shadow textures; the primitive count.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  // Places the frame's decals and projectors, after the level objects and flowers.
  void ApplyShadows(IDirect3DDevice8* device, qorScene* scene);

  // -1 once allocation is closed.
  int32_t AllocateShadow();
  // Binds a caster for this frame; an index that names no group is ignored.
  void SetCaster(int32_t index, int32_t type, CTemplateObject* object);
  void SetLightDirection(const Vec3& direction) { m_lightDirection = direction.Normalized(); }
  // The fourth value is the shadow intensity.
  void SetLightColor(float r, float g, float b, float a);
  const Vec3& GetLightDirection() const { return m_lightDirection; }
  const float* GetLightColor() const { return m_lightColor; }
  IDirect3DTexture8* GetStepTexture() const { return m_stepTexture; }
  // Closes the allocation of shadows and logs how many were allocated.
  void LogStatus(qorScene* scene);

  // --- Read by tests and the slots' owners.
  const std::vector<ShadowRecord>& GetRecords() const { return m_records; }
  const std::vector<ShadowGroup>& GetGroups() const { return m_groups; }
  const std::vector<DecalSlot>& GetDecalSlots() const { return m_decalSlots; }
  const std::vector<ProjectedSlot>& GetProjectedSlots() const { return m_projectedSlots; }
  bool IsBlurAvailable() const { return m_blurAvailable; }
  bool GetBlurDecaledShadows() const { return m_blurDecaled; }
  bool GetBlurProjectedShadows() const { return m_blurProjected; }

  // (G, R) grows to hold (g, r).
  static void MergeSphere(Vec3& centre, float& radius, const Vec3& otherCentre, float otherRadius);
  // The direction, bent toward the device's point lights near the sphere, then turned downward.
  static Vec3 BendLight(IDirect3DDevice8* device, DWORD maxLights, const Vec3& direction, const Vec3& centre, float radius);

 private:
  void ResizeDecalSlots(uint32_t count);
  void ReleaseDirect3DObjects();
  void CreateBlurQuad(IDirect3DDevice8* device);
  bool CreateStepTexture(IDirect3DDevice8* device);
  void CreateBlurTexture(IDirect3DDevice8* device, UINT& width, UINT& height, D3DFORMAT& format);
  // A slot texture of the helper's size, filled with transparent black; null on failure, which is
  // logged and reported.
  IDirect3DTexture8* CreateSlotTexture(IDirect3DDevice8* device, qorScene* scene, UINT width, UINT height,
                                       D3DFORMAT format);
  bool CreateDecalSlot(IDirect3DDevice8* device, qorScene* scene, uint32_t k, IDirect3DTexture8* texture);
  // False when the group has nothing to cast.
  bool BoundGroup(ShadowGroup& group, IDirect3DDevice8* device, qorScene* scene);
  int32_t RenderSlot(IDirect3DDevice8* device, qorScene* scene, ShadowGroup& group, CTexture* slotTexture, bool blur,
                     bool bordered);
  int32_t DrawCasters(IDirect3DDevice8* device, qorScene* scene, const ShadowGroup& group);
  int32_t Blur(IDirect3DDevice8* device, int passes);
  void PlaceDecal(IDirect3DDevice8* device, qorScene* scene, const ShadowGroup& group);
  void PlaceProjector(IDirect3DDevice8* device, qorScene* scene, const ShadowGroup& group);

  std::vector<ShadowRecord> m_records;
  std::vector<DecalSlot> m_decalSlots;
  std::vector<ProjectedSlot> m_projectedSlots;
  std::vector<ShadowGroup> m_groups;
  std::vector<ShadowGroup*> m_decalCandidates;
  std::vector<ShadowGroup*> m_projectedCandidates;
  int32_t m_nextIndex = 0;
  Vec3 m_lightDirection;
  float m_lightColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  IDirect3DTexture8* m_stepTexture = nullptr;
  bool m_blurAvailable = false;
  IDirect3DTexture8* m_blurTexture = nullptr;
  IDirect3DVertexBuffer8* m_blurQuad = nullptr;
  bool m_blurDecaled = false;
  bool m_blurProjected = false;
  uint32_t m_frameCounter = 0;
  // Decal and projected slots that hold their texture (and decal or projector): only those are used.
  uint32_t m_usableDecalSlots = 0;
  uint32_t m_usableProjectedSlots = 0;
};
