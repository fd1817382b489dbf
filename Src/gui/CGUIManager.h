#pragma once
// The GUI manager the scene embeds: it follows the scene's mouse with its cursor once a frame and
// draws over the rendered frame. It holds no windows until the GUI's controls join.
#include "core/CSceneObject.h"
#include "platform/win32/WinTypes.h"

class CGUIManager : public CSceneObject {
 public:
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  // False, as every update of the manager answers.
  bool Update(qorScene* scene) override;
  // 1, as every render of the manager answers.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  // The scene's removal notice, before it destroys its members.
  bool OnRemove(qorScene* scene) override { return BroadcastSaveSettings(scene); }

  // Every window saves its settings; true.
  bool BroadcastSaveSettings(qorScene* scene);
  void DeleteAllWindows();

  // In back-buffer pixels; the game reads it as the pointer position.
  POINT cursor{100, 100};
};

// The device state of all 2D drawing.
void SetGUIRenderStates(IDirect3DDevice8* device);
