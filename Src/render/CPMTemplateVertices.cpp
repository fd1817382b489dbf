// The per-frame update of an object's vertices (animation frame or rest positions, then the
// deformers) at the template's tick rate, and the regeneration of its normals.
#include <algorithm>
#include <cstdint>

#include "core/CTemplateObject.h"
#include "core/TruncateSaturated.h"
#include "core/qorScene.h"
#include "render/CMeshDeformer.h"
#include "render/CPMTemplate.h"

// Keeps a template's deformers, one of each type, and refreshes an object's vertices and normals.
// UpdateVertices runs at the template's tick rate and writes the base positions before the
// deformers, so that deformation does not pile up from update to update. BuildAdjacency then
// derives normals from whatever positions the object holds. A deformer of a type already attached
// is refused and destroyed.
bool CPMTemplate::AddDeformer(std::unique_ptr<CMeshDeformer> deformer) {
  for (const auto& attached : m_deformers)
    if (attached->GetType() == deformer->GetType()) return false;
  m_deformers.push_back(std::move(deformer));
  return true;
}

void CPMTemplate::WriteBasePositions(CTemplateObject* object) {
  int32_t animation = object->GetAnimation();
  if (!m_animations.empty() && animation >= 0) {
    if (const AlfAnimation* current = GetAnimation(animation))
      ApplyAnimationFrame(*current, TruncateSaturated(object->GetFrame()), object);
    // An animation number without data leaves the vertices as they were.
    return;
  }
  Vec4* vertices = object->GetObjectVertices();
  uint32_t count = std::min(GetNumVertices(), object->GetObjectVertexCount());
  for (uint32_t i = 0; i < count; ++i) {
    vertices[i].x = m_positions[i].x;
    vertices[i].y = m_positions[i].y;
    vertices[i].z = m_positions[i].z;
  }
}

bool CPMTemplate::UpdateVertices(qorScene* scene, CTemplateObject* object) {
  // Sixty ticks a second: at 1.5 seconds the tick is 90, so with a last update at 88 and an
  // interval of 2 the update runs.
  int32_t tick = TruncateSaturated(scene->GetElapsedTime() * 60.0f);
  // The clock is the template's: objects drawn within one interval share one update.
  if (static_cast<int64_t>(tick) - m_lastUpdateTick < m_updateInterval) return false;
  m_lastUpdateTick = tick;
  bool animated = false;
  // With particles enabled the current positions are kept as the deformers' input.
  if (!object->GetConstraintParticles().IsEnabled()) {
    if (!m_deformers.empty())
      WriteBasePositions(object);
    else
      animated = UpdateAnimation(object);
  }
  uint32_t count = std::min(GetNumVertices(), object->GetObjectVertexCount());
  // A deformer's script may attach more, which move the list: those join at the next update.
  const size_t deformers = m_deformers.size();
  for (size_t i = 0; i < deformers; ++i) m_deformers[i]->Apply(scene, *this, object, object->GetObjectVertices(), count);
  // True tells RenderStaticBuffers to rewrite its buffer.
  return animated || deformers != 0;
}

void CPMTemplate::BuildAdjacency(CTemplateObject* object) {
  if (!object->GetTriangleNormals() || !object->GetVertexNormals() || !object->HasDeviceDataFor(this)) return;
  // Built once per template, since the triangles are the same for all its objects.
  if (m_vertexTriangles.empty()) {
    m_vertexTriangles.resize(m_positions.size());
    for (uint32_t t = 0; t < m_triangles.size(); ++t)
      for (uint16_t corner : m_triangles[t].corner) m_vertexTriangles[corner].push_back(t);
  }
  const Vec4* vertices = object->GetObjectVertices();
  auto position = [vertices](uint16_t v) { return Vec3(vertices[v].x, vertices[v].y, vertices[v].z); };
  Vec3* triangleNormals = object->GetTriangleNormals();
  for (size_t t = 0; t < m_triangles.size(); ++t) {
    const uint16_t* c = m_triangles[t].corner;
    Vec3 p0 = position(c[0]), p1 = position(c[1]), p2 = position(c[2]);
    // Left unnormalised: its length is twice the triangle's area, so larger triangles weigh more
    // in the sums below, which are not normalised either.
    Vec3Cross(&triangleNormals[t], p0 - p1, p2 - p0);
  }
  Vec3* vertexNormals = object->GetVertexNormals();
  for (size_t v = 0; v < m_vertexTriangles.size(); ++v) {
    Vec3 sum;
    for (uint32_t t : m_vertexTriangles[v]) sum += triangleNormals[t];
    vertexNormals[v] = sum;
  }
}
