// Baked vertex shadows: the mesh collected from receiving faces, the ray pass toward the sun
// (overhead in these scenes), the colour commands, the coverage file and the darkened picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ShadowFixture.h"
#include "render/CShadowCoverage.h"
#include "render/MaterialParams.h"

namespace {

// Places ground and occluder models in a level, builds one coverage object from them, drives it
// with text commands, and compares vertex colours, log lines and pixels with worked-out values.
// Objects have to be placed before Coverage() is called, because Build collects what the level
// holds at that moment. The scene starts with no decal or projected shadow slots, so darkening can
// come only from the vertex colours. Commands change the colours held by the coverage object,
// while drawing uses buffers made from them, so a picture changes only after those buffers are
// renewed.
class ShadowCoverage : public ShadowScene {
 protected:
  void SetUp() override {
    ShadowScene::SetUp();
    Start(0, 0);
    // Must follow Start, which makes the scene. The flag belongs to the scene's material, so each
    // model naming this texture receives shadows and "wall" stays a non-receiver.
    scene->GetOrCreateMaterial("ground")->receiveShadow = true;
  }
  static PMModel Model(const char* texture) {
    PMModel model;
    model.fixedMesh = true;
    model.materials.push_back(MakePMMaterial(texture, false));
    return model;
  }
  // The coverage of the level's objects, added to the level after them.
  CShadowCoverage* Coverage() {
    auto* coverage = new CShadowCoverage();
    coverage->Build(scene.get(), level);
    level->QueueObject(coverage, true);
    level->ProcessPendingObjects(scene.get());
    return coverage;
  }
  void Command(CShadowCoverage* coverage, const std::string& line) {
    coverage->OnCommand(scene.get(), kCommandText, const_cast<char*>(line.c_str()));
  }
  // n vertices along x in the receiving material, two triangles to each quad.
  void Strip(int quads, float y = 0) {
    // Spelled with a capital although the flag was set on "ground": the vertex counts below hold
    // only if the material lookup ignores case.
    PMModel model = Model("Ground");
    for (int i = 0; i < quads; ++i) {
      // Quads 10 wide at a pitch of 20 (-50 to -40, -30 to -20, and so on) never touch, so no
      // corners merge and each quad gives exactly four vertices.
      float x = -50.0f + static_cast<float>(i) * 20;
      AddGround(model, x, -5, x + 10, 5, y);
    }
    // The quad count is part of the name, so strips of different lengths are different templates.
    Place(Template("models\\strip" + std::to_string(quads), model), Vec3(), true);
  }
  static std::vector<uint32_t> Colours(const CShadowCoverage* coverage) {
    std::vector<uint32_t> colours;
    for (const CoverageVertex& v : coverage->GetVertices()) colours.push_back(v.colour);
    return colours;
  }
};

TEST_F(ShadowCoverage, CollectsReceivingFacesSharingVerticesWithinAnObject) {
  PMModel quad = Model("Ground");
  AddQuad(quad, Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10, 0, 10), Vec3(0, 0, 10));
  PMModel notReceiving = Model("wall");
  AddQuad(notReceiving, Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10, 0, 10), Vec3(0, 0, 10));
  Place(Template("models\\quad", quad), Vec3(0, 5, 0), true);
  Place(Template("models\\wall", notReceiving), Vec3(), true);
  CShadowCoverage* coverage = Coverage();
  ASSERT_EQ(coverage->GetVertices().size(), 4u);
  // Two triangles need six indices, but the diagonal's two corners are shared, which leaves four
  // vertices.
  EXPECT_EQ(coverage->GetIndices().size(), 6u);
  // The wall object adds no batch, since its material does not receive.
  EXPECT_EQ(coverage->GetBatches().size(), 1u);
  for (const CoverageVertex& v : coverage->GetVertices()) {
    EXPECT_FLOAT_EQ(v.y, 6.0f);  // placed at 5, lifted one
    EXPECT_EQ(v.colour, 0xFFFFFFFFu);
  }
  EXPECT_EQ(Count("CShadowCoverage: 4 vertices 2 triangles total in coverage"), 1);

  // One triangle in each of two objects shares nothing.
  PMModel triangle = Model("ground");
  for (const Vec3& p : {Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(0, 0, 10)}) triangle.positions.push_back(p);
  float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  triangle.triangles.push_back(MakePMTriangle(0, 1, 2, 0, PMCornerMapping(uv)));
  CPMTemplate* model = Template("models\\triangle", triangle);
  CShadowCoverage two;
  for (float x : {0.0f, 50.0f}) {
    auto* object = Place(model, Vec3(x, 0, 0), true);
    // Collects directly, without Build, so only these two objects count and not the quad placed
    // earlier.
    two.CollectObject(scene.get(), object);
  }
  EXPECT_EQ(two.GetVertices().size(), 6u);
}

TEST_F(ShadowCoverage, RaysFromTheSliceOfVerticesDarkenThoseUnderAnOccluder) {
  Strip(3);  // 12 vertices, all under the roof
  PMModel roof = Model("wall");
  // Spans -100 to 100 on both axes, well past the strip, and its non-receiving material keeps it
  // out of the coverage, so the count stays at 12.
  AddGround(roof, -100, -100, 100, 100, 0);
  CTemplateObject* occluder = Place(Template("models\\roof", roof), Vec3(0, 12, 0), false);
  CShadowCoverage* coverage = Coverage();
  ASSERT_EQ(coverage->GetVertices().size(), 12u);
  // Both ends of the slice are truncated vertex indices and the last is included. For 25 to 75,
  // just under 3 gives 2 and just under 9 gives 8; for 50 to 50, just under 6 gives the single
  // vertex 5. Reversed ends are swapped, huge ones clamp to 0 and 11, and a NaN leaves only vertex
  // 0.
  const struct {
    const char* command;
    int first, last;
  } cases[] = {{"buildshadows 0 100", 0, 11},      {"BuildShadows 100 0", 0, 11},
               {"buildshadows 25 75", 2, 8},       // 12 x 25 x 0.01f is a little below 3
               {"buildshadows 50 50", 5, 5},       {"buildshadows -1e30 1e30", 0, 11},
               {"buildshadows nan 0", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Back to white first, so that the darkening of one case does not carry over into the next.
    Command(coverage, "clear");
    Command(coverage, c.command);
    std::vector<uint32_t> colours = Colours(coverage);
    for (int i = 0; i < 12; ++i) {
      bool cast = i >= c.first && i <= c.last;
      // The roof is 1 above the ray's start: (255 + 127) / 2 in every channel.
      EXPECT_EQ(colours[i], cast ? 0xBFBFBFBFu : 0xFFFFFFFFu) << i;
    }
  }
  // At the end of the ray, v = 254.
  occluder->SetLocalMatrix(Matrix4().Translation(0, 11 + 4999.0f, 0));
  Command(coverage, "clear");
  Command(coverage, "buildshadows 0 100");
  // The ray starts at height 11, as the roof at 12 was 1 above it. With the roof 4999 up, (255 +
  // 254) / 2 truncates to 254, which is 0xFE: a distant occluder barely darkens.
  EXPECT_EQ(Colours(coverage)[0], 0xFEFEFEFEu);
}

TEST_F(ShadowCoverage, ColourCommandsAdjustEveryChannel) {
  Strip(1);
  CShadowCoverage* coverage = Coverage();
  // The first number scales a channel by 1 + n / 255 and the second is added to it; alpha is
  // treated like the colours. With 255, 0x64 becomes 0xC8 and 0xC8 stops at 0xFF. A zero channel
  // stays zero under any scale, as the 1e30 case shows.
  const struct {
    const char* command;
    uint32_t before, after;
  } cases[] = {
      {"bc 0 -20", 0xFF64140A, 0xEB500000},   // down by 20, not below 0
      {"bc 255 0", 0xFF64C801, 0xFFC8FF02},   // doubled, up to 255
      {"bc 1e30 0", 0x00010203, 0x00FFFFFF},  // no overflow from a huge script value
      {"clear", 0x12345678, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    for (CoverageVertex& v : coverage->GetVertices()) v.colour = c.before;
    Command(coverage, c.command);
    EXPECT_EQ(Colours(coverage)[0], c.after);
  }
}

TEST_F(ShadowCoverage, BlurMixesNeighboursInVertexOrderAndAZeroRadiusOnlyReleases) {
  Strip(1);
  CShadowCoverage* coverage = Coverage();
  auto& vertices = coverage->GetVertices();
  // Vertex 1 onto vertex 0's place: zero distance, full weight to the mean.
  vertices[1].x = vertices[0].x, vertices[1].y = vertices[0].y, vertices[1].z = vertices[0].z;
  vertices[0].colour = 0xFFFFFFFF;
  vertices[1].colour = 0x37373737;
  vertices[2].colour = vertices[3].colour = 0xFFFFFFFF;
  // Makes the buffers, without which the check that "blur 0" releases them would prove nothing.
  coverage->Render(device, scene.get());
  ASSERT_TRUE(coverage->HasBuffers());
  Command(coverage, "blur 0");
  EXPECT_FALSE(coverage->HasBuffers());
  EXPECT_EQ(Colours(coverage)[1], 0x37373737u);
  // The blur works in place, so vertex 1 already sees the blurred vertex 0; reading from a copy of
  // the old colours would give both the same value.
  Command(coverage, "blur 1");
  EXPECT_EQ(Colours(coverage)[0], 0x9B9B9B9Bu);  // (255 + 55) / 2
  EXPECT_EQ(Colours(coverage)[1], 0x69696969u);  // (155 + 55) / 2: the new colour of vertex 0
  EXPECT_EQ(Colours(coverage)[2], 0xFFFFFFFFu);  // 10 away
}

TEST_F(ShadowCoverage, TheCoverageFileRoundTripsAndDamagedFilesChangeNothing) {
  Strip(2);
  CShadowCoverage* coverage = Coverage();
  // Gives each vertex its own colour, so that a load in the wrong order or at the wrong offset
  // would show.
  for (size_t i = 0; i < coverage->GetVertices().size(); ++i)
    coverage->GetVertices()[i].colour = 0x01020304u * static_cast<uint32_t>(i + 1);
  std::vector<uint32_t> saved = Colours(coverage);
  Command(coverage, "save shadows.cov");
  // A four-byte count, then four bytes for each vertex: 36 bytes for these eight.
  ASSERT_EQ(std::filesystem::file_size("shadows.cov"), 4 + 4 * saved.size());
  Command(coverage, "clear");
  Command(coverage, "load shadows.cov");
  EXPECT_EQ(Colours(coverage), saved);

  std::string whole;
  {
    std::ifstream in("shadows.cov", std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // load command reads them.
  auto write = [](const std::string& bytes) { std::ofstream("damaged.cov", std::ios::binary) << bytes; };
  const uint32_t eight = 8, nine = 9;
  // A wrong count is reported as the file states it; otherwise the line gives the whole colours
  // found. Cutting 6 of 36 bytes leaves 26 after the count, which is six colours and two stray
  // bytes.
  const struct {
    const char* what;
    std::string bytes;
    const char* line;
  } cases[] = {
      {"another count", std::string(reinterpret_cast<const char*>(&nine), 4) + whole.substr(4),
       "CShadowCoverage: loading vertices colors failed - 9 vertices (should be 8)"},
      {"cut short", whole.substr(0, whole.size() - 6),
       "CShadowCoverage: loading vertices colors failed - 6 vertices (should be 8)"},
      {"only the count", std::string(reinterpret_cast<const char*>(&eight), 4),
       "CShadowCoverage: loading vertices colors failed - 0 vertices (should be 8)"},
      {"empty", "", "CShadowCoverage: loading vertices colors failed - 0 vertices (should be 8)"},
  };
  // The expected log lines and the count in the third case have eight written into them.
  ASSERT_EQ(saved.size(), 8u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.bytes);
    Command(coverage, "clear");
    // The log keeps growing and the last two cases expect the same line, so only the increase is
    // checked.
    long before = Count(c.line);
    Command(coverage, "load damaged.cov");
    EXPECT_EQ(Count(c.line), before + 1);
    // Even the six readable colours of the shortened file must not reach the vertices.
    for (uint32_t colour : Colours(coverage)) EXPECT_EQ(colour, 0xFFFFFFFFu);
  }
  // A file that is not there is skipped in silence.
  size_t lines = Log().size();
  Command(coverage, "load missing.cov");
  EXPECT_EQ(Log().size(), lines);
}

TEST_F(ShadowCoverage, NoMoreVerticesThanSixteenBitIndicesReach) {
  // Two objects of 30000 vertices and a third: the third cannot be addressed in full.
  PMModel many = Model("ground");
  float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  // Legs of 0.5 on a grid of pitch 1 keep all corners apart, so 10000 triangles give 30000
  // vertices, and the largest index, 29999, fits 16 bits.
  for (uint16_t t = 0; t < 10000; ++t) {
    float x = static_cast<float>(t % 100), z = static_cast<float>(t / 100);
    for (const Vec3& p : {Vec3(x, 0, z), Vec3(x + 0.5f, 0, z), Vec3(x, 0, z + 0.5f)}) many.positions.push_back(p);
    many.triangles.push_back(MakePMTriangle(3 * t, 3 * t + 1, 3 * t + 2, 0, PMCornerMapping(uv)));
  }
  CPMTemplate* model = Template("models\\many", many);
  for (int i = 0; i < 3; ++i) Place(model, Vec3(0, static_cast<float>(i), 0), true);
  CShadowCoverage* coverage = Coverage();
  // Two objects take 60000 vertices, leaving room for 5536. That holds 1845 whole triangles, or
  // 5535 vertices, so one place stays empty and 10000 - 1845 = 8155 triangles are left out.
  EXPECT_EQ(coverage->GetVertices().size(), 65535u);  // whole triangles only
  for (uint16_t index : coverage->GetIndices()) ASSERT_LT(index, coverage->GetVertices().size());
  EXPECT_EQ(Count("CShadowCoverage: 8155 triangles left out past 65536 vertices"), 1);
}

TEST_F(ShadowCoverage, DarkensTheGroundUnderAnOccluderOnceItsBuffersAreRenewed) {
  PMModel ground = Model("ground");
  AddQuad(ground, Vec3(-40, 0, -20), Vec3(-5, 0, -20), Vec3(-5, 0, 20), Vec3(-40, 0, 20));
  AddQuad(ground, Vec3(5, 0, -20), Vec3(40, 0, -20), Vec3(40, 0, 20), Vec3(5, 0, 20));
  CTemplateObject* receiver = Place(Template("models\\ground", ground), Vec3(), true);
  PMModel box = FixedModel();
  AddBox(box, Vec3(), 22);
  // The box spans x from -47 to -3 and z from -22 to 22, so it covers all four corners of the left
  // quad and none of the right. The left quad therefore darkens evenly, and the camera still sees
  // the sampled point past the box.
  Place(Template("models\\box", box), Vec3(-25, 80, 0), false);
  CShadowCoverage* coverage = Coverage();
  ASSERT_EQ(coverage->GetVertices().size(), 8u);
  std::vector<D3DCOLOR> pixels = Frame();
  EXPECT_GT(Red(At(pixels, Vec3(-25, 0, -10))), 240);

  Command(coverage, "buildshadows 0 100");
  // The new colours wait for the buffers to be made again.
  pixels = Frame();
  EXPECT_GT(Red(At(pixels, Vec3(-25, 0, -10))), 240);
  Command(coverage, "resetbuffers");
  pixels = Frame();
  // The vertex value 0xBF is 191; the tolerance allows for rounding while drawing.
  EXPECT_NEAR(Red(At(pixels, Vec3(-25, 0, -10))), 191, 3);
  EXPECT_GT(Red(At(pixels, Vec3(25, 0, -10))), 240);

  // A source object a script destroyed is no longer drawn, nor looked at.
  ASSERT_TRUE(level->QueueRemoval(receiver));
  level->ProcessPendingObjects(scene.get());
  // Both quads came from the removed receiver, so nothing is left to draw.
  EXPECT_EQ(coverage->Render(device, scene.get()), 0);
}

}  // namespace
