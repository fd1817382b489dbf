#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/VertexShaderTokens.h"
#include "platform/d3dx/D3DXShader.h"

namespace {

struct Assembled {
  HRESULT result;
  std::vector<DWORD> tokens;
  std::vector<DWORD> constants;
  std::string errors;
};

Assembled assemble(const std::string& text) {
  LPD3DXBUFFER code = nullptr, constants = nullptr, errors = nullptr;
  Assembled out;
  out.result = D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), 0, &constants, &code, &errors);
  auto words = [](LPD3DXBUFFER buffer) {
    const DWORD* data = static_cast<const DWORD*>(buffer->GetBufferPointer());
    return std::vector<DWORD>(data, data + buffer->GetBufferSize() / 4);
  };
  if (code) out.tokens = words(code), code->Release();
  if (constants) out.constants = words(constants), constants->Release();
  if (errors) out.errors = static_cast<const char*>(errors->GetBufferPointer()), errors->Release();
  return out;
}

// The tokens of one instruction line: opcode and parameters, without version and end.
std::vector<DWORD> instruction(const std::string& line) {
  Assembled out = assemble("vs.1.1\n" + line + "\n");
  EXPECT_EQ(out.result, S_OK) << line << "\n" << out.errors;
  if (out.tokens.size() < 2) return {};
  return std::vector<DWORD>(out.tokens.begin() + 1, out.tokens.end() - 1);
}

}  // namespace

TEST(VertexShaderAssembler, WritesVersionInstructionsAndEnd) {
  Assembled out = assemble("vs.1.1\nmov oPos, v0\n");
  ASSERT_EQ(out.result, S_OK);
  EXPECT_EQ(out.tokens, (std::vector<DWORD>{0xFFFE0101, 0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF}));
  EXPECT_TRUE(out.constants.empty());
  EXPECT_EQ(assemble("vs.1.0\nmov oPos, v0").tokens.front(), 0xFFFE0100u);
}

TEST(VertexShaderAssembler, EncodesRegistersMasksSwizzlesAndModifiers) {
  struct Case {
    const char* line;
    std::vector<DWORD> tokens;
  } cases[] = {
      // Registers of every file, write masks and the replicated last swizzle component.
      {"add r11.xz, -v15.yz, c95", {D3DSIO_ADD, 0x80050000 | 11, 0x90A90000 | D3DSPSM_NEG | 15, 0xA0E40000 | 95}},
      {"mov oD1.rgb, r2.a", {D3DSIO_MOV, 0xD0070001, 0x80FF0002}},
      {"mov oT7.xy, v1", {D3DSIO_MOV, 0xE0030007, 0x90E40001}},
      {"mov oFog, r0.x", {D3DSIO_MOV, 0xC0010001, 0x80000000}},
      {"mov oPts.x, c3.w", {D3DSIO_MOV, 0xC0010002, 0xA0FF0003}},
      {"mov a0.x, r1.x", {D3DSIO_MOV, 0xB0010000, 0x80000001}},
      // Relative constants in both orders of the sum.
      {"mov r0, c[a0.x + 5]", {D3DSIO_MOV, 0x800F0000, 0xA0E40000 | D3DVS_ADDRMODE_RELATIVE | 5}},
      {"mov r0, -c[ 7+a0.x ].zw", {D3DSIO_MOV, 0x800F0000, 0xA0FE0000 | D3DVS_ADDRMODE_RELATIVE | D3DSPSM_NEG | 7}},
      {"mov r0, c[a0.x]", {D3DSIO_MOV, 0x800F0000, 0xA0E40000 | D3DVS_ADDRMODE_RELATIVE}},
      // Macros keep their opcodes; m4x3 writes xyz unless told otherwise.
      {"m4x3 r1, v0, c4", {D3DSIO_M4x3, 0x80070001, 0x90E40000, 0xA0E40004}},
      {"m3x2 oT0, v2, c10", {D3DSIO_M3x2, 0xE0030000, 0x90E40002, 0xA0E4000A}},
      {"frc r0, r1.y", {D3DSIO_FRC, 0x80030000, 0x80550001}},
      {"nop", {D3DSIO_NOP}},
      {"LOGP R3.W, C2.Y", {D3DSIO_LOGP, 0x80080003, 0xA0550002}},
  };
  for (const Case& c : cases) EXPECT_EQ(instruction(c.line), c.tokens) << c.line;
}

TEST(VertexShaderAssembler, SkipsCommentsOfAllThreeKinds) {
  Assembled out = assemble("; header\nvs.1.1 // version\n/* a\nblock */ mov oPos, v0 ; done\n");
  ASSERT_EQ(out.result, S_OK) << out.errors;
  EXPECT_EQ(out.tokens.size(), 5u);
}

TEST(VertexShaderAssembler, DefinitionsBecomeDeclarationConstants) {
  Assembled out = assemble("vs.1.1\ndef c7, 1.0, -0.5, 2, 0.25f\nmov oPos, c7\n");
  ASSERT_EQ(out.result, S_OK) << out.errors;
  ASSERT_EQ(out.constants.size(), 6u);
  EXPECT_EQ(out.constants[0], D3DVSD_CONST(7, 1));
  float values[4];
  std::memcpy(values, &out.constants[1], sizeof values);
  EXPECT_EQ(values[0], 1.0f);
  EXPECT_EQ(values[1], -0.5f);
  EXPECT_EQ(values[3], 0.25f);
  EXPECT_EQ(out.constants[5], D3DVSD_END());
  EXPECT_EQ(out.tokens.size(), 5u) << "def adds no program tokens";
}

TEST(VertexShaderAssembler, RejectsWhatVs11Cannot) {
  const char* bad[] = {
      "mov oPos, v16",           "mov r12, v0",           "mov c0, v0",
      "mov v0, r0",              "add r0, c1, c2",        "add r0, v1, v2",
      "mov r0.yx, v0",           "mov r0, v0.q",          "mul a0.x, r0.x, r1.x",
      "mov oFog.y, r0",          "m4x4 r0, v0, c93",      "m4x4 r0, v0, c0.x",
      "frc r0.z, r1",            "mov r0, oPos",          "mov r0, a0",
      "mov r0, c[a0.y + 1]",     "mov r0, c[a0.x + 96]",  "mad r0, r1, r2",
      "texld r0, t0",            "def c0, 1, 2, 3",       "mov r0, -c[a0.x - 2]",
  };
  for (const char* line : bad) {
    Assembled out = assemble(std::string("vs.1.1\n\n") + line + "\n");
    EXPECT_EQ(out.result, D3DXERR_INVALIDDATA) << line;
    EXPECT_NE(out.errors.find("line 3"), std::string::npos) << line << ": " << out.errors;
    EXPECT_TRUE(out.tokens.empty()) << line;
  }
}

// A program past 128 instructions is refused with one error, however long the text runs.
TEST(VertexShaderAssembler, HoldsNoMoreInstructionsThanVs11) {
  for (size_t instructions : {size_t(128), size_t(129), size_t(16384)}) {
    std::string text = "vs.1.1\nmov oPos, v0\n";
    for (size_t i = 1; i < instructions; ++i) text += "add r0, r0, c1\n";
    Assembled out = assemble(text);
    if (instructions == 128) {
      EXPECT_EQ(out.result, S_OK) << out.errors;
      EXPECT_EQ(out.tokens.size(), 2 + 3 + 127 * 4u);
      continue;
    }
    EXPECT_EQ(out.result, D3DXERR_INVALIDDATA) << instructions;
    EXPECT_EQ(out.errors, "line 130: error: more than 128 instructions\n") << instructions;
    EXPECT_TRUE(out.tokens.empty());
  }
}

TEST(VertexShaderAssembler, NeedsTheVersionFirstAndSomeText) {
  EXPECT_EQ(assemble("mov oPos, v0\n").result, D3DXERR_INVALIDDATA);
  EXPECT_EQ(assemble("ps.1.1\n").result, D3DXERR_INVALIDDATA);
  EXPECT_EQ(assemble("").result, D3DXERR_INVALIDDATA);
  LPD3DXBUFFER code = nullptr;
  EXPECT_TRUE(FAILED(D3DXAssembleShader(nullptr, 0, 0, nullptr, &code, nullptr)));
  EXPECT_EQ(code, nullptr);
}
