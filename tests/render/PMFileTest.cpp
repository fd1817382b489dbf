// The .pm model file: what the writer lays out the template reads back, damaged files are
// refused, and the materials, lightmap and batches that loading sets up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../core/SceneTestUtil.h"
#include "ModelFixture.h"
#include "core/CLevel.h"
#include "render/CMaterial.h"
#include "render/CTexture.h"

namespace {

// Each test has a scene with one empty level, which receives the materials of the templates loaded
// into it. Tests either go through the scene, which shares templates by name, or load a
// CPMTemplate directly to get round that sharing.
class PMFile : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    MakeScene();
    ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
    level = scene->FindLevel("arena");
  }

  // Writes the model and loads it through the scene, with materials. A failed assertion in
  // WriteModel leaves only WriteModel, so the load still runs and callers check the result for
  // null.
  CPMTemplate* Load(const std::string& name, const PMModel& model, bool separate = false) {
    WriteModel(name, model);
    return scene->LoadTemplate(name, level, 0, true, separate);
  }

  // A progressive strip of ten squares (40 vertices, so collapse entries from 30 on matter),
  // with normals, lightmap mappings, a helper and an opaque and a transparent material.
  static PMModel Strip() {
    PMModel model;
    for (int i = 0; i < 10; ++i) AddSquare(model, i * 10.0f, 0, i * 10.0f + 10, 10, 0, i % 2);
    // AddSquare sends vertices from 30 on to vertex 0. Here each goes to the same corner of the
    // square before it, such as 35 to 31, so every entry still points to a lower number.
    for (uint16_t i = kPMMinLodVertices; i < model.positions.size(); ++i) model.collapseMap[i] = i - 4;
    model.normals.assign(model.positions.size(), Vec3(0, 0, -1));
    for (size_t i = 0; i < model.triangles.size(); ++i) {
      PMLightmapMapping lightmap{};
      // The value differs per triangle, so a mapping read from the wrong place is noticed:
      // triangle 7 gets 1.75.
      lightmap.mapping.f[3] = 0.25f * i;  // u = constant per triangle
      model.lightmapMappings.push_back(lightmap);
    }
    model.helpers.push_back(MakePMHelper("Muzzle", Vec3(1, 2, 3)));
    model.materials = {MakePMMaterial("stone", false), MakePMMaterial("glass", true)};
    return model;
  }

  CLevel* level = nullptr;
};

TEST_F(PMFile, AFixedMeshReadsBackAsWritten) {
  PMModel model;
  model.fixedMesh = true;
  AddSquare(model, -2, -1, 4, 5, 3);
  // Four different normals reveal a wrong order or stride, which equal ones would hide.
  model.normals = {Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
  model.helpers.push_back(MakePMHelper("Seat", Vec3(0.5f, 1.5f, 2.5f)));
  model.materials.push_back(MakePMMaterial("wood", false));
  CPMTemplate* crate = Load("models\\crate", model);
  ASSERT_NE(crate, nullptr);

  EXPECT_EQ(crate->GetNumVertices(), 4u);
  EXPECT_EQ(crate->GetNumTriangles(), 2u);
  EXPECT_EQ(crate->GetNumMaterials(), 1u);
  EXPECT_EQ(crate->GetNumHelpers(), 1u);
  EXPECT_TRUE(crate->GetCollapseMap().empty());
  EXPECT_EQ(crate->GetVertices()[2], Vec3(4, 5, 3));
  EXPECT_EQ(crate->GetNormals()[1], Vec3(0, 1, 0));
  EXPECT_EQ(crate->GetBoxMin(), Vec3(-2, -1, 3));
  EXPECT_EQ(crate->GetBoxMax(), Vec3(4, 5, 3));
  // The centre is the middle of the box: x = (-2 + 4) / 2 = 1 and y = (-1 + 5) / 2 = 2.
  EXPECT_EQ(crate->GetCenter(), Vec3(1, 2, 3));
  // The radius is half the box diagonal, here of a box 6 by 6 by 0.
  EXPECT_FLOAT_EQ(crate->GetRadius(), std::sqrt(72.0f) / 2);
  const PMTriangle& second = crate->GetTriangles()[1];
  EXPECT_EQ((std::vector<uint16_t>{second.corner[0], second.corner[1], second.corner[2]}),
            (std::vector<uint16_t>{0, 2, 3}));
  float uv[2];
  // A fixed mesh keeps its coordinates per corner, so the position passed is irrelevant. Corner 1
  // of the triangle (0, 2, 3) is vertex 2, whose coordinates are (1, 1).
  PMEvaluateMapping(second.mapping, true, 1, 0, 0, 0, uv);
  EXPECT_EQ(uv[0], 1.0f);
  EXPECT_EQ(uv[1], 1.0f);
  EXPECT_STREQ(crate->GetHelpers()[0].name, "Seat");
  EXPECT_EQ(crate->GetTextureName(0), "wood");
  // The template's material is the level's, under the template's name.
  EXPECT_EQ(crate->GetLevelMaterialIndex(0), level->FindNamedIndex("Material[models\\crate] - [0]"));
  EXPECT_TRUE(crate->IsUsingStaticBuffers());
  // One template serves every later request for the model.
  EXPECT_EQ(scene->LoadTemplate("models\\crate", level, 0, true, false), crate);
}

TEST_F(PMFile, AProgressiveMeshKeepsItsCollapseMapAndLinearMapping) {
  PMModel model = Strip();
  CPMTemplate* strip = Load("models\\strip", model);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetNumVertices(), 40u);
  EXPECT_EQ(strip->GetCollapseMap(), model.collapseMap);
  EXPECT_EQ(strip->GetCollapseMap()[35], 31);
  EXPECT_EQ(strip->GetHeader().lodDivisor, 1);
  // The mapping gives each corner its coordinates from its position.
  const PMTriangle& t = strip->GetTriangles()[5];  // the third square's (a, c, d)
  // The third square spans x from 20 to 30, so this corner is (30, 10, 0) and the linear mapping
  // must give (1, 1) there.
  const Vec3& c = strip->GetVertices()[t.corner[1]];
  float uv[2];
  PMEvaluateMapping(t.mapping, false, 1, c.x, c.y, c.z, uv);
  EXPECT_NEAR(uv[0], 1.0f, 1e-5f);
  EXPECT_NEAR(uv[1], 1.0f, 1e-5f);
  EXPECT_EQ(strip->GetLightmapMappings()[7].mapping.f[3], 0.25f * 7);
}

TEST_F(PMFile, ALightmappedMeshFindsItsLightmapUnderItsTitle) {
  // The bytes are no image. The test needs the file to exist, not to be decoded.
  WriteFile("Textures/strip/lightmap.tga", std::string(64, 'x'));
  CPMTemplate* strip = Load("models\\strip", Strip());
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(Count("using Textures\\strip\\lightmap lightmap"), 1);
  ASSERT_NE(strip->GetLightmapTexture(), nullptr);
  // The texture is known by its name without the Textures folder and the extension, and the folder
  // is the last part of the model's name.
  EXPECT_EQ(strip->GetLightmapTexture(), scene->FindTexture("strip\\lightmap"));

  // Without the file the line is still written and the model has no lightmap.
  CPMTemplate* other = Load("models\\other", Strip());
  EXPECT_EQ(Count("using Textures\\other\\lightmap lightmap"), 1);
  EXPECT_EQ(other->GetLightmapTexture(), nullptr);
}

TEST_F(PMFile, DamagedFilesAreRefused) {
  // Every case starts from a file that is valid, so a refusal comes from the one change made to
  // it.
  std::vector<uint8_t> good = EncodePMFile(Strip());
  ASSERT_FALSE(good.empty());
  // Offsets follow the file's order: the header of 296 bytes, positions of 12 bytes, collapse
  // entries of 2, normals of 12, then triangles of 44. With 40 vertices the positions end at 776
  // and the triangles begin at 1336. A change to the layout or to Strip means reworking these
  // numbers.
  const size_t positions = 296, collapse = positions + 40 * 12, triangles = collapse + 40 * 2 + 40 * 12;
  // Works on a copy, so the changes do not add up from case to case.
  auto mutate = [&](auto change) {
    std::vector<uint8_t> bytes = good;
    change(bytes);
    return bytes;
  };
  // Copies the bytes instead of writing through a cast pointer, as the offset need not be aligned
  // for the type.
  auto setU16 = [](std::vector<uint8_t>& bytes, size_t at, uint16_t value) { std::memcpy(&bytes[at], &value, 2); };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty file", {}},
      {"half a header", std::vector<uint8_t>(good.begin(), good.begin() + 150)},
      {"header alone", std::vector<uint8_t>(good.begin(), good.begin() + positions)},
      {"positions cut short", std::vector<uint8_t>(good.begin(), good.begin() + collapse - 1)},
      {"triangles cut short", std::vector<uint8_t>(good.begin(), good.begin() + triangles + 44 * 7 + 5)},
      {"last material byte missing", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"one more vertex announced", mutate([&](auto& b) { setU16(b, 262, 41); })},
      {"corner beyond the vertices", mutate([&](auto& b) { setU16(b, triangles + 44 * 3 + 2, 40); })},
      {"material beyond the materials", mutate([&](auto& b) { b[triangles + 44 * 2 + 40] = 2; })},
      {"triangles without materials", mutate([&](auto& b) { b[266] = 0; })},
      {"collapse entry onto itself", mutate([&](auto& b) { setU16(b, collapse + 2 * 35, 35); })},
      {"collapse entry forwards", mutate([&](auto& b) { setU16(b, collapse + 2 * 39, 39 + 1); })},
  };
  // Valid corners end at 39 and valid materials at 1, so 40 and 2 are the first values out of
  // range. A collapse entry must name a lower vertex, because an entry onto itself would never
  // lead below the budget.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(ModelPath("models\\damaged"), c.bytes);
    EXPECT_EQ(scene->LoadTemplate("models\\damaged", level, 0, true, false), nullptr);
    // The direct load shows that a refused file leaves no counts behind in the template, even when
    // the header itself was readable.
    CPMTemplate direct("models\\damaged");
    EXPECT_FALSE(direct.Load(level, "models\\damaged.pm", scene.get(), 0, true));
    EXPECT_EQ(direct.GetNumVertices(), 0u);
    EXPECT_EQ(direct.GetNumTriangles(), 0u);
  }
  // However often it is asked for, the log names the file once.
  EXPECT_EQ(Count("Warning: Can't load template [models\\damaged]"), 1);
  // A collapse entry below 30 is never followed, so it may name any vertex.
  WriteBytes(ModelPath("models\\free"), mutate([&](auto& b) { setU16(b, collapse + 2 * 29, 39); }));
  EXPECT_NE(scene->LoadTemplate("models\\free", level, 0, true, false), nullptr);
}

TEST_F(PMFile, AModelWithoutVerticesReadsNothingButItsHeader) {
  // Flags announce normals and lightmap mappings, but there is nothing to have them for.
  PMHeader header{};
  // With zero vertices these flags must not make the reader skip or expect data, or it would miss
  // the helper that follows the header directly.
  header.flags = kPMNormals | kPMLightmapMapping;
  header.numHelpers = 1;
  // The structs are copied byte for byte, so their layout in memory is the layout of the file.
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(&header), reinterpret_cast<uint8_t*>(&header + 1));
  PMHelper helper = MakePMHelper("Top", Vec3(0, 9, 0));
  bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&helper), reinterpret_cast<uint8_t*>(&helper + 1));
  WriteBytes(ModelPath("models\\nothing"), bytes);
  CPMTemplate* nothing = scene->LoadTemplate("models\\nothing", level, 0, true, false);
  ASSERT_NE(nothing, nullptr);
  EXPECT_EQ(nothing->GetNumVertices(), 0u);
  EXPECT_EQ(nothing->GetFilePath(), "models\\nothing.pm");
  EXPECT_STREQ(nothing->GetHelpers()[0].name, "Top");
  // There is no box to measure, so the centre is the origin and the radius is infinite.
  EXPECT_EQ(nothing->GetCenter(), Vec3());
  EXPECT_TRUE(std::isinf(nothing->GetRadius()));
  EXPECT_EQ(nothing->GetNumBatches(), 0u);
}

TEST_F(PMFile, TransparentMaterialsAreGatheredOrKeptApart) {
  PMModel model;
  model.fixedMesh = true;
  // Materials 0, 1 opaque and 2, 3 transparent; triangles in the order 2, 0, 3, 1, 0.
  for (uint8_t material : {2, 0, 3, 1, 0}) {
    AddSquare(model, 0, 0, 1, 1, 0, material);
    // Each square adds two triangles, and dropping the second leaves one per entry of the order
    // above.
    model.triangles.pop_back();
  }
  model.materials = {MakePMMaterial("a", false), MakePMMaterial("b", false), MakePMMaterial("c", true),
                     MakePMMaterial("d", true)};
  // Reduces each batch to its key and its number of triangles, in batch order.
  auto keysOf = [](const CPMTemplate* t) {
    std::vector<std::pair<uint16_t, size_t>> keys;
    for (const PMBatch& batch : t->GetBatches()) keys.emplace_back(batch.key, batch.triangles.size());
    return keys;
  };
  CPMTemplate* gathered = Load("models\\gathered", model);
  // Opaque batches have their material number as key. Both transparent materials share the key
  // 0x8000, which comes last.
  EXPECT_EQ(keysOf(gathered), (std::vector<std::pair<uint16_t, size_t>>{{0, 2}, {1, 1}, {0x8000, 2}}));
  const PMBatch& gathering = gathered->GetBatches()[2];
  EXPECT_EQ(gathering.triangles[0]->material, 2);
  EXPECT_EQ(gathering.triangles[1]->material, 3);
  // The tag is not left in the level indices.
  EXPECT_EQ(gathered->GetLevelMaterialIndex(2), level->FindNamedIndex("Material[models\\gathered] - [2]"));

  // A new name is needed, since the scene would answer the old one with the template already
  // gathered.
  CPMTemplate* separate = Load("models\\separate", model, true);
  EXPECT_EQ(keysOf(separate), (std::vector<std::pair<uint16_t, size_t>>{{0, 2}, {1, 1}, {2, 1}, {3, 1}}));
}

TEST_F(PMFile, AMaterialWhoseLevelIsUnknownStaysOpaque) {
  // Without a level the index stays unknown; an unknown index is no transparency tag.
  PMModel model;
  AddSquare(model, 0, 0, 1, 1, 0);
  model.materials = {MakePMMaterial("a", false)};
  // The materials are asked for, but the level is null, so there is nowhere to register them.
  std::unique_ptr<CPMTemplate> loose = LoadModel("models\\loose", model, scene.get(), true);
  EXPECT_EQ(loose->GetLevelMaterialIndex(0), CPMTemplate::kNoLevelMaterial);
  ASSERT_EQ(loose->GetNumBatches(), 1u);
  // The key is the plain material number 0 and not the gathering key 0x8000.
  EXPECT_EQ(loose->GetBatches()[0].key, 0);
}

TEST_F(PMFile, MaterialsTakeTheirNormalMapWhileBumpMappingIsOn) {
  WriteFile("Textures/wood.tga", std::string(64, 'x'));
  // The normal map is found by its name, the base texture's with _normal added, and it ends up in
  // texture slot 2.
  WriteFile("Textures/wood_normal.tga", std::string(64, 'x'));
  PMModel model;
  AddSquare(model, 0, 0, 1, 1, 0);
  model.materials = {MakePMMaterial("wood", false)};
  Load("models\\bumpy", model);
  CMaterial* bumpy = level->FindObjectByName("Material[models\\bumpy] - [0]");
  ASSERT_NE(bumpy, nullptr);
  EXPECT_EQ(bumpy->GetTextureName(0), "wood");
  EXPECT_EQ(bumpy->GetTextureName(2), "wood_normal");

  scene->SetSetting("BumpMapping", "off");
  // The model gets a name of its own because the level already holds the material made for the
  // first one.
  Load("models\\flat", model);
  CMaterial* flat = level->FindObjectByName("Material[models\\flat] - [0]");
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->GetTextureName(0), "wood");
  EXPECT_EQ(flat->GetTextureName(2), "");
}

TEST_F(PMFile, ASecondTemplateOfOneNameKeepsTheLevelsMaterial) {
  PMModel model;
  AddSquare(model, 0, 0, 1, 1, 0);
  model.materials = {MakePMMaterial("wood", false)};
  WriteModel("models\\twice", model);
  // Both are built directly, because the scene would hand out one shared template for the name.
  CPMTemplate first("models\\twice"), second("models\\twice");
  ASSERT_TRUE(first.Load(level, "models\\twice.pm", scene.get(), 0, true));
  size_t materials = level->GetNamedObjectCount();
  ASSERT_TRUE(second.Load(level, "models\\twice.pm", scene.get(), 0, true));
  // The second load finds the material under its name and takes over its index instead of adding
  // another.
  EXPECT_EQ(level->GetNamedObjectCount(), materials);
  EXPECT_EQ(second.GetLevelMaterialIndex(0), first.GetLevelMaterialIndex(0));
}

TEST_F(PMFile, TriangleQueries) {
  // t0 (0,1,2); t1 (5,6,7) apart; t2 (3,4,15) touches only t3; t3 (2,3,16) touches t0;
  // t4 (0,8,9) touches t0 but has another material.
  PMModel model;
  model.fixedMesh = true;
  model.positions.assign(17, Vec3());
  // Three corners and the material. The third triangle stands before the fourth, its only link to
  // the first, so a single pass forwards would miss it.
  const uint16_t corners[5][4] = {{0, 1, 2, 0}, {5, 6, 7, 0}, {3, 4, 15, 0}, {2, 3, 16, 0}, {0, 8, 9, 1}};
  for (const auto& c : corners) model.triangles.push_back(MakePMTriangle(c[0], c[1], c[2], c[3], PMMapping{}));
  model.materials = {MakePMMaterial("a", false), MakePMMaterial("b", true)};
  CPMTemplate* board = Load("models\\board", model);
  ASSERT_NE(board, nullptr);

  // The name is only put together from its parts, as the model has no material 3.
  EXPECT_EQ(board->MaterialName(3), "Material[models\\board] - [3]");
  // Numbers outside 0 to 4 are answered with false and not looked up.
  EXPECT_FALSE(board->IsTriangleTransparent(-1));
  EXPECT_FALSE(board->IsTriangleTransparent(5));
  EXPECT_FALSE(board->IsTriangleTransparent(0));
  EXPECT_TRUE(board->IsTriangleTransparent(4));

  std::vector<int32_t> connected;
  // Triangle 0 reaches 3 through vertex 2, and 3 reaches 2 through vertex 3. Triangle 4 shares
  // vertex 0 but not the material, so it stays out.
  board->GetConnectedTriangles(0, connected);
  EXPECT_EQ(connected, (std::vector<int32_t>{0, 3, 2}));  // in the order found
  // The same vector is passed again, so the query has to replace its content. An unknown triangle
  // leaves it empty.
  board->GetConnectedTriangles(1, connected);
  EXPECT_EQ(connected, (std::vector<int32_t>{1}));
  board->GetConnectedTriangles(5, connected);
  EXPECT_TRUE(connected.empty());
}

TEST_F(PMFile, NamesThatFillTheirFieldAreReadNoFurther) {
  PMModel model;
  AddSquare(model, 0, 0, 1, 1, 0);
  PMHelper helper{};
  // Filling the whole field leaves no terminator, so a reader that relied on one would run into
  // the bytes behind it.
  std::memset(helper.name, 'h', sizeof helper.name);
  PMMaterial material{};
  std::memset(material.texture, 't', sizeof material.texture);
  material.flags = kPMMaterialTransparent;
  model.helpers = {helper, MakePMHelper("next", Vec3())};
  model.materials = {material};
  CPMTemplate* full = Load("models\full", model);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->GetTextureName(0), std::string(68, 't'));
  // The search ignores case and compares at most the 64 characters of the field. A name of 65 must
  // still not match, although its first 64 agree.
  EXPECT_NE(full->FindHelper(std::string(64, 'H').c_str()), nullptr);
  EXPECT_EQ(full->FindHelper(std::string(65, 'h').c_str()), nullptr);
  EXPECT_EQ(full->FindHelper("next"), &full->GetHelpers()[1]);
  EXPECT_TRUE(full->IsTriangleTransparent(1));
}

TEST(PMWriter, RefusesModelsTheReaderWouldRefuse) {
  PMModel good;
  AddSquare(good, 0, 0, 1, 1, 0);
  good.materials = {MakePMMaterial("a", false)};
  ASSERT_FALSE(EncodePMFile(good).empty());
  auto broken = [&](auto change) {
    // Each change is made to a fresh copy of a model that encodes, so an empty result is due to
    // that change.
    PMModel model = good;
    change(model);
    return EncodePMFile(model).empty();
  };
  // The model has 4 vertices and 2 triangles. Normals and collapse entries must match the
  // vertices, lightmap mappings the triangles, and corner 4 is one past the last vertex.
  EXPECT_TRUE(broken([](PMModel& m) { m.normals.resize(3); }));
  EXPECT_TRUE(broken([](PMModel& m) { m.lightmapMappings.resize(1); }));
  EXPECT_TRUE(broken([](PMModel& m) { m.collapseMap.pop_back(); }));
  EXPECT_TRUE(broken([](PMModel& m) { m.triangles[1].corner[2] = 4; }));
  EXPECT_TRUE(broken([](PMModel& m) { m.materials.clear(); }));
  EXPECT_TRUE(broken([](PMModel& m) { m.materials.resize(256); }));
  // Names longer than their field are cut, leaving the terminator.
  PMMaterial material = MakePMMaterial(std::string(100, 'n'), true);
  // The field holds 68 characters, so 67 of the 100 remain beside the terminator.
  EXPECT_EQ(std::strlen(material.texture), 67u);
  EXPECT_EQ(material.flags, kPMMaterialTransparent);
}

}  // namespace
