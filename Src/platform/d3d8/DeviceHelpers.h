#pragma once
// What every user of the device interfaces writes: releasing an interface and forgetting it, a
// float render or stage state in the DWORD the device takes (and back), and a texture stage's
// operations set or switched off.
#include <cstring>

#include "platform/d3d8/d3d8.h"
#include "platform/win32/WinTypes.h"

template <typename T>
void ReleaseInterface(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

inline DWORD FloatBits(float value) {
  DWORD bits;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline float FloatFromBits(DWORD bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void SetStage(IDirect3DDevice8* device, DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  device->SetTextureStageState(stage, type, value);
}

inline void SetStageColour(IDirect3DDevice8* device, DWORD stage, DWORD op, DWORD arg1, DWORD arg2) {
  SetStage(device, stage, D3DTSS_COLOROP, op);
  SetStage(device, stage, D3DTSS_COLORARG1, arg1);
  SetStage(device, stage, D3DTSS_COLORARG2, arg2);
}

inline void SetStageAlpha(IDirect3DDevice8* device, DWORD stage, DWORD op, DWORD arg1, DWORD arg2) {
  SetStage(device, stage, D3DTSS_ALPHAOP, op);
  SetStage(device, stage, D3DTSS_ALPHAARG1, arg1);
  SetStage(device, stage, D3DTSS_ALPHAARG2, arg2);
}

inline void SetStage(IDirect3DDevice8* device, DWORD stage, DWORD colourOp, DWORD colourArg1, DWORD colourArg2,
                     DWORD alphaOp, DWORD alphaArg1, DWORD alphaArg2) {
  SetStageColour(device, stage, colourOp, colourArg1, colourArg2);
  SetStageAlpha(device, stage, alphaOp, alphaArg1, alphaArg2);
}

inline void DisableStage(IDirect3DDevice8* device, DWORD stage) {
  SetStage(device, stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
  SetStage(device, stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}
