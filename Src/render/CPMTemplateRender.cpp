// The model render entry: visibility (clip distance, view frustum, underwater fog) and the
// progressive level of detail, which keeps the first vertices of the model and redirects the
// others through the collapse map.
#include <cmath>

#include "core/CBoundingBox.h"
#include "core/CFrustum.h"
#include "core/CTemplateObject.h"
#include "core/qorScene.h"
#include "render/CPMTemplate.h"

namespace {

constexpr float kMinLod = 0.05f;
constexpr float kLodRebuildStep = 0.3f;
constexpr uint32_t kLodListStep = 16;

// Beyond the water's clip plane the sphere is too coarse for a model standing just above the
// plane (a figure's sphere reaches below the board): the corners of its box decide there.
bool beyondClipPlane(const CFrustum& frustum, CTemplateObject* object, const CPMTemplate& model) {
  CBoundingBox modelBox, box;
  modelBox.Set(model.GetBoxMin(), model.GetBoxMax());
  box.Transform(modelBox, object->GetModelMatrix());
  return frustum.BeyondClipPlane(box.min, box.max);
}

bool outsideFrustum(qorScene* scene, CTemplateObject* object, const CPMTemplate& model) {
  const CFrustum& frustum = *scene->GetFrustum();
  const Vec3& c = object->GetSphereCentre();
  if (FrustumTestSphere(frustum, c.x, c.y, c.z, object->GetSphereRadius()) == CFrustum::kOutside) return true;
  return frustum.HasClipPlane() && beyondClipPlane(frustum, object, model);
}

bool beyondClipDistance(qorScene* scene, const Vec3& position, float reach) {
  Vec3 d = position - scene->GetCameraPosition();
  return Vec3Dot(d, d) > reach * reach;
}

// Under water the fog hides what lies beyond its end, or wholly behind the camera.
bool hiddenByWaterFog(qorScene* scene, const CTemplateObject* object) {
  if (!scene->IsCameraUnderWater()) return false;
  Vec3 c = object->GetSphereCentre().TransformCoord(scene->GetMatrix(qorScene::kMatrixView));
  float r = object->GetSphereRadius();
  float fogEnd = scene->GetFog().end;
  return c.z - r > fogEnd || c.z - r < -2.0f * r || Vec3Dot(c, c) - 8.0f * r * r > fogEnd * fogEnd;
}

}  // namespace

int32_t CPMTemplate::Render(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object) {
  // Data sized for another template, or not made yet, cannot be drawn.
  if (!object->HasDeviceDataFor(this)) return 0;
  if (DrawsStatic()) return RenderStaticBuffers(device, scene, object);
  if (!CullDynamic(scene, object)) return 0;
  return DrawCulled(device, scene, object, true);
}

bool CPMTemplate::CullDynamic(qorScene* scene, CTemplateObject* object) {
  const Matrix4& world = object->GetModelMatrix();
  if (object->IsClipDistanceEnabled()) {
    if (beyondClipDistance(scene, world.GetTranslation(), m_radius * object->GetClipFactor())) {
      object->SetVisible(false);
      object->SetClipped(true);
      return false;
    }
    object->SetClipped(false);
  }
  object->ComputeBoundingSphere(world);
  bool visible = !outsideFrustum(scene, object, *this);
  object->SetVisible(visible);
  return visible;
}

bool CPMTemplate::CullStatic(qorScene* scene, CTemplateObject* object) {
  // Before the parent gate: shadows and projectors test a child's sphere too.
  object->ComputeBoundingSphere(object->GetModelMatrix());
  if (CTemplateObject* parent = object->GetParent()) {
    if (parent->GetVisible()) return true;
    object->SetVisible(false);
    return false;
  }
  bool culled = hiddenByWaterFog(scene, object);
  if (!culled && object->IsClipDistanceEnabled()) {
    if (beyondClipDistance(scene, object->GetSphereCentre(), object->GetClipFactor() * object->GetSphereRadius())) {
      object->SetClipped(true);
      culled = true;
    } else {
      // Back in range: it fades in again.
      if (object->IsClipped()) object->SetFade(0.0f);
      object->SetClipped(false);
    }
  }
  if (!culled) culled = outsideFrustum(scene, object, *this);
  if (culled) object->SetVisible(false);
  return !culled;
}

float CPMTemplate::LevelOfDetail(float distance, float factor) const {
  float lod = distance <= 0.0f ? 1.0f : m_radius / distance * 5.0f;
  lod *= factor;
  if (!(lod >= kMinLod)) lod = kMinLod;
  if (lod > 1.0f) lod = 1.0f;
  return lod;
}

uint32_t CPMTemplate::VertexBudget(float lod) const {
  uint32_t divisor = m_header.lodDivisor;
  uint32_t budget = divisor ? static_cast<uint32_t>(static_cast<float>(GetNumVertices()) * lod / divisor) : 0;
  return budget < kPMMinLodVertices ? kPMMinLodVertices : budget;
}

void CPMTemplate::BuildLodIndices(float lod, CTemplateObject* object, uint32_t b, uint32_t budget,
                                  uint32_t& cursor) {
  // The walk below ends only while the budget keeps the first vertices, whose entries are free.
  uint16_t limit = static_cast<uint16_t>(budget);
  if (limit < kPMMinLodVertices) limit = kPMMinLodVertices;
  CTemplateObject::LodList& list = object->GetLodLists()[b];
  if (std::fabs(lod - object->GetLastLOD()) < kLodRebuildStep && object->GetLodCountdown() != 0 && list.length != 0)
    return;
  list.length = 0;
  const PMBatch& batch = m_batches[b];
  bool collapses = !m_collapseMap.empty();
  for (; cursor < batch.triangles.size(); ++cursor) {
    const PMTriangle& t = *batch.triangles[cursor];
    uint16_t c[3];
    for (int k = 0; k < 3; ++k) {
      uint16_t v = t.corner[k];
      while (collapses && v >= limit) v = m_collapseMap[v];
      c[k] = v;
    }
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
    if (list.length >= list.storage.size()) list.storage.resize((list.length + kLodListStep) & ~(kLodListStep - 1));
    list.storage[list.length++] = {{c[2], c[1], c[0]}, static_cast<uint16_t>(cursor)};
  }
}
