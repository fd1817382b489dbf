#pragma once
// Baked per-vertex shadows over a level: the shadow-receiving faces of its model objects copied
// into one mesh lifted a unit above them, drawn over the scene with a multiplying blend. The
// colours come from text commands: rays toward the sun, blur, brightness and contrast, and a
// coverage file to save and load them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/CSceneObject.h"

class CTemplateObject;
class IDirect3DIndexBuffer8;
class IDirect3DVertexBuffer8;

struct CoverageVertex {
  float x, y, z;
  uint32_t colour;  // 0xAARRGGBB
};
static_assert(sizeof(CoverageVertex) == 16);

// One source object's part of the mesh. The object is held by its script handle: a script may
// destroy it while the coverage lives.
struct CoverageBatch {
  double object;
  uint32_t firstIndex;
  uint32_t vertexCount;
  uint32_t firstVertex;
  uint32_t triangleCount;
};

class CShadowCoverage : public CSceneObject {
 public:
  // Sixteen-bit indices address no more.
  static constexpr size_t kMaxVertices = 65536;

  CShadowCoverage() = default;
  ~CShadowCoverage() override;

  // Drops both buffers, so the next render uploads the colours again.
  bool ReleaseDeviceObjects() override;
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return ReleaseDeviceObjects(); }
  // Collects the level's receiving faces; each call appends.
  bool InitialUpdate(qorScene* scene, CLevel* level) override { return Build(scene, level); }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  // Whole text lines only: buildshadows, clear, bc, blur, save, load, resetbuffers.
  bool OnCommand(qorScene* scene, int32_t id, void* data) override;

  bool Build(qorScene* scene, CLevel* level);
  void CollectObject(qorScene* scene, CTemplateObject* object);
  // Rays toward the sun from the vertices of that percentage slice.
  void BuildShadows(qorScene* scene, float fromPercent, float toPercent);
  void Clear();
  void BrightnessContrast(float a, int32_t b);
  void Blur(float radius);
  // The coverage file: the vertex count, then each vertex's colour. False when it cannot be
  // written, for a path outside the game's folders, and where a file of another kind stands.
  bool Save(const std::string& path) const;
  // Applies a file of this coverage's vertex count, read whole; anything else is logged and
  // changes nothing.
  void Load(qorScene* scene, const std::string& path);

  const std::vector<CoverageVertex>& GetVertices() const { return m_vertices; }
  std::vector<CoverageVertex>& GetVertices() { return m_vertices; }
  const std::vector<uint16_t>& GetIndices() const { return m_indices; }
  const std::vector<CoverageBatch>& GetBatches() const { return m_batches; }
  bool HasBuffers() const { return m_vertexBuffer && m_indexBuffer; }

 private:
  bool CreateBuffers(IDirect3DDevice8* device, qorScene* scene);

  std::vector<CoverageBatch> m_batches;
  std::vector<CoverageVertex> m_vertices;
  std::vector<uint16_t> m_indices;
  IDirect3DVertexBuffer8* m_vertexBuffer = nullptr;
  IDirect3DIndexBuffer8* m_indexBuffer = nullptr;
  uint32_t m_facesLeftOut = 0;
};
