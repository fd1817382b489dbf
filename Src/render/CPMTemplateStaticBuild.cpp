// The static buffers of a template: its vertices split at texture seams, in the plain or the bump
// layout, and its triangles batch by batch; built from the first object that draws, and given
// that object's positions again whenever another object or another pose is drawn.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CConsole.h"
#include "core/CTemplateObject.h"
#include "core/EngineSettings.h"
#include "core/qorScene.h"
#include "platform/d3d8/DeviceHelpers.h"
#include "render/CPMTemplate.h"
#include "render/StaticVertex.h"
#include "render/VertexShaderLoading.h"

namespace {

// Turns a template's triangles into a vertex and an index buffer in which a position has one
// vertex for each distinct pair of texture coordinates. BuildStaticBuffers collects these
// variants, lays them out in position order, creates the vertex buffer and then the index buffer,
// and adds tangents for the bump layout. The number of variants per position is kept in
// m_variantCounts, which RewriteStaticPositions walks in the same order to replace the positions
// alone. Failures while creating the buffers go through FailStaticBuild, which releases both.
constexpr float kSameCoordinate = 0.001f;

// Reads the index buffer at its own width.
uint32_t indexAt(const BYTE* indices, uint32_t width, uint32_t i) {
  if (width == 2) {
    uint16_t index;
    // Copying the bytes avoids reading them through a pointer of another type or alignment.
    std::memcpy(&index, indices + 2 * i, 2);
    return index;
  }
  uint32_t index;
  std::memcpy(&index, indices + 4 * i, 4);
  return index;
}

Vec3 normalised(const Vec3& v) {
  float length = v.Length();
  // A tangent of no length (a corner without texture stretch) stays zero rather than NaN.
  return length > 0.0f ? v * (1.0f / length) : v;
}

}  // namespace

// The pose is forgotten along with the buffers, so no object is taken for the one they hold.
void CPMTemplate::ReleaseStaticBuffers() {
  ReleaseInterface(m_staticVB);
  ReleaseInterface(m_staticIB);
  m_staticPose = nullptr;
}

bool CPMTemplate::BuildStaticBuffers(IDirect3DDevice8* device, qorScene* scene, CTemplateObject* object) {
  // A rebuild starts from nothing: the old buffers would otherwise be leaked.
  ReleaseStaticBuffers();
  // This only clears m_bump: turning the setting on again does not bring it back here.
  if (!ReadSetting(*scene, setting::kBumpMapping)) m_bump = false;
  // Unlike the failures below, this leaves m_static set, so a later draw can try again.
  if (!object->HasDeviceDataFor(this)) return false;
  std::vector<std::vector<BumpVertex>> variants(m_positions.size());
  // Entry t * 3 + k tells which variant of its position corner k of triangle t uses.
  std::vector<uint32_t> cornerVariant(m_triangles.size() * 3);
  const Vec4* vertices = object->GetObjectVertices();
  const Vec3* objectNormals = object->GetGenNormals() ? object->GetVertexNormals() : nullptr;
  for (size_t t = 0; t < m_triangles.size(); ++t) {
    const PMTriangle& triangle = m_triangles[t];
    for (int k = 0; k < 3; ++k) {
      uint16_t o = triangle.corner[k];
      BumpVertex v{};
      v.position = Vec3(vertices[o].x, vertices[o].y, vertices[o].z);
      // The template's normals come first, then the object's generated ones, then straight up.
      v.normal = !m_normals.empty() ? m_normals[o] : objectNormals ? objectNormals[o] : Vec3(0, 1, 0);
      float uv[2];
      // The coordinates come from the pose of the object that triggers the build. Later rewrites
      // change positions only, so these coordinates stay.
      PMEvaluateMapping(triangle.mapping, IsFixedMesh(), k, v.position.x, v.position.y, v.position.z, uv);
      v.u = uv[0];
      v.v = -uv[1];
      std::vector<BumpVertex>& list = variants[o];
      // Corners match when both coordinates differ by less than the tolerance: u of 0.25 and
      // 0.2505 share a vertex if v agrees, while 0.75 starts a new variant.
      size_t found = 0;
      while (found < list.size() && !(std::fabs(list[found].u - v.u) < kSameCoordinate &&
                                      std::fabs(list[found].v - v.v) < kSameCoordinate))
        ++found;
      if (found == list.size()) list.push_back(v);
      cornerVariant[t * 3 + k] = static_cast<uint32_t>(found);
    }
  }
  // Running totals: positions with 2, 1 and 3 variants start at 0, 2 and 3, with 6 vertices in
  // all. Variant 1 of the third position is then vertex 4.
  std::vector<uint32_t> first(m_positions.size());
  uint32_t total = 0;
  for (size_t o = 0; o < variants.size(); ++o) {
    first[o] = total;
    total += static_cast<uint32_t>(variants[o].size());
  }
  // This comes first because it sets the stride and size that the steps below rely on.
  if (!CreateStaticVertexBuffer(device, scene, variants, total)) return false;
  if (!CreateStaticIndexBuffer(device, scene, first, cornerVariant, total)) return false;
  bool bumpLayout = m_staticStride == sizeof(BumpVertex);
  if (bumpLayout && FAILED(ComputeTangentSpace(m_staticVB, m_staticIB, 0, m_staticSize))) return FailStaticBuild("");
  // The system copy was filled before the tangents existed. It is read back here, or the next
  // rewrite would overwrite them with the old contents.
  if (bumpLayout && m_staticDynamic) {
    BYTE* data = nullptr;
    if (FAILED(m_staticVB->Lock(0, 0, &data, 0))) return FailStaticBuild("Failed to lock %s");
    std::memcpy(m_staticCopy.data(), data, m_staticSize);
    m_staticVB->Unlock();
  }
  m_staticPose = object;
  m_staticPoseAtRest = HoldsRestPose(object);
  return true;
}

// With no animation, deformer or particle constraint to move the vertices, objects of the template
// share the same positions and need no rewrite between them.
bool CPMTemplate::HoldsRestPose(CTemplateObject* object) const {
  return m_animations.empty() && m_deformers.empty() && !object->GetConstraintParticles().IsEnabled();
}

// Always returns false, so callers can return its result directly. An empty format releases
// without logging; any other must take the file path as its one string.
bool CPMTemplate::FailStaticBuild(const char* format) {
  if (*format) LogMessage(m_console, format, m_filePath.c_str());
  ReleaseStaticBuffers();
  m_static = false;
  return false;
}

bool CPMTemplate::CreateStaticVertexBuffer(IDirect3DDevice8* device, qorScene* scene,
                                           const std::vector<std::vector<BumpVertex>>& variants, uint32_t total) {
  // The bump layout only when its shader can draw it.
  bool bumpLayout = m_bump && GetGameShader(device, GameShader::kDot3) != kNoShader;
  m_staticStride = bumpLayout ? sizeof(BumpVertex) : sizeof(PlainVertex);
  m_staticSize = total * m_staticStride;
  DWORD usage = D3DUSAGE_WRITEONLY;
  if (!m_deformers.empty() && m_lastUpdateTick <= 0) usage |= scene->GetVertexBufferUsage();
  // Recorded from the usage requested, because a discarding lock is valid only on a dynamic
  // buffer.
  m_staticDynamic = usage & D3DUSAGE_DYNAMIC;
  D3DPOOL pool = scene->IsOptimizedForCompatibility() ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
  // At least one vertex is requested, since a buffer of size zero cannot be created.
  if (FAILED(device->CreateVertexBuffer(std::max(m_staticSize, m_staticStride), usage, bumpLayout ? 0 : kPlainVertexFvf, pool, &m_staticVB)))
    return FailStaticBuild("Failed to create VB %s");
  BYTE* locked = nullptr;
  if (FAILED(m_staticVB->Lock(0, 0, &locked, 0))) return FailStaticBuild("Failed to lock VB %s");
  m_variantCounts.clear();
  // A discarding lock loses the old contents, so a dynamic buffer keeps a full copy from which
  // whole vertices can be written again. Otherwise the copy stays empty.
  m_staticCopy.assign(m_staticDynamic ? m_staticSize : 0, 0);
  BYTE* out = m_staticDynamic ? m_staticCopy.data() : locked;
  for (const std::vector<BumpVertex>& list : variants) {
    m_variantCounts.push_back(static_cast<uint32_t>(list.size()));
    for (const BumpVertex& v : list) {
      if (bumpLayout) {
        std::memcpy(out, &v, sizeof v);
      } else {
        PlainVertex plain{v.position, v.normal, v.u, v.v};
        std::memcpy(out, &plain, sizeof plain);
      }
      out += m_staticStride;
    }
  }
  if (m_staticDynamic) std::memcpy(locked, m_staticCopy.data(), m_staticSize);
  m_staticVB->Unlock();
  return true;
}

bool CPMTemplate::CreateStaticIndexBuffer(IDirect3DDevice8* device, qorScene* scene, const std::vector<uint32_t>& first,
                                          const std::vector<uint32_t>& cornerVariant, uint32_t total) {
  auto count = static_cast<uint32_t>(m_triangles.size() * 3);
  // Each vertex comes from at least one corner, so there are never more vertices than indices, and
  // a small index count proves that 16 bits suffice. 20000 triangles give 60000 indices and the
  // narrow format; 21845 give 65535 and the wide one.
  bool narrow = count < 65535;
  uint32_t width = narrow ? 2 : 4;
  D3DPOOL pool = scene->IsOptimizedForCompatibility() ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
  if (FAILED(device->CreateIndexBuffer(std::max(count, 1u) * width, D3DUSAGE_WRITEONLY,
                                       narrow ? D3DFMT_INDEX16 : D3DFMT_INDEX32, pool, &m_staticIB)))
    return FailStaticBuild("Failed to create IB %s");
  BYTE* locked = nullptr;
  if (FAILED(m_staticIB->Lock(0, 0, &locked, 0))) return FailStaticBuild("Failed to lock IB %s");
  uint32_t written = 0;
  for (PMBatch& batch : m_batches) {
    if (batch.triangles.empty()) continue;
    // Counted in indices, not bytes, as the draw call expects.
    batch.firstIndex = written;
    // Start values beyond either end, so the first index replaces lowest and sets highest.
    uint32_t lowest = total, highest = 0;
    for (const PMTriangle* triangle : batch.triangles) {
      size_t t = triangle - m_triangles.data();
      // Corners are written last to first, which reverses the winding, as BuildLodIndices does for
      // the dynamic path.
      for (int k = 2; k >= 0; --k) {
        uint32_t index = first[triangle->corner[k]] + cornerVariant[t * 3 + k];
        if (narrow) {
          auto small = static_cast<uint16_t>(index);
          std::memcpy(locked + written * 2, &small, 2);
        } else {
          std::memcpy(locked + written * 4, &index, 4);
        }
        ++written;
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
      }
    }
    batch.lowest = lowest;
    batch.range = highest - lowest;
  }
  m_staticIB->Unlock();
  return true;
}

// Overwrites only the three leading floats of each vertex, so the position must stay the first
// member of both layouts. If the lock fails, m_staticPose still names the previous object.
void CPMTemplate::RewriteStaticPositions(CTemplateObject* object) {
  BYTE* locked = nullptr;
  if (FAILED(m_staticVB->Lock(0, 0, &locked, m_staticDynamic ? D3DLOCK_DISCARD : 0))) {
    // The text names the index buffer, as players' logs always have.
    LogMessage(m_console, "Failed to lock IB %s", m_filePath.c_str());
    return;
  }
  BYTE* out = m_staticDynamic ? m_staticCopy.data() : locked;
  const Vec4* vertices = object->GetObjectVertices();
  uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(m_variantCounts.size()), object->GetObjectVertexCount());
  for (uint32_t i = 0; i < count; ++i) {
    const float position[3] = {vertices[i].x, vertices[i].y, vertices[i].z};
    // Every variant of a position gets the same point: with counts 2 and 1, the first position
    // fills slots 0 and 1, the second slot 2.
    for (uint32_t k = 0; k < m_variantCounts[i]; ++k, out += m_staticStride) std::memcpy(out, position, sizeof position);
  }
  if (m_staticDynamic) std::memcpy(locked, m_staticCopy.data(), m_staticSize);
  m_staticVB->Unlock();
  m_staticPose = object;
  m_staticPoseAtRest = HoldsRestPose(object);
}

// Accumulates the texture directions s and t over the triangles, then normalises them per vertex.
// The length is in bytes and the indices count from the offset.
HRESULT CPMTemplate::ComputeTangentSpace(IDirect3DVertexBuffer8* vertexBuffer, IDirect3DIndexBuffer8* indexBuffer,
                                         uint32_t offset, uint32_t length) {
  D3DINDEXBUFFER_DESC desc{};
  indexBuffer->GetDesc(&desc);
  uint32_t width = desc.Format == D3DFMT_INDEX16 ? 2 : desc.Format == D3DFMT_INDEX32 ? 4 : 0;
  if (!width) return E_FAIL;
  uint32_t indexCount = desc.Size / width;
  uint32_t n = length / sizeof(BumpVertex);
  BYTE* vertexBytes = nullptr;
  BYTE* indexBytes = nullptr;
  HRESULT result = vertexBuffer->Lock(offset, length, &vertexBytes, 0);
  if (FAILED(result)) return result;
  result = indexBuffer->Lock(0, 0, &indexBytes, 0);
  if (FAILED(result)) {
    vertexBuffer->Unlock();
    return result;
  }
  std::vector<BumpVertex> v(n);
  std::memcpy(v.data(), vertexBytes, n * sizeof(BumpVertex));
  // The sums below start from zero.
  for (BumpVertex& vertex : v) vertex.s = vertex.t = Vec3();
  for (uint32_t i = 0; i + 2 < indexCount; i += 3) {
    uint32_t a = indexAt(indexBytes, width, i), b = indexAt(indexBytes, width, i + 1), c = indexAt(indexBytes, width, i + 2);
    // An index outside the range would write past the copy, so its triangle is skipped.
    if (a >= n || b >= n || c >= n) continue;
    const float* pa = &v[a].position.x;
    const float* pb = &v[b].position.x;
    const float* pc = &v[c].position.x;
    float* sAxes[3] = {&v[a].s.x, &v[b].s.x, &v[c].s.x};
    float* tAxes[3] = {&v[a].t.x, &v[b].t.x, &v[c].t.x};
    for (int axis = 0; axis < 3; ++axis) {
      // Each axis is solved as a plane over u and v, whose slopes are -w.y / w.x and -w.z / w.x.
      // With e = (2, 1, 0) and f = (0, 0, 1), w is (1, -2, 0): the axis grows by 2 per unit of u
      // and by 0 per unit of v.
      Vec3 e(pb[axis] - pa[axis], v[b].u - v[a].u, v[b].v - v[a].v);
      Vec3 f(pc[axis] - pa[axis], v[c].u - v[a].u, v[c].v - v[a].v);
      Vec3 w;
      Vec3Cross(&w, e, f);
      // w.x is twice the triangle's area in texture space; near zero there is no slope to divide
      // out. The negated test rejects NaN too.
      if (!(std::fabs(w.x) > 1e-12f)) continue;
      for (int k = 0; k < 3; ++k) {
        sAxes[k][axis] -= w.y / w.x;
        tAxes[k][axis] -= w.z / w.x;
      }
    }
  }
  for (BumpVertex& vertex : v) {
    vertex.s = normalised(vertex.s);
    vertex.t = normalised(vertex.t);
    Vec3Cross(&vertex.sxt, vertex.s, vertex.t);
    vertex.normal = normalised(vertex.normal);
    vertex.t = -vertex.t;
    // Mirrored mapping turns the product away from the surface, so it is brought back to the
    // normal's side.
    if (Vec3Dot(vertex.sxt, vertex.normal) < 0.0f) vertex.sxt = -vertex.sxt;
  }
  std::memcpy(vertexBytes, v.data(), n * sizeof(BumpVertex));
  indexBuffer->Unlock();
  vertexBuffer->Unlock();
  return 0;
}
