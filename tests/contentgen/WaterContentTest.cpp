// The water's generated pictures as the engine reads them: every bump frame turned into slopes
// that never wrap, an animation that loops, and the textures and caustic frames found.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "../core/SceneTestUtil.h"
#include "ContentTestUtil.h"
#include "core/CLevel.h"
#include "core/StreamFile.h"
#include "effects/qorWater.h"
#include "platform/d3dx/D3DXTexture.h"
#include "render/CTexture.h"
#include "render/MaterialParams.h"
#include "script/CScriptSystem.h"

namespace {

// FileArchivesReset runs before the run folders are linked and once more after the scene is gone,
// so archives registered by one test are not still there in the next.
class WaterContent : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    FileArchivesReset();
    content_test::LinkRunFolders();
  }
  void TearDown() override {
    SceneTest::TearDown();
    FileArchivesReset();
  }

  // The grey levels of a bump frame, top row first.
  std::vector<int> Heights(int frame, UINT& size) {
    char path[48];
    std::snprintf(path, sizeof path, "bumpmap/bumpmap%02d_bump.tga", frame);
    std::string bytes = ReadFile(path);
    IDirect3DTexture8* texture = nullptr;
    // Whatever pixel format the file has, the loader converts it to A8R8G8B8, so each pixel is
    // four bytes. System memory lets the CPU lock it, and the single mip level is the one read
    // below.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(scene->GetDevice(), bytes.data(), UINT(bytes.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              D3D_OK)
        << path;
    std::vector<int> heights;
    if (!texture) return heights;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    size = desc.Width;
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    // Rows are stepped by Pitch, which may be larger than 4 * Width. Only the first byte of a
    // pixel, its blue, is taken; in a grey picture the other two colours equal it.
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x)
        heights.push_back(static_cast<const uint8_t*>(locked.pBits)[y * locked.Pitch + 4 * x]);
    texture->UnlockRect(0);
    texture->Release();
    return heights;
  }
};

TEST_F(WaterContent, TheBumpFramesGiveSlopesThatFitEightBitsAndLoopOverASecond) {
  MakeScene();
  ASSERT_TRUE(scene->LoadEmptyLevel("sea"));
  ASSERT_TRUE(scene->SwitchLevel("sea"));
  MakeDevice(64, 64);
  qorWater* water = scene->GetLevelWater();
  for (int frame = 0; frame < qorWater::kBumpFrames; ++frame) EXPECT_NE(water->GetBumpFrame(frame), nullptr) << frame;
  EXPECT_NE(scene->GetSetting("EMBM"), "false");

  std::vector<std::vector<int>> frames;
  UINT size = 0;
  for (int frame = 0; frame < qorWater::kBumpFrames; ++frame) {
    frames.push_back(Heights(frame, size));
    ASSERT_EQ(size, 128u);
    const std::vector<int>& h = frames.back();
    int steepest = 0, low = 255, high = 0;
    for (UINT y = 0; y < size; ++y)
      for (UINT x = 0; x < size; ++x) {
        // The slope at a pixel is the difference of its two neighbours, across and down. The
        // picture tiles, so neighbours wrap: at x = 0 the left one is (0 + 128 - 1) % 128 = 127.
        // Adding size first keeps the unsigned index from passing below zero.
        steepest = std::max({steepest, std::abs(h[y * size + (x + size - 1) % size] - h[y * size + (x + 1) % size]),
                             std::abs(h[((y + size - 1) % size) * size + x] - h[((y + 1) % size) * size + x])});
        low = std::min(low, h[y * size + x]);
        high = std::max(high, h[y * size + x]);
      }
    // A signed byte ends at 127, so a difference of 130 would be stored as -126.
    EXPECT_LE(steepest, 127) << "frame " << frame << ": a slope past 127 reads as the opposite one";
    EXPECT_GT(high - low, 60) << "frame " << frame;
  }
  // From the last frame back to the first is one step like any other.
  auto change = [&](int a, int b) {
    // Mean change per pixel in grey levels, so the limits below don't depend on the picture's
    // size.
    double sum = 0;
    for (size_t i = 0; i < frames[a].size(); ++i) sum += std::abs(frames[a][i] - frames[b][i]);
    return sum / frames[a].size();
  };
  EXPECT_GT(change(0, 1), 0.5);
  EXPECT_LT(change(25, 0), 2 * change(0, 1));
  // Frame 13 is half a cycle from frame 0. Were the frames nearly alike, the loop would close
  // smoothly and yet hardly move; this catches that.
  EXPECT_GT(change(0, 13), 2 * change(25, 0));
}

TEST_F(WaterContent, TheOceanFoamAndCausticTexturesAreFound) {
  // The texture lives only for this expression: it is loaded, asked whether it is empty, and
  // dropped.
  auto found = [](const std::string& directory, const std::string& name) {
    return !CTexture(directory, name, 1).IsEmpty();
  };
  EXPECT_TRUE(found(".\\Textures\\", "water\\ocean"));
  EXPECT_TRUE(found(".\\Textures\\", "water\\foam"));
  // Both folders must hold the full set, caust00 to caust31; a failure prints the frame's name.
  for (int frame = 0; frame < 32; ++frame) {
    char name[16];
    std::snprintf(name, sizeof name, "caust%02d", frame);
    EXPECT_TRUE(found(".\\textures\\", std::string("caustlow\\") + name)) << name;
    EXPECT_TRUE(found(".\\Textures\\Caust\\", name)) << name;
  }
}

TEST_F(WaterContent, TheShippedMaterialsGiveTheWaterItsHighlight) {
  // RunFile is given a path relative to the run folder, so the scripts must be copied there first.
  std::filesystem::copy(std::filesystem::path(QOR_DATA_DIR) / "scripts", "scripts", std::filesystem::copy_options::recursive);
  MakeScene();
  scene->GetScriptSystem()->RunFile(scene.get(), "scripts\\Materials.lua");
  const MaterialParams* water = scene->FindMaterial("water1");
  ASSERT_NE(water, nullptr);
  EXPECT_GT(water->material.Specular.r, 0.5f);
  EXPECT_GT(water->material.Power, 1.0f);
  EXPECT_GT(water->material.Diffuse.b, water->material.Diffuse.r) << "blue water";
}

}  // namespace
