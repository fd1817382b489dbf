// The arenas as the game shows them: each one's models loaded from the generated files and
// drawn by the engine from the game's orbit camera, the floor the board and its figures stand
// on, its light baked into its lightmap, and what makes each one itself.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "../core/SceneTestUtil.h"
#include "Arenas.h"
#include "ContentTestUtil.h"
#include "Encoders.h"
#include "Image.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/HitInfo.h"
#include "core/StreamFile.h"
#include "effects/tlSkyDome.h"
#include "render/CPMTemplate.h"

namespace {

constexpr UINT kWidth = 320, kHeight = 240;
const Vec3 kBoardCentre(-400, 10, 400);
constexpr float kPi = 3.14159265f;

int red(D3DCOLOR c) { return int(c >> 16 & 0xFF); }
int green(D3DCOLOR c) { return int(c >> 8 & 0xFF); }
int blue(D3DCOLOR c) { return int(c & 0xFF); }

// The orbit camera's eye `distance` from the board's middle, turned `yaw` from behind White and
// `pitch` up.
Vec3 orbitEye(float pitch, float yaw, float distance = 1000) {
  return kBoardCentre + Vec3(std::cos(pitch) * std::sin(yaw), std::sin(pitch), -std::cos(pitch) * std::cos(yaw)) * distance;
}

// An arena's level model, its backdrop and its painted sky where it has them, in an empty level
// of the arena's name, under the fog its script sets.
class Arena : public SceneTest, public ::testing::WithParamInterface<const char*> {
 protected:
  virtual std::string Level() const { return GetParam(); }

  void SetUp() override {
    SceneTest::SetUp();
    FileArchivesReset();
    content_test::LinkRunFolders();
    MakeScene();
    const std::string level = Level();
    ASSERT_TRUE(scene->LoadEmptyLevel(level.c_str()));
    ASSERT_TRUE(scene->SwitchLevel(level.c_str()));
    ground = Place("models\\" + level);
    ASSERT_NE(ground, nullptr);
    ground->GetTemplate()->SetUseStaticBuffers(false);
    for (const char* part : {"_backdrop", "_sky"})
      if (FileExists("models\\" + level + part + ".pm")) scenery.push_back(Place("models\\" + level + part));
    // An arena that paints no sky of its own stands under the scene's, made with the device.
    const bool sceneSky = !FileExists("models\\" + level + "_sky.pm");
    scene->EnableSkyDome(sceneSky);
    MakeDevice(kWidth, kHeight);
    scene->SetFOVAndClipPlanes(70, 10, 10000);
    if (sceneSky) {
      ASSERT_TRUE(WaitForSky());
    }
  }
  void TearDown() override {
    SceneTest::TearDown();
    FileArchivesReset();
  }

  // Updates the scene's sky until its first colours are handed over; false after ten seconds.
  bool WaitForSky() {
    tlSkyDome* sky = scene->GetSkyDome();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sky->GetPassCount() < 1) {
      if (std::chrono::steady_clock::now() > until) return false;
      sky->Update(scene.get());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  static bool FileExists(const std::string& path) {
    StreamFile* file = FileOpen(path.c_str(), "rb");
    if (file) FileClose(file);
    return file != nullptr;
  }
  CTemplateObject* Place(const std::string& model) {
    CPMTemplate* loaded = scene->LoadTemplate(model, scene->GetLevel(), 0, true, false);
    if (!loaded) return nullptr;
    auto* object = new CTemplateObject();
    object->SetTemplate(loaded);
    object->EnableClipDistance(false);
    scene->AddObjectToLevel(object, scene->GetLevel(), true);
    scene->GetLevel()->ProcessPendingObjects(scene.get());
    return object;
  }
  void Fog(int r, int g, int b, float start, float end) {
    scene->GetFog() = {true, start, end, 1, float(r) / 255, float(g) / 255, float(b) / 255};
    scene->SetBGColor(true, D3DCOLOR(r << 16 | g << 8 | b));
  }

  std::vector<D3DCOLOR> View(float pitch, float yaw = 0) {
    scene->LookAt(orbitEye(pitch, yaw), kBoardCentre, 0);
    scene->RenderFrame();
    std::vector<D3DCOLOR> pixels = ShownFrame();
    if (const char* folder = std::getenv("QOR_ARENA_PICTURES")) Save(pixels, folder, pitch, yaw);
    return pixels;
  }
  void Save(const std::vector<D3DCOLOR>& pixels, const char* folder, float pitch, float yaw) const {
    contentgen::Image image(kWidth, kHeight);
    for (UINT y = 0; y < kHeight; ++y)
      for (UINT x = 0; x < kWidth; ++x) {
        D3DCOLOR c = pixels[y * kWidth + x];
        image.At(int(x), int(y)) = {red(c) / 255.0f, green(c) / 255.0f, blue(c) / 255.0f, 1};
      }
    std::string name = std::string(folder) + "/" + Level() + "_" + std::to_string(int(pitch * 100)) + "_" +
                       std::to_string(int(yaw * 100)) + ".png";
    std::ofstream(name, std::ios::binary) << contentgen::EncodePng(image);
  }
  static D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, UINT x, UINT y) { return pixels[y * kWidth + x]; }
  // Whether the segment from the board's middle to the point meets the level model, as the
  // camera's pull-in tests it.
  bool Blocks(const Vec3& to) const {
    HitInfo hit;
    return ground->IntersectLine(hit, kBoardCentre, to);
  }

  CTemplateObject* ground = nullptr;
  std::vector<CTemplateObject*> scenery;
};

INSTANTIATE_TEST_SUITE_P(Built, Arena, ::testing::ValuesIn(contentgen::BuiltArenas()));

TEST_P(Arena, TheLevelModelStaysWithinWhatTheCameraCanTestEveryFrame) {
  EXPECT_LE(ground->GetTemplate()->GetNumTriangles(), 15000u);
  EXPECT_GT(ground->GetTemplate()->GetNumTriangles(), 5000u);
}

TEST_P(Arena, EveryTextureAndTheLightmapAreFound) {
  EXPECT_NE(ground->GetTemplate()->GetLightmapTexture(), nullptr);
  std::vector<CTemplateObject*> all = scenery;
  all.push_back(ground);
  for (CTemplateObject* object : all) {
    CPMTemplate* model = object->GetTemplate();
    if (object != ground) {
      EXPECT_EQ(model->GetLightmapTexture(), nullptr) << model->GetName();
    }
    ASSERT_GT(model->GetNumMaterials(), 0u);
    for (uint32_t i = 0; i < model->GetNumMaterials(); ++i)
      EXPECT_NE(scene->FindTexture(model->GetTextureName(i)), nullptr) << model->GetTextureName(i);
  }
}

TEST_P(Arena, TheBoardRestsOnTheFloorJustBelowItsTop) {
  // Every square's middle, and its corners, reached from above.
  for (int file = 0; file <= 8; ++file)
    for (int rank = 0; rank <= 8; ++rank) {
      float x = -800 + file * 100.0f, z = rank * 100.0f;
      HitInfo hit;
      ASSERT_TRUE(ground->IntersectLine(hit, Vec3(x, 300, z), Vec3(x, -300, z))) << file << rank;
      EXPECT_NEAR(hit.point.y, contentgen::ArenaBoardHeight(GetParam()) - 1, 0.5f) << file << rank;
    }
}

// The opening camera looks from behind White at the board, whose floor fills the picture's
// middle however the camera turns; nowhere does it look through the scenery to the clear colour.
TEST_P(Arena, EveryViewFromTheOrbitShowsTheArenaAroundTheBoard) {
  const D3DCOLOR clear = 0xFF00FF;
  scene->SetBGColor(true, clear);
  for (float yaw : {0.0f, 1.6f, 3.1f, 4.7f}) {
    std::vector<D3DCOLOR> pixels = View(0.5236f, yaw);
    long holes = 0;
    for (D3DCOLOR c : pixels) holes += (c & 0xFFFFFF) == clear;
    EXPECT_EQ(holes, 0) << yaw;
    // A lit floor, never black.
    D3DCOLOR middle = At(pixels, kWidth / 2, kHeight / 2);
    EXPECT_GT(red(middle) + green(middle) + blue(middle), 40) << yaw;
  }
}

class SandsArena : public Arena {
  std::string Level() const override { return "sands"; }
};

TEST_F(SandsArena, LowViewShowsSkyAboveAndSunlitSandBelow) {
  Fog(226, 196, 150, 4000, 24000);
  std::vector<D3DCOLOR> pixels = View(0.098f);
  D3DCOLOR sky = At(pixels, kWidth / 2, 2), sand = At(pixels, kWidth / 2, kHeight - 3);
  EXPECT_GT(blue(sky), red(sky)) << std::hex << sky;
  EXPECT_GT(red(sand), blue(sand) + 30) << std::hex << sand;
  EXPECT_GT(red(sand), 90) << std::hex << sand;
  // Not one flat colour: the dunes, the ruins and their shading show.
  int lightest = 0, darkest = 255;
  for (UINT y = kHeight / 2; y < kHeight; y += 4)
    for (UINT x = 0; x < kWidth; x += 4) {
      int r = red(At(pixels, x, y));
      lightest = std::max(lightest, r), darkest = std::min(darkest, r);
    }
  EXPECT_GT(lightest - darkest, 60);
}

class RuinArena : public Arena {
  std::string Level() const override { return "ruin"; }
};

// Columns stand round the floor on both sides and at the far end, tall and pale, and above
// them the sky is grey with cloud.
TEST_F(RuinArena, BrokenColonnadesStandRoundTheFloorUnderGreyClouds) {
  // Rays out from beside the board at a column's height, one every 20 units along a side.
  auto standing = [this](const Vec3& along, const Vec3& out, float height) {
    int met = 0;
    for (float s = -500; s <= 500; s += 20) {
      HitInfo hit;
      Vec3 start = Vec3(-400, height, 400) + along * s;
      met += ground->IntersectLine(hit, start, start + out * 1100);
    }
    return met;
  };
  EXPECT_GE(standing(Vec3(0, 0, 1), Vec3(1, 0, 0), 300), 6) << "the colonnade on one side";
  EXPECT_GE(standing(Vec3(0, 0, 1), Vec3(-1, 0, 0), 300), 6) << "and on the other";
  EXPECT_GE(standing(Vec3(1, 0, 0), Vec3(0, 0, 1), 450), 3) << "and beyond Black's rank";
  Fog(174, 182, 188, 3000, 22000);
  std::vector<D3DCOLOR> pixels = View(0.05f);
  for (UINT x = 0; x < kWidth; x += 40) {
    D3DCOLOR sky = At(pixels, x, 1);
    int most = std::max({red(sky), green(sky), blue(sky)}), least = std::min({red(sky), green(sky), blue(sky)});
    EXPECT_LT(most - least, 50) << std::hex << sky;  // grey, not blue
    EXPECT_GT(least, 90) << std::hex << sky;
  }
}

class GorgeArena : public Arena {
  std::string Level() const override { return "moria"; }
};

// The walls stand within the camera's orbit on both sides, so that the camera is pulled in
// before them, but clear of the board's edge and of the opening camera behind White; they are
// blue.
TEST_F(GorgeArena, BlueWallsCloseInOnBothSidesWithinTheCamerasOrbit) {
  for (float yaw : {kPi / 2, 3 * kPi / 2})
    for (float pitch : {0.1f, 0.3f, 0.5f}) EXPECT_TRUE(Blocks(orbitEye(pitch, yaw))) << yaw << " " << pitch;
  EXPECT_FALSE(Blocks(orbitEye(0.5225f, 0))) << "the opening camera stands clear";
  EXPECT_FALSE(Blocks(orbitEye(0.5225f, kPi))) << "and so does Black's";
  for (float side : {-1.0f, 1.0f}) EXPECT_FALSE(Blocks(kBoardCentre + Vec3(side * 560, 0, 0))) << side;
  Fog(96, 116, 150, 1500, 14000);
  std::vector<D3DCOLOR> pixels = View(0.3f, kPi / 2);
  D3DCOLOR wall = At(pixels, kWidth / 2, kHeight / 4);
  EXPECT_GT(blue(wall), red(wall) + 25) << std::hex << wall;
}

class IceLavaArena : public Arena {
  std::string Level() const override { return "icelava"; }
};

// From the opening camera the ice of White's half lies pale blue before the board, and beyond
// Black's rank the lava glows orange among black rock.
TEST_F(IceLavaArena, IceBeforeWhiteAndGlowingLavaBeyondBlack) {
  Fog(118, 112, 124, 3000, 20000);
  std::vector<D3DCOLOR> pixels = View(0.5225f);
  D3DCOLOR ice = At(pixels, kWidth / 2, kHeight - 8);
  EXPECT_GT(blue(ice), red(ice) + 20) << std::hex << ice;
  EXPECT_GT(blue(ice), 150) << std::hex << ice;
  long glowing = 0, dark = 0;
  for (UINT y = 0; y < kHeight / 3; ++y)
    for (UINT x = 0; x < kWidth; ++x) {
      D3DCOLOR c = At(pixels, x, y);
      glowing += red(c) > 190 && green(c) > 50 && green(c) < 200 && blue(c) < 100;
      dark += red(c) + green(c) + blue(c) < 150;
    }
  EXPECT_GT(glowing, 200) << "lava";
  EXPECT_GT(dark, 2000) << "basalt";
  EXPECT_GE(ground->GetTemplate()->GetNumHelpers(), 3u) << "the vents the script raises embers from";
}

class CaveArena : public Arena {
  std::string Level() const override { return "cave"; }
};

// A closed cave: no line from the board leaves it, the camera's whole orbit lies inside, and its
// light is the torches' warm light; the torches are named points of the model.
TEST_F(CaveArena, AClosedVaultLitByTorchesRoundTheBoard) {
  for (float yaw = 0; yaw < 2 * kPi; yaw += kPi / 8)
    for (float pitch : {0.1f, 0.6f, 1.2f}) {
      EXPECT_TRUE(Blocks(orbitEye(pitch, yaw, 6000))) << yaw << " " << pitch;
      HitInfo hit;
      Vec3 eye = orbitEye(pitch, yaw);
      if (ground->IntersectLine(hit, kBoardCentre, eye)) {
        EXPECT_GT((hit.point - kBoardCentre).Length(), 700) << yaw;
      }
    }
  EXPECT_TRUE(Blocks(kBoardCentre + Vec3(0, 6000, 0))) << "the vault";
  CPMTemplate* model = ground->GetTemplate();
  int torches = 0;
  for (uint32_t i = 0; i < model->GetNumHelpers(); ++i) torches += std::string(model->GetHelpers()[i].name).rfind("torch", 0) == 0;
  EXPECT_GE(torches, 8);
  Fog(22, 15, 10, 1400, 5200);
  std::vector<D3DCOLOR> pixels = View(0.3f);
  D3DCOLOR floor = At(pixels, kWidth / 2, kHeight - 4);
  EXPECT_GT(red(floor), blue(floor) + 15) << std::hex << floor;
}

class DesertTwoArena : public Arena {
  std::string Level() const override { return "desert"; }
};

// Far beyond Black's rank, out of the camera's reach, pyramids stand higher than any dune; the
// sky over them is the dusk's, rose rather than blue, and the sand before them warm.
TEST_F(DesertTwoArena, PyramidsFarBeyondBlacksRankUnderADuskSky) {
  int met = 0;
  for (float x = -2400; x <= 1600; x += 100) {
    HitInfo hit;
    const Vec3 start(x, 600, 2000);
    if (ground->IntersectLine(hit, start, start + Vec3(0, 0, 4000))) {
      EXPECT_GT(hit.point.z, 3000) << x;
      ++met;
    }
  }
  EXPECT_GE(met, 8);
  for (float pitch : {0.1f, 0.5f}) EXPECT_FALSE(Blocks(orbitEye(pitch, kPi))) << pitch;
  Fog(176, 140, 140, 3000, 22000);
  std::vector<D3DCOLOR> pixels = View(0.05f);
  for (UINT x = 20; x < kWidth; x += 60) {
    D3DCOLOR sky = At(pixels, x, 2);
    EXPECT_GT(red(sky), blue(sky) - 25) << std::hex << sky;
    EXPECT_GT(red(sky), green(sky)) << std::hex << sky;
  }
  D3DCOLOR sand = At(pixels, 20, kHeight - 3);
  EXPECT_GT(red(sand), blue(sand) + 20) << std::hex << sand;
}

class SkyIslandsArena : public Arena {
  std::string Level() const override { return "skyfly"; }
};

// The island floats: beyond its rim nothing lies below but the cloud far down, and under the
// board its rock hangs deep; other islands drift round it beyond the camera's reach.
TEST_F(SkyIslandsArena, AnIslandAfloatOverCloudWithOthersDriftingRoundIt) {
  for (float angle = 0; angle < 2 * kPi; angle += kPi / 6) {
    const Vec3 beyond = kBoardCentre + Vec3(std::cos(angle), 0, std::sin(angle)) * 1800;
    HitInfo hit;
    EXPECT_FALSE(ground->IntersectLine(hit, beyond + Vec3(0, 200, 0), beyond - Vec3(0, 2500, 0))) << angle;
  }
  HitInfo hit;
  ASSERT_TRUE(ground->IntersectLine(hit, kBoardCentre - Vec3(0, 2500, 0), kBoardCentre - Vec3(0, 100, 0)));
  EXPECT_LT(hit.point.y, -1200) << "the root's tip";
  int islets = 0;
  for (float angle = 0; angle < 2 * kPi; angle += kPi / 36) {
    const Vec3 out(std::cos(angle), 0, std::sin(angle));
    islets += ground->IntersectLine(hit, kBoardCentre + out * 2000 + Vec3(0, 300, 0), kBoardCentre + out * 6000 + Vec3(0, 300, 0));
  }
  EXPECT_GE(islets, 3);
  for (float pitch : {0.1f, 0.5f})
    for (float yaw = 0; yaw < 2 * kPi; yaw += kPi / 4) EXPECT_FALSE(Blocks(orbitEye(pitch, yaw))) << pitch << " " << yaw;
}

class OceanArena : public Arena {
  std::string Level() const override { return "ocean"; }
};

// A low island: round the board's terrace the sand stays a few units above the sea's level, 0,
// out to the camera's whole orbit, whose pull-in it never triggers; beyond, the beach runs down
// under the sea every way, and palms stand on the dunes.
TEST_F(OceanArena, ALowIslandWhoseBeachRunsDownUnderTheSeaEveryWay) {
  const float board = contentgen::ArenaBoardHeight("ocean");
  for (float angle = 0; angle < 2 * kPi; angle += kPi / 12) {
    const Vec3 out(std::cos(angle), 0, std::sin(angle));
    float lowest = INFINITY;
    for (float reach = 600; reach <= 1100; reach += 50) {
      HitInfo hit;
      const Vec3 at = kBoardCentre + out * reach;
      ASSERT_TRUE(ground->IntersectLine(hit, at + Vec3(0, 800, 0), at - Vec3(0, 300, 0))) << angle << " " << reach;
      lowest = std::min(lowest, hit.point.y);
    }
    EXPECT_GT(lowest, board - 2) << angle << ": the sand by the terrace";
    HitInfo hit;
    const Vec3 offshore = kBoardCentre + out * 2200;
    ASSERT_TRUE(ground->IntersectLine(hit, offshore + Vec3(0, 300, 0), offshore - Vec3(0, 300, 0))) << angle;
    EXPECT_LT(hit.point.y, -40) << angle << ": the sea bed";
  }
  for (float pitch : {0.1f, 0.5225f, 1.5f})
    for (float yaw = 0; yaw < 2 * kPi; yaw += kPi / 4) EXPECT_FALSE(Blocks(orbitEye(pitch, yaw))) << pitch << " " << yaw;
  int palms = 0;
  for (float angle = 0; angle < 2 * kPi; angle += kPi / 90) {
    HitInfo hit;
    const Vec3 out(std::cos(angle), 0, std::sin(angle));
    palms += ground->IntersectLine(hit, kBoardCentre + out * 900 + Vec3(0, 250, 0), kBoardCentre + out * 1500 + Vec3(0, 250, 0));
  }
  EXPECT_GE(palms, 5) << "trunks on the dunes";
}

}  // namespace
