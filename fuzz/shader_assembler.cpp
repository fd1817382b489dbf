// Vertex shader assembly texts (".vsh"), assembled and then translated as the device would.
#include "FuzzSupport.h"
#include "ShaderTokens.h"
#include "platform/d3d8/VertexShaderProgram.h"
#include "platform/d3dx/D3DXShader.h"

// Assembles the input and, when that succeeds, turns the resulting bytes into tokens and creates a
// shader from them against a fixed declaration of one three-float register.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const DWORD kDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
  LPD3DXBUFFER code = nullptr, constants = nullptr, errors = nullptr;
  HRESULT result = D3DXAssembleShader(data, UINT(size), 0, &constants, &code, &errors);
  if (SUCCEEDED(result) && code) {
    std::vector<DWORD> program =
        fuzz::Tokens(static_cast<const uint8_t*>(code->GetBufferPointer()), code->GetBufferSize());
    d3d8::VertexShaderProgram shader;
    shader.Create(kDeclaration, program);
  }
  // Any of the three may still be null, and a failed assembly can leave an error text to release.
  for (LPD3DXBUFFER buffer : {code, constants, errors})
    if (buffer) buffer->Release();
  return 0;
}
