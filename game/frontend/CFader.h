#pragma once
// The black cover over the whole screen that fades the game in and out over two seconds.
#include "gui/CGUIObject.h"

class CFader : public CGUIObject {
 public:
  CFader() { name = "Fader"; }
  ~CFader() override = default;

  void Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;

  // Only the direction changes: a fade begun halfway goes on from where it stands.
  void FadeIn() { fadingIn = true; }
  void FadeOut() { fadingIn = false; }

  bool fadingIn = true;
  float alpha = 0.0f;  // of the black, 0 to 1
};
