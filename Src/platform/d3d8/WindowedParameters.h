#pragma once
// Present parameters of a windowed A8R8G8B8 back buffer, for the off-screen devices of the tests,
// benchmarks and the preview tool.
#include "platform/d3d8/d3d8.h"

inline D3DPRESENT_PARAMETERS WindowedParameters(UINT width, UINT height) {
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = width;
  params.BackBufferHeight = height;
  params.BackBufferFormat = D3DFMT_A8R8G8B8;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.Windowed = TRUE;
  return params;
}
