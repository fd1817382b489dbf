#include "platform/d3dx/VertexShaderAssembler.h"

#include <charconv>
#include <cstring>

#include "platform/d3d8/DeviceHelpers.h"
#include "platform/d3d8/VertexShaderTokens.h"

struct VertexShaderAssembler::Opcode {
  const char* name;
  DWORD code;
  int sources;
  int matrixRows;  // matrix macros: the registers the second source spans
  DWORD resultMask;
};

struct VertexShaderAssembler::Operand {
  DWORD type = 0;
  DWORD number = 0;
  bool relative = false;
  bool negate = false;
  bool componentsGiven = false;
  DWORD mask = 0xF;
  DWORD swizzle = D3DVS_NOSWIZZLE;
};

namespace {

constexpr DWORD kXYZW = 0xF, kXYZ = 0x7, kXY = 0x3;

const VertexShaderAssembler::Opcode* findOpcode(std::string_view name);

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

std::string_view trim(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Block comments become spaces so that line numbers stay right.
std::string withoutBlockComments(std::string_view text) {
  std::string result(text);
  size_t start = 0;
  while ((start = result.find("/*", start)) != std::string::npos) {
    size_t end = result.find("*/", start + 2);
    size_t stop = end == std::string::npos ? result.size() : end + 2;
    for (size_t i = start; i < stop; ++i)
      if (result[i] != '\n') result[i] = ' ';
    start = stop;
  }
  return result;
}

std::string_view withoutLineComment(std::string_view line) {
  size_t cut = std::min(line.find(';'), line.find("//"));
  return cut == std::string_view::npos ? line : line.substr(0, cut);
}

std::vector<std::string_view> splitOperands(std::string_view text) {
  std::vector<std::string_view> operands;
  while (!text.empty()) {
    size_t comma = text.find(',');
    operands.push_back(trim(text.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return operands;
}

bool parseUnsigned(std::string_view text, DWORD& value) {
  text = trim(text);
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool parseFloat(std::string_view text, float& value) {
  text = trim(text);
  if (!text.empty() && text.back() == 'f') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

int componentIndex(char c) {
  switch (c) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
  }
}

struct RegisterFile {
  const char* prefix;
  DWORD type;
  DWORD count;
};

// Longest prefixes first: "od" and "ot" before a bare letter.
constexpr RegisterFile kNumberedRegisters[] = {
    {"od", D3DSPR_ATTROUT, 2}, {"ot", D3DSPR_TEXCRDOUT, 8}, {"r", D3DSPR_TEMP, 12},
    {"v", D3DSPR_INPUT, 16},   {"c", D3DSPR_CONST, 96},
};

DWORD destinationToken(const VertexShaderAssembler::Operand& operand);
DWORD sourceToken(const VertexShaderAssembler::Operand& operand);

}  // namespace

bool VertexShaderAssembler::Assemble(std::string_view text) {
  m_tokens.clear();
  m_constants.clear();
  m_errors.clear();
  m_line = 0;
  m_instructions = 0;
  m_versionSeen = false;
  std::string source = withoutBlockComments(text);
  std::string_view rest = source;
  for (bool more = true; more;) {
    size_t newline = rest.find('\n');
    more = newline != std::string_view::npos;
    ++m_line;
    AssembleLine(trim(withoutLineComment(rest.substr(0, newline))));
    if (more) rest.remove_prefix(newline + 1);
  }
  if (!m_versionSeen && m_errors.empty()) Fail("missing version statement (vs.1.1)");
  m_tokens.push_back(D3DVS_END());
  if (!m_constants.empty()) m_constants.push_back(D3DVSD_END());
  return m_errors.empty();
}

void VertexShaderAssembler::AssembleLine(std::string_view line) {
  if (line.empty()) return;
  size_t space = line.find_first_of(" \t");
  std::string word = lower(line.substr(0, space));
  std::string_view rest = space == std::string_view::npos ? std::string_view() : trim(line.substr(space));
  if (!m_versionSeen) {
    AssembleVersion(word);
    if (!rest.empty()) Fail("unexpected text after the version statement");
    return;
  }
  std::vector<std::string_view> operands = splitOperands(rest);
  if (word == "def") {
    AssembleDefinition(operands);
    return;
  }
  const Opcode* opcode = findOpcode(word);
  if (!opcode) {
    Fail("unknown instruction '" + word + "'");
    return;
  }
  AssembleInstruction(*opcode, operands);
}

void VertexShaderAssembler::AssembleVersion(std::string_view word) {
  m_versionSeen = true;
  if (word == "vs.1.0" || word == "vs_1_0") {
    m_tokens.push_back(D3DVS_VERSION(1, 0));
  } else if (word == "vs.1.1" || word == "vs_1_1") {
    m_tokens.push_back(D3DVS_VERSION(1, 1));
  } else {
    Fail("the shader must start with vs.1.0 or vs.1.1");
  }
}

void VertexShaderAssembler::AssembleDefinition(const std::vector<std::string_view>& operands) {
  Operand target;
  float values[4];
  bool ok = operands.size() == 5 && ParseRegister(lower(operands[0]), target) &&
            target.type == D3DSPR_CONST && !target.relative;
  for (int i = 0; ok && i < 4; ++i) ok = parseFloat(operands[i + 1], values[i]);
  if (!ok) {
    Fail("def takes a constant register and four numbers");
    return;
  }
  m_constants.push_back(D3DVSD_CONST(target.number, 1));
  for (float value : values) m_constants.push_back(FloatBits(value));
}

void VertexShaderAssembler::AssembleInstruction(const Opcode& opcode,
                                                const std::vector<std::string_view>& operands) {
  int expected = opcode.sources + (opcode.code == D3DSIO_NOP ? 0 : 1);
  if (static_cast<int>(operands.size()) != expected) {
    Fail(std::string(opcode.name) + " takes " + std::to_string(expected) + " operands");
    return;
  }
  std::vector<Operand> parsed(operands.size());
  for (size_t i = 0; i < operands.size(); ++i)
    if (!ParseOperand(operands[i], i == 0, parsed[i])) return;
  if (!CheckOperands(opcode, parsed)) return;
  // Said once: a text of thousands of lines would otherwise give as many errors.
  if (++m_instructions == kMaxVertexShaderInstructions + 1)
    Fail("more than " + std::to_string(kMaxVertexShaderInstructions) + " instructions");
  m_tokens.push_back(opcode.code);
  for (size_t i = 0; i < parsed.size(); ++i)
    m_tokens.push_back(i == 0 ? destinationToken(parsed[i]) : sourceToken(parsed[i]));
}

bool VertexShaderAssembler::ParseOperand(std::string_view text, bool destination, Operand& operand) {
  std::string name = lower(trim(text));
  if (!destination && !name.empty() && name[0] == '-') {
    operand.negate = true;
    name = lower(trim(std::string_view(name).substr(1)));
  }
  // The component suffix follows the last '.' outside a constant index.
  size_t bracket = name.rfind(']');
  size_t dot = name.find('.', bracket == std::string::npos ? 0 : bracket);
  std::string_view view = name;
  if (!ParseRegister(view.substr(0, dot), operand)) return false;
  if (dot == std::string::npos) return true;
  return ParseComponents(view.substr(dot + 1), destination, operand);
}

bool VertexShaderAssembler::ParseRegister(std::string_view text, Operand& operand) {
  if (text == "a0") {
    operand.type = D3DSPR_ADDR;
    return true;
  }
  struct Named {
    const char* name;
    DWORD number;
  } static constexpr rastOut[] = {{"opos", D3DSRO_POSITION}, {"ofog", D3DSRO_FOG}, {"opts", D3DSRO_POINT_SIZE}};
  for (const Named& named : rastOut) {
    if (text == named.name) {
      operand.type = D3DSPR_RASTOUT;
      operand.number = named.number;
      return true;
    }
  }
  if (text.size() > 1 && text[0] == 'c' && text[1] == '[') {
    operand.type = D3DSPR_CONST;
    return ParseConstantIndex(text.substr(1), operand);
  }
  for (const RegisterFile& file : kNumberedRegisters) {
    size_t length = std::strlen(file.prefix);
    if (text.substr(0, length) != file.prefix) continue;
    operand.type = file.type;
    if (!parseUnsigned(text.substr(length), operand.number) || operand.number >= file.count) {
      Fail("invalid register '" + std::string(text) + "'");
      return false;
    }
    return true;
  }
  Fail("invalid register '" + std::string(text) + "'");
  return false;
}

// "[n]", "[a0.x]", "[a0.x + n]" or "[n + a0.x]".
bool VertexShaderAssembler::ParseConstantIndex(std::string_view text, Operand& operand) {
  if (text.size() < 2 || text.back() != ']') {
    Fail("invalid constant index '" + std::string(text) + "'");
    return false;
  }
  std::string_view inside = trim(text.substr(1, text.size() - 2));
  std::string_view offset = inside;
  bool wellFormed = true;
  size_t address = inside.find("a0.x");
  if (address != std::string_view::npos) {
    operand.relative = true;
    std::string_view before = trim(inside.substr(0, address));
    std::string_view after = trim(inside.substr(address + 4));
    if (before.empty() && after.empty()) {
      offset = "0";
    } else if (before.empty()) {
      wellFormed = after.front() == '+';
      offset = after.substr(1);
    } else {
      wellFormed = after.empty() && before.back() == '+';
      offset = before.substr(0, before.size() - 1);
    }
  }
  if (!wellFormed || !parseUnsigned(offset, operand.number) || operand.number >= 96) {
    Fail("invalid constant index '" + std::string(text) + "'");
    return false;
  }
  return true;
}

bool VertexShaderAssembler::ParseComponents(std::string_view text, bool destination, Operand& operand) {
  operand.componentsGiven = true;
  if (text.empty() || text.size() > 4) {
    Fail("invalid component selection '." + std::string(text) + "'");
    return false;
  }
  int previous = -1;
  DWORD mask = 0, swizzle = 0;
  for (size_t i = 0; i < 4; ++i) {
    int c = componentIndex(text[std::min(i, text.size() - 1)]);
    bool ordered = c > previous;
    if (c < 0 || (destination && i < text.size() && !ordered)) {
      Fail(std::string(destination ? "invalid write mask '." : "invalid swizzle '.") + std::string(text) + "'");
      return false;
    }
    if (i < text.size()) {
      mask |= 1u << c;
      previous = c;
    }
    swizzle |= DWORD(c) << (2 * i);
  }
  operand.mask = mask;
  operand.swizzle = swizzle << D3DVS_SWIZZLE_SHIFT;
  return true;
}

bool VertexShaderAssembler::CheckOperands(const Opcode& opcode, std::vector<Operand>& operands) {
  if (operands.empty()) return true;
  Operand& target = operands[0];
  if (target.type == D3DSPR_INPUT || target.type == D3DSPR_CONST) {
    Fail("input and constant registers cannot be written");
    return false;
  }
  bool address = target.type == D3DSPR_ADDR;
  if (address && (opcode.code != D3DSIO_MOV || target.mask != 0x1)) {
    Fail("a0 is written only by mov a0.x");
    return false;
  }
  bool scalarOutput = target.type == D3DSPR_RASTOUT && target.number != D3DSRO_POSITION;
  if (scalarOutput && target.componentsGiven && target.mask != 0x1) {
    Fail("oFog and oPts take only .x");
    return false;
  }
  if (scalarOutput || address) target.mask = 0x1;
  if (!target.componentsGiven) target.mask &= opcode.resultMask;
  if (target.mask & ~opcode.resultMask) {
    Fail(std::string(opcode.name) + " cannot write that write mask");
    return false;
  }
  const Operand* constant = nullptr;
  const Operand* input = nullptr;
  for (size_t i = 1; i < operands.size(); ++i) {
    const Operand& source = operands[i];
    if (source.type != D3DSPR_TEMP && source.type != D3DSPR_INPUT && source.type != D3DSPR_CONST) {
      Fail("only r, v and c registers can be read");
      return false;
    }
    bool matrix = opcode.matrixRows > 0 && i == 2;
    if (matrix && (source.componentsGiven || source.negate || source.number + opcode.matrixRows > 96)) {
      Fail("the matrix of " + std::string(opcode.name) + " takes no swizzle, no sign and must fit the registers");
      return false;
    }
    const Operand*& seen = source.type == D3DSPR_CONST ? constant : input;
    if (source.type == D3DSPR_TEMP) continue;
    if (seen && (seen->number != source.number || seen->relative != source.relative)) {
      Fail("an instruction reads at most one constant and one input register");
      return false;
    }
    seen = &source;
  }
  return true;
}

void VertexShaderAssembler::Fail(const std::string& message) {
  m_errors += "line " + std::to_string(m_line) + ": error: " + message + "\n";
}

namespace {

constexpr VertexShaderAssembler::Opcode kOpcodes[] = {
    {"nop", D3DSIO_NOP, 0, 0, kXYZW},   {"mov", D3DSIO_MOV, 1, 0, kXYZW},
    {"add", D3DSIO_ADD, 2, 0, kXYZW},   {"sub", D3DSIO_SUB, 2, 0, kXYZW},
    {"mad", D3DSIO_MAD, 3, 0, kXYZW},   {"mul", D3DSIO_MUL, 2, 0, kXYZW},
    {"rcp", D3DSIO_RCP, 1, 0, kXYZW},   {"rsq", D3DSIO_RSQ, 1, 0, kXYZW},
    {"dp3", D3DSIO_DP3, 2, 0, kXYZW},   {"dp4", D3DSIO_DP4, 2, 0, kXYZW},
    {"min", D3DSIO_MIN, 2, 0, kXYZW},   {"max", D3DSIO_MAX, 2, 0, kXYZW},
    {"slt", D3DSIO_SLT, 2, 0, kXYZW},   {"sge", D3DSIO_SGE, 2, 0, kXYZW},
    {"exp", D3DSIO_EXP, 1, 0, kXYZW},   {"log", D3DSIO_LOG, 1, 0, kXYZW},
    {"lit", D3DSIO_LIT, 1, 0, kXYZW},   {"dst", D3DSIO_DST, 2, 0, kXYZW},
    {"frc", D3DSIO_FRC, 1, 0, kXY},     {"m4x4", D3DSIO_M4x4, 2, 4, kXYZW},
    {"m4x3", D3DSIO_M4x3, 2, 3, kXYZ},  {"m3x4", D3DSIO_M3x4, 2, 4, kXYZW},
    {"m3x3", D3DSIO_M3x3, 2, 3, kXYZ},  {"m3x2", D3DSIO_M3x2, 2, 2, kXY},
    {"expp", D3DSIO_EXPP, 1, 0, kXYZW}, {"logp", D3DSIO_LOGP, 1, 0, kXYZW},
};

const VertexShaderAssembler::Opcode* findOpcode(std::string_view name) {
  for (const auto& opcode : kOpcodes)
    if (name == opcode.name) return &opcode;
  return nullptr;
}

DWORD registerBits(const VertexShaderAssembler::Operand& operand) {
  return D3DSP_PARAMETER_BIT | (operand.type << D3DSP_REGTYPE_SHIFT) | operand.number;
}

DWORD destinationToken(const VertexShaderAssembler::Operand& operand) {
  return registerBits(operand) | (operand.mask << 16);
}

DWORD sourceToken(const VertexShaderAssembler::Operand& operand) {
  return registerBits(operand) | operand.swizzle | (operand.negate ? D3DSPSM_NEG : D3DSPSM_NONE) |
         (operand.relative ? D3DVS_ADDRMODE_RELATIVE : 0u);
}

}  // namespace
