#pragma once
// The wind of a level: now and then it drops a gust or a whirlwind into the scene's wind field
// near the camera. Every level owns one. Until the wind joins, it spawns nothing.
#include "core/CSceneObject.h"

class CWind : public CSceneObject {
 public:
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  // Nothing drawn.
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return -1; }
};

// Gives the level its wind, queued as an object the level owns.
bool AddWindToLevel(qorScene* scene, CLevel* level);
