#pragma once
// The GUI manager the scene embeds: it owns the top-level windows, turns the scene's mouse into
// calls of their operations once a frame, draws them over the rendered frame together with the
// screen overlay items queued for that frame, and raises the script event "gui_Update".
#include <cstdint>
#include <memory>
#include <vector>

#include "core/CSceneObject.h"
#include "core/ScreenOverlayItem.h"
#include "platform/d3d8/d3d8.h"
#include "platform/win32/WinTypes.h"

class CGUIObject;
class CSplashPicture;

class CGUIManager : public CSceneObject {
 public:
  CGUIManager() = default;
  // Deletes the windows and discards the queued items.
  ~CGUIManager() override;
  CGUIManager(const CGUIManager&) = delete;
  CGUIManager& operator=(const CGUIManager&) = delete;

  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  // The mouse dispatch, the windows' updates and "gui_Update"; false.
  bool Update(qorScene* scene) override;
  // The windows and the overlay items; 1.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  // The scene's removal notice, before it destroys its members.
  bool OnRemove(qorScene* scene) override { return BroadcastSaveSettings(scene); }
  virtual bool ReservedManagerQuery() { return true; }

  // The control becomes the top-most window; the manager owns it from now on.
  void AddWindow(CGUIObject* control);
  // Only an entry of the window list moves; any other pointer is ignored.
  void BringToFront(CGUIObject* control);
  // The first answer of the windows' name lookups, bottom-most window first, which may be a
  // control inside a window; names compare ignoring case. Null for a null name.
  CGUIObject* FindWindow(const char* name) const;
  // The same lookup, answering null unless the control found is a T.
  template <typename T>
  T* FindWindow(const char* name) const {
    return dynamic_cast<T*>(FindWindow(name));
  }
  void DeleteAllWindows();
  // The top-most visible window whose hover test claims the point, or null: what takes no mouse
  // (the message window, the fader, the DragTool below all) lets the point through.
  CGUIObject* WindowAt(int32_t px, int32_t py);
  // Every window saves its settings, bottom-most first; true.
  bool BroadcastSaveSettings(qorScene* scene);
  // Drawn by the next GUI render.
  void QueueOverlayItem(const ScreenOverlayItem& item);
  // A picture of the file over the whole viewport, shown, with the GUI's render states set.
  std::unique_ptr<CSplashPicture> CreateSplashPicture(qorScene* scene, const char* file, D3DFORMAT format);

  // A control's destructor lets the manager forget it as captured or hovered.
  void OnControlDestroyed(CGUIObject* control);
  const std::vector<CGUIObject*>& GetWindows() const { return m_windows; }
  CGUIObject* GetCaptured() const { return m_captured; }
  CGUIObject* GetHovered() const { return m_hovered; }
  const std::vector<ScreenOverlayItem>& GetOverlayItems() const { return m_overlayItems; }

  // In back-buffer pixels; the game reads it as the pointer position.
  POINT cursor{100, 100};

 private:
  // The walks go over a copy of the window list, so handlers that add windows or raise one do
  // not disturb them; deleting all windows ends them.
  // Every window, bottom-most first.
  template <typename Visit>
  void ForEachWindow(Visit visit);
  // The visible windows, top-most first, until `visit` answers true.
  template <typename Visit>
  void WalkTopDown(Visit visit);

  POINT MoveCursor(qorScene* scene);
  void DispatchLeftPress();
  void DispatchRightPress();
  void DispatchReleases(uint32_t buttons);
  void DispatchBroadcasts(uint32_t buttons);
  void EndDragAndHover();
  // While the GUI is not rendered (free fly), items older than the previous update are dropped,
  // so the queue keeps no more than about two frames of them.
  void DropUnrenderedItems();

  void RenderWindows(IDirect3DDevice8* device, qorScene* scene, bool underOverlay);
  void DrawOverlayItem(IDirect3DDevice8* device, qorScene* scene, const ScreenOverlayItem& item);

  CGUIObject* m_captured = nullptr;
  CGUIObject* m_hovered = nullptr;
  POINT m_dragDistance{0, 0};
  std::vector<CGUIObject*> m_windows;  // bottom-most first
  // Counts the deletions of all windows, so a walk can tell that its copy went stale.
  uint32_t m_windowGeneration = 0;
  std::vector<ScreenOverlayItem> m_overlayItems;
  bool m_renderedSinceUpdate = true;
  size_t m_itemsBeforeUpdate = 0;
};

// The device state of all 2D drawing.
void SetGUIRenderStates(IDirect3DDevice8* device);
// Minification, magnification and mip filters of texture stage 0.
void SetStage0Filters(IDirect3DDevice8* device, DWORD filter);
