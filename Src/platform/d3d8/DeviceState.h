#pragma once
// The shadow of all device state, with Direct3D 8's defaults: Get* reads it, the draw path
// applies it to GL lazily.
#include <array>
#include <map>

#include "platform/d3d8/D3D8Types.h"
#include "platform/d3d8/DeviceHelpers.h"

namespace d3d8 {

constexpr DWORD kMaxRenderState = 256;
constexpr DWORD kMaxStages = 8;
constexpr DWORD kMaxStageState = 32;
constexpr DWORD kMaxStreams = 16;
constexpr DWORD kMaxActiveLights = 8;
constexpr DWORD kMaxClipPlanes = 6;
constexpr DWORD kVertexShaderConstants = 96;
constexpr DWORD kWorldMatrices = 4;

struct LightSlot {
  D3DLIGHT8 light;
  bool enabled = false;
};

// Which parts of the shadow changed since the draw path last looked.
enum DirtyBits : DWORD {
  kDirtyProgram = 1 << 0,     // anything the generated programs are keyed by
  kDirtyTransforms = 1 << 1,  // world, view, projection, texture matrices
  kDirtyLighting = 1 << 2,    // lights, material, ambient
  kDirtyPixel = 1 << 3,       // texture factor, fog, alpha reference, bump matrices
  kDirtyRaster = 1 << 4,      // blend, depth, stencil, cull, fill, colour mask, point size
  kDirtySamplers = 1 << 5,
  kDirtyTextures = 1 << 6,
  kDirtyViewport = 1 << 7,
  kDirtyClipPlanes = 1 << 8,
  kDirtyConstants = 1 << 9,
  kDirtyTarget = 1 << 10,
  kDirtyAll = 0xFFFFFFFF
};

struct DeviceState {
  std::array<DWORD, kMaxRenderState> renderStates{};
  std::array<std::array<DWORD, kMaxStageState>, kMaxStages> stageStates{};
  std::array<D3DMATRIX, kWorldMatrices> world{};
  D3DMATRIX view{}, projection{};
  std::array<D3DMATRIX, kMaxStages> texture{};
  D3DVIEWPORT8 viewport{};
  D3DMATERIAL8 material{};
  std::map<DWORD, LightSlot> lights;
  std::array<std::array<float, 4>, kMaxClipPlanes> clipPlanes{};
  std::array<std::array<float, 4>, kVertexShaderConstants> vsConstants{};
  DWORD vertexShader = 0;
  DWORD pixelShader = 0;
};

// Direct3D 8's state after device creation and after Reset.
void SetDefaultState(DeviceState* state, bool autoDepthStencil, bool softwareVertexProcessing,
                     UINT width, UINT height);
D3DMATRIX IdentityMatrix();
// The light LightEnable creates at an index never set.
D3DLIGHT8 DefaultLight();
// Which dirty bits a render state or stage state touches.
DWORD RenderStateDirtyBits(DWORD state);
DWORD StageStateDirtyBits(DWORD type);

}  // namespace d3d8
