// Compiled vertex shaders (".vso"), as the device reads and translates them.
#include "FuzzSupport.h"
#include "ShaderTokens.h"
#include "platform/d3d8/VertexShaderProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const DWORD kDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT2),
                                       D3DVSD_END()};
  std::vector<DWORD> program = fuzz::Tokens(data, size);
  d3d8::VertexShaderProgram shader;
  shader.Create(kDeclaration, program);
  return 0;
}
