#include "platform/d3dx/D3DXShader.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/d3dx/VertexShaderAssembler.h"

namespace {

template <typename T>
HRESULT copyToBuffer(const T* data, size_t count, LPD3DXBUFFER* buffer) {
  HRESULT result = D3DXCreateBuffer(static_cast<DWORD>(count * sizeof(T)), buffer);
  if (SUCCEEDED(result) && count) std::memcpy((*buffer)->GetBufferPointer(), data, count * sizeof(T));
  return result;
}

}  // namespace

HRESULT D3DXAssembleShader(LPCVOID srcData, UINT srcDataLen, DWORD flags, LPD3DXBUFFER* constants,
                           LPD3DXBUFFER* compiledShader, LPD3DXBUFFER* compilationErrors) {
  if (constants) *constants = nullptr;
  if (compiledShader) *compiledShader = nullptr;
  if (compilationErrors) *compilationErrors = nullptr;
  if (!srcData || !compiledShader) return E_INVALIDARG;
  VertexShaderAssembler assembler;
  if (!assembler.Assemble(std::string_view(static_cast<const char*>(srcData), srcDataLen))) {
    const std::string& errors = assembler.GetErrors();
    if (compilationErrors) copyToBuffer(errors.c_str(), errors.size() + 1, compilationErrors);
    return D3DXERR_INVALIDDATA;
  }
  const std::vector<DWORD>& tokens = assembler.GetTokens();
  HRESULT result = copyToBuffer(tokens.data(), tokens.size(), compiledShader);
  const std::vector<DWORD>& defined = assembler.GetConstants();
  if (SUCCEEDED(result) && constants && !defined.empty())
    result = copyToBuffer(defined.data(), defined.size(), constants);
  return result;
}
