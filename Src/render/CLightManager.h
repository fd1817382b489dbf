#pragma once
// The point lights of the frame, bound to device light slots 1 and up (slot 0 is the sun), and
// the per-object light indices handed out while a level's objects create their device objects.
// Made anew with every creation of the scene's device objects.
#include <array>
#include <cstdint>
#include <vector>

#include "core/CSceneObject.h"
#include "core/Vec3.h"
#include "platform/d3d8/d3d8.h"

class CLightManager : public CSceneObject {
 public:
  // Lights queued beyond this in one frame are dropped: without a render nothing empties the
  // queue.
  static constexpr size_t kMaxQueuedLights = 256;

  // Allocation opens again: the scene replaces the manager next.
  bool ReleaseDeviceObjects() override;
  // True exactly when a level is current.
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  // Empties the per-light lists.
  bool Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override { return ApplyLights(device, scene); }

  // Queues a point light for this frame; colour channels run 0 to 255.
  void AddLight(const Vec3& position, float range, float red, float green, float blue, float attenuation0,
                float attenuation1);
  // Binds the queued lights in the view and within 4000 units to slots 1 and up, dimmed with
  // distance, switches the other slots off and empties the queue. Nothing is drawn: 0.
  int32_t ApplyLights(IDirect3DDevice8* device, qorScene* scene);
  // After drawing an object with an own light: lighting and the lights of slots 3 to 8 off.
  bool DisableObjectLights(IDirect3DDevice8* device);
  size_t GetQueuedCount() const { return m_queue.size(); }

  // The next index, or -1 once allocation is closed.
  int32_t AllocateLight();
  // Closes allocation, sizes the per-light lists and logs how many lights the objects took.
  void FinishAllocation(qorScene* scene);

 private:
  // What an object's own light holds; nothing fills it yet.
  struct ObjectLight {
    int32_t index = -1;
    std::array<std::array<uint32_t, 4>, 6> entries{};
    std::vector<uint32_t> list;
  };

  std::vector<D3DLIGHT8> m_queue;
  int32_t m_next = 0;
  std::vector<ObjectLight> m_objectLights;
  std::vector<std::vector<uint32_t>> m_lightLists;
};
