#pragma once
// The slopes of a grey height map as a du/dv texture for environment-mapped bumps.
#include "platform/d3d8/d3d8.h"

// Reads the first byte of every 32-bit texel of the source's top level as its height; du is the
// left neighbour's height minus the right one's, dv the one above minus the one below, both
// wrapping at the edges and taken in 8-bit arithmetic. A new V8U8 texture of the same size in
// the default pool, or null.
IDirect3DTexture8* MakeDuDvFromHeightMap(IDirect3DDevice8* device, IDirect3DTexture8* source);
