/*
 * Builds one sphere as static vertex and index buffers and draws it as an indexed triangle strip.
 * CreateDeviceObjects fills both from a temporary CSphereMesh, Draw binds them, and
 * ReleaseDeviceObjects drops them and zeroes the counts. Until a creation succeeds, Draw submits
 * nothing and returns 0.
 */
#include "effects/CPlanetMesh.h"

#include <vector>

#include "effects/EffectDevice.h"
#include "render/CSphereMesh.h"

namespace {

// Field order must match kFvf, and the size is the stride Draw passes: 12 + 12 + 8 = 32 bytes.
struct PlanetVertex {
  Vec3 position;
  Vec3 normal;
  float u, v;
};
static_assert(sizeof(PlanetVertex) == 32);

constexpr char kTag[] = "tlPlanet";

}  // namespace

CPlanetMesh::~CPlanetMesh() { ReleaseDeviceObjects(); }

void CPlanetMesh::ReleaseDeviceObjects() {
  ReleaseInterface(m_vertexBuffer);
  ReleaseInterface(m_indexBuffer);
  m_vertexCount = m_primitiveCount = 0;
}

bool CPlanetMesh::CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) {
  ReleaseDeviceObjects();
  CSphereMesh sphere;
  sphere.SetRadius(20.0f);
  sphere.SetTessellation(16, 16, 0, 16);
  std::vector<Vec3> positions = sphere.BuildPositions();
  std::vector<Vec3> normals = sphere.BuildNormals();
  std::vector<SphereTexCoord> uv = sphere.BuildTexCoords(true);
  std::vector<PlanetVertex> vertices(positions.size());
  for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = {positions[i], normals[i], uv[i].u, uv[i].v};
  m_vertexBuffer = CreateStaticVertexBuffer(device, scene, kTag, vertices, kFvf, 0);
  m_indexBuffer = CreateStripIndexBuffer(device, scene, kTag, sphere, &m_primitiveCount);
  // One buffer without the other cannot be drawn, so a half-made pair is released and the counts
  // go back to 0.
  if (!HasBuffers()) {
    ReleaseDeviceObjects();
    return false;
  }
  m_vertexCount = UINT(vertices.size());
  return true;
}

int32_t CPlanetMesh::Draw(IDirect3DDevice8* device) {
  if (!HasBuffers()) return 0;
  device->SetStreamSource(0, m_vertexBuffer, sizeof(PlanetVertex));
  device->SetIndices(m_indexBuffer, 0);
  device->SetVertexShader(kFvf);
  device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, m_vertexCount, 0, m_primitiveCount);
  return int32_t(m_primitiveCount);
}
