// The game's vertex shaders loaded from their files: what the bump shader's declaration feeds it,
// failures tried once per device, the caustics texts read at their first use, and new handles
// after a reset.
#include <filesystem>

#include "RenderTestUtil.h"
#include "platform/d3dx/D3DXShader.h"
#include "render/VertexShaderLoading.h"

namespace {

// The loader's own refusal; the device names its own result.
std::string dot3Failed(const char* result = "0x80004005") {
  return std::string("Failed to create shader: hr = ") + result + " 'shaders\\dot3_directional.vso'";
}

// The 80-byte vertex of the bump path.
struct BumpVertex {
  float position[3], normal[3], reserved[3], uv[2], s[3], t[3], sCrossT[3];
};
static_assert(sizeof(BumpVertex) == 80);

class VertexShaderLoading : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ReleaseGameShaders(device);
  }
  void TearDown() override {
    if (device) device->SetVertexShader(D3DFVF_XYZ);
    ReleaseGameShaders(device);
    RenderTest::TearDown();
  }

  static std::string DataText(const char* file) { return ReadFile(std::string(QOR_DATA_DIR) + "/shaders/" + file); }
  // The compiled bump shader, as the game's data set-up assembles it.
  static std::string CompiledDot3() {
    std::string text = DataText("dot3_directional.vsh");
    LPD3DXBUFFER code = nullptr;
    EXPECT_EQ(D3DXAssembleShader(text.data(), UINT(text.size()), 0, nullptr, &code, nullptr), S_OK);
    std::string bytes(static_cast<const char*>(code->GetBufferPointer()), code->GetBufferSize());
    code->Release();
    return bytes;
  }
  void ResetDevice() {
    d3d8::MakeDeviceLost(device);
    scene->RenderFrame();
    scene->RenderFrame();
    ASSERT_EQ(device->TestCooperativeLevel(), D3D_OK);
  }

  // A full-screen quad through the bump shader with identity transforms, S, T and S x T along x,
  // y and z, and the light along z: the shader's colour is the light in the tangent frame.
  D3DCOLOR DrawBumpQuad(DWORD shader) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float one[4] = {1, 0, 0, 0}, half[4] = {0.5f, 0.5f, 0.5f, 0}, light[4] = {0, 0, 1, 0};
    device->SetVertexShaderConstant(1, one, 1);
    device->SetVertexShaderConstant(2, identity, 4);
    device->SetVertexShaderConstant(13, identity, 4);
    device->SetVertexShaderConstant(18, half, 1);
    device->SetVertexShaderConstant(21, light, 1);
    BumpVertex quad[4] = {};
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
      BumpVertex& v = quad[i];
      v.position[0] = corners[i][0], v.position[1] = corners[i][1], v.position[2] = 0.5f;
      v.s[0] = v.t[1] = v.sCrossT[2] = 1;
    }
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    EXPECT_EQ(device->SetVertexShader(shader), D3D_OK);
    Clear(0xFF000000);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(BumpVertex)), D3D_OK);
    return Pixel(8, 8);
  }
};

TEST_F(VertexShaderLoading, TheBumpShaderReadsTheTangentFrameFromItsDeclaredRegisters) {
  WriteFile("shaders/dot3_directional.vso", CompiledDot3());
  DWORD shader = GetGameShader(device, GameShader::kDot3);
  ASSERT_NE(shader, kNoShader);
  EXPECT_EQ(GetGameShader(device, GameShader::kDot3), shader);
  // (0, 0, 1) in the frame packs to (0.5, 0.5, 1); S x T read from the fifth element would not.
  EXPECT_TRUE(RgbNear(DrawBumpQuad(shader), 0x8080FF));
}

TEST_F(VertexShaderLoading, ACompiledShaderThatIsNoProgramFailsOncePerDevice) {
  std::string program = CompiledDot3();
  struct Case {
    const char* what;
    const char* bytes;  // null: no file
    size_t length;
    const char* result = "0x80004005";
  } cases[] = {
      {"no file", nullptr, 0},
      {"an empty file", "", 0},
      {"a cut token", program.data(), program.size() - 2},
      {"no end token", program.data(), program.size() - 4},
      // vs.1.1, then a comment of one token that takes the end token into it: the device finds
      // no end within the file.
      {"a comment over the end token", "\x01\x01\xFE\xFF\xFE\xFF\x01\x00\xFF\xFF\x00\x00", 12, "0x8876086c"},
  };
  for (const Case& c : cases) {
    const long before = Count(dot3Failed(c.result));
    std::filesystem::remove("shaders/dot3_directional.vso");
    if (c.bytes) WriteFile("shaders/dot3_directional.vso", std::string(c.bytes, c.length));
    scene->ReleaseAll();
    ASSERT_TRUE(scene->CreateDeviceObjectsAll());
    for (int use = 0; use < 3; ++use) EXPECT_EQ(GetGameShader(device, GameShader::kDot3), kNoShader) << c.what;
    EXPECT_EQ(Count(dot3Failed(c.result)), before + 1) << c.what;
  }
}

// A program longer than vs.1.1 holds would stall the first frame that draws with it.
TEST_F(VertexShaderLoading, ProgramsPastTheInstructionsVs11HoldsAreRefused) {
  for (size_t instructions : {size_t(128), size_t(129), size_t(16384)}) {
    const bool fits = instructions <= 128;
    std::vector<DWORD> compiled = {0xFFFE0101, 0x00000001, 0xC00F0000, 0x90E40000};
    std::string text = "vs.1.1\nmov oPos, v0\n";
    for (size_t i = 1; i < instructions; ++i) {
      compiled.insert(compiled.end(), {0x00000002, 0x800F0000, 0x80E40000, 0xA0E40001});
      text += "add r0, r0, c1\n";
    }
    compiled.push_back(0x0000FFFF);
    WriteFile("shaders/dot3_directional.vso",
              std::string(reinterpret_cast<const char*>(compiled.data()), compiled.size() * sizeof(DWORD)));
    WriteFile("shaders/caust.vsh", text);
    const long refused = Count(dot3Failed("0x8876086c"));
    EXPECT_EQ(GetGameShader(device, GameShader::kDot3) != kNoShader, fits) << instructions;
    EXPECT_EQ(Count(dot3Failed("0x8876086c")), refused + (fits ? 0 : 1)) << instructions;
    EXPECT_EQ(GetGameShader(device, GameShader::kCaustics) != kNoShader, fits) << instructions;
    ReleaseGameShaders(device);
  }
}

TEST_F(VertexShaderLoading, TheCausticsTextsAreReadAtTheirFirstUse) {
  // Written after the scene and its device objects were made.
  WriteFile("shaders/caust.vsh", DataText("caust.vsh"));
  EXPECT_NE(GetGameShader(device, GameShader::kCaustics), kNoShader);
  size_t lines = Log().size();
  EXPECT_EQ(GetGameShader(device, GameShader::kCaustics2), kNoShader);
  EXPECT_EQ(Log().size(), lines);
  WriteFile("shaders/caust2.vsh", DataText("caust2.vsh"));
  EXPECT_EQ(GetGameShader(device, GameShader::kCaustics2), kNoShader) << "a failure waits for the next device";
  ResetDevice();
  EXPECT_NE(GetGameShader(device, GameShader::kCaustics2), kNoShader);
}

TEST_F(VertexShaderLoading, AResetMakesTheShadersAgainFromTheirFiles) {
  WriteFile("shaders/dot3_directional.vso", CompiledDot3());
  ASSERT_NE(GetGameShader(device, GameShader::kDot3), kNoShader);
  std::filesystem::remove("shaders/dot3_directional.vso");
  ResetDevice();
  EXPECT_EQ(GetGameShader(device, GameShader::kDot3), kNoShader);
  EXPECT_EQ(Count(dot3Failed()), 1);
  WriteFile("shaders/dot3_directional.vso", CompiledDot3());
  ResetDevice();
  DWORD shader = GetGameShader(device, GameShader::kDot3);
  ASSERT_NE(shader, kNoShader);
  EXPECT_TRUE(RgbNear(DrawBumpQuad(shader), 0x8080FF));
}

}  // namespace
