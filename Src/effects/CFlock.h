#pragma once
// A flock of scripted model objects steered around the camera; a script adds members with the
// text command "Add" and the name of a function that gives a member's handle. Until the
// steering joins, it takes no members and moves nothing.
#include "core/CSceneObject.h"

class CFlock : public CSceneObject {
 public:
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  // The members draw themselves.
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }
};
