// Vertex shader declarations: stream, register, skip, constant and extension tokens.
#include "FuzzSupport.h"
#include "ShaderTokens.h"
#include "platform/d3d8/VertexShaderProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // vs.1.1: mov oPos, v0
  static const DWORD kProgram[] = {D3DVS_VERSION(1, 1), 0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF};
  std::vector<DWORD> declaration = fuzz::Tokens(data, size);
  d3d8::VertexShaderProgram shader;
  shader.Create(declaration, kProgram);
  return 0;
}
