#include "platform/d3d8/VertexShaderProgram.h"

#include <cstring>
#include <set>
#include <sstream>

#include "platform/d3d8/VertexShaderTokens.h"

namespace d3d8 {
namespace {

// A vs.1.1 program has at most 128 instructions of at most 4 tokens, plus comments: no valid
// stream is longer.
constexpr size_t kMaxFunctionTokens = 8192;
constexpr size_t kMaxDeclarationTokens = 2048;
constexpr UINT kConstantRegisters = 96;
constexpr UINT kInputRegisters = 16;
constexpr UINT kTempRegisters = 12;

// Direct3D's definitions of the instructions that GLSL does not have as they are.
const char kHelpers[] = R"(const float qd_FltMax = 3.402823466e+38;
const float qd_Infinity = uintBitsToFloat(0x7F800000u);
vec4 qd_Relative(int index) { return index >= 0 && index < 96 ? qd_c[index] : vec4(0.0); }
float qd_Rcp(float f) { return f == 1.0 ? 1.0 : (f == 0.0 ? qd_Infinity : 1.0 / f); }
float qd_Rsq(float f) { f = abs(f); return f == 1.0 ? 1.0 : (f == 0.0 ? qd_Infinity : inversesqrt(f)); }
float qd_Log(float f) { f = abs(f); return f == 0.0 ? -qd_FltMax : log2(f); }
vec4 qd_Expp(float f) { float e = floor(f); return vec4(exp2(e), f - e, exp2(f), 1.0); }
vec4 qd_Logp(float f) {
  f = abs(f);
  if (f == 0.0) return vec4(-qd_FltMax, 1.0, -qd_FltMax, 1.0);
  int bits = floatBitsToInt(f);
  return vec4(float(((bits >> 23) & 0xFF) - 127), intBitsToFloat((bits & 0x7FFFFF) | 0x3F800000), log2(f), 1.0);
}
vec4 qd_Lit(vec4 s) {
  float power = clamp(s.w, -127.9961, 127.9961);
  vec4 d = vec4(1.0, 0.0, 0.0, 1.0);
  if (s.x > 0.0) {
    d.y = s.x;
    if (s.y > 0.0) d.z = pow(s.y, power);
  }
  return d;
}
)";

struct InstructionShape {
  DWORD opcode;
  int sources;
  int matrixRows;
};

constexpr InstructionShape kShapes[] = {
    {D3DSIO_NOP, -1, 0}, {D3DSIO_MOV, 1, 0},  {D3DSIO_ADD, 2, 0},  {D3DSIO_SUB, 2, 0},
    {D3DSIO_MAD, 3, 0},  {D3DSIO_MUL, 2, 0},  {D3DSIO_RCP, 1, 0},  {D3DSIO_RSQ, 1, 0},
    {D3DSIO_DP3, 2, 0},  {D3DSIO_DP4, 2, 0},  {D3DSIO_MIN, 2, 0},  {D3DSIO_MAX, 2, 0},
    {D3DSIO_SLT, 2, 0},  {D3DSIO_SGE, 2, 0},  {D3DSIO_EXP, 1, 0},  {D3DSIO_LOG, 1, 0},
    {D3DSIO_LIT, 1, 0},  {D3DSIO_DST, 2, 0},  {D3DSIO_FRC, 1, 0},  {D3DSIO_M4x4, 2, 4},
    {D3DSIO_M4x3, 2, 3}, {D3DSIO_M3x4, 2, 4}, {D3DSIO_M3x3, 2, 3}, {D3DSIO_M3x2, 2, 2},
    {D3DSIO_EXPP, 1, 0}, {D3DSIO_LOGP, 1, 0},
};

const InstructionShape* findShape(DWORD opcode) {
  for (const InstructionShape& shape : kShapes)
    if (shape.opcode == opcode) return &shape;
  return nullptr;
}

DWORD registerType(DWORD token) { return (token & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT; }
DWORD registerNumber(DWORD token) { return token & D3DSP_REGNUM_MASK; }

const char kComponents[] = "xyzw";

// Walks a token stream and writes the body of main(); remembers which registers it used.
class Translator {
 public:
  bool Translate(std::span<const DWORD> function);
  std::string Source() const;
  const std::string& Error() const { return m_error; }
  bool WritesPointSize() const { return m_pointSizeWritten; }

 private:
  bool TranslateInstruction(const DWORD* tokens, const InstructionShape& shape);
  bool CheckDestination(DWORD token);
  bool CheckSource(DWORD token, int offset);
  std::string RegisterName(DWORD token, int offset);
  std::string SourceExpression(DWORD token, int offset = 0);
  std::string Expression(const InstructionShape& shape, const DWORD* sources);
  std::string MatrixExpression(const InstructionShape& shape, const DWORD* sources);
  void WriteResult(DWORD destination, const std::string& expression);
  bool Fail(const std::string& message);

  std::ostringstream m_body;
  std::set<UINT> m_inputs;
  std::set<UINT> m_temps;
  bool m_positionWritten = false;
  bool m_pointSizeWritten = false;
  std::string m_error;
};

bool Translator::Translate(std::span<const DWORD> function) {
  if (function.empty() || (function[0] != D3DVS_VERSION(1, 0) && function[0] != D3DVS_VERSION(1, 1)))
    return Fail("not a vs.1.0 or vs.1.1 program");
  size_t instructions = 0;
  for (size_t at = 1; at < function.size();) {
    DWORD token = function[at];
    DWORD opcode = token & D3DSI_OPCODE_MASK;
    if (token == D3DVS_END()) {
      if (!m_positionWritten) return Fail("the program never writes oPos");
      return true;
    }
    size_t left = function.size() - at;
    if (opcode == D3DSIO_COMMENT) {
      size_t length = (token & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT;
      if (length >= left) break;
      at += 1 + length;
      continue;
    }
    if (++instructions > kMaxVertexShaderInstructions)
      return Fail("more than " + std::to_string(kMaxVertexShaderInstructions) + " instructions");
    const InstructionShape* shape = findShape(opcode);
    if (!shape || (token & ~D3DSI_OPCODE_MASK)) return Fail("unsupported instruction " + std::to_string(opcode));
    if (shape->sources < 0) {
      ++at;
      continue;
    }
    if (size_t(shape->sources) + 2 > left) break;
    if (!TranslateInstruction(function.data() + at + 1, *shape)) return false;
    at += 2 + shape->sources;
  }
  return Fail("the program runs out before its end token");
}

bool Translator::TranslateInstruction(const DWORD* tokens, const InstructionShape& shape) {
  if (!CheckDestination(tokens[0])) return false;
  for (int i = 1; i <= shape.sources; ++i) {
    int rows = i == 2 ? shape.matrixRows : 0;
    if (!CheckSource(tokens[i], 0) || (rows && !CheckSource(tokens[i], rows - 1))) return false;
  }
  if (registerType(tokens[0]) == D3DSPR_ADDR) {
    if (shape.opcode != D3DSIO_MOV) return Fail("only mov writes a0");
    m_body << "  a0 = int(floor(" << SourceExpression(tokens[1]) << ".x));\n";
    return true;
  }
  WriteResult(tokens[0], Expression(shape, tokens + 1));
  return true;
}

bool Translator::CheckDestination(DWORD token) {
  DWORD type = registerType(token), number = registerNumber(token);
  bool valid = (token & D3DSP_PARAMETER_BIT) && (token & D3DSP_WRITEMASK_ALL);
  switch (type) {
    case D3DSPR_TEMP:
      valid = valid && number < kTempRegisters;
      m_temps.insert(number);
      break;
    case D3DSPR_ADDR: valid = valid && number == 0; break;
    case D3DSPR_RASTOUT: valid = valid && number <= D3DSRO_POINT_SIZE; break;
    case D3DSPR_ATTROUT: valid = valid && number < 2; break;
    case D3DSPR_TEXCRDOUT: valid = valid && number < 8; break;
    default: valid = false;
  }
  if (!valid) return Fail("invalid destination register");
  m_positionWritten |= type == D3DSPR_RASTOUT && number == D3DSRO_POSITION;
  m_pointSizeWritten |= type == D3DSPR_RASTOUT && number == D3DSRO_POINT_SIZE;
  return true;
}

bool Translator::CheckSource(DWORD token, int offset) {
  DWORD type = registerType(token), number = registerNumber(token) + offset;
  bool relative = token & D3DVS_ADDRMODE_RELATIVE;
  DWORD modifier = token & D3DSP_SRCMOD_MASK;
  bool valid = (token & D3DSP_PARAMETER_BIT) && (modifier == D3DSPSM_NONE || modifier == D3DSPSM_NEG) &&
               (!relative || type == D3DSPR_CONST);
  switch (type) {
    case D3DSPR_TEMP:
      valid = valid && number < kTempRegisters;
      m_temps.insert(number);
      break;
    case D3DSPR_INPUT: valid = valid && number < kInputRegisters; break;
    // Relative reads are checked when they run: out of range they read zero.
    case D3DSPR_CONST: valid = valid && (relative || number < kConstantRegisters); break;
    default: valid = false;
  }
  if (!valid) return Fail("invalid source register");
  if (type == D3DSPR_INPUT) m_inputs.insert(number);
  return true;
}

std::string Translator::RegisterName(DWORD token, int offset) {
  DWORD number = registerNumber(token) + offset;
  std::string n = std::to_string(number);
  switch (registerType(token)) {
    case D3DSPR_TEMP: return "r" + n;
    case D3DSPR_INPUT: return "qd_v" + n;
    case D3DSPR_CONST:
      if (token & D3DVS_ADDRMODE_RELATIVE) return "qd_Relative(a0 + " + n + ")";
      return "qd_c[" + n + "]";
    case D3DSPR_RASTOUT: return number == D3DSRO_POSITION ? "oPos" : number == D3DSRO_FOG ? "oFog" : "oPts";
    case D3DSPR_ATTROUT: return "oD" + n;
    default: return "oT" + n;
  }
}

std::string Translator::SourceExpression(DWORD token, int offset) {
  std::string expression = RegisterName(token, offset);
  DWORD swizzle = (token & D3DVS_SWIZZLE_MASK) >> D3DVS_SWIZZLE_SHIFT;
  if (swizzle != (D3DVS_NOSWIZZLE >> D3DVS_SWIZZLE_SHIFT)) {
    expression += '.';
    for (int i = 0; i < 4; ++i) expression += kComponents[(swizzle >> (2 * i)) & 3];
  }
  if ((token & D3DSP_SRCMOD_MASK) == D3DSPSM_NEG) expression = "(-" + expression + ")";
  return expression;
}

std::string Translator::Expression(const InstructionShape& shape, const DWORD* sources) {
  if (shape.matrixRows) return MatrixExpression(shape, sources);
  std::string a = SourceExpression(sources[0]);
  std::string b = shape.sources > 1 ? SourceExpression(sources[1]) : "";
  std::string c = shape.sources > 2 ? SourceExpression(sources[2]) : "";
  switch (shape.opcode) {
    case D3DSIO_MOV: return a;
    case D3DSIO_ADD: return a + " + " + b;
    case D3DSIO_SUB: return a + " - " + b;
    case D3DSIO_MUL: return a + " * " + b;
    case D3DSIO_MAD: return a + " * " + b + " + " + c;
    case D3DSIO_DP3: return "vec4(dot(" + a + ".xyz, " + b + ".xyz))";
    case D3DSIO_DP4: return "vec4(dot(" + a + ", " + b + "))";
    case D3DSIO_MIN: return "min(" + a + ", " + b + ")";
    case D3DSIO_MAX: return "max(" + a + ", " + b + ")";
    case D3DSIO_SLT: return "vec4(lessThan(" + a + ", " + b + "))";
    case D3DSIO_SGE: return "vec4(greaterThanEqual(" + a + ", " + b + "))";
    // The scalar instructions read the w of their (replicate-)swizzled source.
    case D3DSIO_RCP: return "vec4(qd_Rcp(" + a + ".w))";
    case D3DSIO_RSQ: return "vec4(qd_Rsq(" + a + ".w))";
    case D3DSIO_EXP: return "vec4(exp2(" + a + ".w))";
    case D3DSIO_LOG: return "vec4(qd_Log(" + a + ".w))";
    case D3DSIO_EXPP: return "qd_Expp(" + a + ".w)";
    case D3DSIO_LOGP: return "qd_Logp(" + a + ".w)";
    case D3DSIO_LIT: return "qd_Lit(" + a + ")";
    case D3DSIO_DST: return "vec4(1.0, " + a + ".y * " + b + ".y, " + a + ".z, " + b + ".w)";
    default: return "fract(" + a + ")";
  }
}

// The m macros: one dot product per row register of the second source.
std::string Translator::MatrixExpression(const InstructionShape& shape, const DWORD* sources) {
  bool threeComponents = shape.opcode == D3DSIO_M3x4 || shape.opcode == D3DSIO_M3x3 || shape.opcode == D3DSIO_M3x2;
  std::string suffix = threeComponents ? ".xyz" : "";
  std::string vector = SourceExpression(sources[0]) + suffix;
  std::string expression = "vec4(";
  for (int row = 0; row < 4; ++row) {
    if (row) expression += ", ";
    if (row < shape.matrixRows) expression += "dot(" + vector + ", " + SourceExpression(sources[1], row) + suffix + ")";
    else expression += "0.0";
  }
  return expression + ")";
}

void Translator::WriteResult(DWORD destination, const std::string& expression) {
  std::string mask;
  for (int i = 0; i < 4; ++i)
    if (destination & (D3DSP_WRITEMASK_0 << i)) mask += kComponents[i];
  m_body << "  t = " << expression << ";\n  " << RegisterName(destination, 0) << '.' << mask << " = t." << mask << ";\n";
}

bool Translator::Fail(const std::string& message) {
  m_error = message;
  return false;
}

std::string Translator::Source() const {
  std::ostringstream glsl;
  glsl << "#version 330 core\nuniform vec4 qd_c[96];\n";
  for (UINT input : m_inputs) glsl << "layout(location = " << input << ") in vec4 qd_v" << input << ";\n";
  glsl << "out vec4 qd_Diffuse;\nout vec4 qd_Specular;\nout vec4 qd_TexCoord[8];\nout float qd_Fog;\n"
       << "void qd_SetPosition(vec4 clipPos);\n"
       << kHelpers << "void main() {\n";
  for (UINT temp : m_temps) glsl << "  vec4 r" << temp << " = vec4(0.0);\n";
  // Unwritten outputs keep Direct3D's defaults: white diffuse, black specular, texture
  // coordinates (0, 0, 0, 1), no fog.
  glsl << "  int a0 = 0;\n  vec4 t;\n  vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n"
       << "  vec4 oD0 = vec4(1.0);\n  vec4 oD1 = vec4(0.0);\n  vec4 oFog = vec4(1.0);\n  vec4 oPts = vec4(1.0);\n";
  for (int i = 0; i < 8; ++i) glsl << "  vec4 oT" << i << " = vec4(0.0, 0.0, 0.0, 1.0);\n";
  glsl << m_body.str();
  glsl << "  qd_Diffuse = clamp(oD0, 0.0, 1.0);\n  qd_Specular = clamp(oD1, 0.0, 1.0);\n";
  for (int i = 0; i < 8; ++i) glsl << "  qd_TexCoord[" << i << "] = oT" << i << ";\n";
  glsl << "  qd_Fog = clamp(oFog.x, 0.0, 1.0);\n";
  if (m_pointSizeWritten) glsl << "  gl_PointSize = oPts.x;\n";
  glsl << "  qd_SetPosition(oPos);\n}\n";
  return glsl.str();
}

}  // namespace

HRESULT VertexShaderProgram::Create(std::span<const DWORD> declaration, std::span<const DWORD> function) {
  m_elements.clear();
  m_constants.clear();
  m_source.clear();
  m_error.clear();
  m_writesPointSize = false;
  if (!declaration.data() || !function.data()) {
    m_error = "a declaration and a program are needed";
    return D3DERR_INVALIDCALL;
  }
  if (!ParseDeclaration(declaration) || !TranslateFunction(function)) return D3DERR_INVALIDCALL;
  return S_OK;
}

HRESULT VertexShaderProgram::Create(const DWORD* declaration, const DWORD* function) {
  return Create({declaration, declaration ? kMaxDeclarationTokens : 0}, {function, function ? kMaxFunctionTokens : 0});
}

bool VertexShaderProgram::ParseDeclaration(std::span<const DWORD> declaration) {
  bool streamSelected = false;
  UINT stream = 0, offset = 0;
  size_t at = 0;
  // The data tokens of a CONST or extension token, taken whole or not at all.
  auto take = [&](size_t count) {
    const DWORD* data = declaration.data() + at;
    if (count > declaration.size() - at) return static_cast<const DWORD*>(nullptr);
    at += count;
    return data;
  };
  auto runsOut = [&] {
    m_error = "the declaration runs out before its end token";
    return false;
  };
  while (at < declaration.size()) {
    DWORD token = declaration[at++];
    if (token == D3DVSD_END()) return true;
    switch ((token & D3DVSD_TOKENTYPEMASK) >> D3DVSD_TOKENTYPESHIFT) {
      case D3DVSD_TOKEN_NOP:
        break;
      case D3DVSD_TOKEN_STREAM:
        if (token & (1u << D3DVSD_STREAMTESSSHIFT)) {
          m_error = "tessellator streams are not supported";
          return false;
        }
        streamSelected = true;
        stream = token & D3DVSD_STREAMNUMBERMASK;
        offset = 0;
        break;
      case D3DVSD_TOKEN_STREAMDATA: {
        DWORD type = (token & D3DVSD_DATATYPEMASK) >> D3DVSD_DATATYPESHIFT;
        UINT location = token & D3DVSD_VERTEXREGMASK;
        bool skip = token & D3DVSD_DATALOADTYPEMASK;
        if (!streamSelected || (!skip && (type > D3DVSDT_SHORT4 || location >= kInputRegisters))) {
          m_error = "invalid stream data token";
          return false;
        }
        if (skip) {
          offset += 4 * ((token & D3DVSD_SKIPCOUNTMASK) >> D3DVSD_SKIPCOUNTSHIFT);
          break;
        }
        m_elements.push_back({stream, offset, BYTE(type), BYTE(location)});
        offset += ElementSize(BYTE(type));
        break;
      }
      case D3DVSD_TOKEN_CONSTMEM: {
        UINT count = (token & D3DVSD_CONSTCOUNTMASK) >> D3DVSD_CONSTCOUNTSHIFT;
        UINT first = token & D3DVSD_CONSTADDRESSMASK;
        if (first + count > kConstantRegisters) {
          m_error = "constants outside the registers";
          return false;
        }
        const DWORD* values = take(4 * size_t(count));
        if (!values) return runsOut();
        for (UINT i = 0; i < count; ++i) {
          ShaderConstant constant{first + i, {}};
          std::memcpy(constant.value, values + 4 * i, sizeof constant.value);
          m_constants.push_back(constant);
        }
        break;
      }
      case D3DVSD_TOKEN_EXT:
        if (!take((token >> 24) & 0x1F)) return runsOut();
        break;
      default:
        m_error = "unsupported declaration token";
        return false;
    }
  }
  return runsOut();
}

bool VertexShaderProgram::TranslateFunction(std::span<const DWORD> function) {
  Translator translator;
  if (!translator.Translate(function)) {
    m_error = translator.Error();
    return false;
  }
  m_source = translator.Source();
  m_writesPointSize = translator.WritesPointSize();
  return true;
}

}  // namespace d3d8
