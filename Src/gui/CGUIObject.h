#pragma once
// Base of every GUI control and window: its rectangle, name and flags, the table of operations the
// GUI manager and the windows call for the mouse, drawing and updates, and the event queue through
// which controls report to the top-level window that holds them.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/GUIEvent.h"
#include "gui/GUIRect.h"

class CConsole;
class CTexture;
class IDirect3DDevice8;
class IDirect3DTexture8;
class qorScene;
class CGUIObject;

// The answer of a hit test that claims the point without naming a control: the manager's search
// stops there and nothing is captured or hovered. Never dereferenced.
inline CGUIObject* const kGUIHitTaken = reinterpret_cast<CGUIObject*>(intptr_t{-1});

class CGUIObject {
 public:
  CGUIObject() = default;
  CGUIObject(const CGUIObject&) = delete;
  CGUIObject& operator=(const CGUIObject&) = delete;

  virtual bool IsActive() { return false; }
  // The manager raises a captured top-level control only when it answers true.
  virtual bool CanBringToFront() { return true; }
  virtual bool IsReserved() { return false; }
  // This control when its name equals `searched` ignoring case; null for a null name.
  virtual CGUIObject* FindByName(const char* searched);
  virtual bool OnEvent(qorScene* scene, const GUIEvent& event) { return false; }
  // Hands the queued events to OnEvent.
  virtual void Update(qorScene* scene) { DispatchEvents(scene); }
  // The GUI manager forgets a destroyed control it had captured or hovered.
  virtual ~CGUIObject();
  virtual void SetHidden() { visible = false; }
  virtual void Hide(qorScene* scene) { visible = false; }
  virtual void SetShown() { visible = true; }
  virtual void Show(qorScene* scene) { visible = true; }
  // 1 when drawn, 0 when not; the base draws nothing.
  virtual int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) { return 0; }
  virtual void MoveBy(int32_t dx, int32_t dy);
  // Goes through MoveBy, so classes that move their parts along move them here too.
  virtual void SetPos(int32_t newX, int32_t newY) { MoveBy(newX - x, newY - y); }
  virtual void SetSize(int32_t newWidth, int32_t newHeight);
  virtual void OnLeftDown(int32_t px, int32_t py) {}
  virtual void OnRightDown(int32_t px, int32_t py) {}
  // The wheel, at the cursor.
  virtual void OnWheelUp(int32_t px, int32_t py) {}
  virtual void OnWheelDown(int32_t px, int32_t py) {}
  virtual void OnReserved(int32_t px, int32_t py) {}
  // Hit tests answer a control, null (ask the next window) or kGUIHitTaken.
  virtual CGUIObject* HitLeftPress(int32_t px, int32_t py) { return nullptr; }
  virtual CGUIObject* HitHover(int32_t px, int32_t py) { return nullptr; }
  virtual void OnClick(int32_t px, int32_t py) {}
  virtual void SaveSettings(qorScene* scene) {}
  // True when the release was not taken: every child of a window sees every release.
  virtual bool OnLeftRelease(int32_t px, int32_t py);
  virtual CGUIObject* HitRightPress(int32_t px, int32_t py) { return nullptr; }
  virtual void OnRightClick(int32_t px, int32_t py) {}
  // The left button came up on the captured control after it was dragged.
  virtual void OnDragEnd() {}
  // True when not taken, as OnLeftRelease.
  virtual bool OnRightRelease(int32_t px, int32_t py);
  virtual void OnMouseMove(int32_t px, int32_t py) {}

  // Appends the event to the queue of the root, the first control up the parents without one.
  void PostEvent(CGUIObject* source, int32_t code, intptr_t eventId);
  void DispatchEvents(qorScene* scene);
  // Null restores the console font.
  void SetFont(CTexture* texture) { font = texture; }
  // The control's font sheet once it is on the device, else the console's.
  IDirect3DTexture8* FontSheet(const CConsole& console) const;
  GUIRect GetRect() const { return {x, y, width, height}; }
  // Visible, and the point lies inside: what a control's clicks ask.
  bool IsShownAt(int32_t px, int32_t py) const { return visible && RectContains(GetRect(), px, py); }

  CGUIObject* parent = nullptr;
  CTexture* font = nullptr;  // laid out like the console's sheet, whose glyph table it shares
  bool rounded = false;
  intptr_t id = 0;
  bool selected = false;
  bool visible = false;  // every builder shows its controls
  bool enabled = true;
  bool hovered = false;  // owned by the GUI manager
  bool unclipped = false;
  bool underOverlay = true;  // a top-level window is drawn under the screen overlay items
  int32_t x = 0, y = 0, width = 0, height = 0;
  std::string name;

 private:
  std::vector<GUIEvent> m_dispatchList;  // the events of the update running now
  std::vector<GUIEvent> m_eventQueue;    // posted to this control as a root
};

// `control` when the point lies inside its rectangle, else null.
CGUIObject* HitTestRect(CGUIObject* control, int32_t px, int32_t py);
