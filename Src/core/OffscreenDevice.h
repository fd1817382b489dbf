#pragma once
// A windowless device of a given size for a scene that draws off the screen: the tests, the
// benchmarks and the tools that render pictures through the engine.
#include "core/qorScene.h"
#include "platform/d3d8/WindowedParameters.h"

inline bool CreateOffscreenDevice(qorScene& scene, UINT width, UINT height) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!d3d) return false;
  const bool created = scene.CreateDevice(d3d, WindowedParameters(width, height), 0, D3DCREATE_HARDWARE_VERTEXPROCESSING);
  d3d->Release();
  return created;
}
