// The keywords with which scripts edit the material parameter blocks.
#include <functional>

#include "RenderTestUtil.h"
#include "core/CLevel.h"
#include "render/CMaterial.h"
#include "render/MaterialKeyword.h"
#include "render/MaterialParams.h"

namespace {

// Feeds keywords to ApplyMaterialKeyword as a script would and checks the fields of the resulting
// blocks. The fixture makes no device, so the tests look at the scene's data alone.
class MaterialKeyword : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    MakeScene();
    scene->Start();
  }
  void Keyword(const char* name, const char* keyword, std::initializer_list<double> values = {},
               const char* text = nullptr) {
    double numbers[4] = {};
    std::copy(values.begin(), values.end(), numbers);
    ApplyMaterialKeyword(scene.get(), name, keyword, numbers, text);
  }
  MaterialParams* Block(const char* name) { return scene->FindMaterial(name); }
};

TEST_F(MaterialKeyword, ValuesSetTheFieldsOfTheNamedBlock) {
  struct Case {
    const char* keyword;
    std::initializer_list<double> numbers;
    const char* text;
    // Puts the block in another state first, so that a value which is ignored or set back can be
    // told from the default.
    std::function<void(MaterialParams&)> before;
    // envmapcolor is clamped to 0..1 and packed: 2, 0.5, -1, 1 gives 0xFFFF7F00, with 0.5 x 255
    // cut to 0x7F, while diffuse keeps 2 and -1 as they are. maxmiplevel drops the fraction, 2.7
    // to 2, and raises -3 to 0. An unknown word for mixmode or autolight leaves the field alone.
    std::function<bool(const MaterialParams&)> expected;
  } cases[] = {
      {"DIFFUSE", {0.5, 2, -1, 1}, nullptr, {},
       [](auto& b) { return b.material.Diffuse.r == 0.5f && b.material.Diffuse.g == 2 && b.material.Diffuse.b == -1; }},
      {"emissive", {0, 0, 0.25, 1}, nullptr, {}, [](auto& b) { return b.material.Emissive.b == 0.25f; }},
      {"power", {5}, nullptr, {}, [](auto& b) { return b.material.Power == 5; }},
      {"envmapcolor", {2, 0.5, -1, 1}, nullptr, {}, [](auto& b) { return b.envMapColor == 0xFFFF7F00; }},
      {"illumination", {1, 2, 3, 4}, nullptr, {}, [](auto& b) { return b.illumination[3] == 4; }},
      {"mipmaplodbias", {-1.5}, nullptr, {}, [](auto& b) { return b.mipMapLodBias == -1.5f; }},
      {"maxmiplevel", {2.7}, nullptr, {}, [](auto& b) { return b.maxMipLevel == 2; }},
      {"maxmiplevel", {-3}, nullptr, [](auto& b) { b.maxMipLevel = 4; }, [](auto& b) { return b.maxMipLevel == 0; }},
      {"mixmode", {}, "ADD", {}, [](auto& b) { return b.mixMode == 1; }},
      {"mixmode", {}, "xyz", [](auto& b) { b.mixMode = 1; }, [](auto& b) { return b.mixMode == 1; }},
      {"mixmode", {}, "blend", [](auto& b) { b.mixMode = 1; }, [](auto& b) { return b.mixMode == 0; }},
      {"autolight", {}, "YES", {}, [](auto& b) { return b.autoLight; }},
      {"autolight", {}, "maybe", [](auto& b) { b.autoLight = true; }, [](auto& b) { return b.autoLight; }},
      {"receiveshadow", {}, "1", {}, [](auto& b) { return b.receiveShadow; }},
      {"receiveshadow", {}, "no", [](auto& b) { b.receiveShadow = true; }, [](auto& b) { return !b.receiveShadow; }},
  };
  for (const Case& c : cases) {
    scene->ClearMaterials();
    // The setup uses the lower-case name and the keyword "Stone"; both must reach one block.
    if (c.before) c.before(*scene->GetOrCreateMaterial("stone"));
    Keyword("Stone", c.keyword, c.numbers, c.text);
    ASSERT_NE(Block("stone"), nullptr) << c.keyword;
    EXPECT_TRUE(c.expected(*Block("stone"))) << c.keyword << " " << (c.text ? c.text : "");
  }
}

TEST_F(MaterialKeyword, OnlyClearAndResetActWithoutAName) {
  Keyword("", "diffuse", {1, 1, 1, 1});
  Keyword("", "=", {}, "default");
  EXPECT_EQ(Block(""), nullptr);
  Keyword("stone", "power", {3});
  // Without a name, reset reaches the named block and the default one alike.
  Keyword("", "reset");
  EXPECT_EQ(Block("stone")->material.Power, 0);
  EXPECT_EQ(Block("default")->material.Diffuse.r, 0);
  // With a name, clear does not remove the block, and an unknown keyword creates none.
  Keyword("stone", "clear");
  EXPECT_NE(Block("stone"), nullptr);
  Keyword("stone", "shininess", {1});
  Keyword("marble", "shininess", {1});
  EXPECT_EQ(Block("marble"), nullptr);
  EXPECT_EQ(GetMaterialKeywordValues("shininess"), MaterialKeywordValues::kUnknownKeyword);
}

TEST_F(MaterialKeyword, ResetOfANamedBlockKeepsItsReflectionAndPaintMapsAndIllumination) {
  // The fields are set directly, because the keywords would drop map names whose textures do not
  // load. Reset works in place, so this pointer still holds afterwards.
  MaterialParams* stone = scene->GetOrCreateMaterial("stone");
  stone->material.Diffuse = {1, 1, 1, 1};
  stone->envMapName = "sky";
  stone->reflectMapName = "mirror";
  stone->paintMapName = "paint";
  stone->illumination[0] = 0.5f;
  stone->mixMode = 1;
  Keyword("stone", "reset");
  EXPECT_EQ(stone->material.Diffuse.r, 0);
  EXPECT_EQ(stone->envMapName, "");
  EXPECT_EQ(stone->mixMode, 0u);
  EXPECT_EQ(stone->reflectMapName, "mirror");
  EXPECT_EQ(stone->paintMapName, "paint");
  EXPECT_EQ(stone->illumination[0], 0.5f);
}

TEST_F(MaterialKeyword, CopyFindsItsSourceOnlyByTheLowerCaseName) {
  Keyword("stone", "power", {7});
  // The target's name is lowered but the source's is taken as written. STONE therefore finds
  // nothing, and a copy without a source must not create its target.
  Keyword("copy", "=", {}, "STONE");
  EXPECT_EQ(Block("copy"), nullptr);
  Keyword("COPY", "=", {}, "stone");
  ASSERT_NE(Block("copy"), nullptr);
  EXPECT_EQ(Block("copy")->material.Power, 7);
}

TEST_F(MaterialKeyword, AMapNameStaysOnlyWhenItsTextureLoads) {
  WriteFile("Textures/Sky.tga", Tga(1, 1, 0xFF8080FF));
  // This name has a file and is stored with its capital; the next has none, so the block's field
  // stays empty.
  Keyword("stone", "envmapname", {}, "Sky");
  Keyword("stone", "reflectmapname", {}, "nothing");
  EXPECT_EQ(Block("stone")->envMapName, "Sky");
  EXPECT_NE(scene->FindTexture("Sky"), nullptr);
  EXPECT_EQ(Block("stone")->reflectMapName, "");
}

TEST_F(MaterialKeyword, ClearingEveryBlockLinksTheMaterialsToANewDefault) {
  ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
  Keyword("stone", "power", {7});
  auto* material = new CMaterial;
  material->SetTexture(CMaterial::kBaseSlot, "Stone", nullptr);
  ASSERT_TRUE(scene->InsertMaterial(material, scene->FindLevel("arena"), "wall"));
  ASSERT_EQ(material->GetParameters(), Block("stone"));
  // The block that the material points to goes away here, so the scene must give the material a
  // new one; its old pointer would lead nowhere.
  Keyword("", "clear");
  EXPECT_EQ(Block("stone"), nullptr);
  ASSERT_NE(Block("default"), nullptr);
  EXPECT_EQ(material->GetParameters(), Block("default"));
  // A new default starts with diffuse 1 and ambient 0.15, unlike a reset one, whose diffuse is 0.
  EXPECT_EQ(Block("default")->material.Diffuse.r, 1.0f);
  EXPECT_EQ(Block("default")->material.Ambient.r, 0.15f);
}

}  // namespace
