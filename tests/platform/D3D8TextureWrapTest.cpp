// Texture coordinate wrapping (D3DRS_WRAPn) on real pixels: a coordinate that runs from 0.8 to
// 0.2 across the screen goes the short way, through 1.0, so the two middle texels of a four-texel
// strip never show.
#include <algorithm>
#include <set>

#include "D3D8Fixture.h"

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;

// The four ways to submit the strip: from a vertex buffer, from vertex and index buffers, and the
// same two straight from memory.
enum class Draw { kPrimitive, kIndexed, kFromMemory, kIndexedFromMemory };

class D3D8TextureWrap : public D3D8Fixture {
 protected:
  // The base setup comes first because the device is needed from here on. Point filtering keeps
  // neighbouring texels from mixing, so the pixels can be compared as an exact set of colours.
  void SetUp() override {
    D3D8Fixture::SetUp();
    DrawFlat();
    ASSERT_EQ(device->CreateTexture(4, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const D3DCOLOR texels[4] = {kRed, kGreen, kBlue, kYellow};
    // The texture is a single row of four texels, so one copy fills it and the pitch plays no
    // part.
    std::copy(texels, texels + 4, static_cast<D3DCOLOR*>(locked.pBits));
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetVertexShader(kScreenFvf);
  }
  // The texture is unbound and released while the device still exists, ahead of the base teardown.
  void TearDown() override {
    device->SetTexture(0, nullptr);
    texture->Release();
    D3D8Fixture::TearDown();
  }

  // The screen as a strip of four corners, u 0.8 on the left and 0.2 on the right, behind two
  // unused vertices (the indexed draws find it through their base vertex).
  std::vector<ScreenVertex> Corners() const {
    const float size = float(kSize);
    return {{0, 0, 0, 1, 0, 0, 0},       {0, 0, 0, 1, 0, 0, 0},          {0, 0, 0.5f, 1, 0, 0.8f, 0.5f},
            {size, 0, 0.5f, 1, 0, 0.2f, 0.5f}, {0, size, 0.5f, 1, 0, 0.8f, 0.5f}, {size, size, 0.5f, 1, 0, 0.2f, 0.5f}};
  }

  // Draws the same two triangles by the chosen route and returns the draw call's result. lastIndex
  // replaces the fourth strip index and matters to the indexed routes alone.
  HRESULT DrawStrip(Draw draw, UINT lastIndex = 3) {
    std::vector<ScreenVertex> corners = Corners();
    // The leading 9 is a decoy: there are six vertices, so a draw that ignored its start index
    // would reach past them.
    const uint16_t indices[] = {9, 0, 1, 2, uint16_t(lastIndex)};  // the strip starts at index 1
    if (draw == Draw::kFromMemory) return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, &corners[2], sizeof(ScreenVertex));
    if (draw == Draw::kIndexedFromMemory)
      return device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, 4, 2, indices + 1, D3DFMT_INDEX16, &corners[2],
                                            sizeof(ScreenVertex));
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DIndexBuffer8* strip = nullptr;
    // EXPECT is used because an ASSERT cannot return from a function that yields an HRESULT.
    EXPECT_EQ(device->CreateVertexBuffer(UINT(corners.size() * sizeof(ScreenVertex)), 0, kScreenFvf, D3DPOOL_MANAGED,
                                         &vertices),
              D3D_OK);
    EXPECT_EQ(device->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &strip), D3D_OK);
    BYTE* data = nullptr;
    vertices->Lock(0, 0, &data, 0);
    std::copy_n(reinterpret_cast<const BYTE*>(corners.data()), corners.size() * sizeof(ScreenVertex), data);
    vertices->Unlock();
    strip->Lock(0, 0, &data, 0);
    std::copy_n(reinterpret_cast<const BYTE*>(indices), sizeof indices, data);
    strip->Unlock();
    device->SetStreamSource(0, vertices, sizeof(ScreenVertex));
    // Base vertex 2 turns indices 0 to 3 into vertices 2 to 5. The unindexed draw skips the same
    // two vertices through its start vertex.
    device->SetIndices(strip, 2);
    HRESULT result = draw == Draw::kPrimitive ? device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 2)
                                              : device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4, 1, 2);
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    vertices->Release();
    strip->Release();
    return result;
  }

  // The colours along the middle row.
  std::set<D3DCOLOR> MiddleRow() {
    // The set drops order and repeats, leaving just which colours appear in row kSize / 2.
    std::vector<D3DCOLOR> pixels = ReadBackBuffer();
    return std::set<D3DCOLOR>(pixels.begin() + kSize * (kSize / 2), pixels.begin() + kSize * (kSize / 2 + 1));
  }

  IDirect3DTexture8* texture = nullptr;
};

TEST_F(D3D8TextureWrap, AWrappedCoordinateCrossesTheSeamInEveryDraw) {
  // With wrapping, u goes from 0.8 up to 1.2: yellow until 1.0, then red. Without it, u falls from
  // 0.8 to 0.2 and passes through all four texels.
  const struct {
    DWORD wrap0, wrap1;
    std::set<D3DCOLOR> shown;
  } kCases[] = {
      {D3DWRAP_U, 0, {kYellow, kRed}},
      {D3DWRAP_U | D3DWRAP_V | D3DWRAP_W, 0, {kYellow, kRed}},
      {0, 0, {kYellow, kBlue, kGreen, kRed}},
      {D3DWRAP_V, 0, {kYellow, kBlue, kGreen, kRed}},  // v is the same everywhere; u runs the long way
      {0, D3DWRAP_U, {kYellow, kBlue, kGreen, kRed}},  // set 1 is not there
  };
  for (Draw draw : {Draw::kPrimitive, Draw::kIndexed, Draw::kFromMemory, Draw::kIndexedFromMemory}) {
    for (const auto& c : kCases) {
      // Both wrap states are written for each case, so nothing carries over from the case before.
      device->SetRenderState(D3DRS_WRAP0, c.wrap0);
      device->SetRenderState(D3DRS_WRAP1, c.wrap1);
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
      ASSERT_EQ(DrawStrip(draw), D3D_OK);
      EXPECT_EQ(MiddleRow(), c.shown) << "draw " << int(draw) << ", wrap " << c.wrap0 << "/" << c.wrap1;
    }
  }
}

TEST_F(D3D8TextureWrap, AnIndexPastTheVerticesIsRefusedAndDrawsNothing) {
  device->SetRenderState(D3DRS_WRAP0, D3DWRAP_U);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // Index 40 plus base vertex 2 asks for vertex 42 of six. It belongs to the second triangle
  // alone, so the black row below also shows that the valid first triangle was not drawn.
  EXPECT_EQ(DrawStrip(Draw::kIndexed, 40), D3DERR_INVALIDCALL);
  EXPECT_EQ(MiddleRow(), std::set<D3DCOLOR>{0xFF000000});
}

}  // namespace
