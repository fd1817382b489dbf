/*
 * Keeps the stack of top-level windows, feeds them one update's mouse input and draws them around
 * the queued overlay items. Update moves the cursor, shifts the captured control, then dispatches
 * presses, releases and broadcasts before it ends a drag and looks for the hovered control; the
 * windows' own updates and the script event come last. A press can capture a control, and the
 * capture ends at the latest when an update finds the left button up. Render empties the item
 * queue and sets a flag that tells the next Update whether old items must be dropped.
 */
#include "gui/CGUIManager.h"

#include <algorithm>
#include <cstdlib>

#include "core/CGameplay.h"
#include "core/qorScene.h"
#include "gui/CGUIObject.h"
#include "script/CScriptSystem.h"

namespace {
// A release after a drag of more than this many pixels in either axis is no click.
constexpr LONG kClickSlop = 5;
}  // namespace

CGUIManager::~CGUIManager() { DeleteAllWindows(); }

void CGUIManager::AddWindow(CGUIObject* control) { m_windows.push_back(control); }

void CGUIManager::BringToFront(CGUIObject* control) {
  auto found = std::find(m_windows.begin(), m_windows.end(), control);
  if (found == m_windows.end()) return;
  m_windows.erase(found);
  m_windows.push_back(control);
}

CGUIObject* CGUIManager::FindWindow(const char* name) const {
  if (!name) return nullptr;
  for (CGUIObject* window : m_windows) {
    if (CGUIObject* found = window->FindByName(name)) return found;
  }
  return nullptr;
}

void CGUIManager::DeleteAllWindows() {
  // Raised first, so that a walk whose visitor caused the deletion stops before it touches its
  // copied pointers again.
  ++m_windowGeneration;
  m_captured = m_hovered = nullptr;
  m_dragDistance = {0, 0};
  std::vector<CGUIObject*> windows;
  // The list is emptied before the first destructor runs, so code called from one finds no entry
  // that is already deleted.
  windows.swap(m_windows);
  for (CGUIObject* window : windows) delete window;
}

CGUIObject* CGUIManager::WindowAt(int32_t px, int32_t py) {
  CGUIObject* found = nullptr;
  // The answer is the window in the list, not the control its test hit. The test can post a hover
  // event, as CGUIButton's does.
  WalkTopDown([&](CGUIObject* window) {
    if (window->HitHover(px, py)) found = window;
    return found != nullptr;
  });
  return found;
}

bool CGUIManager::BroadcastSaveSettings(qorScene* scene) {
  ForEachWindow([&](CGUIObject* window) { window->SaveSettings(scene); });
  return true;
}

void CGUIManager::QueueOverlayItem(const ScreenOverlayItem& item) { m_overlayItems.push_back(item); }

void CGUIManager::OnControlDestroyed(CGUIObject* control) {
  if (m_captured == control) m_captured = nullptr;
  if (m_hovered == control) m_hovered = nullptr;
}

template <typename Visit>
void CGUIManager::ForEachWindow(Visit visit) {
  const std::vector<CGUIObject*> windows = m_windows;
  const uint32_t generation = m_windowGeneration;
  for (size_t i = 0; i < windows.size() && generation == m_windowGeneration; ++i) visit(windows[i]);
}

template <typename Visit>
void CGUIManager::WalkTopDown(Visit visit) {
  const std::vector<CGUIObject*> windows = m_windows;
  const uint32_t generation = m_windowGeneration;
  for (size_t i = windows.size(); i-- > 0 && generation == m_windowGeneration;) {
    if (windows[i]->visible && visit(windows[i])) return;
  }
}

bool CGUIManager::Update(qorScene* scene) {
  // Must precede the calls that may queue items, as it records the length of the queue for the
  // next update.
  DropUnrenderedItems();
  const POINT moved = MoveCursor(scene);
  if (moved.x || moved.y) {
    WalkTopDown([&](CGUIObject* window) {
      window->OnMouseMove(cursor.x, cursor.y);
      return false;
    });
  }
  // Comes before the press dispatch, so a control captured in this update does not take the
  // movement that led up to the press.
  if (m_captured) {
    m_dragDistance.x += moved.x;
    m_dragDistance.y += moved.y;
    m_captured->MoveBy(moved.x, moved.y);
  }
  const uint32_t buttons = scene->GetMouseButtons();
  if (buttons & kMouseLeftPressed) DispatchLeftPress();
  if (buttons & kMouseRightPressed) DispatchRightPress();
  DispatchReleases(buttons);
  DispatchBroadcasts(buttons);
  if (!(buttons & kMouseLeftHeld)) EndDragAndHover();
  // Invisible windows update too.
  ForEachWindow([&](CGUIObject* window) { window->Update(scene); });
  CScriptSystem* scripts = scene->GetScriptSystem();
  if (scripts && scripts->GetState()) scripts->CallEvent("gui_Update");
  return false;
}

POINT CGUIManager::MoveCursor(qorScene* scene) {
  POINT moved = scene->GetMouseDelta();
  CGameplay* game = scene->GetGame();
  if (game && game->WantsCursor()) {
    const POINT target = scene->GetMousePos();
    moved = {target.x - cursor.x, target.y - cursor.y};
    cursor = target;
  } else {
    cursor.x += moved.x;
    cursor.y += moved.y;
  }
  // The upper bounds are inclusive.
  const D3DVIEWPORT8& viewport = scene->GetViewport();
  cursor.x = std::clamp<LONG>(cursor.x, 0, static_cast<LONG>(viewport.Width));
  cursor.y = std::clamp<LONG>(cursor.y, 0, static_cast<LONG>(viewport.Height));
  // The movement is the one before clamping: at x 0 a delta of -7 leaves the cursor at 0 but
  // answers -7.
  return moved;
}

void CGUIManager::DispatchLeftPress() {
  WalkTopDown([&](CGUIObject* window) {
    CGUIObject* hit = window->HitLeftPress(cursor.x, cursor.y);
    if (!hit) return false;
    // The marker takes the press without naming a control, so it must be sorted out before `hit`
    // is used.
    if (hit == kGUIHitTaken) {
      m_captured = nullptr;
      return true;
    }
    m_captured = hit;
    if (hit->CanBringToFront()) BringToFront(hit);
    return true;
  });
}

void CGUIManager::DispatchRightPress() {
  WalkTopDown([&](CGUIObject* window) { return window->HitRightPress(cursor.x, cursor.y) != nullptr; });
}

void CGUIManager::DispatchReleases(uint32_t buttons) {
  // The distance is a signed sum over the updates with a captured control: 30 right and 27 back
  // leaves 3, still a click, while 6 is not. EndDragAndHover clears it and therefore has to run
  // later.
  const bool click = std::abs(m_dragDistance.x) <= kClickSlop && std::abs(m_dragDistance.y) <= kClickSlop;
  // A release handler answers true to pass the release on to the window below.
  if ((buttons & kMouseLeftReleased) && click)
    WalkTopDown([&](CGUIObject* window) { return !window->OnLeftRelease(cursor.x, cursor.y); });
  if (buttons & kMouseRightReleased)
    WalkTopDown([&](CGUIObject* window) { return !window->OnRightRelease(cursor.x, cursor.y); });
}

void CGUIManager::DispatchBroadcasts(uint32_t buttons) {
  auto toAll = [&](auto call) {
    WalkTopDown([&](CGUIObject* window) {
      call(window);
      return false;
    });
  };
  if (buttons & kMouseLeftPressed) toAll([&](CGUIObject* window) { window->OnLeftDown(cursor.x, cursor.y); });
  if (buttons & kMouseRightPressed) toAll([&](CGUIObject* window) { window->OnRightDown(cursor.x, cursor.y); });
  if (buttons & kMouseWheelUp) toAll([&](CGUIObject* window) { window->OnWheelUp(cursor.x, cursor.y); });
  if (buttons & kMouseWheelDown) toAll([&](CGUIObject* window) { window->OnWheelDown(cursor.x, cursor.y); });
}

void CGUIManager::EndDragAndHover() {
  if (m_captured && (m_dragDistance.x || m_dragDistance.y)) m_captured->OnDragEnd();
  m_captured = nullptr;
  m_dragDistance = {0, 0};
  if (m_hovered) m_hovered->hovered = false;
  m_hovered = nullptr;
  WalkTopDown([&](CGUIObject* window) {
    CGUIObject* hit = window->HitHover(cursor.x, cursor.y);
    // The marker hides the windows below yet leaves nothing hovered.
    if (hit && hit != kGUIHitTaken) m_hovered = hit;
    return hit != nullptr;
  });
  if (m_hovered) m_hovered->hovered = true;
}

void CGUIManager::DropUnrenderedItems() {
  // With 3 items at the last update and 2 queued since, the first 3 go and 2 becomes the new mark.
  // Between updates items are only appended, or all taken by Render, which resets the mark to 0.
  if (!m_renderedSinceUpdate) {
    m_overlayItems.erase(m_overlayItems.begin(),
                         m_overlayItems.begin() + static_cast<std::ptrdiff_t>(m_itemsBeforeUpdate));
  }
  m_itemsBeforeUpdate = m_overlayItems.size();
  m_renderedSinceUpdate = false;
}

int32_t CGUIManager::Render(IDirect3DDevice8* device, qorScene* scene) {
  SetGUIRenderStates(device);
  SetStage0Filters(device, D3DTEXF_POINT);
  RenderWindows(device, scene, true);
  std::vector<ScreenOverlayItem> items;
  // Swapped out, so items queued while drawing wait for the next render.
  items.swap(m_overlayItems);
  m_itemsBeforeUpdate = 0;
  m_renderedSinceUpdate = true;
  for (const ScreenOverlayItem& item : items) DrawOverlayItem(device, scene, item);
  RenderWindows(device, scene, false);
  // Overlay items change the destination blend and the address modes, so defaults are put back
  // here.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  SetStage0Filters(device, D3DTEXF_LINEAR);
  return 1;
}

void CGUIManager::RenderWindows(IDirect3DDevice8* device, qorScene* scene, bool underOverlay) {
  ForEachWindow([&](CGUIObject* window) {
    if (window->visible && window->underOverlay == underOverlay) window->Render(device, scene, nullptr);
  });
}
