// vs.1.1 programs assembled, translated and run by the device, read back as pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "D3D8Fixture.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "platform/d3d8/VertexShaderProgram.h"
#include "platform/d3d8/VertexShaderTokens.h"
#include "platform/d3dx/D3DXShader.h"

namespace {

D3DCOLOR argb(float r, float g, float b, float a) {
  auto byte = [](float v) { return DWORD(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255)); };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

std::vector<DWORD> assemble(const std::string& text) {
  LPD3DXBUFFER code = nullptr, errors = nullptr;
  HRESULT result = D3DXAssembleShader(text.data(), UINT(text.size()), 0, nullptr, &code, &errors);
  EXPECT_EQ(result, S_OK) << text << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  if (errors) errors->Release();
  if (!code) return {};
  const DWORD* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
  std::vector<DWORD> program(tokens, tokens + code->GetBufferSize() / 4);
  code->Release();
  return program;
}

class VertexShaderFixture : public D3D8Fixture {
 protected:
  void SetUp() override {
    CreateDevice(D3DFMT_A8R8G8B8, Size(), Size());
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }
  virtual UINT Size() const { return 1; }

  DWORD CreateShader(const DWORD* declaration, const std::string& text) {
    std::vector<DWORD> program = assemble(text);
    DWORD handle = 0;
    EXPECT_EQ(device->CreateVertexShader(declaration, program.data(), &handle, 0), D3D_OK) << text;
    return handle;
  }

  void SetConstant(UINT index, float x, float y, float z, float w) {
    const float value[4] = {x, y, z, w};
    device->SetVertexShaderConstant(index, value, 1);
  }

  void Draw(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitiveUP(type, count, vertices, stride), D3D_OK);
    device->EndScene();
  }
};

// One position per vertex, a triangle over the whole 1 x 1 target in clip space.
const DWORD kPositionOnly[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
const float kCover[] = {-1, -1, 0.5f, 3, -1, 0.5f, -1, 3, 0.5f};

class VertexShaderInstructions : public VertexShaderFixture {
 protected:
  void SetUp() override {
    VertexShaderFixture::SetUp();
    SetConstant(0, 0.5f, 2, 4, 16);
    SetConstant(1, 1, 0, -1, 0.25f);
    SetConstant(2, 1.5f, -2.5f, 3.75f, 0.1f);
    SetConstant(3, 0.25f, 0.5f, 0.75f, 1);
    SetConstant(4, 0.5f, 0.25f, -0.5f, 0);
    SetConstant(6, 0.1f, 0.2f, 0.3f, 0.4f);
    SetConstant(7, 0.5f, 0.5f, 0, 2);
    SetConstant(8, -0.5f, 0.5f, 0, 2);
    SetConstant(10, 1, 0, 0, 0);
    SetConstant(11, 0, 0, 1, 0);
    SetConstant(12, 0, 1, 0, 0);
    SetConstant(13, 0.1f, 0.1f, 0.1f, 0.1f);
  }

 public:
  D3DCOLOR Run(const std::string& body) {
    // An instruction reads one constant register at most: the others come through temporaries.
    const char* prologue = "vs.1.1\nmov oPos, v0\nmov r2, c2\nmov r3, c3\nmov r4, c4\nmov r6, c6\n";
    DWORD handle = CreateShader(kPositionOnly, prologue + body + "\n");
    device->SetVertexShader(handle);
    Draw(D3DPT_TRIANGLELIST, 1, kCover, 12);
    D3DCOLOR pixel = Pixel(0, 0);
    device->DeleteVertexShader(handle);
    return pixel;
  }
};

struct InstructionCase {
  const char* body;
  D3DCOLOR expected;
};

// Expected values from Direct3D's definitions; the colour output saturates to [0, 1].
// c0 (0.5, 2, 4, 16)  c1 (1, 0, -1, 0.25)  c2 = r2 (1.5, -2.5, 3.75, 0.1)
// c3 = r3 (0.25, 0.5, 0.75, 1)  c4 = r4 (0.5, 0.25, -0.5, 0)  c6 = r6 (0.1, 0.2, 0.3, 0.4)
// c7 (0.5, 0.5, 0, 2)  c8 (-0.5, 0.5, 0, 2)
// c10-c13 rows (1 0 0 0) (0 0 1 0) (0 1 0 0) (0.1 0.1 0.1 0.1)
const InstructionCase kArithmetic[] = {
    {"mov oD0, c3", argb(0.25f, 0.5f, 0.75f, 1)},
    {"add oD0, r3, c4", argb(0.75f, 0.75f, 0.25f, 1)},
    {"sub oD0, r3, c4", argb(0, 0.25f, 1, 1)},
    {"mul oD0, c3, c3", argb(0.0625f, 0.25f, 0.5625f, 1)},
    {"mad oD0, r3, r4, c3", argb(0.375f, 0.625f, 0.375f, 1)},
    {"dp3 oD0, r3, c6", argb(0.35f, 0.35f, 0.35f, 0.35f)},
    {"dp4 oD0, r3, c6", argb(0.75f, 0.75f, 0.75f, 0.75f)},
    {"min oD0, r3, c6", argb(0.1f, 0.2f, 0.3f, 0.4f)},
    {"max oD0, r4, c6", argb(0.5f, 0.25f, 0.3f, 0.4f)},
    {"slt oD0, r3, c4", argb(1, 0, 0, 0)},
    {"sge oD0, r3, c4", argb(0, 1, 1, 1)},
    {"slt oD0, r3, c3", argb(0, 0, 0, 0)},
    {"sge oD0, r3, c3", argb(1, 1, 1, 1)},
    {"dst oD0, r3, c6", argb(1, 0.1f, 0.75f, 0.4f)},
    {"frc r0.xy, c2\nmov oD0, r0", argb(0.5f, 0.5f, 0, 0)},
    // Swizzles, negation and write masks; unwritten diffuse components stay 1.
    {"mov oD0, -c4.zyxw", argb(0.5f, 0, 0, 0)},
    {"mov oD0, c3.wzyx", argb(1, 0.75f, 0.5f, 0.25f)},
    {"mov oD0.yw, c4", argb(1, 0.25f, 1, 0)},
    {"mov r0, c3\nmov r5, r0", argb(1, 1, 1, 1)},
};

// The scalar instructions read the w of their swizzled source and fill all four components.
const InstructionCase kScalar[] = {
    {"rcp oD0, c0.y", argb(0.5f, 0.5f, 0.5f, 0.5f)},
    {"rcp oD0, c0", argb(0.0625f, 0.0625f, 0.0625f, 0.0625f)},
    {"rcp oD0, c1.y", argb(1, 1, 1, 1)},  // 1 / 0 is +infinity
    {"rsq oD0, -c0.z", argb(0.5f, 0.5f, 0.5f, 0.5f)},
    {"exp oD0, -c0.y", argb(0.25f, 0.25f, 0.25f, 0.25f)},
    {"log r0, -c0.z\nmul oD0, r0, c1.w", argb(0.5f, 0.5f, 0.5f, 0.5f)},
    {"log r0, c1.y\nadd oD0, r0, c0.w", argb(0, 0, 0, 0)},  // log of 0 is very negative
    // expp 1.5: (2^1, 0.5, 2^1.5, 1); logp 3.75: (exponent 1, mantissa 1.875, log2, 1); / 4.
    {"expp r0, c2.x\nmul oD0, r0, c1.w", argb(0.5f, 0.125f, 0.7071f, 0.25f)},
    {"logp r0, c2.z\nmul oD0, r0, c1.w", argb(0.25f, 0.46875f, 0.4767f, 0.25f)},
    {"lit oD0, c7", argb(1, 0.5f, 0.25f, 1)},
    {"lit oD0, c8", argb(1, 0, 0, 1)},
};

// The matrix macros are dot products with consecutive constant rows.
const InstructionCase kMatrices[] = {
    {"m4x4 oD0, r3, c10", argb(0.25f, 0.75f, 0.5f, 0.25f)},
    {"m4x3 oD0, r3, c10", argb(0.25f, 0.75f, 0.5f, 1)},
    {"m3x4 oD0, r3, c10", argb(0.25f, 0.75f, 0.5f, 0.15f)},
    {"m3x3 oD0, r3, c10", argb(0.25f, 0.75f, 0.5f, 1)},
    {"m3x2 oD0, r3, c10", argb(0.25f, 0.75f, 1, 1)},
};

// mov to a0 rounds down; relative reads outside the 96 registers give zero.
const InstructionCase kAddressing[] = {
    {"mov a0.x, c0.x\nmov oD0, c[a0.x + 3]", argb(0.25f, 0.5f, 0.75f, 1)},
    {"mov a0.x, c2.x\nmov oD0, c[a0.x + 3]", argb(0.5f, 0.25f, 0, 0)},
    {"mov a0.x, c2.y\nmov oD0, c[a0.x + 9]", argb(0.1f, 0.2f, 0.3f, 0.4f)},
    {"mov a0.x, c0.w\nm4x4 oD0, r3, c[a0.x + 80]", argb(0, 0, 0, 0)},
    {"mov a0.x, c0.w\nmov oD0, c[a0.x + 90]", argb(0, 0, 0, 0)},
};

void expectTable(VertexShaderInstructions& fixture, const InstructionCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i)
    EXPECT_TRUE(ColourNear(fixture.Run(cases[i].body), cases[i].expected, 2)) << cases[i].body;
}

}  // namespace

TEST_F(VertexShaderInstructions, ArithmeticAndComponents) { expectTable(*this, kArithmetic, std::size(kArithmetic)); }
TEST_F(VertexShaderInstructions, ScalarInstructions) { expectTable(*this, kScalar, std::size(kScalar)); }
TEST_F(VertexShaderInstructions, MatrixMacros) { expectTable(*this, kMatrices, std::size(kMatrices)); }
TEST_F(VertexShaderInstructions, AddressRegister) { expectTable(*this, kAddressing, std::size(kAddressing)); }

TEST_F(VertexShaderInstructions, SpecularAndDiffuseDefaults) {
  // A program that writes only oPos leaves diffuse white and specular black.
  EXPECT_EQ(Run(""), 0xFFFFFFFFu);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_SPECULAR);
  EXPECT_TRUE(ColourNear(Run(""), 0xFF000000, 1));
  EXPECT_TRUE(ColourNear(Run("mov oD1, c3"), argb(0.25f, 0.5f, 0.75f, 1), 2));
}

TEST_F(VertexShaderInstructions, DeclarationConstantsLoadWhenTheShaderIsSet) {
  const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                               D3DVSD_CONST(20, 1), 0x3E800000 /* 0.25 */, 0x3F000000 /* 0.5 */,
                               0x3F800000, 0x3F800000, D3DVSD_END()};
  DWORD handle = CreateShader(declaration, "vs.1.1\nmov oPos, v0\nmov oD0, c20\n");
  SetConstant(20, 0, 0, 0, 0);
  device->SetVertexShader(handle);
  Draw(D3DPT_TRIANGLELIST, 1, kCover, 12);
  EXPECT_TRUE(ColourNear(Pixel(0, 0), argb(0.25f, 0.5f, 1, 1), 1));
  float loaded[4];
  device->GetVertexShaderConstant(20, loaded, 1);
  EXPECT_EQ(loaded[1], 0.5f);
}

TEST_F(VertexShaderInstructions, DeviceRefusesBrokenPrograms) {
  DWORD handle = 7;
  std::vector<DWORD> noPosition = assemble("vs.1.1\nmov oD0, c0\n");
  EXPECT_EQ(device->CreateVertexShader(kPositionOnly, noPosition.data(), &handle, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(handle, 0u);
  const DWORD truncated[] = {D3DVS_VERSION(1, 1), D3DSIO_MOV, 0xC00F0000, D3DVS_END()};
  EXPECT_EQ(device->CreateVertexShader(kPositionOnly, truncated, &handle, 0), D3DERR_INVALIDCALL);
  const DWORD pixelShader[] = {0xFFFF0101, D3DVS_END()};
  EXPECT_EQ(device->CreateVertexShader(kPositionOnly, pixelShader, &handle, 0), D3DERR_INVALIDCALL);
  std::vector<DWORD> good = assemble("vs.1.1\nmov oPos, v0\n");
  const DWORD badDeclaration[] = {D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};  // no stream
  EXPECT_EQ(device->CreateVertexShader(badDeclaration, good.data(), &handle, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateVertexShader(kPositionOnly, nullptr, &handle, 0), D3DERR_INVALIDCALL);
}

namespace {

// A program of that many instructions: mov oPos, v0, then movs of c3 into r0, then r0 to oD0.
std::vector<DWORD> movChain(size_t instructions) {
  std::vector<DWORD> tokens = {D3DVS_VERSION(1, 1), D3DSIO_MOV, 0xC00F0000, 0x90E40000};
  for (size_t i = 2; i < instructions; ++i) tokens.insert(tokens.end(), {D3DSIO_MOV, 0x800F0000, 0xA0E40003});
  tokens.insert(tokens.end(), {D3DSIO_MOV, 0xD00F0000, 0x80E40000, D3DVS_END()});
  return tokens;
}

}  // namespace

// Past 128 instructions a program is no vs.1.1 program, however it reaches the device: the
// driver would take a minute over a long one at its first draw.
TEST_F(VertexShaderInstructions, ProgramsPastTheInstructionsVs11HoldsAreRefusedInEveryOverload) {
  const size_t positionOnly = std::size(kPositionOnly);
  for (size_t instructions : {size_t(128), size_t(129), size_t(16384)}) {
    const std::vector<DWORD> program = movChain(instructions);
    const HRESULT expected = instructions <= 128 ? D3D_OK : D3DERR_INVALIDCALL;
    d3d8::VertexShaderProgram byLength, byPointer;
    EXPECT_EQ(byLength.Create(kPositionOnly, program), expected) << instructions;
    EXPECT_EQ(byPointer.Create(kPositionOnly, program.data()), expected) << instructions;
    if (instructions == 129) EXPECT_EQ(byLength.GetError(), "more than 128 instructions");
    DWORD fromTokens = 7, fromPointer = 7;
    EXPECT_EQ(d3d8::CreateVertexShaderFromTokens(device, kPositionOnly, positionOnly, program.data(), program.size(),
                                                 &fromTokens),
              expected)
        << instructions;
    EXPECT_EQ(device->CreateVertexShader(kPositionOnly, program.data(), &fromPointer, 0), expected) << instructions;
    if (expected != D3D_OK) {
      EXPECT_EQ(fromTokens, 0u);
      EXPECT_EQ(fromPointer, 0u);
      continue;
    }
    device->SetVertexShader(fromTokens);
    Draw(D3DPT_TRIANGLELIST, 1, kCover, 12);
    EXPECT_TRUE(ColourNear(Pixel(0, 0), argb(0.25f, 0.5f, 0.75f, 1), 1));
    device->DeleteVertexShader(fromTokens);
    device->DeleteVertexShader(fromPointer);
  }
}

namespace {

// Exactly the file's tokens, so that a read past them is a read past the allocation.
std::vector<DWORD> tokenFile(const std::string& name) {
  std::ifstream file(std::string(QOR_FIXTURES_DIR) + "/shaders/" + name, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), {});
  EXPECT_FALSE(bytes.empty()) << name;
  std::vector<DWORD> tokens(bytes.size() / 4);
  std::memcpy(tokens.data(), bytes.data(), tokens.size() * 4);
  return tokens;
}

}  // namespace

TEST_F(VertexShaderInstructions, StreamsThatRunOutBeforeTheirEndTokenAreRefused) {
  std::vector<DWORD> good = assemble("vs.1.1\nmov oPos, v0\n");
  const size_t positionOnly = std::size(kPositionOnly);
  DWORD handle = 7;
  ASSERT_EQ(d3d8::CreateVertexShaderFromTokens(device, kPositionOnly, positionOnly, good.data(), good.size(), &handle),
            D3D_OK);
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(d3d8::CreateVertexShaderFromTokens(device, kPositionOnly, positionOnly, good.data(), good.size() - 1,
                                               &handle),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(handle, 0u);
  for (const char* program : {"version-only.vso", "comment-past-end.vso", "operand-past-end.vso"}) {
    std::vector<DWORD> tokens = tokenFile(program);
    EXPECT_EQ(d3d8::CreateVertexShaderFromTokens(device, kPositionOnly, positionOnly, tokens.data(), tokens.size(),
                                                 &handle),
              D3DERR_INVALIDCALL)
        << program;
  }
  for (const char* declaration : {"ext-past-end.vsd", "const-past-end.vsd", "no-end.vsd"}) {
    std::vector<DWORD> tokens = tokenFile(declaration);
    EXPECT_EQ(
        d3d8::CreateVertexShaderFromTokens(device, tokens.data(), tokens.size(), good.data(), good.size(), &handle),
        D3DERR_INVALIDCALL)
        << declaration;
  }
}

namespace {

class VertexShaderOutputs : public VertexShaderFixture {
 protected:
  UINT Size() const override { return 16; }

  std::vector<D3DCOLOR> DrawCentre(const std::string& body) {
    DWORD handle = CreateShader(kPositionOnly, "vs.1.1\nmov oPos, v0\n" + body + "\n");
    device->SetVertexShader(handle);
    const float centre[] = {0, 0, 0.5f};
    Draw(D3DPT_POINTLIST, 1, centre, 12);
    device->DeleteVertexShader(handle);
    return ReadBackBuffer();
  }
};

}  // namespace

TEST_F(VertexShaderOutputs, PointSizeComesFromThePrograms) {
  SetConstant(0, 4, 0, 0, 0);
  auto lit = [](const std::vector<D3DCOLOR>& pixels) {
    return std::count_if(pixels.begin(), pixels.end(), [](D3DCOLOR p) { return p != 0xFF000000; });
  };
  EXPECT_EQ(lit(DrawCentre("mov oPts.x, c0.x")), 16);
  EXPECT_EQ(lit(DrawCentre("")), 1) << "D3DRS_POINTSIZE otherwise";
}

TEST_F(VertexShaderOutputs, FogFactorComesFromThePrograms) {
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
  // Direct3D keeps the given share of the colour: 0.25 white over blue fog. Out of range it
  // is clamped; a program that writes no fog leaves the colour unfogged.
  SetConstant(0, 0.25f, 2, 0, 0);
  EXPECT_TRUE(ColourNear(DrawCentre("mov oFog.x, c0.x")[8 * 16 + 8], 0xFF4040FF, 2));
  EXPECT_TRUE(ColourNear(DrawCentre("mov oFog.x, c0.y")[8 * 16 + 8], 0xFFFFFFFF, 1));
  EXPECT_TRUE(ColourNear(DrawCentre("")[8 * 16 + 8], 0xFFFFFFFF, 1));
}
