#pragma once
// Writes DDS files that the reader takes: one level of A8R8G8B8.
#include <string>

#include "platform/d3d8/D3D8Types.h"

// `argb` holds width x height texels, top row first.
std::string WriteDds(UINT width, UINT height, const D3DCOLOR* argb);
