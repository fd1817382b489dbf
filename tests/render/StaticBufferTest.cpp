// The static-buffer path: the buffers a template builds, drawing before and after them, bump
// mapping lit from two directions, and the underwater caustics with and without shaders.
#include <gtest/gtest.h>

#include <cstring>

#include "ModelDrawFixture.h"
#include "effects/qorWater.h"
#include "render/MaterialParams.h"
#include "platform/d3dx/D3DXShader.h"
#include "render/StaticVertex.h"
#include "render/VertexShaderLoading.h"

namespace {

// The buffer records its size in bytes but no number of vertices, so the count comes from the
// stride. It holds only while both belong to the same build, and the buffers must exist.
UINT VertexCount(CPMTemplate* model) {
  D3DVERTEXBUFFER_DESC desc{};
  model->GetStaticVertexBuffer()->GetDesc(&desc);
  return desc.Size / model->GetStaticVertexStride();
}

D3DINDEXBUFFER_DESC indexDesc(CPMTemplate* model) {
  D3DINDEXBUFFER_DESC desc{};
  model->GetStaticIndexBuffer()->GetDesc(&desc);
  return desc;
}

// The byte is promoted to int in arithmetic, so a margin such as Red(x) - 100 can go below zero
// without wrapping.
uint8_t Red(D3DCOLOR c) { return (c >> 16) & 0xFF; }

// The fixture for tests whose result depends on which shader files exist. Shaders are released
// before and after each test, so that one loaded earlier cannot serve a test that counts on having
// none, such as BumpMappingWithoutItsShaderDrawsPlainly. A test that wants a shader writes its
// file with WriteShader before the first draw that needs it.
class StaticBuffers : public ModelDraw {
 protected:
  void SetUp() override {
    ModelDraw::SetUp();
    ReleaseGameShaders(device);
  }
  void TearDown() override {
    // Selecting a fixed vertex format first takes any shader off the device, so that none is in
    // use when it is released.
    if (device) device->SetVertexShader(D3DFVF_XYZ);
    ReleaseGameShaders(device);
    ModelDraw::TearDown();
  }

  // Triangles of a fixed mesh over the given corners, each with its own corner coordinates.
  static void AddTriangle(PMModel& model, uint16_t a, uint16_t b, uint16_t c, const float uv[3][2]) {
    model.triangles.push_back(MakePMTriangle(a, b, c, 0, PMCornerMapping(uv)));
  }
  static void WriteShader(const char* source, const char* target) {
    std::string text = ReadFile(std::string(QOR_DATA_DIR) + "/shaders/" + source);
    // A .vsh target is written as source text. Any other target, such as .vso, is assembled here
    // and gets the binary code.
    if (std::string(target).ends_with(".vsh")) {
      WriteFile(std::string("shaders/") + target, text);
      return;
    }
    LPD3DXBUFFER code = nullptr;
    ASSERT_EQ(D3DXAssembleShader(text.data(), UINT(text.size()), 0, nullptr, &code, nullptr), S_OK);
    // The string is built with an explicit length, because the assembled code may contain zero
    // bytes that would cut it short.
    WriteFile(std::string("shaders/") + target,
              std::string(static_cast<const char*>(code->GetBufferPointer()), code->GetBufferSize()));
    code->Release();
  }
  static PMModel FacingSquare(const char* texture) {
    PMModel model = Square(20);
    // The normals point to -z, the side the camera looks from. A sun along (0, 0, 1) therefore
    // meets the face head on, and one along (1, 0, 0) only grazes it.
    model.normals.assign(model.positions.size(), Vec3(0, 0, -1));
    model.materials = {MakePMMaterial(texture, false)};
    return model;
  }
  void SetSun(const Vec3& direction) {
    D3DLIGHT8 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Diffuse = {1, 1, 1, 1};
    sun.Direction = {direction.x, direction.y, direction.z};
    sun.Range = 1000;
    device->SetLight(0, &sun);
  }
  D3DCOLOR Centre() { return At(BackBuffer(), kSize / 2, kSize / 2); }
};

TEST_F(StaticBuffers, VerticesAreSplitAtTextureSeams) {
  // A cube of 8 corners whose 6 faces each have their own texture coordinates.
  PMModel cube;
  cube.fixedMesh = true;
  // The three low bits of i choose the signs of x, y and z. Corner 5, binary 101, is (10, -10,
  // 10).
  for (int i = 0; i < 8; ++i) cube.positions.push_back(Vec3(i & 1 ? 10 : -10, i & 2 ? 10 : -10, i & 4 ? 10 : -10));
  const uint16_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (int f = 0; f < 6; ++f) {
    // Face f uses u from 2f to 2f + 1, so no two faces share a coordinate. Each of the 8 corners
    // belongs to three faces and needs three variants, 24 in all, while the two triangles of a
    // face share the vertices on their diagonal.
    float u = 2.0f * f;
    const float first[3][2] = {{u, 0}, {u + 1, 0}, {u + 1, 1}};
    const float second[3][2] = {{u, 0}, {u + 1, 1}, {u, 1}};
    AddTriangle(cube, faces[f][0], faces[f][1], faces[f][2], first);
    AddTriangle(cube, faces[f][0], faces[f][2], faces[f][3], second);
  }
  cube.materials.push_back(MakePMMaterial("white", false));
  CTemplateObject* object = Object(Template("models\\cube", cube));
  // Before the first static draw, shadow passes draw the object's own vertices and build nothing.
  EXPECT_EQ(object->GetTemplate()->Draw(device, scene.get(), object, 0), 12);
  EXPECT_EQ(object->GetTemplate()->GetStaticVertexBuffer(), nullptr);
  EXPECT_GT(object->Render(device, scene.get()), 0);
  CPMTemplate* model = object->GetTemplate();
  EXPECT_EQ(VertexCount(model), 24u);
  // 12 triangles of three corners make 36 indices of 2 bytes. Splitting the vertices does not
  // change the number of indices.
  EXPECT_EQ(indexDesc(model).Size, 36u * 2);
  EXPECT_EQ(model->Draw(device, scene.get(), object, 0), 12);

  // Two corners of one vertex 0.0005 apart share a variant; 0.002 apart they do not.
  for (float apart : {0.0005f, 0.002f}) {
    PMModel pair;
    pair.fixedMesh = true;
    pair.positions = {Vec3(-10, -10, 0), Vec3(10, -10, 0), Vec3(10, 10, 0), Vec3(-10, 10, 0)};
    const float first[3][2] = {{0, 0}, {1, 0}, {1, 1}};
    // Vertex 0 has u = 0 in the first triangle and u = apart in this one, while vertex 2 has the
    // same coordinates in both. Only vertex 0 can split, which gives 4 vertices or 5.
    const float second[3][2] = {{apart, 0}, {1, 1}, {0, 1}};
    AddTriangle(pair, 0, 1, 2, first);
    AddTriangle(pair, 0, 2, 3, second);
    pair.materials.push_back(MakePMMaterial("white", false));
    // The comparison adds 0 or 1 to the name, so the two squares do not share a template.
    CTemplateObject* square = Object(Template("models\\pair" + std::to_string(apart > 0.001f), pair));
    square->Render(device, scene.get());
    EXPECT_EQ(VertexCount(square->GetTemplate()), apart < 0.001f ? 4u : 5u) << apart;
  }
}

// Shadows and projectors draw a static progressive mesh from its own vertices until the buffers
// hold its pose; they once read level-of-detail lists the static path never builds, and drew 0.
TEST_F(StaticBuffers, AProgressiveMeshDrawsWholeWhileTheBuffersHoldAnotherPose) {
  CPMTemplate* model = Template("models\\pm", Square(20, false));
  CTemplateObject* first = Object(model);
  // Both objects share one template and so one pair of buffers, which after the first draw belong
  // to the first object. The second must still report its 2 triangles.
  CTemplateObject* second = Object(model, Vec3(5, 0, 0));
  EXPECT_EQ(model->Draw(device, scene.get(), second, 0), 2);  // before the first static draw
  EXPECT_GT(first->Render(device, scene.get()), 0);
  ASSERT_NE(model->GetStaticVertexBuffer(), nullptr);
  EXPECT_EQ(model->Draw(device, scene.get(), second, 0), 2);  // the buffers hold the first's pose
}

TEST_F(StaticBuffers, IndicesWidenWhenTheyNoLongerFitSixteenBits) {
  // 21844 triangles have 65532 indices and stay at 16 bits, and one triangle more makes 65535 and
  // moves to 32. The mesh has only 4 vertices throughout, so it is the number of indices that
  // decides here and not their values.
  for (uint32_t triangles : {21844u, 21845u}) {
    PMModel many;
    many.fixedMesh = true;
    AddSquare(many, -10, -10, 10, 10, 0);
    // The list is filled up with copies of the first triangle, which adds indices without adding
    // vertices.
    many.triangles.resize(triangles, many.triangles[0]);
    many.materials.push_back(MakePMMaterial("white", false));
    CTemplateObject* object = Object(Template("models\\many" + std::to_string(triangles), many));
    EXPECT_EQ(object->Render(device, scene.get()), static_cast<int32_t>(triangles));
    D3DINDEXBUFFER_DESC desc = indexDesc(object->GetTemplate());
    EXPECT_EQ(desc.Format, triangles * 3 < 65535 ? D3DFMT_INDEX16 : D3DFMT_INDEX32) << triangles;
    EXPECT_TRUE(Drawn(AtWorld(BackBuffer(), 0, 0)));
  }
}

TEST_F(StaticBuffers, ARebuildReleasesTheOldBuffersAndSwitchesTheLayout) {
  // The shader file has to exist before bump mapping is switched on below. Without it the template
  // keeps the plain layout, as BumpMappingWithoutItsShaderDrawsPlainly shows.
  WriteShader("dot3_directional.vsh", "dot3_directional.vso");
  CTemplateObject* object = Object(Template("models\\square", Square(10)));
  CPMTemplate* model = object->GetTemplate();
  object->Render(device, scene.get());
  IDirect3DVertexBuffer8* plain = model->GetStaticVertexBuffer();
  IDirect3DIndexBuffer8* indices = model->GetStaticIndexBuffer();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(model->GetStaticVertexStride(), sizeof(PlainVertex));
  // The extra references keep the old buffers valid after the rebuild. Release returns the number
  // left, so 0 shows that the template has given up its own. Without them the pointers could not
  // be used any more.
  plain->AddRef();
  indices->AddRef();
  model->SetBumpMapping(true);
  object->Render(device, scene.get());
  EXPECT_EQ(model->GetStaticVertexStride(), sizeof(BumpVertex));
  // Only this test's references are left.
  EXPECT_EQ(plain->Release(), 0u);
  EXPECT_EQ(indices->Release(), 0u);

  // With "BumpMapping" off in the settings the next build clears the bump flag.
  scene->SetSetting("BumpMapping", "false");
  model->SetBumpMapping(false);
  model->SetBumpMapping(true);
  object->Render(device, scene.get());
  EXPECT_FALSE(model->IsBumpMapping());
  EXPECT_EQ(model->GetStaticVertexStride(), sizeof(PlainVertex));
}

TEST_F(StaticBuffers, BumpMappingIsLitByTheLightsDirection) {
  WriteShader("dot3_directional.vsh", "dot3_directional.vso");
  WriteFile("Textures/bumpy.tga", Tga(2, 2, 0xFFFFFFFF));
  WriteFile("Textures/bumpy_normal.tga", Tga(2, 2, 0xFF8080FF));  // straight out of the surface
  CTemplateObject* object = Object(Template("models\\bumpy", FacingSquare("bumpy")));
  object->GetTemplate()->SetBumpMapping(true);
  SetSun(Vec3(0, 0, 1));  // shining onto the square's face
  // The square has 2 triangles, and each pass counts them once.
  EXPECT_EQ(object->Render(device, scene.get()), 4);  // the lit pass and the textured pass
  D3DCOLOR headOn = Centre();
  Clear();
  // This direction is at right angles to the normal, so their dot product is 0 and the light adds
  // nothing.
  SetSun(Vec3(1, 0, 0));  // grazing it
  object->Render(device, scene.get());
  D3DCOLOR grazing = Centre();
  EXPECT_GT(Red(headOn), 200) << std::hex << headOn;
  EXPECT_LT(Red(grazing), Red(headOn) - 100) << std::hex << grazing;
}

TEST_F(StaticBuffers, BumpMappingWithoutItsShaderDrawsPlainly) {
  WriteFile("Textures/bumpy.tga", Tga(2, 2, 0xFF808080));
  WriteFile("Textures/bumpy_normal.tga", Tga(2, 2, 0xFF8080FF));
  CTemplateObject* object = Object(Template("models\\bumpy", FacingSquare("bumpy")));
  object->GetTemplate()->SetBumpMapping(true);
  SetSun(Vec3(1, 0, 0));
  // One pass of 2 triangles, against 4 when the shader is there. The sun grazes the face, so the
  // unchanged grey of the texture also shows that this path does not depend on the light's
  // direction.
  EXPECT_EQ(object->Render(device, scene.get()), 2);
  EXPECT_EQ(object->GetTemplate()->GetStaticVertexStride(), sizeof(PlainVertex));
  EXPECT_TRUE(RgbNear(Centre(), 0x808080));
}

TEST_F(StaticBuffers, CausticsAreAddedUnderWaterOnly) {
  WriteFile("Textures/grey.tga", Tga(2, 2, 0xFF808080));
  // The frames are numbered 00 to 30, so a frame number has to stay within that range to name a
  // file.
  for (int i = 0; i < 31; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "textures/caust/caust%02d.tga", i);
    // The frames are pure red. Red can then show that a caustic was added, while green serves as
    // the control and has to stay the same.
    WriteFile(name, Tga(2, 2, 0xFFFF0000));
  }
  WriteShader("caust2.vsh", "caust2.vsh");
  EXPECT_EQ(CPMTemplate::CausticFrame(10.5f), 26);
  EXPECT_EQ(CPMTemplate::CausticFrame(0.0f), 0);
  scene->GetOrCreateMaterial("grey")->material.Diffuse = {1, 1, 1, 1};
  CTemplateObject* object = Object(Template("models\\grey", FacingSquare("grey")));
  SetSun(Vec3(0, 0, 1));
  scene->EnableSkyDome(true);
  object->SetCaustics(true);
  // A calm sea at height 0, and the camera just above or just below it.
  qorWater* water = level->GetWater();
  WaterParams calm;
  calm.log2Size = 2;
  // No amplitude means no waves, so a camera at height 1 is surely above the surface and one at -1
  // surely below.
  calm.amplitude = 0;
  water->Init(scene.get(), calm);
  water->SetRenderable(true);
  // The water is rendered with the camera already in place, and Clear then wipes what it drew, so
  // the centre pixel shows the object alone. The object goes last for that reason.
  auto draw = [&](float cameraHeight) {
    scene->LookAt(Vec3(0, cameraHeight, -100), Vec3(0, cameraHeight, 0), 0);
    water->Render(device, scene.get());
    Clear();
    object->Render(device, scene.get());
    return Centre();
  };
  // The picture from above the water is the baseline for the comparisons below.
  D3DCOLOR dry = draw(1);
  EXPECT_GT(Red(dry), 0x40) << std::hex << dry;
  D3DCOLOR shaded = draw(-1);
  EXPECT_GT(Red(shaded), Red(dry) + 30) << std::hex << shaded;
  EXPECT_NEAR((shaded >> 8) & 0xFF, (dry >> 8) & 0xFF, 2);  // the caustic adds only its own colour
  // Without the shader the lit fallback adds them.
  ReleaseGameShaders(device);
  std::remove("shaders/caust2.vsh");
  D3DCOLOR fallback = draw(-1);
  EXPECT_GT(Red(fallback), Red(dry) + 30) << std::hex << fallback;
  EXPECT_NEAR((fallback >> 8) & 0xFF, (dry >> 8) & 0xFF, 2);
  object->SetCaustics(false);
  EXPECT_TRUE(RgbNear(draw(-1), dry));
  // This switch is static and holds for every template. It must win over the object's own flag,
  // which is set again in the next line.
  CPMTemplate::SetCausticsEnabled(false);
  object->SetCaustics(true);
  EXPECT_TRUE(RgbNear(draw(-1), dry));
  // The switch outlives this test, so it is put back on for tests that run later in the same
  // process.
  CPMTemplate::SetCausticsEnabled(true);
  scene->EnableSkyDome(false);
}

TEST_F(StaticBuffers, TangentsOfAnUnstretchedTextureStayFinite) {
  WriteShader("dot3_directional.vsh", "dot3_directional.vso");
  PMModel flat;
  flat.fixedMesh = true;
  flat.positions = {Vec3(-10, -10, 0), Vec3(10, -10, 0), Vec3(10, 10, 0), Vec3(-10, 10, 0)};
  // With one coordinate for all three corners the texture has no area on the triangle, and solving
  // for its directions would divide by zero. The axes must come out as zero vectors.
  const float same[3][2] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
  AddTriangle(flat, 0, 1, 2, same);
  AddTriangle(flat, 0, 2, 3, same);
  // The length of 2 is deliberate: the buffer must hold a unit normal, so -2 has to become -1.
  flat.normals.assign(4, Vec3(0, 0, -2));
  flat.materials.push_back(MakePMMaterial("white", false));
  CTemplateObject* object = Object(Template("models\\flat", flat));
  object->GetTemplate()->SetBumpMapping(true);
  object->Render(device, scene.get());
  CPMTemplate* model = object->GetTemplate();
  // This has to hold before the copy below, which reads the buffer as BumpVertex and would run
  // past the end of a buffer with shorter vertices.
  ASSERT_EQ(model->GetStaticVertexStride(), sizeof(BumpVertex));
  BYTE* data = nullptr;
  ASSERT_EQ(model->GetStaticVertexBuffer()->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
  std::vector<BumpVertex> vertices(VertexCount(model));
  // The vertices are copied out because the locked pointer is no longer valid after Unlock.
  std::memcpy(vertices.data(), data, vertices.size() * sizeof(BumpVertex));
  model->GetStaticVertexBuffer()->Unlock();
  for (const BumpVertex& v : vertices) {
    // The comparison is exact, and a NaN is unequal to everything, so a failed division cannot
    // pass.
    for (const Vec3& axis : {v.s, v.t, v.sxt}) EXPECT_EQ(axis, Vec3());
    EXPECT_EQ(v.normal, Vec3(0, 0, -1));  // normalised in place
  }
}

}  // namespace
