#pragma once
// The framed window of the game: a translucent body with a drop shadow, textured bars along the
// four edges and mirrored corners, kept on screen whenever it is drawn. The engine's title band
// stays its drag handle; no caption is drawn. It owns the controls its builders make.
#include "frontend/OwnedControls.h"
#include "gui/CGUIWindow.h"

class CTexture;

class CGUIFrameWindow : public CGUIWindow {
 public:
  CGUIFrameWindow(qorScene* scene, int32_t x, int32_t y, int32_t width, int32_t height, const char* caption);
  ~CGUIFrameWindow() override = default;

  // Moved back inside the viewport first, children and all.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;
  void DrawFrame(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;

  // The controls its builders made that it still holds: a rebuild deletes what it replaces.
  size_t OwnedControlCount() const { return m_controls.Count(); }

  CTexture* cornerTexture = nullptr;
  CTexture* barTexture = nullptr;

 protected:
  OwnedControls m_controls;

 private:
  void DrawBars(IDirect3DDevice8* device, const GUIRect* clip) const;
  void DrawCorners(IDirect3DDevice8* device, const GUIRect* clip) const;
};

// Where a window of the size ends up when kept inside a viewport: its right or bottom edge on the
// viewport's edge when it would reach past it, else no farther left or up than 0.
void KeepOnScreen(CGUIObject& window, int32_t viewportWidth, int32_t viewportHeight);
