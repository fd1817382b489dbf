#pragma once
// A model template: the geometry of one .pm file with its materials, lightmap and material
// batches, shared by every object that shows the model; one per model name for the whole run.
// Objects (CTemplateObject) keep their own per-object state, and the template draws itself once
// per object and frame on their behalf.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CSceneObject.h"
#include "core/Matrix4.h"
#include "core/Vec3.h"
#include "render/AlfFormat.h"
#include "render/PMFormat.h"
#include "render/StaticVertex.h"

class CConsole;
class CMeshDeformer;
class CMaterial;
class CTexture;
class CTemplateObject;
struct StaticPass;
struct StreamFile;
struct TransparentVertex;

// The triangles of one material, in file order: the unit in which the template draws.
struct PMBatch {
  // The batch that gathers every transparent triangle for the scene's depth-sorted pass.
  static constexpr uint16_t kGatheringKey = 0x8000;
  static constexpr uint16_t kUnfilled = 0xFFFF;

  uint16_t key = kUnfilled;  // the material index of its triangles, or kGatheringKey
  std::vector<const PMTriangle*> triangles;
  CMaterial* environment = nullptr;  // of the level; null when the batch gets no environment pass
  CMaterial* paint = nullptr;        // of the level; null without a paint map
  // Its place in the static index buffer, and the vertices it reaches there.
  uint32_t firstIndex = 0;
  uint32_t lowest = 0;
  uint32_t range = 0;
};

class CPMTemplate : public CSceneObject {
 public:
  // The level material index of a material the level does not hold.
  static constexpr uint16_t kNoLevelMaterial = 0xFFFF;
  // Draw modes of Draw.
  enum DrawMode : int32_t { kDrawGeometry = 0, kDrawEnvironment = 1 };

  // Templates are drawn and updated through their objects, never by the level.
  explicit CPMTemplate(const std::string& name = "");
  ~CPMTemplate() override;
  CPMTemplate(const CPMTemplate&) = delete;
  CPMTemplate& operator=(const CPMTemplate&) = delete;

  // --- Scene-object slots.
  bool ReleaseDeviceObjects() override;
  // Finds the materials in the current level again, with their environment and paint maps.
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  // Adds the template's materials to the level entered.
  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }
  virtual bool ReservedTemplateQuery() { return false; }

  // --- Loading.
  // False when the file does not open, or is damaged: shorter than its header announces, or with
  // indices that CheckPMModel refuses (a line on the debugger output says which).
  bool Load(CLevel* level, const std::string& fileName, qorScene* scene, int32_t unused, bool loadMaterials);
  // Textures, level materials, lightmap and batches. True.
  bool LoadMaterials(CLevel* level, qorScene* scene);
  bool ComputeBounds(qorScene* scene);
  bool FreeData();
  // Set before loading: objects made by scripts draw their transparent parts as separate batches.
  void SetSeparateTransparentBatches(bool separate) { m_separateTransparentBatches = separate; }

  // --- Switches.
  void SetUseStaticBuffers(bool on);
  bool IsUsingStaticBuffers() const { return m_static; }
  // Static buffers in the bump layout, drawn with dot-product-3 bump mapping while its shader
  // exists; a change rebuilds the buffers at the next draw.
  void SetBumpMapping(bool on);
  bool IsBumpMapping() const { return m_bump; }
  // Null until the first static draw builds them.
  IDirect3DVertexBuffer8* GetStaticVertexBuffer() const { return m_staticVB; }
  IDirect3DIndexBuffer8* GetStaticIndexBuffer() const { return m_staticIB; }
  uint32_t GetStaticVertexStride() const { return m_staticStride; }
  // The tangent frames of the bump vertices in length bytes from offset, from the triangles of
  // the index buffer. E_FAIL for an index format of neither width, a failed lock's result, or 0.
  static HRESULT ComputeTangentSpace(IDirect3DVertexBuffer8* vertices, IDirect3DIndexBuffer8* indices, uint32_t offset,
                                     uint32_t length);
  // The caustic texture shown at an elapsed time: 32 a second, over 31 textures.
  static int32_t CausticFrame(float elapsed);

  // --- Drawing one object, after its own gates: culling, level of detail and the passes. The
  // triangles drawn; 0 when culled, -1 when the device refuses the vertex format of the unlit pass.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object);
  // Refreshes the object's level-of-detail list of one batch; the cursor ends at the batch's end.
  void BuildLodIndices(float lod, CTemplateObject* object, uint32_t batch, uint32_t budget, uint32_t& cursor);
  // Geometry only, or the environment-mapped batches; the caller sets the world matrix.
  int32_t Draw(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object, int32_t mode);
  // Culling of the static-buffer path; false when the object is not to be drawn.
  bool CullStatic(qorScene* scene, CTemplateObject* object);
  // The level of detail at a camera distance, 0.05 to 1, and the vertices it keeps (at least 30).
  float LevelOfDetail(float distance, float factor) const;
  uint32_t VertexBudget(float lod) const;

  // --- The per-frame vertex update and normal regeneration of the object's vertices.
  // True when the object's vertices changed.
  bool UpdateVertices(qorScene* scene, CTemplateObject* object);
  void BuildAdjacency(CTemplateObject* object);
  // False when a deformer of its type is attached already.
  bool AddDeformer(std::unique_ptr<CMeshDeformer> deformer);
  const std::vector<std::unique_ptr<CMeshDeformer>>& GetDeformers() const { return m_deformers; }
  // The vertices are updated at most once in this many ticks of 1/60 s, for all objects together.
  void SetUpdateInterval(int32_t ticks) { m_updateInterval = ticks; }

  // --- Skinned animations, loaded on first request and kept for the template's life; indices are
  // stable. The first animation whose header holds the name (case ignored), else the one loaded
  // from "animations\<file title>\<name>.alf"; -1 when it does not open or is damaged (logged).
  int32_t FindAnimation(const std::string& name);
  // Null out of range.
  const AlfAnimation* GetAnimation(int32_t index) const;
  // For callers that have tested the index.
  const AlfAnimation* GetAnimationAt(int32_t index) const { return m_animations[index].get(); }
  int32_t GetNumAnimations() const { return static_cast<int32_t>(m_animations.size()); }
  // Frames of track 0; 0 out of range.
  int32_t GetNumFrames(int32_t animation) const;
  // The track of a bone (case ignored), or -1.
  int32_t FindBone(int32_t animation, const std::string& bone) const;
  // The bone's placement at a frame (wrapped into the track) as an engine matrix whose rows 0-2
  // are the bone's y, z and -x axes, for objects carried by the bone. False out of range.
  bool GetBoneMatrix(int32_t animation, int32_t track, int32_t frame, Matrix4& matrix) const;
  // Bone a's pose is recomputed under bone b's when an object bends bones (bone transforms).
  void AddRecalcHierarchy(const std::string& first, const std::string& second);
  const std::vector<std::pair<std::string, std::string>>& GetRecalcPairs() const { return m_recalcPairs; }
  // Writes the skinned positions of an animation frame (wrapped) into the object's vertices.
  void ApplyAnimationFrame(const AlfAnimation& animation, int32_t frame, CTemplateObject* object) const;
  // Applies the object's current frame when its animation or whole frame changed; true then.
  bool UpdateAnimation(CTemplateObject* object);

  // --- Accessors.
  const PMHeader& GetHeader() const { return m_header; }
  bool IsFixedMesh() const { return m_header.flags & kPMFixedMesh; }
  uint32_t GetNumVertices() const { return static_cast<uint32_t>(m_positions.size()); }
  const Vec3* GetVertices() const { return m_positions.data(); }
  // Empty when the file has none.
  const std::vector<Vec3>& GetNormals() const { return m_normals; }
  const std::vector<uint16_t>& GetCollapseMap() const { return m_collapseMap; }
  uint32_t GetNumTriangles() const { return static_cast<uint32_t>(m_triangles.size()); }
  const PMTriangle* GetTriangles() const { return m_triangles.data(); }
  // Empty without lightmap mappings.
  const std::vector<PMLightmapMapping>& GetLightmapMappings() const { return m_lightmapMappings; }
  const PMMaterial* GetMaterials() const { return m_materials.data(); }
  uint32_t GetNumMaterials() const { return static_cast<uint32_t>(m_materials.size()); }
  // The texture name of a material, read no further than its field.
  std::string GetTextureName(uint32_t material) const;
  // The level material of a model material, kNoLevelMaterial when unknown.
  uint16_t GetLevelMaterialIndex(uint32_t material) const;
  uint32_t GetNumBatches() const { return static_cast<uint32_t>(m_batches.size()); }
  const std::vector<PMBatch>& GetBatches() const { return m_batches; }
  uint32_t GetNumHelpers() const { return static_cast<uint32_t>(m_helpers.size()); }
  const PMHelper* GetHelpers() const { return m_helpers.data(); }
  // The helper of that name, compared without regard to case, or null.
  const PMHelper* FindHelper(const char* name) const;
  CTexture* GetLightmapTexture() const { return m_lightmapTexture; }
  const std::string& GetName() const { return m_modelName; }
  const std::string& GetModelName() const { return m_modelName; }
  const std::string& GetFilePath() const { return m_filePath; }
  // Why the last Load failed; empty after one that succeeded.
  const std::string& GetLoadFailure() const { return m_loadFailure; }
  // Model space.
  const Vec3& GetBoxMin() const { return m_boxMin; }
  const Vec3& GetBoxMax() const { return m_boxMax; }
  const Vec3& GetCenter() const { return m_centre; }
  float GetRadius() const { return m_radius; }
  // Some batch has an environment pass.
  bool HasEnvironment() const { return m_environment; }
  bool IsReady() const { return m_ready; }

  // --- Queries on single triangles.
  // "Material[<name>] - [<index>]", the name of a model material in the level.
  std::string MaterialName(uint32_t material) const;
  // False outside 0 .. triangles - 1.
  bool IsTriangleTransparent(int32_t triangle) const;
  // Corners 2, 1, 0 of a triangle as the object shows it, in the layout of the scene's transparent
  // triangles; the level material index of its material, kNoLevelMaterial outside the triangles.
  uint16_t GetTriangleCorners(CTemplateObject* object, int32_t triangle, TransparentVertex corners[3],
                              bool& transparent) const;
  // The triangles of the same material byte reached from this one through shared vertices, in
  // order of discovery; empty outside the triangles.
  void GetConnectedTriangles(int32_t triangle, std::vector<int32_t>& connected) const;

  // The process-wide switch of underwater caustics, read by every template's draw.
  static void SetCausticsEnabled(bool enabled) { s_caustics = enabled; }
  static bool AreCausticsEnabled() { return s_caustics; }

 protected:
  float m_radius = 0.0f;

 private:
  bool ReadArrays(StreamFile* file);
  const char* CheckLoaded() const;
  void LoadLevelMaterial(CLevel* level, qorScene* scene, uint32_t material, const std::string& directory,
                         bool bumpMapping);
  void LoadLightmap(qorScene* scene, const std::string& directory);
  void BuildBatches();
  // Adds a material named by the model's material to the level; false when the level had one.
  bool InsertLevelMaterial(CLevel* level, qorScene* scene, uint32_t material);
  void ResolveBatchMaterials(qorScene* scene, CLevel* level);
  bool IsMaterialTransparent(uint32_t material) const;

  // The rest positions or the current frame, for the deformers to start from.
  void WriteBasePositions(CTemplateObject* object);

  // The static-buffer path (its own files). It has no lightmap pass, so a lightmapped model keeps
  // its baked light on the dynamic path whatever its static flag says.
  bool DrawsStatic() const { return m_static && !(m_lightmapTexture && !m_lightmapMappings.empty()); }
  int32_t RenderStaticBuffers(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object);
  int32_t DrawStaticBatches(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object, int32_t mode);
  void ReleaseStaticBuffers();
  bool BuildStaticBuffers(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object);
  bool CreateStaticVertexBuffer(IDirect3DDevice8* device, qorScene* scene,
                                const std::vector<std::vector<BumpVertex>>& variants, uint32_t total);
  bool CreateStaticIndexBuffer(IDirect3DDevice8* device, qorScene* scene, const std::vector<uint32_t>& first,
                               const std::vector<uint32_t>& cornerVariant, uint32_t total);
  // Logs the failure with the file path (format empty: no line), drops the buffers and the
  // static flag; false.
  bool FailStaticBuild(const char* format);
  void RewriteStaticPositions(CTemplateObject* object);
  // Without animations, deformers or particles moving it, an object shows the rest positions.
  bool HoldsRestPose(CTemplateObject* object) const;
  void BindStaticBuffers(IDirect3DDevice8* device);
  bool IsOpaqueBatch(const PMBatch& batch) const;
  static int32_t DrawStaticBatch(IDirect3DDevice8* device, const PMBatch& batch);
  int32_t DrawStaticBumpPass(StaticPass& pass);
  int32_t DrawStaticTextured(StaticPass& pass, CTexture* black);
  void SwitchStaticTransparency(StaticPass& pass, bool transparent);
  void HandOverStaticGathered(StaticPass& pass, const PMBatch& batch);
  int32_t DrawStaticCaustics(StaticPass& pass);
  void SetCausticsShaderConstants(StaticPass& pass);

  // Culling of the dynamic path; false when the object is not to be drawn.
  bool CullDynamic(qorScene* scene, CTemplateObject* object);
  // `wholeMesh`: every triangle at full detail, not the object's level-of-detail lists.
  int32_t DrawDynamic(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object, int32_t mode,
                      bool wholeMesh);
  // Steps after culling: the draw state, level of detail (or all vertices), vertex update, passes.
  int32_t DrawCulled(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object, bool levelOfDetail);

  static inline bool s_caustics = true;

  CConsole* m_console = nullptr;  // of the scene that loaded the template
  std::vector<std::unique_ptr<AlfAnimation>> m_animations;
  std::vector<std::pair<std::string, std::string>> m_recalcPairs;
  std::vector<std::unique_ptr<CMeshDeformer>> m_deformers;
  int32_t m_lastUpdateTick = 0;
  int32_t m_updateInterval = 0;
  // The triangles of each vertex, for generated normals; built at the first need.
  std::vector<std::vector<uint32_t>> m_vertexTriangles;
  // The static buffers, shared by every object of the template, and what rewriting them needs.
  IDirect3DVertexBuffer8* m_staticVB = nullptr;
  IDirect3DIndexBuffer8* m_staticIB = nullptr;
  uint32_t m_staticStride = 0;
  bool m_staticDynamic = false;
  std::vector<uint32_t> m_variantCounts;  // per template vertex
  std::vector<uint8_t> m_staticCopy;      // of a dynamic buffer
  uint32_t m_staticSize = 0;
  // Whose positions the buffer holds; another object rewrites them before it draws, unless both
  // hold the rest pose.
  const CTemplateObject* m_staticPose = nullptr;
  bool m_staticPoseAtRest = false;
  bool m_bump = false;

  PMHeader m_header{};
  std::vector<Vec3> m_positions;
  std::vector<Vec3> m_normals;
  std::vector<PMLightmapMapping> m_lightmapMappings;
  std::vector<PMMaterial> m_materials;
  std::vector<uint16_t> m_collapseMap;
  std::vector<PMTriangle> m_triangles;
  std::vector<PMHelper> m_helpers;
  CTexture* m_lightmapTexture = nullptr;  // of the scene's texture map
  std::vector<PMBatch> m_batches;
  std::vector<uint16_t> m_levelMaterials;
  // Kept apart from the level indices, so that an index the level lacks never reads as a tag.
  std::vector<bool> m_gatheredMaterials;
  Vec3 m_boxMin;
  Vec3 m_boxMax;
  Vec3 m_centre;
  std::string m_filePath;
  std::string m_loadFailure;
  std::string m_modelName;
  std::vector<std::string> m_textureNames;
  bool m_environment = false;
  bool m_ready = false;
  bool m_static = false;
  bool m_separateTransparentBatches = false;
};
