// What a draw takes from state set between draws: the vertex streams, and the user clip planes
// switched on and off.
#include <cstring>

#include "D3D8Fixture.h"

namespace {

struct ColouredVertex {  // XYZ | DIFFUSE
  float x, y, z;
  D3DCOLOR colour;
};
constexpr DWORD kColouredFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class D3D8DrawInputs : public D3D8Fixture {
 protected:
  void SetUp() override {
    D3D8Fixture::SetUp();
    DrawFlat();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetVertexShader(kColouredFvf);
  }
  void TearDown() override {
    device->SetStreamSource(0, nullptr, 0);
    D3D8Fixture::TearDown();
  }

  // A quad over the whole back buffer in one colour.
  IDirect3DVertexBuffer8* Quad(D3DCOLOR colour) {
    IDirect3DVertexBuffer8* buffer = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(4 * sizeof(ColouredVertex), D3DUSAGE_WRITEONLY, kColouredFvf,
                                         D3DPOOL_MANAGED, &buffer),
              D3D_OK);
    ColouredVertex quad[4] = {{-1, -1, 0.5f, colour}, {-1, 1, 0.5f, colour}, {1, 1, 0.5f, colour},
                              {1, -1, 0.5f, colour}};
    BYTE* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    std::memcpy(data, quad, sizeof quad);
    buffer->Unlock();
    return buffer;
  }
  void Draw(IDirect3DVertexBuffer8* buffer) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetStreamSource(0, buffer, sizeof(ColouredVertex));
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  }
};

TEST_F(D3D8DrawInputs, EachDrawReadsTheStreamSetBeforeIt) {
  IDirect3DVertexBuffer8* red = Quad(0xFFFF0000);
  IDirect3DVertexBuffer8* green = Quad(0xFF00FF00);
  Draw(red);
  EXPECT_EQ(Pixel(8, 8), 0xFFFF0000u);
  Draw(green);
  EXPECT_EQ(Pixel(8, 8), 0xFF00FF00u);
  // A buffer made after one was freed may get its GL name: it is still read.
  device->SetStreamSource(0, nullptr, 0);
  red->Release();
  IDirect3DVertexBuffer8* blue = Quad(0xFF0000FF);
  Draw(blue);
  EXPECT_EQ(Pixel(8, 8), 0xFF0000FFu);
  // After a draw from memory the stream is set again.
  ColouredVertex white[4] = {{-1, -1, 0.5f, 0xFFFFFFFF}, {-1, 1, 0.5f, 0xFFFFFFFF}, {1, 1, 0.5f, 0xFFFFFFFF},
                             {1, -1, 0.5f, 0xFFFFFFFF}};
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, white, sizeof(ColouredVertex));
  Draw(green);
  EXPECT_EQ(Pixel(8, 8), 0xFF00FF00u);
  device->SetStreamSource(0, nullptr, 0);
  green->Release();
  blue->Release();
}

TEST_F(D3D8DrawInputs, AUserClipPlaneCutsOnlyWhileItIsOn) {
  IDirect3DVertexBuffer8* red = Quad(0xFFFF0000);
  const float keepRight[4] = {1, 0, 0, 0};
  device->SetClipPlane(0, keepRight);
  for (DWORD enabled : {1u, 0u, 1u}) {
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, enabled);
    Draw(red);
    EXPECT_EQ(Pixel(2, 8), enabled ? 0xFF000000u : 0xFFFF0000u) << enabled;
    EXPECT_EQ(Pixel(13, 8), 0xFFFF0000u) << enabled;
  }
  device->SetStreamSource(0, nullptr, 0);
  red->Release();
}

}  // namespace
