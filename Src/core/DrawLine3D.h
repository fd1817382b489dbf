#pragma once
// One world-space line in a flat colour, for debug views. The device is left exactly as it
// was found.
#include <cstdint>

#include "core/Vec3.h"
#include "platform/win32/WinTypes.h"

struct IDirect3DDevice8;

// The result of restoring the world transform, the last device call.
HRESULT DrawLine3D(IDirect3DDevice8* device, float x1, float y1, float z1, float x2, float y2, float z2,
                   uint32_t colour);
HRESULT DrawLine3D(IDirect3DDevice8* device, const Vec3& from, const Vec3& to, uint32_t colour);
