#include "render/VertexShaderLoading.h"

#include <cstring>
#include <span>
#include <vector>

#include "core/CConsole.h"
#include "core/StreamFile.h"
#include "core/qorScene.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "platform/d3dx/D3DXShader.h"

namespace {

// Program tokens: the version comes first and the end token last.
constexpr DWORD kEndToken = 0x0000FFFF;

// The bump vertex, 80 bytes: position, normal, three unused floats, texture coordinates, the
// tangents S and T and S x T. S and T feed v5 and v6, S x T v4.
const DWORD kBumpDeclaration[] = {
    D3DVSD_STREAM(0),
    D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT3),
    D3DVSD_REG(3, D3DVSDT_FLOAT2), D3DVSD_REG(5, D3DVSDT_FLOAT3), D3DVSD_REG(6, D3DVSDT_FLOAT3),
    D3DVSD_REG(4, D3DVSDT_FLOAT3), D3DVSD_END()};
// The plain vertex, 32 bytes: position, normal, texture coordinates.
const DWORD kPlainDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                   D3DVSD_REG(1, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT2), D3DVSD_END()};

// The whole file through the engine's streams, loose or archived; empty when it cannot be read.
std::vector<char> readWhole(const char* path) {
  std::vector<char> bytes;
  StreamFile* stream = FileOpen(path, "rb");
  if (!stream) return bytes;
  long length = FileSeek(stream, 0, 2) == 0 ? FileTell(stream) : -1;
  if (length > 0 && FileSeek(stream, 0, 0) == 0) {
    bytes.resize(static_cast<size_t>(length));
    if (FileRead(bytes.data(), bytes.size(), 1, stream) != 1) bytes.clear();
  }
  FileClose(stream);
  return bytes;
}

// Whole tokens ending with the end token: one program and nothing after it.
bool isProgram(const std::vector<char>& bytes) {
  if (bytes.size() < 2 * sizeof(DWORD) || bytes.size() % sizeof(DWORD) != 0) return false;
  DWORD last = 0;
  std::memcpy(&last, bytes.data() + bytes.size() - sizeof last, sizeof last);
  return last == kEndToken;
}

std::vector<DWORD> asTokens(const std::vector<char>& bytes) {
  std::vector<DWORD> tokens(bytes.size() / sizeof(DWORD));
  std::memcpy(tokens.data(), bytes.data(), tokens.size() * sizeof(DWORD));
  return tokens;
}

// Read no further than the tokens there are: a comment's length may reach over the end token.
HRESULT createVertexShader(IDirect3DDevice8* device, std::span<const DWORD> declaration,
                           std::span<const DWORD> function, DWORD* handle) {
  return d3d8::CreateVertexShaderFromTokens(device, declaration.data(), declaration.size(), function.data(),
                                            function.size(), handle);
}

struct ShaderSlot {
  DWORD handle = kNoShader;
  bool failed = false;
};
// Process-wide, as the device they belong to.
ShaderSlot shaderSlots[3];

DWORD createShader(IDirect3DDevice8* device, GameShader shader) {
  switch (shader) {
    case GameShader::kDot3: return CreateDot3Shader(device);
    case GameShader::kCaustics: return CreateCausticsShader(device);
    case GameShader::kCaustics2: return CreateCaustics2Shader(device);
  }
  return kNoShader;
}

}  // namespace

HRESULT CreateShaderFromFile(IDirect3DDevice8* device, const char* path, std::span<const DWORD> declaration,
                             int32_t kind, DWORD* handle) {
  HRESULT result = E_FAIL;
  try {
    std::vector<char> bytes = readWhole(path);
    if (isProgram(bytes)) {
      std::vector<DWORD> tokens = asTokens(bytes);
      result = kind == 0 ? createVertexShader(device, declaration, tokens, handle)
                         : device->CreatePixelShader(tokens.data(), handle);
    }
  } catch (...) {
    return E_FAIL;
  }
  if (SUCCEEDED(result)) return D3D_OK;
  if (qorScene* scene = qorScene::GetInstance())
    LogMessage(scene->GetConsole(), "Failed to create shader: hr = 0x%x '%s'", static_cast<unsigned>(result), path);
  return E_FAIL;
}

HRESULT AssembleShaderFromFile(IDirect3DDevice8* device, const char* path, std::span<const DWORD> declaration,
                               DWORD* handle) {
  std::vector<char> text = readWhole(path);
  LPD3DXBUFFER code = nullptr;
  HRESULT result = D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), 0, nullptr, &code, nullptr);
  if (FAILED(result)) return result;
  const auto* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
  result = createVertexShader(device, declaration, {tokens, code->GetBufferSize() / sizeof(DWORD)}, handle);
  code->Release();
  return result;
}

DWORD CreateDot3Shader(IDirect3DDevice8* device) {
  DWORD handle = kNoShader;
  HRESULT result = CreateShaderFromFile(device, "shaders\\dot3_directional.vso", kBumpDeclaration, 0, &handle);
  return SUCCEEDED(result) ? handle : kNoShader;
}

DWORD CreateCausticsShader(IDirect3DDevice8* device) {
  DWORD handle = kNoShader;
  HRESULT result = AssembleShaderFromFile(device, "shaders\\caust.vsh", kBumpDeclaration, &handle);
  return SUCCEEDED(result) ? handle : kNoShader;
}

DWORD CreateCaustics2Shader(IDirect3DDevice8* device) {
  DWORD handle = kNoShader;
  HRESULT result = AssembleShaderFromFile(device, "shaders\\caust2.vsh", kPlainDeclaration, &handle);
  return SUCCEEDED(result) ? handle : kNoShader;
}

DWORD GetGameShader(IDirect3DDevice8* device, GameShader shader) {
  ShaderSlot& slot = shaderSlots[static_cast<int>(shader)];
  if (slot.handle == kNoShader && !slot.failed) {
    slot.handle = createShader(device, shader);
    slot.failed = slot.handle == kNoShader;
  }
  return slot.handle;
}

void ReleaseGameShaders(IDirect3DDevice8* device) {
  for (ShaderSlot& slot : shaderSlots) {
    if (slot.handle != kNoShader && device) device->DeleteVertexShader(slot.handle);
    slot = {};
  }
}
