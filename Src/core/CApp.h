#pragma once
// The application record: one for the whole run. It embeds the scene, owns the window and the
// device's creation, runs one frame of the message loop at a time and paces it, and answers the
// window's messages.
#include <cstdint>
#include <string>

#include "platform/win32/WinTypes.h"
#include "core/qorScene.h"

class CApp {
 public:
  // Constructs the scene, which reads Config.ini from the working directory.
  CApp();
  ~CApp();
  CApp(const CApp&) = delete;
  CApp& operator=(const CApp&) = delete;

  // The one application record, for code that receives none; null while none exists.
  static CApp* GetInstance();

  // Creates the window when none exists, then the device. 0 on success, -1 on failure.
  int CreateWindowAndDevice(HINSTANCE instance);
  // A new window and device in the mode the settings ask for; when the display refuses it, in
  // the last mode that worked (at the start, the shipped one). False when no device could be made.
  bool OpenDisplay(HINSTANCE instance);
  // One frame: device check, update, render, level requests, mouse, pacing.
  void Frame();
  // Runs at the loop's next idle pass.
  void RequestRestart() { m_restart = true; }
  // Window, device and game again, in the running loop, through OpenDisplay.
  bool Restart();
  // Whether the display in use is the last mode that worked, the one asked for being refused.
  bool DisplayFellBack() const { return m_fellBack; }
  void DestroyWindow();
  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  qorScene& GetScene() { return m_scene; }
  HWND GetWindow() const { return m_window; }
  bool IsWindowed() const { return m_windowed; }
  bool IsActive() const { return m_active; }
  bool IsReady() const { return m_ready; }
  bool IsRestartRequested() const { return m_restart; }
  // Seconds by which the last frame's sleep overran the frame period.
  float GetOvershoot() const { return m_overshoot; }

 private:
  bool CreateMainWindow(HINSTANCE instance, int width, int height);
  bool CreateDeviceWithFallbacks(IDirect3D8* d3d, D3DPRESENT_PARAMETERS& params, D3DFORMAT desktopFormat,
                                 DWORD behaviour);
  void DowngradeToCaps(const D3DCAPS8& caps);
  bool RecreateWindowAndDevice(HINSTANCE instance);
  // The settings of the last mode that worked, in memory and in Config.ini; false when they are
  // the ones just refused.
  bool FallBackToWorkingDisplay();
  void UpdateMouse();
  void TrackCursor();
  void CentreCursor();
  void PaceFrame(bool counted, int64_t start);
  void OnActivateApp(bool active);
  void OnMouseButton(uint32_t setBits, uint32_t clearBits);
  void OnNesting(int step);
  bool IsFullScreenSystemCommand(WPARAM command) const;

  HWND m_window = nullptr;
  bool m_windowed = true;
  bool m_active = false;
  bool m_restart = false;
  // Activation messages leave the device alone while a window and device are being created.
  bool m_creating = false;
  bool m_ready = false;
  bool m_fellBack = false;
  int32_t m_nesting = 0;
  // The size and mode a device was last asked for, and those of the last one made.
  struct DisplaySettings {
    int32_t width = 0, height = 0;
    bool fullScreen = false;
    bool operator==(const DisplaySettings&) const = default;
  };
  DisplaySettings m_triedDisplay;
  DisplaySettings m_workingDisplay;
  qorScene m_scene;
  bool m_autoexecDone = false;
  float m_overshoot = 0.0f;
};

// The window class's procedure: hands every message to the application record.
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
