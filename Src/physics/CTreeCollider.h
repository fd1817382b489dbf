#pragma once
// The convex collision primitives of the level's model objects in a tree of boxes, for sphere
// queries. It is made with an empty tree; until the collision files join, the tree stays empty
// and a sphere query finds nothing.
#include "core/CSceneObject.h"

class CTreeCollider : public CSceneObject {
 public:
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }
};
