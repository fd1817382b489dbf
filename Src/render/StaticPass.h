#pragma once
// What the passes of one static-buffer draw share.
#include <cstdint>

#include "platform/d3d8/d3d8.h"

class CTemplateObject;
class qorScene;

struct StaticPass {
  IDirect3DDevice8* device;
  qorScene* scene;
  CTemplateObject* object;
  bool mirrored = false;
  bool bump = false;  // the bump layout drawn with its shader
  DWORD cull = D3DCULL_CCW;
  DWORD fogColour = 0;
  DWORD fadeByte = 255;
  bool transparent = false;
};
