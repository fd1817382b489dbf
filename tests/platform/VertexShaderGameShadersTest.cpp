// The game's three vertex shaders (data/shaders) run on one vertex each, with the constants and
// vertex layouts the static-buffer draw path gives them.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "D3D8Fixture.h"
#include "platform/d3d8/VertexShaderTokens.h"
#include "platform/d3dx/D3DXMath.h"
#include "platform/d3dx/D3DXShader.h"

namespace {

// The 80-byte tangent-space vertex and the 32-byte plain one.
struct BumpVertex {
  float position[3], normal[3], reserved[3], uv[2], s[3], t[3], sCrossT[3];
};
struct PlainVertex {
  float position[3], normal[3], uv[2];
};
static_assert(sizeof(BumpVertex) == 80 && sizeof(PlainVertex) == 32);

const DWORD kBumpDeclaration[] = {
    D3DVSD_STREAM(0),
    D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT3),
    D3DVSD_REG(3, D3DVSDT_FLOAT2), D3DVSD_REG(5, D3DVSDT_FLOAT3), D3DVSD_REG(6, D3DVSDT_FLOAT3),
    D3DVSD_REG(4, D3DVSDT_FLOAT3), D3DVSD_END()};
const DWORD kPlainDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT3),
                                   D3DVSD_REG(2, D3DVSDT_FLOAT2), D3DVSD_END()};

constexpr UINT kTexels = 64;

std::string readText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class VertexShaderGameShaders : public D3D8Fixture {
 protected:
  void SetUp() override {
    D3D8Fixture::SetUp();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // World: scale 2, then move by 1 along x; view: identity; projection: 16 x 16 units.
    D3DXMATRIX scale, move;
    D3DXMatrixScaling(&scale, 2, 2, 2);
    D3DXMatrixTranslation(&move, 1, 0, 0);
    world = scale * move;
    D3DXMatrixIdentity(&view);
    D3DXMatrixOrthoLH(&projection, 16, 16, 0, 20);
    CreateCoordinateTexture();
  }
  void TearDown() override {
    if (texture) texture->Release();
    D3D8Fixture::TearDown();
  }

  // Texel (x, y) holds red 4x and green 4y, so a sampled colour names its texel.
  void CreateCoordinateTexture() {
    ASSERT_EQ(device->CreateTexture(kTexels, kTexels, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < kTexels; ++y)
      for (UINT x = 0; x < kTexels; ++x)
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
            D3DCOLOR_ARGB(255, 4 * x, 4 * y, 0);
    texture->UnlockRect(0);
  }

  DWORD Shader(const char* file, const DWORD* declaration) {
    std::string text = readText(std::string(QOR_DATA_DIR) + "/shaders/" + file);
    LPD3DXBUFFER code = nullptr;
    EXPECT_EQ(D3DXAssembleShader(text.data(), UINT(text.size()), 0, nullptr, &code, nullptr), S_OK) << file;
    DWORD handle = 0;
    if (code) {
      EXPECT_EQ(device->CreateVertexShader(declaration, static_cast<DWORD*>(code->GetBufferPointer()), &handle, 0),
                D3D_OK);
      code->Release();
    }
    return handle;
  }

  void SetMatrix(UINT first, const D3DXMATRIX& m) {
    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &m);
    device->SetVertexShaderConstant(first, &transposed, 4);
  }
  void SetConstant(UINT index, float x, float y, float z, float w) {
    const float value[4] = {x, y, z, w};
    device->SetVertexShaderConstant(index, value, 1);
  }

  // Draws the vertex as a point, once sampling the texture with the coordinate set `set` and
  // once showing the diffuse output; answers (texture colour, diffuse colour) at the pixel.
  std::pair<D3DCOLOR, D3DCOLOR> DrawPoint(const void* vertex, UINT stride, UINT x, UINT y, DWORD set = 0) {
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, set);
    D3DCOLOR seen[2];
    for (DWORD argument : {D3DTA_TEXTURE, D3DTA_DIFFUSE}) {
      device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      device->SetTextureStageState(0, D3DTSS_COLORARG1, argument);
      device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      device->SetTextureStageState(0, D3DTSS_ALPHAARG1, argument);
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
      device->BeginScene();
      EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, vertex, stride), D3D_OK);
      device->EndScene();
      std::vector<D3DCOLOR> pixels = ReadBackBuffer();
      seen[argument == D3DTA_DIFFUSE] = pixels[y * kSize + x];
      int lit = 0;
      for (D3DCOLOR pixel : pixels) lit += pixel != 0;
      EXPECT_EQ(lit, 1) << "the point covers one pixel";
    }
    return {seen[0], seen[1]};
  }

  // The colour of the texel that texture coordinates at texel centres (tx + 0.5, ty + 0.5) / 64 pick.
  static D3DCOLOR Texel(UINT tx, UINT ty) { return D3DCOLOR_ARGB(255, 4 * tx, 4 * ty, 0); }

  void SetCausticsConstants() {
    SetConstant(0, 0, 0, 0, 0);
    SetConstant(1, 1, 0.5f, 0.2f, 0.05f);
    SetMatrix(4, world * view * projection);
    SetMatrix(8, world * view);
    SetMatrix(12, world);
    SetConstant(19, 0, 0.6f, 0.8f, 0);  // towards the light, object space
    SetConstant(21, 0.8f, 0.4f, 0.2f, 1);
    const float fogEnd = 41;
    SetConstant(23, 0.5f, fogEnd, 1 / (fogEnd - 1), 1.0f / 128);
    // Scale and drift chosen so that the coordinates land on texel centres.
    SetConstant(24, 1.0f / 16, 1.0f / 16, 0.5f / kTexels, 0.5f / kTexels);
  }

  D3DXMATRIX world, view, projection;
  IDirect3DTexture8* texture = nullptr;
};

}  // namespace

// A vertex at (1, 2, 5) lands at world (3, 4, 10), clip (3/8, 1/2, 1/2): pixel (11, 4).

TEST_F(VertexShaderGameShaders, BumpShaderPassesTheUvAndTheTangentSpaceLight) {
  DWORD shader = Shader("dot3_directional.vsh", kBumpDeclaration);
  SetConstant(1, 1, 1, 1, 255);
  SetMatrix(2, world * view * projection);
  SetMatrix(6, world * view);
  SetMatrix(13, world);
  SetConstant(18, 0.5f, 0.5f, 0.5f, 0.35f);
  SetConstant(21, 0.6f, 0, 0.8f, 1000);  // towards the light, world space
  device->SetVertexShader(shader);
  BumpVertex vertex = {{1, 2, 5}, {0, 0, 1}, {0, 0, 0}, {20.5f / kTexels, 40.5f / kTexels},
                       {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  auto [sampled, diffuse] = DrawPoint(&vertex, sizeof vertex, 11, 4);
  EXPECT_EQ(sampled, Texel(20, 40));
  // In the (S, T, S x T) frame the light is (0.6, 0, 0.8), packed as 0.5 L + 0.5.
  EXPECT_TRUE(ColourNear(diffuse, D3DCOLOR_ARGB(255, 204, 128, 230), 1));
  EXPECT_EQ(DrawPoint(&vertex, sizeof vertex, 11, 4, 1).first, Texel(20, 40)) << "the second stage's set";
}

TEST_F(VertexShaderGameShaders, CausticsOnPlainVerticesFollowWorldPositionLightAndDepth) {
  DWORD shader = Shader("caust2.vsh", kPlainDeclaration);
  SetCausticsConstants();
  device->SetVertexShader(shader);
  PlainVertex vertex = {{1, 2, 5}, {0, 1, 0}, {0.9f, 0.9f}};
  auto [sampled, diffuse] = DrawPoint(&vertex, sizeof vertex, 11, 4);
  // (x + y / 2, z + y / 2) = (5, 12), / 16, plus half a texel.
  EXPECT_EQ(sampled, Texel(20, 48));
  // (N . L + 0.05) x (1 - view depth 10 / 40) = 0.4875 of the strength.
  EXPECT_TRUE(ColourNear(diffuse, D3DCOLOR_ARGB(124, 99, 50, 25), 1));
}

TEST_F(VertexShaderGameShaders, CausticsOnBumpVerticesTakeTheTangentFrameNormal) {
  DWORD shader = Shader("caust.vsh", kBumpDeclaration);
  SetCausticsConstants();
  device->SetVertexShader(shader);
  // The normal slot says otherwise: the shader reads S x T.
  BumpVertex vertex = {{1, 2, 5}, {1, 0, 0}, {0, 0, 0}, {0.9f, 0.9f}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
  auto [sampled, diffuse] = DrawPoint(&vertex, sizeof vertex, 11, 4);
  EXPECT_EQ(sampled, Texel(20, 48));
  EXPECT_TRUE(ColourNear(diffuse, D3DCOLOR_ARGB(124, 99, 50, 25), 1));
}

TEST_F(VertexShaderGameShaders, BumpDeclarationFeedsRegistersOutOfOrder) {
  const std::string text = "vs.1.1\nmov oPos, v0\nmov oD0.x, v5.x\nmov oD0.y, v6.y\nmov oD0.z, v4.z\n";
  LPD3DXBUFFER code = nullptr;
  ASSERT_EQ(D3DXAssembleShader(text.data(), UINT(text.size()), 0, nullptr, &code, nullptr), S_OK);
  DWORD shader = 0;
  ASSERT_EQ(device->CreateVertexShader(kBumpDeclaration, static_cast<DWORD*>(code->GetBufferPointer()), &shader, 0),
            D3D_OK);
  code->Release();
  device->SetVertexShader(shader);
  // The fifth element (first after the uv) is v5, the sixth v6, the seventh v4.
  BumpVertex vertex = {{0, 0, 0.5f}, {}, {}, {}, {0.2f, 0, 0}, {0, 0.4f, 0}, {0, 0, 0.6f}};
  auto diffuse = DrawPoint(&vertex, sizeof vertex, 8, 8).second;
  EXPECT_TRUE(ColourNear(diffuse, D3DCOLOR_ARGB(255, 51, 102, 153), 1));
}
