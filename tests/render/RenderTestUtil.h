#pragma once
// A scene with a 16 x 16 headless device in a fresh working directory, texture files written by
// hand, and drawing and reading back screen-space rectangles.
#include <cstdint>
#include <string>
#include <vector>

#include "../core/SceneTestUtil.h"
#include "../platform/D3D8Fixture.h"
#include "core/StreamFile.h"
#include "core/Vec3.h"

class RenderTest : public SceneTest {
 protected:
  static constexpr UINT kSize = 16;

  void SetUp() override {
    SceneTest::SetUp();
    FileArchivesReset();
    MakeScene();
    MakeDevice(kSize, kSize);
    device = scene->GetDevice();
  }
  void TearDown() override {
    if (device) {
      device->SetStreamSource(0, nullptr, 0);
      for (DWORD stage = 0; stage < 4; ++stage) device->SetTexture(stage, nullptr);
    }
    SceneTest::TearDown();
    FileArchivesReset();
  }

  D3DCOLOR Pixel(UINT x, UINT y) { return BackBuffer()[y * kSize + x]; }
  void Clear(D3DCOLOR colour) { device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0); }

  // A rectangle in back-buffer pixels, texture coordinates 0..1 across it, without the depth
  // test and with the stage states the caller set.
  void DrawRect(float x0, float y0, float x1, float y1, D3DCOLOR colour = 0xFFFFFFFF) {
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    ScreenVertex v[4] = {{x0, y0, 0.5f, 1, colour, 0, 0},
                         {x1, y0, 0.5f, 1, colour, 1, 0},
                         {x1, y1, 0.5f, 1, colour, 1, 1},
                         {x0, y1, 0.5f, 1, colour, 0, 1}};
    device->SetVertexShader(kScreenFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(ScreenVertex)), D3D_OK);
  }
  // The whole back buffer showing stage 0's texture alone.
  void DrawTextureStage() {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    DrawRect(0, 0, float(kSize), float(kSize));
  }

  // An upright square of side 2 x half about (x, y) at depth z, queued as two transparent
  // triangles of a level material.
  void QueueSquare(int16_t material, int32_t kind, float x, float y, float half, float z = 0.4f) {
    const Vec3 corners[4] = {Vec3(x - half, y - half, z), Vec3(x + half, y - half, z), Vec3(x + half, y + half, z),
                             Vec3(x - half, y + half, z)};
    scene->ReserveSortedVertices(2);
    for (const int* triangle : {kFirstTriangle, kSecondTriangle}) {
      TransparentVertex* v = scene->AllocSortedTriangle(material, kind, 0xFFFFFFFF);
      for (int i = 0; i < 3; ++i) v[i].position = corners[triangle[i]];
      scene->AddSortedTriangle();
    }
  }

  IDirect3DDevice8* device = nullptr;

 private:
  static constexpr int kFirstTriangle[3] = {0, 1, 2};
  static constexpr int kSecondTriangle[3] = {0, 2, 3};
};

// The colour channels alone: what is left in the back buffer's alpha is no part of the picture.
inline ::testing::AssertionResult RgbNear(D3DCOLOR actual, D3DCOLOR expected) {
  return ColourNear(actual | 0xFF000000, expected | 0xFF000000, 2);
}

// A 32-bit TGA of one colour (0xAARRGGBB).
inline std::string Tga(int width, int height, D3DCOLOR colour) {
  std::string file(18, '\0');
  file[2] = 2;
  file[12] = char(width), file[13] = char(width >> 8);
  file[14] = char(height), file[15] = char(height >> 8);
  file[16] = 32, file[17] = 8;
  for (int i = 0; i < width * height; ++i)
    file += std::string{char(colour), char(colour >> 8), char(colour >> 16), char(colour >> 24)};
  return file;
}

// A DDS of A8R8G8B8 pixels, one colour per face: a 1 x 1 cube map with six, a 2-D map with one.
inline std::string Dds(const std::vector<D3DCOLOR>& faces) {
  bool cube = faces.size() == 6;
  const uint32_t header[32] = {0x20534444, 124, 0x1007, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000,
                               cube ? 0x1008u : 0x1000u, cube ? 0xFE00u : 0u, 0, 0, 0};
  std::string file(reinterpret_cast<const char*>(header), sizeof header);
  for (D3DCOLOR colour : faces) file.append(reinterpret_cast<const char*>(&colour), 4);
  return file;
}
