// D3DX meshes: the sphere, creation, adjacency, optimisation, cloning and subset drawing.
#include <cstring>
#include <vector>

#include "D3D8Fixture.h"
#include "platform/d3dx/D3DXMath.h"
#include "platform/d3dx/ID3DXMesh.h"

namespace {

struct ColouredVertex {  // XYZ | DIFFUSE
  float x, y, z;
  D3DCOLOR colour;
};
constexpr DWORD kColouredFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class D3DXMesh : public D3D8Fixture {
 protected:
  void SetUp() override {
    D3D8Fixture::SetUp();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTexture(0, nullptr);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &identity);
  }

  // Two quads side by side in clip space, left in subset 1 (red), right in subset 2 (green),
  // each corner its own vertex, plus one vertex no face uses.
  ID3DXMesh* TwoQuads() {
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXCreateMeshFVF(4, 9, D3DXMESH_SYSTEMMEM, kColouredFvf, device, &mesh), D3D_OK);
    const ColouredVertex vertices[9] = {
        {-1, 1, 0.5f, 0xFFFF0000}, {0, 1, 0.5f, 0xFFFF0000},  {-1, -1, 0.5f, 0xFFFF0000}, {0, -1, 0.5f, 0xFFFF0000},
        {0, 1, 0.5f, 0xFF00FF00},  {1, 1, 0.5f, 0xFF00FF00},  {0, -1, 0.5f, 0xFF00FF00},  {1, -1, 0.5f, 0xFF00FF00},
        {5, 5, 5, 0},
    };
    // The green quad's faces come first; each quad shares its diagonal.
    const WORD indices[12] = {4, 5, 6, 6, 5, 7, 0, 1, 2, 2, 1, 3};
    const DWORD attributes[4] = {2, 2, 1, 1};
    BYTE* data = nullptr;
    mesh->LockVertexBuffer(0, &data);
    std::memcpy(data, vertices, sizeof vertices);
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(0, &data);
    std::memcpy(data, indices, sizeof indices);
    mesh->UnlockIndexBuffer();
    DWORD* attributeData = nullptr;
    mesh->LockAttributeBuffer(0, &attributeData);
    std::memcpy(attributeData, attributes, sizeof attributes);
    mesh->UnlockAttributeBuffer();
    return mesh;
  }
};

}  // namespace

TEST_F(D3DXMesh, SphereIsClosedAndFacesOutwards) {
  ID3DXMesh* sphere = nullptr;
  LPD3DXBUFFER adjacency = nullptr;
  ASSERT_EQ(D3DXCreateSphere(device, 1.0f, 8, 8, &sphere, &adjacency), D3D_OK);
  EXPECT_EQ(sphere->GetNumVertices(), 8u * 7 + 2);
  EXPECT_EQ(sphere->GetNumFaces(), 2u * 8 * 7);
  EXPECT_EQ(sphere->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL));
  // Closed: every edge has a face on each side.
  const DWORD* neighbours = static_cast<const DWORD*>(adjacency->GetBufferPointer());
  for (DWORD i = 0; i < sphere->GetNumFaces() * 3; ++i) ASSERT_NE(neighbours[i], D3DX_NO_NEIGHBOUR) << i;
  adjacency->Release();
  // Front faces are clockwise seen from outside: in a left-handed frame their
  // (p1 - p0) x (p2 - p0) points away from the centre.
  BYTE* vertices = nullptr;
  BYTE* indices = nullptr;
  sphere->LockVertexBuffer(D3DLOCK_READONLY, &vertices);
  sphere->LockIndexBuffer(D3DLOCK_READONLY, &indices);
  auto position = [&](WORD index) { return *reinterpret_cast<const D3DXVECTOR3*>(vertices + index * 24); };
  for (DWORD face = 0; face < sphere->GetNumFaces(); ++face) {
    const WORD* corner = reinterpret_cast<const WORD*>(indices) + face * 3;
    D3DXVECTOR3 p0 = position(corner[0]), e1 = position(corner[1]) - p0, e2 = position(corner[2]) - p0, n;
    D3DXVec3Cross(&n, &e1, &e2);
    D3DXVECTOR3 centroid = (p0 + position(corner[1]) + position(corner[2])) / 3;
    ASSERT_GT(D3DXVec3Dot(&n, &centroid), 0) << "face " << face;
  }
  sphere->UnlockIndexBuffer();
  sphere->UnlockVertexBuffer();
  // Seen from outside with Direct3D's default culling, the sphere covers the middle.
  D3DXMATRIX view, projection;
  D3DXVECTOR3 eye(0, 0, -3), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1, 0.5f, 10);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device->BeginScene();
  EXPECT_EQ(sphere->DrawSubset(0), D3D_OK);
  device->EndScene();
  EXPECT_EQ(Pixel(8, 8), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(sphere->Release(), 0u);
}

TEST_F(D3DXMesh, SubsetsDrawOnlyTheirFaces) {
  ID3DXMesh* mesh = TwoQuads();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device->BeginScene();
  EXPECT_EQ(mesh->DrawSubset(1), D3D_OK);
  EXPECT_EQ(mesh->DrawSubset(7), D3D_OK) << "an empty subset draws nothing";
  device->EndScene();
  EXPECT_EQ(Pixel(3, 8), 0xFFFF0000u);
  EXPECT_EQ(Pixel(12, 8), 0xFF000000u);
  mesh->Release();
}

TEST_F(D3DXMesh, AdjacencyFromIndicesOrFromWeldedPositions) {
  ID3DXMesh* mesh = TwoQuads();
  DWORD shared[12], welded[12];
  ASSERT_EQ(mesh->ConvertPointRepsToAdjacency(nullptr, shared), D3D_OK);
  // By indices each quad's two faces meet only across their diagonal.
  EXPECT_EQ(shared[1], 1u);  // face 0 edge (5, 6)
  EXPECT_EQ(shared[3], 0u);  // face 1 edge (6, 5)
  EXPECT_EQ(shared[2], D3DX_NO_NEIGHBOUR);
  ASSERT_EQ(mesh->GenerateAdjacency(0.01f, welded), D3D_OK);
  // Welded, the quads also meet along x = 0: green face 0's edge (6, 4) and red face 3's (1, 3).
  EXPECT_EQ(welded[2], 3u);
  EXPECT_EQ(welded[3 * 3 + 1], 0u);
  mesh->Release();
}

TEST_F(D3DXMesh, OptimizeCompactsSortsAndReportsItsRemaps) {
  ID3DXMesh* mesh = TwoQuads();
  DWORD adjacency[12], adjacencyOut[12], faceRemap[4];
  mesh->GenerateAdjacency(0, adjacency);
  LPD3DXBUFFER vertexRemap = nullptr;
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE, adjacency,
                                  adjacencyOut, faceRemap, &vertexRemap),
            D3D_OK);
  EXPECT_EQ(mesh->GetNumVertices(), 8u) << "the unused vertex is gone";
  EXPECT_EQ(faceRemap[0], 2u);  // subset 1 first, in its old order
  EXPECT_EQ(faceRemap[1], 3u);
  EXPECT_EQ(faceRemap[2], 0u);
  DWORD* attributes = nullptr;
  mesh->LockAttributeBuffer(0, &attributes);
  EXPECT_EQ(attributes[0], 1u);
  EXPECT_EQ(attributes[3], 2u);
  mesh->UnlockAttributeBuffer();
  // Vertices in order of first use: the red quad's first.
  const DWORD* oldOf = static_cast<const DWORD*>(vertexRemap->GetBufferPointer());
  EXPECT_EQ(vertexRemap->GetBufferSize(), 8u * sizeof(DWORD));
  EXPECT_EQ(oldOf[0], 0u);
  EXPECT_EQ(oldOf[4], 4u);
  vertexRemap->Release();
  EXPECT_EQ(adjacencyOut[1], 1u) << "the red diagonal, renumbered";
  // The optimised mesh draws the same.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device->BeginScene();
  mesh->DrawSubset(1);
  mesh->DrawSubset(2);
  device->EndScene();
  EXPECT_EQ(Pixel(3, 8), 0xFFFF0000u);
  EXPECT_EQ(Pixel(12, 8), 0xFF00FF00u);
  mesh->Release();
}

TEST_F(D3DXMesh, CloneKeepsTheComponentsBothFormatsHave) {
  ID3DXMesh* mesh = TwoQuads();
  ID3DXMesh* same = nullptr;
  ID3DXMesh* positions = nullptr;
  ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_WRITEONLY, kColouredFvf, device, &same), D3D_OK);
  ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_MANAGED, D3DFVF_XYZ, device, &positions), D3D_OK);
  EXPECT_EQ(same->GetNumFaces(), 4u);
  EXPECT_EQ(positions->GetNumBytesPerVertex(), 12u);
  BYTE* data = nullptr;
  positions->LockVertexBuffer(0, &data);
  const float* p = reinterpret_cast<const float*>(data);
  EXPECT_EQ(p[3 * 5], 1.0f);  // vertex 5 at (1, 1, 0.5)
  EXPECT_EQ(p[3 * 5 + 2], 0.5f);
  positions->UnlockVertexBuffer();
  mesh->Release();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device->BeginScene();
  same->DrawSubset(2);
  device->EndScene();
  EXPECT_EQ(Pixel(12, 8), 0xFF00FF00u) << "the clone outlives its source";
  same->Release();
  positions->Release();
}
