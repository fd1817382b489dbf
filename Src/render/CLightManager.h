#pragma once
// The point lights of the frame, bound to device light slots 1 and up (slot 0 is the sun), and
// the per-object light indices handed out while a level's objects create their device objects.
// Made anew with every creation of the scene's device objects. Until the renderer's lights join,
// no light is queued.
#include <cstdint>

#include "core/CSceneObject.h"

class CLightManager : public CSceneObject {
 public:
  // Allocation opens again: the scene replaces the manager next.
  bool ReleaseDeviceObjects() override;
  // True exactly when a level is current.
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool Update(qorScene*) override { return true; }
  // Binds the queued lights; nothing drawn.
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }

  // The next index, or -1 once allocation is closed.
  int32_t AllocateLight();
  // Closes allocation and logs how many lights the objects took.
  void FinishAllocation(qorScene* scene);

 private:
  int32_t m_next = 0;
  uint32_t m_allocated = 0;
};
