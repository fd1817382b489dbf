#pragma once
// What our device offers beyond the platform's interface: read-back of rendered pixels (tests,
// capture), the lost-device hook, the caps switch, and the seam for translated vertex programs.
#include <vector>

#include "platform/d3d8/VertexLayout.h"
#include "platform/d3d8/d3d8.h"

namespace d3d8 {

// Reads a surface (back buffer, render target, texture level or image surface) as A8R8G8B8
// values, top row first. Formats without alpha read 0xFF alpha.
HRESULT ReadSurface(IDirect3DSurface8* surface, std::vector<D3DCOLOR>* pixels);

// The device reports D3DERR_DEVICELOST until the next TestCooperativeLevel, then
// D3DERR_DEVICENOTRESET until a successful Reset.
void MakeDeviceLost(IDirect3DDevice8* device);

// What a device holds, for finding what a long run keeps: its live resources (textures,
// surfaces, buffers) and its linked programs.
struct DeviceObjectCounts {
  ULONG resources = 0;
  size_t programs = 0;
};
DeviceObjectCounts CountDeviceObjects(IDirect3DDevice8* device);

// Caps of devices created afterwards: false drops hardware transform and lighting and vertex
// shaders (vs 0.0).
void SetHardwareVertexProcessingCaps(bool enabled);

// CreateVertexShader for streams whose length is known, such as a compiled shader read from a
// file: a declaration or program that runs out before its end token is refused, never read
// past.
HRESULT CreateVertexShaderFromTokens(IDirect3DDevice8* device, const DWORD* declaration, size_t declarationTokens,
                                     const DWORD* function, size_t functionTokens, DWORD* handle);

// Registers a translated vertex program; the handle works with SetVertexShader and
// DeleteVertexShader.
HRESULT CreateVertexProgram(IDirect3DDevice8* device, const VertexProgram& program,
                            DWORD* handle);

}  // namespace d3d8
