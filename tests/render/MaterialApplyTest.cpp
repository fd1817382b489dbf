// Drawing with a material: the device state it sets, and what the keywords of its parameter
// block show on the headless device.
#include <memory>
#include <vector>

#include "RenderTestUtil.h"
#include "core/CLevel.h"
#include "core/Matrix4.h"
#include "render/CMaterial.h"
#include "render/CTexture.h"
#include "render/MaterialKeyword.h"
#include "render/MaterialParams.h"

namespace {

// Makes textures of known colours and reads back what a material left on the device: bound
// textures, stage states and render states. The fixture owns the textures until TearDown.
class MaterialApply : public RenderTest {
 protected:
  void TearDown() override {
    // The textures go first, so that they are released before the base class takes its own things
    // down.
    textures.clear();
    RenderTest::TearDown();
  }

  // A texture of the given colours, one per level, largest first.
  CTexture* Texture(std::vector<D3DCOLOR> levels, UINT size = 1) {
    IDirect3DTexture8* made = nullptr;
    EXPECT_EQ(device->CreateTexture(size, size, UINT(levels.size()), 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made),
              D3D_OK);
    for (UINT level = 0; level < levels.size(); ++level) {
      D3DLOCKED_RECT locked;
      made->LockRect(level, &locked, nullptr, 0);
      // A level's edge halves down to 1, so a size of 16 gives 16, 8, 4, 2 and 1. Rows are reached
      // through Pitch, because the device may lay them further apart than the texels need.
      UINT edge = std::max(size >> level, 1u);
      for (UINT y = 0; y < edge; ++y)
        for (UINT x = 0; x < edge; ++x)
          reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = levels[level];
      made->UnlockRect(level);
    }
    textures.push_back(std::make_unique<CTexture>(made));
    // CTexture goes on using the texture, so the creation reference is given up here and the
    // wrapper's own one keeps it alive.
    made->Release();
    return textures.back().get();
  }

  DWORD Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0;
    device->GetTextureStageState(stage, type, &value);
    return value;
  }
  DWORD State(D3DRENDERSTATETYPE type) {
    DWORD value = 0;
    device->GetRenderState(type, &value);
    return value;
  }
  IDirect3DBaseTexture8* Bound(DWORD stage) {
    IDirect3DBaseTexture8* bound = nullptr;
    device->GetTexture(stage, &bound);
    // GetTexture adds a reference. It is dropped at once, so the returned pointer is good for
    // comparing while the texture stays bound, not for keeping.
    if (bound) bound->Release();
    return bound;
  }
  void Keyword(const char* name, const char* keyword, std::initializer_list<double> values, const char* text = nullptr) {
    double numbers[4] = {};
    std::copy(values.begin(), values.end(), numbers);
    ApplyMaterialKeyword(scene.get(), name, keyword, numbers, text);
  }
  // A material of the current level with its base texture named, its slots resolved.
  CMaterial* LevelMaterial(const char* level, const char* texture) {
    EXPECT_TRUE(scene->LoadEmptyLevel(level));
    EXPECT_TRUE(scene->SwitchLevel(level));
    auto* material = new CMaterial;
    // The slot gets a name and no texture. CreateDeviceObjects looks the texture up later, so the
    // textures and the parameter block a test needs must exist before this helper runs.
    material->SetTexture(CMaterial::kBaseSlot, texture, nullptr);
    EXPECT_TRUE(scene->InsertMaterial(material, scene->GetLevel(), texture));
    material->CreateDeviceObjects(device, scene.get());
    return material;
  }

  std::vector<std::unique_ptr<CTexture>> textures;
};

TEST_F(MaterialApply, SpecularAndLocalViewerFollowThePower) {
  MaterialParams block;
  CMaterial material;
  material.SetParameters(&block);
  // The block is changed after SetParameters, so Apply must read it anew. Power 0 follows 5 to
  // show that both states are switched off again, not merely left alone.
  for (float power : {5.0f, 0.0f}) {
    block.material.Power = power;
    block.material.Diffuse = {0.25f, 0.5f, 0.75f, 1};
    material.Apply(device, CMaterial::kModeBump, false, 0);
    EXPECT_EQ(State(D3DRS_SPECULARENABLE), DWORD(power > 0)) << power;
    EXPECT_EQ(State(D3DRS_LOCALVIEWER), DWORD(power > 0)) << power;
    D3DMATERIAL8 set{};
    device->GetMaterial(&set);
    EXPECT_EQ(set.Power, power);
    EXPECT_EQ(set.Diffuse.g, 0.5f);
  }
}

// In bump mode the normal map goes to stage 0 with a dot product and the base to stage 1; with
// noBump the base stands alone on stage 0. A non-zero paintSelector puts the paint map in the
// base's place if there is one. Plain mode puts the second texture on stage 1 and filters stage
// 0's mip levels linearly. An unknown mode unbinds and disables both stages.
TEST_F(MaterialApply, TheModeAndTheSlotsChooseTheStages) {
  CTexture* base = Texture({0xFFFF0000});
  CTexture* normal = Texture({0xFF8080FF});
  CTexture* second = Texture({0xFF00FF00});
  CTexture* paint = Texture({0xFF0000FF});
  auto textureOf = [](CTexture* t) -> IDirect3DBaseTexture8* { return t ? t->GetD3DTexture() : nullptr; };
  struct Case {
    const char* what;
    CTexture *baseSlot, *normalSlot, *secondSlot, *paintSlot;
    int32_t mode;
    bool noBump;
    int32_t paintSelector;
    CTexture *stage0, *stage1;
    DWORD colour0, colour1, mipFilter0;
  } cases[] = {
      {"bump", base, normal, nullptr, nullptr, 1, false, 0, normal, base, D3DTOP_DOTPRODUCT3, D3DTOP_MODULATE,
       D3DTEXF_POINT},
      {"bump suppressed", base, normal, nullptr, nullptr, 1, true, 0, base, nullptr, D3DTOP_MODULATE, D3DTOP_DISABLE,
       D3DTEXF_POINT},
      {"paint map", base, nullptr, nullptr, paint, 1, false, 1, paint, nullptr, D3DTOP_MODULATE, D3DTOP_DISABLE,
       D3DTEXF_POINT},
      {"paint without a paint map", base, nullptr, nullptr, nullptr, 1, false, 1, base, nullptr, D3DTOP_MODULATE,
       D3DTOP_DISABLE, D3DTEXF_POINT},
      {"paint without anything", nullptr, nullptr, nullptr, nullptr, 1, false, 1, nullptr, nullptr, D3DTOP_MODULATE,
       D3DTOP_DISABLE, D3DTEXF_POINT},
      {"plain with a second texture", base, nullptr, second, nullptr, 0, false, 0, base, second, D3DTOP_MODULATE,
       D3DTOP_MODULATE, D3DTEXF_LINEAR},
      {"plain", base, normal, nullptr, paint, 0, true, 1, paint, nullptr, D3DTOP_MODULATE, D3DTOP_DISABLE,
       D3DTEXF_LINEAR},
      {"no such mode", base, nullptr, second, nullptr, 2, false, 0, nullptr, nullptr, D3DTOP_DISABLE, D3DTOP_DISABLE,
       D3DTEXF_POINT},
  };
  MaterialParams block;
  // Every case starts from what the one before left on the device.
  for (const Case& c : cases) {
    CMaterial material;
    material.SetParameters(&block);
    material.SetTexture(CMaterial::kBaseSlot, "base", c.baseSlot);
    material.SetTexture(CMaterial::kNormalSlot, "base_normal", c.normalSlot);
    material.SetTexture(CMaterial::kSecondSlot, "second", c.secondSlot);
    material.SetTexture(CMaterial::kPaintSlot, "paint", c.paintSlot);
    material.Apply(device, c.mode, c.noBump, c.paintSelector);
    EXPECT_EQ(Bound(0), textureOf(c.stage0)) << c.what;
    EXPECT_EQ(Bound(1), textureOf(c.stage1)) << c.what;
    EXPECT_EQ(Stage(0, D3DTSS_COLOROP), c.colour0) << c.what;
    EXPECT_EQ(Stage(1, D3DTSS_COLOROP), c.colour1) << c.what;
    // The table's filter for the unknown mode is a filler: with both stages disabled it has no
    // effect, so it is not compared.
    if (c.mode != 2) {
      EXPECT_EQ(Stage(0, D3DTSS_MIPFILTER), c.mipFilter0) << c.what;
    }
  }
}

// A bad index or mode still returns true, but leaves stage 0 without a texture and disabled. The
// paint selector is ignored in mode 0 here, whereas CMaterial::Apply honours it in that mode, as
// the plain case above shows.
TEST_F(MaterialApply, TheLevelMaterialOperationChecksItsIndexAndMode) {
  WriteFile("Textures/stone.tga", Tga(1, 1, 0xFFFF0000));
  WriteFile("Textures/paint.tga", Tga(1, 1, 0xFF0000FF));
  ASSERT_TRUE(scene->LoadTexture(".\\Textures\\", "stone", 1));
  // The keyword loads the paint texture and names it in the block before the material is made,
  // because the material fills its paint slot from the block.
  Keyword("stone", "paintmapname", {}, "paint");
  LevelMaterial("arena", "stone");
  CTexture* stone = scene->FindTexture("stone");
  CTexture* paint = scene->FindTexture("paint");
  ASSERT_TRUE(stone->Create(device));
  ASSERT_TRUE(paint->Create(device));
  struct Case {
    int32_t index, mode, paint;
    CTexture* stage0;
    DWORD colour0, colour1;
  } cases[] = {
      {0, 1, 1, paint, D3DTOP_MODULATE, D3DTOP_DISABLE},
      {0, 0, 1, stone, D3DTOP_MODULATE, D3DTOP_DISABLE},  // mode 0 never paints
      {0, 3, 0, nullptr, D3DTOP_DISABLE, D3DTOP_DISABLE},
      {1, 1, 0, nullptr, D3DTOP_DISABLE, D3DTOP_DISABLE},  // the level holds one material
      {0xFFFF, 1, 0, nullptr, D3DTOP_DISABLE, D3DTOP_DISABLE},
      {-1, 1, 0, nullptr, D3DTOP_DISABLE, D3DTOP_DISABLE},
  };
  for (const Case& c : cases) {
    // What an earlier draw left behind.
    stone->Bind(device, 0);
    stone->Bind(device, 1);
    // No case expects D3DTOP_ADD, so a stage 1 that the call failed to set would show.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    EXPECT_TRUE(scene->ApplyLevelMaterial(device, c.index, c.mode, false, c.paint));
    EXPECT_EQ(Bound(0), c.stage0 ? c.stage0->GetD3DTexture() : nullptr) << c.index << " " << c.mode;
    EXPECT_EQ(Stage(0, D3DTSS_COLOROP), c.colour0) << c.index << " " << c.mode;
    if (c.mode != 3) {
      EXPECT_EQ(Stage(1, D3DTSS_COLOROP), c.colour1) << c.index << " " << c.mode;
    }
  }
}

TEST_F(MaterialApply, KeywordsOfTheBlockShowInTheDrawing) {
  // Half-transparent red over blue, queued as a transparent triangle of the level material or
  // drawn with the texture of a slot the keyword filled.
  WriteFile("Textures/glass.tga", Tga(1, 1, 0x80FF0000));
  WriteFile("Textures/sky.tga", Tga(1, 1, 0xFF00FF00));
  WriteFile("Textures/gold.tga", Tga(1, 1, 0xFFFFFF00));
  ASSERT_TRUE(scene->LoadTexture(".\\Textures\\", "glass", 1));
  enum Draw { kQueued, kSlot4, kPainted };
  struct Case {
    const char* keyword;
    const char* text;
    Draw draw;
    // With alpha 0x80, blending leaves 0x80 red and 255 x (1 - 128/255) = 0x7F blue. Adding puts
    // the full red on the blue, without scaling by alpha.
    D3DCOLOR expected;
  } cases[] = {
      {"mixmode", "blend", kQueued, 0xFF80007F},
      {"mixmode", "add", kQueued, 0xFFFF00FF},
      {"envmapname", "sky", kSlot4, 0xFF00FF00},
      {"paintmapname", "gold", kPainted, 0xFFFFFF00},
  };
  int level = 0;
  for (const Case& c : cases) {
    scene->ClearMaterials();
    Keyword("glass", c.keyword, {}, c.text);
    // The block is filled first so that the new material finds it. A level of its own for each
    // case makes index 0 mean this material and not one from the case before.
    CMaterial* material = LevelMaterial(("level" + std::to_string(level++)).c_str(), "glass");
    scene->SetMatrix(qorScene::kMatrixProjection, Matrix4());
    Clear(0xFF0000FF);
    if (c.draw == kQueued) {
      QueueSquare(0, 0, 0, 0, 0.5f);
      scene->DrawSortedTriangles(device);
    } else if (c.draw == kSlot4) {
      ASSERT_NE(material->GetTexture(CMaterial::kEnvironmentSlot), nullptr);
      material->GetTexture(CMaterial::kEnvironmentSlot)->Bind(device, 0);
      DrawTextureStage();
    } else {
      scene->ApplyLevelMaterial(device, 0, CMaterial::kModeBump, false, 1);
      DrawRect(0, 0, float(kSize), float(kSize));
    }
    EXPECT_TRUE(RgbNear(Pixel(8, 8), c.expected)) << c.keyword << " " << c.text;
  }
}

TEST_F(MaterialApply, MipSettingsShowAtAMinifiedDraw) {
  // 16 x 16 texels over 4 x 4 pixels: level 2 unless the block moves or limits the choice.
  CTexture* levels = Texture({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF}, 16);
  struct Case {
    const char* keyword;
    double value;
    // Sixteen texels over four pixels is a ratio of 4, and log2 of 4 is level 2, blue. A bias of 1
    // moves it to level 3, yellow, and -1 to level 1, green. maxmiplevel names the largest map
    // that may be used, so 3 and 4 force those levels, while -2 counts as 0 and changes nothing.
    D3DCOLOR expected;
  } cases[] = {
      {"mipmaplodbias", 0, 0xFF0000FF},  {"mipmaplodbias", 1, 0xFFFFFF00}, {"mipmaplodbias", -1, 0xFF00FF00},
      {"maxmiplevel", 3, 0xFFFFFF00},    {"maxmiplevel", 4, 0xFFFF00FF},   {"maxmiplevel", -2, 0xFF0000FF},
  };
  for (const Case& c : cases) {
    scene->ClearMaterials();
    Keyword("levels", c.keyword, {c.value});
    CMaterial material;
    material.SetTexture(CMaterial::kBaseSlot, "levels", levels);
    material.SetParameters(scene->FindMaterial("levels"));
    // Bump mode picks the mip level with point filtering, so the pixel shows one level's colour
    // and not a blend of two.
    material.Apply(device, CMaterial::kModeBump, false, 0);
    Clear(0xFF000000);
    DrawRect(4, 4, 8, 8);
    EXPECT_TRUE(RgbNear(Pixel(5, 5), c.expected)) << c.keyword << " " << c.value;
  }
}

TEST_F(MaterialApply, AMissingTextureDrawsUntexturedWithoutALogLine) {
  WriteFile("Textures/red.tga", Tga(1, 1, 0xFFFF0000));
  ASSERT_TRUE(scene->LoadTexture(".\\Textures\\", "red", 1));
  size_t lines = Log().size();
  EXPECT_FALSE(scene->LoadTexture(".\\Textures\\", "missing", 1));
  EXPECT_EQ(Log().size(), lines);
  LevelMaterial("arena", "missing");
  // Red is bound first, so a draw that kept the earlier texture would come out red. White means
  // that stage 0 was really unbound.
  scene->FindTexture("red")->Bind(device, 0);
  scene->ApplyLevelMaterial(device, 0, CMaterial::kModeBump, false, 0);
  Clear(0xFF000000);
  DrawRect(0, 0, float(kSize), float(kSize));
  EXPECT_TRUE(RgbNear(Pixel(8, 8), 0xFFFFFFFF));
}

}  // namespace
