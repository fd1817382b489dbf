// The desert arena as the game shows it: its two models loaded from the generated files and
// drawn by the engine from the game's opening camera, the ground the board and its figures
// stand on, and the sunlight baked into its lightmap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "../core/SceneTestUtil.h"
#include "ContentTestUtil.h"
#include "Encoders.h"
#include "Image.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/HitInfo.h"
#include "core/StreamFile.h"
#include "render/CPMTemplate.h"

namespace {

constexpr UINT kWidth = 320, kHeight = 240;
const Vec3 kBoardCentre(-400, 10, 400);

int red(D3DCOLOR c) { return int(c >> 16 & 0xFF); }
int green(D3DCOLOR c) { return int(c >> 8 & 0xFF); }
int blue(D3DCOLOR c) { return int(c & 0xFF); }

class SandsArena : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    FileArchivesReset();
    content_test::LinkRunFolders();
    MakeScene();
    ASSERT_TRUE(scene->LoadEmptyLevel("sands"));
    ASSERT_TRUE(scene->SwitchLevel("sands"));
    level = scene->GetLevel();
    ground = Place("models\\sands");
    ground->GetTemplate()->SetUseStaticBuffers(false);
    backdrop = Place("models\\sands_backdrop");
    MakeDevice(kWidth, kHeight);
    scene->SetFOVAndClipPlanes(70, 10, 10000);
    FogParams& fog = scene->GetFog();
    fog = {true, 4000, 24000, 1, 226 / 255.0f, 196 / 255.0f, 150 / 255.0f};
    scene->SetBGColor(true, 0xE2C496);
  }
  void TearDown() override {
    SceneTest::TearDown();
    FileArchivesReset();
  }

  CTemplateObject* Place(const std::string& model) {
    CPMTemplate* loaded = scene->LoadTemplate(model, level, 0, true, false);
    EXPECT_NE(loaded, nullptr) << model;
    auto* object = new CTemplateObject();
    object->SetTemplate(loaded);
    object->EnableClipDistance(false);
    scene->AddObjectToLevel(object, level, true);
    level->ProcessPendingObjects(scene.get());
    return object;
  }

  // The orbit camera at its distance of 1,000, `pitch` below the horizontal, from White's side.
  std::vector<D3DCOLOR> View(float pitch, float yaw = 0) {
    Vec3 eye = kBoardCentre + Vec3(1000 * std::cos(pitch) * std::sin(yaw), 1000 * std::sin(pitch),
                                   -1000 * std::cos(pitch) * std::cos(yaw));
    scene->LookAt(eye, kBoardCentre, 0);
    scene->RenderFrame();
    std::vector<D3DCOLOR> pixels = ShownFrame();
    if (const char* folder = std::getenv("QOR_ARENA_PICTURES")) Save(pixels, folder, pitch, yaw);
    return pixels;
  }
  static void Save(const std::vector<D3DCOLOR>& pixels, const char* folder, float pitch, float yaw) {
    contentgen::Image image(kWidth, kHeight);
    for (UINT y = 0; y < kHeight; ++y)
      for (UINT x = 0; x < kWidth; ++x) {
        D3DCOLOR c = pixels[y * kWidth + x];
        image.At(int(x), int(y)) = {red(c) / 255.0f, green(c) / 255.0f, blue(c) / 255.0f, 1};
      }
    std::string name = std::string(folder) + "/sands_" + std::to_string(int(pitch * 100)) + "_" +
                       std::to_string(int(yaw * 100)) + ".png";
    std::ofstream(name, std::ios::binary) << contentgen::EncodePng(image);
  }
  static D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, UINT x, UINT y) { return pixels[y * kWidth + x]; }

  CLevel* level = nullptr;
  CTemplateObject* ground = nullptr;
  CTemplateObject* backdrop = nullptr;
};

TEST_F(SandsArena, TheGroundStaysWithinWhatTheCameraCanTestEveryFrame) {
  EXPECT_LE(ground->GetTemplate()->GetNumTriangles(), 15000u);
  EXPECT_GT(ground->GetTemplate()->GetNumTriangles(), 5000u);
}

TEST_F(SandsArena, EveryTextureAndTheLightmapAreFound) {
  EXPECT_NE(ground->GetTemplate()->GetLightmapTexture(), nullptr);
  EXPECT_EQ(backdrop->GetTemplate()->GetLightmapTexture(), nullptr);
  for (CTemplateObject* object : {ground, backdrop}) {
    CPMTemplate* model = object->GetTemplate();
    ASSERT_GT(model->GetNumMaterials(), 0u);
    for (uint32_t i = 0; i < model->GetNumMaterials(); ++i)
      EXPECT_NE(scene->FindTexture(model->GetTextureName(i)), nullptr) << model->GetTextureName(i);
  }
}

TEST_F(SandsArena, TheBoardRestsOnTheDaisJustBelowItsTop) {
  // Every square's middle, and its corners, reached from above.
  for (int file = 0; file <= 8; ++file)
    for (int rank = 0; rank <= 8; ++rank) {
      float x = -800 + file * 100.0f, z = rank * 100.0f;
      HitInfo hit;
      ASSERT_TRUE(ground->IntersectLine(hit, Vec3(x, 300, z), Vec3(x, -300, z))) << file << rank;
      EXPECT_NEAR(hit.point.y, -1, 0.5f) << file << rank;
    }
}

TEST_F(SandsArena, LowViewShowsSkyAboveAndSunlitSandBelow) {
  std::vector<D3DCOLOR> pixels = View(0.098f);
  D3DCOLOR sky = At(pixels, kWidth / 2, 2), ground = At(pixels, kWidth / 2, kHeight - 3);
  EXPECT_GT(blue(sky), red(sky)) << std::hex << sky;
  EXPECT_GT(red(ground), blue(ground) + 30) << std::hex << ground;
  EXPECT_GT(red(ground), 90) << std::hex << ground;
  // Not one flat colour: the dunes, the ruins and their shading show.
  int lightest = 0, darkest = 255;
  for (UINT y = kHeight / 2; y < kHeight; y += 4)
    for (UINT x = 0; x < kWidth; x += 4) {
      int r = red(At(pixels, x, y));
      lightest = std::max(lightest, r), darkest = std::min(darkest, r);
    }
  EXPECT_GT(lightest - darkest, 60);
}

TEST_F(SandsArena, TheOpeningViewLooksDownOnTheDaisAmongTheDunes) {
  for (float yaw : {0.0f, 1.6f, 3.1f, 4.7f}) {
    std::vector<D3DCOLOR> pixels = View(0.5236f, yaw);
    // The middle of the picture is the dais under the board, never the clear colour.
    D3DCOLOR middle = At(pixels, kWidth / 2, kHeight / 2);
    EXPECT_NE(middle & 0xFFFFFF, 0xE2C496u) << yaw;
    EXPECT_GT(red(middle), blue(middle)) << yaw;
  }
}

}  // namespace
