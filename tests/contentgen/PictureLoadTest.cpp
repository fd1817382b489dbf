// The generated full-screen pictures through the picture control, as the splash and the menu
// show them: decoded through the engine's streams, tiled on the device and drawn pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../core/SceneTestUtil.h"
#include "ContentTestUtil.h"
#include "gui/CGUIManager.h"
#include "gui/GUIPicture.h"

namespace {

class GeneratedPictures : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    std::filesystem::create_directory_symlink(content_test::RunDirectory() / "Textures", root / "Textures");
    MakeScene();
    // The device has the size of the pictures, so one texel can fall on exactly one pixel.
    MakeDevice(1024, 768);
  }

  std::vector<D3DCOLOR> Draw(GUIPicture& picture) {
    IDirect3DDevice8* device = scene->GetDevice();
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    SetGUIRenderStates(device);
    // Point sampling takes texels unblended; a smoothing filter could mix neighbours and spoil the
    // exact comparison.
    SetStage0Filters(device, D3DTEXF_POINT);
    picture.Render(device, scene.get(), nullptr);
    device->EndScene();
    return BackBuffer();
  }
};

TEST_F(GeneratedPictures, EveryPictureShowsFullScreenAsItsFileHoldsIt) {
  std::vector<std::filesystem::path> files = content_test::GeneratedFiles(content_test::RunDirectory(), ".jpg");
  ASSERT_GE(files.size(), 3u);
  for (const auto& file : files) {
    std::string path = file.string();
    std::replace(path.begin(), path.end(), '/', '\\');
    uint32_t width = 0, height = 0;
    std::unique_ptr<uint32_t[]> decoded;
    ASSERT_TRUE(LoadPictureFile(path.c_str(), width, height, decoded)) << path;
    ASSERT_EQ(width, 1024u) << path;
    ASSERT_EQ(height, 768u) << path;

    GUIPicture picture(path.c_str(), D3DFMT_R8G8B8);
    picture.SetPos(0, 0);
    picture.SetSize(1024, 768);
    std::vector<D3DCOLOR> pixels = Draw(picture);
    int wrong = 0, distinct = 0;
    // Every seventh pixel each way gives 110 rows of 147 samples, enough to meet a misplaced tile
    // without comparing all 786432 pixels.
    for (int y = 0; y < 768; y += 7)
      for (int x = 0; x < 1024; x += 7) {
        // The decoded picture holds its bottom row first, so screen row 0 is compared with stored
        // row 767. The back buffer's alpha is forced to opaque, while the stored pixel is taken as
        // it is and must already be opaque.
        D3DCOLOR shown = pixels[size_t(y) * 1024 + x] | 0xFF000000, stored = decoded[size_t(767 - y) * 1024 + x];
        wrong += shown != stored;
        // Counts samples that differ from the one seven pixels to their left. A picture of one
        // flat colour would match its file perfectly yet count 0 here.
        distinct += x > 0 && shown != (pixels[size_t(y) * 1024 + x - 7] | 0xFF000000);
      }
    EXPECT_EQ(wrong, 0) << path;
    EXPECT_GT(distinct, 1000) << path << " is no picture";
  }
}

}  // namespace
