// The model draw passes with dynamic vertices: the object's current vertices are written into the
// scene's shared dynamic buffers batch by batch and drawn as triangle lists, lightmapped or
// unlit, with the transparent triangles handed to the scene's depth-sorted pass and an
// environment-mapped pass on top.
#include <algorithm>

#include "core/CTemplateObject.h"
#include "core/DynamicVertexBuffer.h"
#include "core/Matrix3.h"
#include "core/TransparentQueue.h"
#include "core/qorScene.h"
#include "render/CMaterial.h"
#include "render/CPMTemplate.h"
#include "render/CTexture.h"
#include "render/PMDrawStates.h"

namespace {

// The scene's dynamic buffers by vertex layout.
constexpr int kUnlitBuffer = 2;
constexpr int kLightmappedBuffer = 3;
constexpr DWORD kUnlitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD kLightmappedFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;

struct UnlitVertex {
  Vec3 position;
  Vec3 normal;
  float u0, v0;
};
static_assert(sizeof(UnlitVertex) == 32);

const Vec3 kUp(0.0f, 1.0f, 0.0f);

// Writes count triangles in runs that fit the buffer, drawing each run; a lock that gives
// nothing ends the batch. The triangles drawn.
template <typename Vertex, typename WriteTriangle>
int32_t drawInChunks(IDirect3DDevice8* device, DynamicVertexBuffer* buffer, uint32_t count, WriteTriangle write) {
  uint32_t perRun = buffer->GetCapacity() / 3;
  int32_t drawn = 0;
  for (uint32_t done = 0; done < count && perRun > 0;) {
    uint32_t n = std::min(count - done, perRun);
    UINT start = 0;
    auto* vertices = static_cast<Vertex*>(buffer->Lock(3 * n, &start));
    if (!vertices) break;
    for (uint32_t i = 0; i < n; ++i) write(done + i, vertices + 3 * i);
    buffer->Unlock();
    device->DrawPrimitive(D3DPT_TRIANGLELIST, start, n);
    drawn += static_cast<int32_t>(n);
    done += n;
  }
  return drawn;
}

}  // namespace

// Where the corners of an object's triangles come from: its current vertices and normals, and
// the template's mappings.
class PMCorners {
 public:
  PMCorners(CPMTemplate& model, CTemplateObject& object)
      : m_model(model), m_object(object), m_fixed(model.IsFixedMesh()) {
    m_vertices = object.GetObjectVertices();
    m_normals = object.GetGenNormals() ? object.GetVertexNormals() : nullptr;
  }

 protected:
  using LodList = CTemplateObject::LodList;
  using LodEntry = CTemplateObject::LodEntry;

  Vec3 Position(uint16_t vertex) const {
    const Vec4& v = m_vertices[vertex];
    return Vec3(v.x, v.y, v.z);
  }
  // Texture coordinates as the device takes them: the mapping of a progressive mesh is
  // evaluated at the template's position, so deforming the object does not move them.
  void TexCoord(const PMMapping& mapping, int corner, uint16_t vertex, float& u, float& v) const {
    const Vec3& p = m_model.GetVertices()[vertex];
    float uv[2];
    PMEvaluateMapping(mapping, m_fixed, corner, p.x, p.y, p.z, uv);
    u = uv[0];
    v = -uv[1];
  }
  // The object's own normal when it regenerates them, else the file's when asked for and
  // present, else up.
  Vec3 Normal(uint16_t vertex, bool fileNormals) const {
    if (m_normals) return m_normals[vertex];
    const std::vector<Vec3>& normals = m_model.GetNormals();
    return fileNormals && !normals.empty() ? normals[vertex] : kUp;
  }
  // The vertex of emitted corner k: triangles are emitted as their corners 2, 1, 0.
  static uint16_t FixedVertex(const PMTriangle& t, int k) { return t.corner[2 - k]; }
  bool IsTransparentBatch(const PMBatch& batch) const {
    return m_model.GetMaterials()[batch.triangles.front()->material].flags & kPMMaterialTransparent;
  }
  const LodList& List(uint32_t b) const { return m_object.GetLodLists()[b]; }

  template <typename Vertex>
  void WriteCorner(Vertex& out, const PMTriangle& t, int k, uint16_t vertex, bool fileNormals) const {
    out.position = Position(vertex);
    out.normal = Normal(vertex, fileNormals);
    TexCoord(t.mapping, 2 - k, vertex, out.u0, out.v0);
  }
  // Writes each corner of a fixed mesh's batch, or of a batch's level-of-detail list, with
  // write (vertex, triangle, emitted corner, vertex index), and draws them.
  template <typename Vertex, typename Write>
  int32_t DrawFixedBatch(IDirect3DDevice8* device, DynamicVertexBuffer* buffer, const PMBatch& batch,
                         Write write) const {
    return drawInChunks<Vertex>(device, buffer, static_cast<uint32_t>(batch.triangles.size()),
                                [&](uint32_t i, Vertex* out) {
                                  const PMTriangle& t = *batch.triangles[i];
                                  for (int k = 0; k < 3; ++k) write(out[k], t, k, FixedVertex(t, k));
                                });
  }
  template <typename Vertex, typename Write>
  int32_t DrawListBatch(IDirect3DDevice8* device, DynamicVertexBuffer* buffer, const PMBatch& batch,
                        const LodList& list, Write write) const {
    return drawInChunks<Vertex>(device, buffer, list.length, [&](uint32_t i, Vertex* out) {
      const LodEntry& entry = list.storage[i];
      const PMTriangle& t = *batch.triangles[entry.position];
      for (int k = 0; k < 3; ++k) write(out[k], t, k, entry.corner[k]);
    });
  }
  // The writers: everything with the file's normals, everything with up for normals, positions.
  auto FileNormalCorner() const {
    return [this](auto& out, const PMTriangle& t, int k, uint16_t v) { WriteCorner(out, t, k, v, true); };
  }
  auto PlainCorner() const {
    return [this](auto& out, const PMTriangle& t, int k, uint16_t v) { WriteCorner(out, t, k, v, false); };
  }
  auto PositionOnly() const {
    return [this](auto& out, const PMTriangle&, int, uint16_t v) { out.position = Position(v); };
  }

  CPMTemplate& m_model;
  CTemplateObject& m_object;
  bool m_fixed;
  const Vec4* m_vertices = nullptr;
  const Vec3* m_normals = nullptr;
};

// One object's draw: the state that every pass reads, and light 0, which is given back as it
// was however the draw ends.
class PMObjectDraw : PMCorners {
 public:
  PMObjectDraw(IDirect3DDevice8* device, qorScene* scene, CPMTemplate& model, CTemplateObject& object)
      : PMCorners(model, object), m_device(device), m_scene(scene), m_light(device, object) {
    m_world = object.GetModelMatrix();
    m_rotation.FromMatrix4(m_world);
    if (object.IsBlack()) {
      scene->LoadTexture(".\\textures\\", "misc\\black", 0);
      m_black = scene->FindTexture("misc\\black");
    }
    m_distance = (m_world * scene->GetMatrix(qorScene::kMatrixView)).GetTranslation().Length();
  }
  PMObjectDraw(const PMObjectDraw&) = delete;
  PMObjectDraw& operator=(const PMObjectDraw&) = delete;

  float GetDistance() const { return m_distance; }

  // Lightmapped or unlit passes; -1 when the device refuses the unlit vertex format.
  int32_t DrawPasses(float lod, uint32_t budget) {
    m_lod = lod;
    m_budget = budget;
    bool lightmapped = m_model.GetLightmapTexture() && !m_model.GetLightmapMappings().empty();
    return lightmapped ? DrawLightmapped() : DrawUnlit();
  }

  // Stage resets, the environment pass and the lights; the triangles the environment pass drew.
  int32_t FinishPasses(bool distanceTest) {
    SetStage(m_device, 1, D3DTSS_TEXCOORDINDEX, 1);
    SetStage(m_device, 2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SetStage(m_device, 2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    int32_t drawn = 0;
    bool near = !distanceTest || m_object.GetSphereRadius() * 30.0f > m_distance;
    if (!m_object.IsBlack() && m_model.HasEnvironment() && near) drawn = DrawEnvironmentPass(m_device, m_scene, m_model, m_object, m_world);
    if (m_scene->IsSkyDomeEnabled()) {
      m_device->LightEnable(0, FALSE);
      m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    } else {
      DisableOwnLights(m_device, m_scene, m_object);
    }
    if (m_model.GetLightmapTexture()) m_device->SetTexture(1, nullptr);
    return drawn;
  }

 private:
  uint16_t LevelMaterial(uint32_t material) const { return m_model.GetLevelMaterialIndex(material); }
  // Refreshes the batch's list; false when it is empty.
  bool BuildList(uint32_t b) {
    uint32_t cursor = 0;
    m_model.BuildLodIndices(m_lod, &m_object, b, m_budget, cursor);
    return m_object.GetLodLists()[b].length > 0;
  }

  // --- Transparency switching of fixed meshes.
  void SwitchTransparency(bool transparent, bool unlit) {
    if (transparent == m_transparent) return;
    m_transparent = transparent;
    if (transparent) {
      m_device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
      m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
      m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
      m_device->SetRenderState(D3DRS_ALPHAREF, kModelAlphaRef);
      m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      return;
    }
    m_device->SetRenderState(D3DRS_ZENABLE, TRUE);
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    // A fading object keeps blending for its opaque batches too.
    if (!unlit || m_fadeByte == 255) m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  }

  // --- Lightmapped path.
  int32_t DrawLightmapped() {
    DynamicVertexBuffer* buffer = m_scene->GetDynamicVB(kLightmappedBuffer);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetVertexShader(kLightmappedFvf);
    m_device->SetStreamSource(0, buffer->GetBuffer(), sizeof(TransparentVertex));
    auto corner = [this](TransparentVertex& out, const PMTriangle& t, int k, uint16_t v) {
      WriteLightmapped(out, t, k, v);
    };
    int32_t drawn = 0;
    const std::vector<PMBatch>& batches = m_model.GetBatches();
    for (uint32_t b = 0; b < batches.size(); ++b) {
      const PMBatch& batch = batches[b];
      if (batch.triangles.empty()) continue;
      if (batch.key == PMBatch::kGatheringKey) {
        if (m_object.IsSortedTransparency() && (m_fixed || BuildList(b))) HandOverGathered(b);
        continue;
      }
      if (!m_fixed && !BuildList(b)) continue;
      m_scene->ApplyLevelMaterial(m_device, LevelMaterial(batch.key), 1, false, 0);
      m_model.GetLightmapTexture()->Bind(m_device, 1);
      SetModulateStages(m_device);
      if (m_fixed) {
        SwitchTransparency(IsTransparentBatch(batch), false);
        drawn += DrawFixedBatch<TransparentVertex>(m_device, buffer, batch, corner);
      } else {
        drawn += DrawListBatch<TransparentVertex>(m_device, buffer, batch, List(b), corner);
      }
    }
    if (m_fixed) SwitchTransparency(false, false);
    return drawn;
  }


  void WriteLightmapped(TransparentVertex& out, const PMTriangle& t, int k, uint16_t vertex) const {
    size_t index = &t - m_model.GetTriangles();
    WriteCorner(out, t, k, vertex, false);
    out.normal = kUp;
    TexCoord(m_model.GetLightmapMappings()[index].mapping, 2 - k, vertex, out.u1, out.v1);
  }
  // --- Unlit path.
  int32_t DrawUnlit() {
    DynamicVertexBuffer* buffer = m_scene->GetDynamicVB(kUnlitBuffer);
    if (FAILED(m_device->SetVertexShader(kUnlitFvf))) return -1;
    m_device->SetStreamSource(0, buffer->GetBuffer(), sizeof(UnlitVertex));
    if (m_scene->IsSkyDomeEnabled()) {
      m_device->SetRenderState(D3DRS_LIGHTING, TRUE);
      m_device->LightEnable(0, TRUE);
    } else {
      m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    }
    m_fadeByte = static_cast<DWORD>(std::clamp(m_object.GetFade(), 0.0f, 1.0f) * 255.0f);
    m_device->SetRenderState(D3DRS_TEXTUREFACTOR, m_fadeByte * 0x01010101u);
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    m_device->SetRenderState(D3DRS_ALPHAREF, kModelAlphaRef);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (m_fadeByte < 255) m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    int32_t drawn = m_fixed ? DrawUnlitFixed(buffer) : DrawUnlitProgressive(buffer);
    m_device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    if (m_fadeByte < 255) m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    return drawn;
  }

  void ApplyBatchMaterial(const PMBatch& batch) {
    m_scene->ApplyLevelMaterial(m_device, LevelMaterial(batch.key), 1, false, 0);
    if (m_black) m_black->Bind(m_device, 0);
  }

  int32_t DrawUnlitFixed(DynamicVertexBuffer* buffer) {
    int32_t drawn = 0;
    for (const PMBatch& batch : m_model.GetBatches()) {
      if (batch.triangles.empty()) continue;
      if (batch.key == PMBatch::kGatheringKey) {
        if (m_object.IsSortedTransparency()) HandOverGathered(static_cast<uint32_t>(&batch - &m_model.GetBatches()[0]));
        continue;
      }
      ApplyBatchMaterial(batch);
      SwitchTransparency(IsTransparentBatch(batch), true);
      drawn += DrawFixedBatch<UnlitVertex>(m_device, buffer, batch, FileNormalCorner());
    }
    SwitchTransparency(false, true);
    return drawn;
  }

  int32_t DrawUnlitProgressive(DynamicVertexBuffer* buffer) {
    int32_t drawn = 0;
    const std::vector<PMBatch>& batches = m_model.GetBatches();
    for (uint32_t b = 0; b < batches.size(); ++b) {
      const PMBatch& batch = batches[b];
      if (batch.triangles.empty()) continue;
      if (batch.key == PMBatch::kGatheringKey) {
        if (m_object.IsSortedTransparency() && BuildList(b)) HandOverGathered(b);
        continue;
      }
      if (!BuildList(b)) continue;
      ApplyBatchMaterial(batch);
      ApplyPaintMap(batch);
      drawn += DrawListBatch<UnlitVertex>(m_device, buffer, batch, List(b), PlainCorner());
    }
    return drawn;
  }

  // (paint texel + object colour) x base texel x diffuse.
  void ApplyPaintMap(const PMBatch& batch) {
    CTexture* paint = batch.paint ? batch.paint->GetTexture(6) : nullptr;
    if (!paint) return;
    IDirect3DBaseTexture8* base = nullptr;
    m_device->GetTexture(0, &base);
    m_device->SetTexture(1, base);
    if (base) base->Release();
    paint->Bind(m_device, 0);
    m_device->SetRenderState(D3DRS_TEXTUREFACTOR, m_object.GetColor());
    SetStageColour(m_device, 0, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_TFACTOR);
    SetStage(m_device, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetStage(m_device, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    SetStageColour(m_device, 1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    SetStage(m_device, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    SetStage(m_device, 1, D3DTSS_TEXCOORDINDEX, 0);
    SetStageColour(m_device, 2, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT);
    SetStage(m_device, 2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }

  // --- The gathering batch goes to the scene's depth-sorted triangles, each triangle with its
  // own material; these triangles are not counted here.
  void HandOverGathered(uint32_t b) {
    const PMBatch& batch = m_model.GetBatches()[b];
    if (m_fixed) {
      m_scene->ReserveSortedVertices(static_cast<uint32_t>(batch.triangles.size()));
      for (const PMTriangle* t : batch.triangles) {
        uint16_t corners[3] = {FixedVertex(*t, 0), FixedVertex(*t, 1), FixedVertex(*t, 2)};
        AddSorted(*t, corners);
      }
      return;
    }
    const LodList& list = List(b);
    m_scene->ReserveSortedVertices(list.length);
    for (uint32_t i = 0; i < list.length; ++i) {
      const LodEntry& entry = list.storage[i];
      AddSorted(*batch.triangles[entry.position], entry.corner);
    }
  }

  void AddSorted(const PMTriangle& t, const uint16_t corners[3]) {
    auto material = static_cast<int16_t>(LevelMaterial(t.material));
    TransparentVertex* out = m_scene->AllocSortedTriangle(material, 0, 0xFFFFFFFF);
    for (int k = 0; k < 3; ++k) {
      uint16_t vertex = corners[k];
      out[k].position = Position(vertex).TransformCoord(m_world);
      out[k].normal = m_normals ? m_normals[vertex].TransformMatrix3(m_rotation) : kUp;
      TexCoord(t.mapping, 2 - k, vertex, out[k].u0, out[k].v0);
    }
    m_scene->AddSortedTriangle();
  }


  IDirect3DDevice8* m_device;
  qorScene* m_scene;
  Matrix4 m_world;
  Matrix3 m_rotation;
  CTexture* m_black = nullptr;
  float m_distance = 0.0f;
  ObjectLight m_light;
  float m_lod = 1.0f;
  uint32_t m_budget = 0;
  bool m_transparent = false;
  DWORD m_fadeByte = 255;
};

// CPMTemplate::Draw on the dynamic path: geometry only for callers that bind their own state
// (shadow casters, projector receivers), or the batches with an environment material.
class PMGeometryDraw : PMCorners {
 public:
  PMGeometryDraw(IDirect3DDevice8* device, DynamicVertexBuffer* buffer, CPMTemplate& model, CTemplateObject& object,
                 bool environment, bool wholeMesh)
      : PMCorners(model, object), m_device(device), m_buffer(buffer), m_environment(environment), m_wholeMesh(wholeMesh) {}

  int32_t Draw() {
    DWORD fog = FALSE;
    if (m_environment) {
      m_device->GetRenderState(D3DRS_FOGENABLE, &fog);
      m_device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    }
    int32_t drawn = m_fixed || m_wholeMesh ? DrawFixed() : DrawLists();
    if (m_environment) {
      if (m_cullChanged) m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
      m_device->SetRenderState(D3DRS_FOGENABLE, fog);
    }
    return drawn;
  }

 private:
  // Environment mode binds the batch's maps: the environment map on stage 0 and the
  // reflection map on stage 1, which a transparent batch drawn from lists goes without.
  void BindEnvironment(const PMBatch& batch) {
    bool transparent = IsTransparentBatch(batch);
    if (transparent != m_cullNone) {
      m_device->SetRenderState(D3DRS_CULLMODE, transparent ? D3DCULL_NONE : D3DCULL_CCW);
      m_cullNone = transparent;
      m_cullChanged = true;
    }
    CTexture* reflection = m_fixed || !transparent ? batch.environment->GetTexture(5) : nullptr;
    if (!reflection || !reflection->Bind(m_device, 1)) m_device->SetTexture(1, nullptr);
    if (CTexture* map = batch.environment->GetTexture(4)) map->Bind(m_device, 0);
  }

  int32_t DrawFixed() {
    int32_t drawn = 0;
    for (const PMBatch& batch : m_model.GetBatches()) {
      if (batch.triangles.empty()) continue;
      if (m_environment) {
        if (!batch.environment) continue;
        BindEnvironment(batch);
      }
      drawn += DrawFixedBatch<TransparentVertex>(m_device, m_buffer, batch, FileNormalCorner());
    }
    return drawn;
  }

  // The lists of the object's last render, as they are.
  int32_t DrawLists() {
    int32_t drawn = 0;
    const std::vector<PMBatch>& batches = m_model.GetBatches();
    for (uint32_t b = 0; b < batches.size(); ++b) {
      const PMBatch& batch = batches[b];
      const LodList& list = List(b);
      if (batch.triangles.empty() || list.length == 0) continue;
      if (m_environment) {
        if (!batch.environment) continue;
        BindEnvironment(batch);
      }
      drawn += m_environment ? DrawListBatch<TransparentVertex>(m_device, m_buffer, batch, list, PlainCorner())
                             : DrawListBatch<TransparentVertex>(m_device, m_buffer, batch, list, PositionOnly());
    }
    return drawn;
  }

  IDirect3DDevice8* m_device;
  DynamicVertexBuffer* m_buffer;
  bool m_environment;
  // Every triangle at full detail: a static template's objects build no level-of-detail lists.
  bool m_wholeMesh;
  bool m_cullNone = false;
  bool m_cullChanged = false;
};

int32_t CPMTemplate::DrawCulled(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object,
                                bool levelOfDetail) {
  CConstraintParticles& particles = object->GetConstraintParticles();
  if (particles.IsEnabled()) {
    particles.OnDraw(device, scene);
    particles.DeformVertices(object->GetObjectVertices(), object->GetObjectVertexCount(), object);
  }
  scene->SetMatrix(qorScene::kMatrixWorld, object->GetModelMatrix());
  scene->ApplyTransforms(device);
  PMObjectDraw draw(device, scene, *this, *object);
  float distance = draw.GetDistance();
  if (levelOfDetail && scene->IsMirroredPass() && 2.0f * object->GetSphereRadius() < distance) return 0;
  float lod = 1.0f;
  uint32_t budget = GetNumVertices();
  if (levelOfDetail) {
    lod = LevelOfDetail(distance, object->GetLODFactor());
    budget = VertexBudget(lod);
  }
  UpdateVertices(scene, object);
  int32_t drawn = draw.DrawPasses(lod, budget);
  if (drawn < 0) return -1;
  drawn += draw.FinishPasses(levelOfDetail);
  object->SetVertexBudget(static_cast<int32_t>(budget));
  object->SetLastLOD(lod);
  return drawn;
}

int32_t CPMTemplate::Draw(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object, int32_t mode) {
  if (DrawsStatic()) return DrawStaticBatches(device, scene, object, mode);
  return DrawDynamic(device, scene, object, mode, false);
}

int32_t CPMTemplate::DrawDynamic(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object, int32_t mode,
                                 bool wholeMesh) {
  // Shadow casters may ask before the object has made its vertices.
  if (!object->HasDeviceDataFor(this) || object->GetObjectVertexCount() == 0) return 0;
  DynamicVertexBuffer* buffer = scene->GetDynamicVB(kLightmappedBuffer);
  if (!buffer || FAILED(device->SetVertexShader(kLightmappedFvf))) return 0;
  device->SetStreamSource(0, buffer->GetBuffer(), sizeof(TransparentVertex));
  return PMGeometryDraw(device, buffer, *this, *object, mode == kDrawEnvironment, wholeMesh).Draw();
}
