#pragma once
// Assembles vs.1.0 / vs.1.1 shader text into the Direct3D 8 token stream. Macros (exp, frc, log,
// m4x4 ...) are kept as their own opcodes, as the device expands them. "def" lines do not enter
// the program: they become a CONST fragment of a vertex declaration. A program holds at most
// kMaxVertexShaderInstructions.
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/WinTypes.h"

class VertexShaderAssembler {
 public:
  struct Operand;
  struct Opcode;

  // False when the text has errors; GetErrors then holds one line per error.
  bool Assemble(std::string_view text);

  const std::vector<DWORD>& GetTokens() const { return m_tokens; }
  const std::vector<DWORD>& GetConstants() const { return m_constants; }
  const std::string& GetErrors() const { return m_errors; }

 private:
  void AssembleLine(std::string_view line);
  void AssembleVersion(std::string_view word);
  void AssembleDefinition(const std::vector<std::string_view>& operands);
  void AssembleInstruction(const Opcode& opcode, const std::vector<std::string_view>& operands);
  bool ParseOperand(std::string_view text, bool destination, Operand& operand);
  bool ParseRegister(std::string_view text, Operand& operand);
  bool ParseConstantIndex(std::string_view text, Operand& operand);
  bool ParseComponents(std::string_view text, bool destination, Operand& operand);
  bool CheckOperands(const Opcode& opcode, std::vector<Operand>& operands);
  void Fail(const std::string& message);

  std::vector<DWORD> m_tokens;
  std::vector<DWORD> m_constants;
  std::string m_errors;
  int m_line = 0;
  size_t m_instructions = 0;
  bool m_versionSeen = false;
};
