// The grid's drawing: every frame its tops and walls go straight into the scene's dynamic
// buffer of 32-byte vertices, in batches of whole triangles.
#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

#include "core/DynamicVertexBuffer.h"
#include "core/qorScene.h"
#include "editor/CFloorGrid.h"
#include "render/CTexture.h"
#include "render/MaterialParams.h"
#include "render/StaticVertex.h"

namespace {
// The scene's dynamic buffer of position, normal and one texture coordinate pair.
constexpr int kGridBuffer = 2;
}  // namespace

// Triangles gathered into the locked buffer and drawn whenever it is full.
class CFloorGrid::Batch {
 public:
  Batch(IDirect3DDevice8* device, DynamicVertexBuffer* buffer)
      : m_device(device), m_buffer(buffer), m_size(buffer->GetCapacity() - buffer->GetCapacity() % 3) {}
  ~Batch() { Flush(); }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  void Begin() {
    m_device->SetVertexShader(kPlainVertexFvf);
    m_device->SetStreamSource(0, m_buffer->GetBuffer(), sizeof(PlainVertex));
  }
  // Corners clockwise as seen from the front.
  void Triangle(const PlainVertex& a, const PlainVertex& b, const PlainVertex& c) {
    if (!Reserve()) return;
    m_vertices[m_used++] = a;
    m_vertices[m_used++] = b;
    m_vertices[m_used++] = c;
    ++m_triangles;
  }
  void Quad(const PlainVertex corners[4]) {
    Triangle(corners[0], corners[1], corners[2]);
    Triangle(corners[0], corners[2], corners[3]);
  }
  void Flush() {
    if (!m_vertices) return;
    m_buffer->Unlock();
    if (m_used > 0) m_device->DrawPrimitive(D3DPT_TRIANGLELIST, m_start, m_used / 3);
    m_vertices = nullptr;
    m_used = 0;
  }
  int32_t TakeTriangles() { return std::exchange(m_triangles, 0); }

 private:
  bool Reserve() {
    if (m_vertices && m_used < m_size) return true;
    Flush();
    m_vertices = static_cast<PlainVertex*>(m_buffer->Lock(m_size, &m_start));
    return m_vertices != nullptr;
  }

  IDirect3DDevice8* m_device;
  DynamicVertexBuffer* m_buffer;
  UINT m_size;
  UINT m_start = 0;
  UINT m_used = 0;
  PlainVertex* m_vertices = nullptr;
  int32_t m_triangles = 0;
};

int32_t CFloorGrid::Render(IDirect3DDevice8* device, qorScene* scene) {
  DynamicVertexBuffer* buffer = scene->GetDynamicVB(kGridBuffer);
  if (!buffer || !buffer->GetBuffer()) return 0;
  scene->SetMatrix(qorScene::kMatrixWorld, Matrix4());
  scene->ApplyTransforms(device);
  if (scene->GetPassFlags() & 2) {
    device->SetRenderState(D3DRS_LIGHTING, scene->IsSkyDomeEnabled());
    if (scene->IsSkyDomeEnabled()) device->LightEnable(0, TRUE);
  }
  int32_t drawn = 0;
  Batch batch(device, buffer);
  if (m_topTexture) {
    SetPassStates(device, scene, m_topTexture, m_topMaterial);
    drawn += RenderTops(batch);
  }
  if (m_sideTexture) {
    SetPassStates(device, scene, m_sideTexture, m_sideMaterial);
    drawn += RenderWalls(batch);
  }
  return drawn;
}

void CFloorGrid::SetPassStates(IDirect3DDevice8* device, qorScene* scene, CTexture* texture,
                               const MaterialParams* block) {
  if (!(scene->GetPassFlags() & 1)) return;
  DWORD maxLevel = 0;
  if (block) {
    device->SetMaterial(&block->material);
    const BOOL specular = block->material.Power > 0.0f;
    device->SetRenderState(D3DRS_SPECULARENABLE, specular);
    device->SetRenderState(D3DRS_LOCALVIEWER, specular);
    maxLevel = static_cast<DWORD>(block->maxMipLevel);
  }
  // The one bias of all textured drawing is the "default" block's.
  DWORD bias = 0;
  if (const MaterialParams* system = scene->FindMaterial("default")) std::memcpy(&bias, &system->mipMapLodBias, sizeof bias);
  device->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, maxLevel);
  device->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, bias);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
  for (auto [op, first, second] : {std::tuple{D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2},
                                   std::tuple{D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2}}) {
    device->SetTextureStageState(0, op, D3DTOP_MODULATE);
    device->SetTextureStageState(0, first, D3DTA_TEXTURE);
    device->SetTextureStageState(0, second, D3DTA_CURRENT);
    device->SetTextureStageState(1, op, D3DTOP_DISABLE);
  }
  if (!texture->Bind(device, 0)) device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
}

int32_t CFloorGrid::RenderTops(Batch& batch) {
  batch.Begin();
  const Vec3 up(0.0f, 1.0f, 0.0f);
  for (uint32_t r = 0; r < m_rows; ++r) {
    const float z0 = m_origin.z + static_cast<float>(r) * m_cellSize, z1 = z0 + m_cellSize;
    for (uint32_t c = 0; c < m_columns; ++c) {
      const float x0 = m_origin.x + static_cast<float>(c) * m_cellSize, x1 = x0 + m_cellSize;
      const float y = m_heights[CellIndex(c, r)] + m_origin.y;
      const PlainVertex nearLeft{Vec3(x0, y, z0), up, 0, 1}, farLeft{Vec3(x0, y, z1), up, 0, 0};
      const PlainVertex nearRight{Vec3(x1, y, z0), up, 1, 1}, farRight{Vec3(x1, y, z1), up, 1, 0};
      batch.Triangle(nearLeft, farLeft, nearRight);
      batch.Triangle(farLeft, farRight, nearRight);
    }
  }
  batch.Flush();
  return batch.TakeTriangles();
}

int32_t CFloorGrid::RenderWalls(Batch& batch) {
  batch.Begin();
  RenderWallLines(batch, true);
  RenderWallLines(batch, false);
  batch.Flush();
  return batch.TakeTriangles();
}

float CFloorGrid::StoredOrBase(uint32_t line, uint32_t lines, size_t index) const {
  return line < lines ? m_heights[index] : 0.0f;
}

// Lines of constant z (cells along x, rows as lines) or of constant x (cells along z). The
// scratch array holds the heights of the line before, 0 before the first, so every change of
// height between neighbours, and between a border cell and the base, gets its wall.
void CFloorGrid::RenderWallLines(Batch& batch, bool cellsAlongX) {
  const uint32_t lines = cellsAlongX ? m_rows : m_columns, cells = cellsAlongX ? m_columns : m_rows;
  std::fill(m_scratch.begin(), m_scratch.begin() + cells, 0.0f);
  for (uint32_t line = 0; line <= lines; ++line) {
    const float across = (cellsAlongX ? m_origin.z : m_origin.x) + static_cast<float>(line) * m_cellSize;
    for (uint32_t cell = 0; cell < cells; ++cell) {
      const size_t index = cellsAlongX ? CellIndex(cell, line) : CellIndex(line, cell);
      const float previous = m_scratch[cell] + m_origin.y;
      const float current = StoredOrBase(line, lines, index) + m_origin.y;
      if (current != previous) {
        const float start = (cellsAlongX ? m_origin.x : m_origin.z) + static_cast<float>(cell) * m_cellSize;
        EmitWall(batch, cellsAlongX, across, start, previous, current);
      }
      if (line < lines) m_scratch[cell] = m_heights[index];
    }
  }
}

// One wall quad at `across` over the cell from `start`, facing the lower side: +z (or +x) when
// the cell of the new line is no higher than the one before.
void CFloorGrid::EmitWall(Batch& batch, bool cellsAlongX, float across, float start, float previous, float current) {
  const float facing = current <= previous ? 1.0f : -1.0f;
  const float top = std::max(previous, current), bottom = std::min(previous, current);
  const float v = (top - bottom) / m_cellSize;
  // The end of the cell on the viewer's left as the front of the wall is seen.
  const bool endOnLeft = cellsAlongX == (facing > 0.0f);
  const float left = endOnLeft ? start + m_cellSize : start, right = endOnLeft ? start : start + m_cellSize;
  auto at = [&](float along, float y) { return cellsAlongX ? Vec3(along, y, across) : Vec3(across, y, along); };
  const Vec3 normal = cellsAlongX ? Vec3(0.0f, 0.0f, facing) : Vec3(facing, 0.0f, 0.0f);
  const PlainVertex corners[4] = {{at(left, top), normal, 0, 0},
                                  {at(right, top), normal, 1, 0},
                                  {at(right, bottom), normal, 1, v},
                                  {at(left, bottom), normal, 0, v}};
  batch.Quad(corners);
}
