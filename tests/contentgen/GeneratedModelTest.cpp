// The generated figures and board through the engine's model loader and off-screen device:
// each figure stands in its square within its triangle budget, the two sides read apart by
// their colours and every figure by its outline; the board lies where the board object and the
// clicks expect it, a1 dark.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "../core/SceneTestUtil.h"
#include "ContentTestUtil.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/HitInfo.h"
#include "core/StringUtil.h"
#include "render/CPMTemplate.h"
#include "render/CTexture.h"
#include "render/MaterialParams.h"
#include "script/CScriptSystem.h"

namespace {

const char* const kWhite[6] = {"pawn", "dwarf", "pegasus", "elf", "queen", "king"};
const char* const kBlack[6] = {"skeleton", "golem", "werewolf", "vampire", "witch", "necromancer"};

// A scene with an off-screen device in a working directory that shows the generated files.
class GeneratedModels : public SceneTest {
 protected:
  static constexpr UINT kWidth = 96, kHeight = 128;

  void SetUp() override {
    SceneTest::SetUp();
    content_test::LinkRunFolders();
    MakeScene();
    ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
    ASSERT_TRUE(scene->SwitchLevel("arena"));
    MakeDevice(kWidth, kHeight);
  }
  void TearDown() override {
    objects.clear();
    SceneTest::TearDown();
  }

  CPMTemplate* Model(const std::string& name) {
    CPMTemplate* model = scene->LoadTemplate("models\\" + name, scene->GetLevel(), 0, true, false);
    if (!model) return nullptr;
    scene->GetLevel()->ProcessPendingObjects(scene.get());
    // Its materials find their textures when the level's device objects are made.
    EXPECT_TRUE(scene->CreateDeviceObjectsAll());
    return model;
  }
  CTemplateObject* Object(CPMTemplate* model) {
    objects.push_back(std::make_unique<CTemplateObject>());
    objects.back()->SetTemplate(model);
    EXPECT_TRUE(objects.back()->CreateDeviceObjects(scene->GetDevice(), scene.get()));
    return objects.back().get();
  }
  // The object drawn alone on black from the eye.
  std::vector<D3DCOLOR> Shoot(CTemplateObject* object, const Vec3& eye, const Vec3& target, float fov) {
    IDirect3DDevice8* device = scene->GetDevice();
    scene->SetFOVAndClipPlanes(fov, 1, 5000);
    scene->LookAt(eye, target, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    object->Render(device, scene.get());
    return BackBuffer();
  }
  static float Luminance(D3DCOLOR c) {
    return (0.3f * float((c >> 16) & 255) + 0.59f * float((c >> 8) & 255) + 0.11f * float(c & 255)) / 255;
  }

  std::vector<std::unique_ptr<CTemplateObject>> objects;
};

TEST_F(GeneratedModels, EveryFigureStandsInItsSquareWithinItsBudget) {
  for (int side = 0; side < 2; ++side)
    for (const char* name : side == 0 ? kWhite : kBlack) {
      SCOPED_TRACE(name);
      CPMTemplate* model = Model(name);
      ASSERT_NE(model, nullptr);
      // Fixed meshes: a level of detail would drop the vertices the animations move.
      EXPECT_TRUE(model->IsFixedMesh());
      EXPECT_GE(model->GetNumTriangles(), 1000u);
      EXPECT_LE(model->GetNumTriangles(), 3000u);
      const Vec3 &low = model->GetBoxMin(), &high = model->GetBoxMax();
      EXPECT_NEAR(low.y, 0.0f, 0.5f);
      EXPECT_GE(high.y, 60.0f);
      EXPECT_LE(high.y, 135.0f);
      for (float extent : {low.x, high.x, low.z, high.z}) EXPECT_LE(std::fabs(extent), 50.0f);
      ASSERT_EQ(model->GetNumMaterials(), 1u);
      EXPECT_EQ(std::string(model->GetMaterials()[0].texture), std::string("figure_") + name);
      EXPECT_FALSE(CTexture(".\\Textures\\", model->GetMaterials()[0].texture, 1).IsEmpty());
    }
}

TEST_F(GeneratedModels, TheSidesReadApartAndEveryFigureByItsOutline) {
  struct Look {
    std::string name;
    std::vector<bool> front, side;
    float brightness = 0;
  };
  std::vector<Look> looks;
  for (int side = 0; side < 2; ++side)
    for (const char* name : side == 0 ? kWhite : kBlack) {
      CTemplateObject* figure = Object(Model(name));
      Look look{name, {}, {}, 0};
      int covered = 0;
      for (D3DCOLOR c : Shoot(figure, Vec3(0, 65, 330), Vec3(0, 65, 0), 30)) {
        look.front.push_back((c & 0xFFFFFF) != 0);
        if ((c & 0xFFFFFF) != 0) look.brightness += Luminance(c), ++covered;
      }
      for (D3DCOLOR c : Shoot(figure, Vec3(330, 65, 0), Vec3(0, 65, 0), 30)) look.side.push_back((c & 0xFFFFFF) != 0);
      ASSERT_GT(covered, 200) << name;
      look.brightness /= float(covered);
      looks.push_back(look);
    }
  // White's figure of each kind is clearly the lighter of the two.
  for (int kind = 0; kind < 6; ++kind)
    EXPECT_GT(looks[size_t(kind)].brightness, looks[size_t(kind) + 6].brightness + 0.15f) << looks[size_t(kind)].name;
  // No two outlines, from the front and from the side together, mostly overlap.
  auto overlap = [](const Look& a, const Look& b) {
    int both = 0, either = 0;
    for (size_t i = 0; i < a.front.size(); ++i) both += a.front[i] && b.front[i], either += a.front[i] || b.front[i];
    for (size_t i = 0; i < a.side.size(); ++i) both += a.side[i] && b.side[i], either += a.side[i] || b.side[i];
    return float(both) / float(std::max(either, 1));
  };
  for (size_t i = 0; i < looks.size(); ++i)
    for (size_t j = 0; j < i; ++j) EXPECT_LT(overlap(looks[i], looks[j]), 0.8f) << looks[i].name << " and " << looks[j].name;
}

// The game opens looking at White's backs from 30 degrees up, where the rook beside the pawns
// must not pass for one: seen so, it stands clearly taller and squarer than a pawn.
TEST_F(GeneratedModels, FromTheOpeningCameraWhitesRookStandsApartFromItsPawns) {
  struct Outline {
    std::vector<bool> mask;
    std::vector<int> widths;  // of the covered rows, top first
    int area = 0;
    // The mean width of the top quarter of its height.
    float Crown() const {
      size_t quarter = std::max<size_t>(1, widths.size() / 4);
      float sum = 0;
      for (size_t i = 0; i < quarter; ++i) sum += float(widths[i]);
      return sum / float(quarter);
    }
  };
  auto outline = [this](const char* name) {
    CTemplateObject* figure = Object(Model(name));
    const float pitch = 209 * 0.0025f;
    std::vector<D3DCOLOR> pixels =
        Shoot(figure, Vec3(0, 60 + 700 * std::sin(pitch), -700 * std::cos(pitch)), Vec3(0, 60, 0), 16);
    Outline o;
    for (UINT y = 0; y < kHeight; ++y) {
      int width = 0;
      for (UINT x = 0; x < kWidth; ++x) {
        bool covered = (pixels[y * kWidth + x] & 0xFFFFFF) != 0;
        o.mask.push_back(covered);
        width += covered;
      }
      if (width > 0) o.widths.push_back(width);
      o.area += width;
    }
    return o;
  };
  Outline rook = outline("dwarf"), pawn = outline("pawn");
  EXPECT_GT(float(rook.widths.size()), 1.25f * float(pawn.widths.size())) << "taller";
  EXPECT_GT(rook.Crown(), 2 * pawn.Crown()) << "with a square top where the pawn's narrows to a point";
  EXPECT_GT(float(rook.area), 1.6f * float(pawn.area)) << "and bulkier";
  int both = 0, either = 0;
  for (size_t i = 0; i < rook.mask.size(); ++i) both += rook.mask[i] && pawn.mask[i], either += rook.mask[i] || pawn.mask[i];
  EXPECT_LT(float(both) / float(either), 0.5f);
}

TEST_F(GeneratedModels, TheBoardLiesWhereClicksFindItsSquaresWithA1Dark) {
  CPMTemplate* model = Model("board");
  ASSERT_NE(model, nullptr);
  CTemplateObject* board = Object(model);
  for (int file = 0; file < 8; ++file)
    for (int rank = 0; rank < 8; ++rank) {
      Vec3 centre(-800 + (float(file) + 0.5f) * 100, 0, (float(rank) + 0.5f) * 100);
      HitInfo hit;
      ASSERT_TRUE(board->IntersectLine(hit, centre + Vec3(0, 300, -40), centre - Vec3(0, 300, -40))) << file << rank;
      EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
      // The square's colour, seen from just above it.
      float brightness = Luminance(Shoot(board, centre + Vec3(0, 60, -20), centre, 20)[kHeight / 2 * kWidth + kWidth / 2]);
      if ((file + rank) % 2 == 0) EXPECT_LT(brightness, 0.35f) << file << rank;
      else EXPECT_GT(brightness, 0.5f) << file << rank;
    }
  HitInfo hit;
  EXPECT_FALSE(board->IntersectLine(hit, Vec3(300, 100, 400), Vec3(300, -100, 400)));
}

// The board is an opaque surface that the sun of the scene's sky lights: its texture shares
// neither the selector markers' name nor the glowing material the shipped materials give them.
TEST_F(GeneratedModels, TheBoardsSurfaceIsNotTheMarkersGlow) {
  std::filesystem::copy(std::filesystem::path(QOR_DATA_DIR) / "scripts", "scripts", std::filesystem::copy_options::recursive);
  scene->GetScriptSystem()->RunFile(scene.get(), "scripts\\Materials.lua");
  ASSERT_NE(scene->FindMaterial("board"), nullptr) << "the markers' glow";
  CPMTemplate* model = Model("board");
  ASSERT_NE(model, nullptr);
  for (uint32_t i = 0; i < model->GetNumMaterials(); ++i) {
    const std::string name = ToLower(model->GetTextureName(i));
    EXPECT_NE(name, "board");
    if (const MaterialParams* block = scene->FindMaterial(name)) {
      EXPECT_EQ(block->mixMode, 0u) << name;
      EXPECT_GT(block->material.Diffuse.r, 0.5f) << name;
    }
  }
}

}  // namespace
