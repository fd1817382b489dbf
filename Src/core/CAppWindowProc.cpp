// The window's messages: keys and characters to the console, the mouse-button word, activation,
// and the full-screen device release and re-creation.
#include "core/CApp.h"
#include "core/CConsole.h"
#include "core/CGameplay.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/Window.h"

namespace {
constexpr LONG kMinTrackSize = 100;
}  // namespace

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CApp* app = CApp::GetInstance();
  if (!app) return DefWindowProc(window, message, wParam, lParam);
  return app->WindowProc(window, message, wParam, lParam);
}

LRESULT CApp::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CConsole* console = m_scene.GetConsole();
  switch (message) {
    case WM_SIZE:
      m_active = wParam != SIZE_MINIMIZED && wParam != SIZE_MAXHIDE;
      break;
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATEAPP:
      OnActivateApp(wParam != 0);
      break;
    case WM_SETCURSOR: {
      CGameplay* game = m_scene.GetGame();
      SetCursor(game && game->WantsCursor() ? game->GetCursor() : nullptr);
      return TRUE;
    }
    case WM_GETMINMAXINFO: {
      MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {kMinTrackSize, kMinTrackSize};
      break;
    }
    case WM_KEYDOWN:
      console->OnKeyDownEdit(static_cast<int32_t>(wParam), &m_scene);
      console->OnKeyDown(static_cast<int32_t>(wParam), lParam, &m_scene);
      break;
    case WM_KEYUP:
      console->OnKeyUp(static_cast<int32_t>(wParam), lParam, &m_scene);
      break;
    case WM_CHAR:
      console->OnChar(static_cast<int32_t>(wParam), LOWORD(lParam), &m_scene);
      break;
    case WM_SYSCOMMAND:
      if (!m_windowed && IsFullScreenSystemCommand(wParam)) return TRUE;
      break;
    case WM_NCHITTEST:
      if (!m_windowed) return HTCLIENT;
      break;
    // An up leaves the press for the update that has not seen it yet: a click shorter than a
    // frame is still a click. The update clears both.
    case WM_LBUTTONDOWN:
      OnMouseButton(kMouseLeftHeld | kMouseLeftPressed, 0);
      break;
    case WM_LBUTTONUP:
      OnMouseButton(kMouseLeftReleased, kMouseLeftHeld);
      break;
    case WM_RBUTTONDOWN:
      OnMouseButton(kMouseRightHeld | kMouseRightPressed, 0);
      break;
    case WM_RBUTTONUP:
      OnMouseButton(kMouseRightReleased, kMouseRightHeld);
      break;
    case WM_MBUTTONDOWN:
      OnMouseButton(kMouseMiddleHeld | kMouseMiddlePressed, 0);
      break;
    case WM_MBUTTONUP:
      OnMouseButton(kMouseMiddleReleased, kMouseMiddleHeld);
      break;
    case WM_MOUSEWHEEL: {
      short delta = GET_WHEEL_DELTA_WPARAM(wParam);
      if (delta > 0) OnMouseButton(kMouseWheelUp, 0);
      if (delta < 0) OnMouseButton(kMouseWheelDown, 0);
      break;
    }
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP:
      OnNesting(1);
      break;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
      OnNesting(-1);
      break;
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND) return TRUE;
      break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void CApp::OnActivateApp(bool active) {
  m_active = active;
  if (m_windowed || m_creating) return;
  if (!active) {
    m_scene.ReleaseDevice();
    m_ready = false;
  } else if (!m_scene.GetDevice()) {
    CreateWindowAndDevice(m_scene.GetInstanceHandle());
  }
}

void CApp::OnMouseButton(uint32_t setBits, uint32_t clearBits) {
  m_scene.SetMouseButtons((m_scene.GetMouseButtons() & ~clearBits) | setBits);
}

void CApp::OnNesting(int step) {
  m_nesting += step;
  m_ready = m_nesting == 0;
}

bool CApp::IsFullScreenSystemCommand(WPARAM command) const {
  switch (command & 0xFFF0) {
    case SC_SIZE:
    case SC_MOVE:
    case SC_MAXIMIZE:
    case SC_KEYMENU:
    case SC_MONITORPOWER:
      return true;
    default:
      return false;
  }
}
