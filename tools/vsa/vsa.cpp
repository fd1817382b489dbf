// Writes a compiled vertex shader (".vso": the Direct3D 8 token stream, little-endian, as
// CreateVertexShader takes it) from vs.1.x assembly text.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "ProgramStart.h"
#include "platform/d3dx/D3DXShader.h"

constexpr char kUsage[] =
    "usage: vsa <shader.vsh> <shader.vso>\n"
    "Assembles vs.1.x text into a compiled vertex shader file.\n";

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 2, 2})) return *end;
  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    std::fprintf(stderr, "vsa: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  LPD3DXBUFFER code = nullptr, constants = nullptr, errors = nullptr;
  HRESULT result = D3DXAssembleShader(text.data(), UINT(text.size()), 0, &constants, &code, &errors);
  if (FAILED(result)) {
    std::fprintf(stderr, "%s:\n%s", argv[1], errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    if (errors) errors->Release();
    return 1;
  }
  // A compiled file carries only the program; constants belong to the declaration.
  if (constants) {
    std::fprintf(stderr, "vsa: %s: def lines are not kept in a .vso; set the constants in code\n", argv[1]);
    constants->Release();
  }
  std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
  output.write(static_cast<const char*>(code->GetBufferPointer()), code->GetBufferSize());
  code->Release();
  if (!output.flush()) {
    std::fprintf(stderr, "vsa: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
