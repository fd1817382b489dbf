#include "core/CApp.h"

#include <algorithm>

#include "core/CConsole.h"
#include "core/CGameplay.h"
#include "core/EngineSettings.h"
#include "core/FrameRate.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/Timers.h"
#include "platform/win32/Window.h"

namespace {

constexpr float kFramePeriod = 1.0f / kFramesPerSecond;
constexpr float kMaxFrameTime = 0.04f;
constexpr DWORD kWindowStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

CApp* instance = nullptr;

// Sets the show counter to exactly shown (0) or hidden (-1): the loop asks every frame, and the
// platform's counter would otherwise run away.
void showCursor(bool show) {
  int counter = ShowCursor(show ? TRUE : FALSE);
  if (show) {
    while (counter < 0) counter = ShowCursor(TRUE);
    while (counter > 0) counter = ShowCursor(FALSE);
  } else {
    while (counter >= 0) counter = ShowCursor(FALSE);
    while (counter < -1) counter = ShowCursor(TRUE);
  }
}

HCURSOR gameCursor(qorScene& scene) {
  CGameplay* game = scene.GetGame();
  return game ? game->GetCursor() : LoadCursorA(nullptr, IDC_ARROW);
}

// The size settings are the player's text: one that is no number, too small or larger than the
// desktop still gives a window to play in. Full screen takes the modes the display lists, so
// there only the display's refusal bounds a large size.
int32_t boundedScreenSide(const qorScene& scene, IntSetting side, bool fullScreen, UINT desktopSide) {
  if (!fullScreen) side.highest = static_cast<int32_t>(std::clamp<UINT>(desktopSide, side.lowest, side.highest));
  return ReadSetting(scene, side);
}

int64_t counterNow(bool* read) {
  LARGE_INTEGER now{};
  *read = QueryPerformanceCounter(&now) != 0;
  return now.QuadPart;
}

}  // namespace

// Until a device is made, the mode to fall back to is the one the settings default to.
CApp::CApp()
    : m_workingDisplay{setting::kScreenWidth.fallback, setting::kScreenHeight.fallback, setting::kFullScreen.fallback} {
  instance = this;
}

CApp::~CApp() { instance = nullptr; }

CApp* CApp::GetInstance() { return instance; }

int CApp::CreateWindowAndDevice(HINSTANCE instanceHandle) {
  CConsole* console = m_scene.GetConsole();
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!d3d) {
    LogMessage(console, "Engine: Can't create D3D");
    return -1;
  }
  bool fullScreen = ReadSetting(m_scene, setting::kFullScreen);
  D3DDISPLAYMODE desktop{};
  d3d->GetAdapterDisplayMode(0, &desktop);
  int width = boundedScreenSide(m_scene, setting::kScreenWidth, fullScreen, desktop.Width);
  int height = boundedScreenSide(m_scene, setting::kScreenHeight, fullScreen, desktop.Height);
  m_triedDisplay = {width, height, fullScreen};
  if (!m_window && !CreateMainWindow(instanceHandle, width, height)) {
    d3d->Release();
    return -1;
  }
  LogMessage(console, "Engine: Starting device creation...");
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = static_cast<UINT>(width);
  params.BackBufferHeight = static_cast<UINT>(height);
  params.BackBufferFormat = D3DFMT_A8R8G8B8;
  params.BackBufferCount = 1;
  params.MultiSampleType = D3DMULTISAMPLE_NONE;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = m_window;
  params.Windowed = fullScreen ? FALSE : TRUE;
  SetWindowLong(m_window, GWL_STYLE, fullScreen ? 0 : static_cast<LONG>(kWindowStyle));
  m_windowed = !fullScreen;
  D3DCAPS8 caps{};
  d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
  bool hardware = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) && !ReadSetting(m_scene, setting::kForceSVP);
  DowngradeToCaps(caps);
  LogMessage(console, hardware ? "Engine: Using hardware vertex processing" : "Engine: Using software vertex processing");
  DWORD behaviour = hardware ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  if (!CreateDeviceWithFallbacks(d3d, params, desktop.Format, behaviour)) {
    LogMessage(console, "Engine: D3D device creation failed");
    d3d->Release();
    return -1;
  }
  d3d->Release();
  LogMessage(console, "Engine: D3D device creation succeeded");
  m_scene.CreateDeviceObjectsAll();
  if (fullScreen)
    MoveWindow(m_window, 0, 0, static_cast<int>(params.BackBufferWidth), static_cast<int>(params.BackBufferHeight),
               FALSE);
  for (const char* line : {"@console twidth  58", "@console theight 30", "@console cheight 30"})
    console->Execute(line, true, &m_scene);
  m_workingDisplay = m_triedDisplay;
  m_ready = true;
  return 0;
}

bool CApp::CreateMainWindow(HINSTANCE instanceHandle, int width, int height) {
  WNDCLASS windowClass{};
  windowClass.lpfnWndProc = WndProc;
  windowClass.hInstance = instanceHandle;
  windowClass.hIcon = LoadIconA(instanceHandle, MAKEINTRESOURCE(128));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = "Quenmar";
  // A restart registers again; the class of the first registration stays.
  RegisterClass(&windowClass);
  RECT rect{0, 0, width, height};
  AdjustWindowRect(&rect, kWindowStyle, TRUE);
  m_window = CreateWindow("Quenmar", "Quenmar", kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, rect.right - rect.left,
                          rect.bottom - rect.top, nullptr, nullptr, instanceHandle, nullptr);
  if (!m_window) return false;
  m_scene.SetInstanceHandle(instanceHandle);
  m_scene.SetWindowHandle(m_window);
  ShowWindow(m_window, SW_SHOW);
  UpdateWindow(m_window);
  return true;
}

void CApp::DowngradeToCaps(const D3DCAPS8& caps) {
  if (D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion) < 1) m_scene.SetSetting(setting::kBumpMapping.key, "false");
  if (!(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP)) m_scene.SetSetting(setting::kEMBM.key, "false");
  if (!(caps.TextureOpCaps & (D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X)))
    m_scene.SetSetting(setting::kBumpMapping.key, "false");
}

bool CApp::CreateDeviceWithFallbacks(IDirect3D8* d3d, D3DPRESENT_PARAMETERS& params, D3DFORMAT desktopFormat,
                                     DWORD behaviour) {
  CConsole* console = m_scene.GetConsole();
  if (m_scene.CreateDevice(d3d, params, 0, behaviour)) return true;
  LogMessage(console, "Engine: trying to create device with default format");
  params.BackBufferFormat = desktopFormat;
  if (m_scene.CreateDevice(d3d, params, 0, behaviour)) return true;
  LogMessage(console, "Engine: trying to create device with 16 bit format");
  params.BackBufferFormat = D3DFMT_R5G6B5;
  return m_scene.CreateDevice(d3d, params, 0, behaviour);
}

void CApp::Frame() {
  HRESULT cooperative = m_scene.GetDevice() ? m_scene.GetDevice()->TestCooperativeLevel() : D3DERR_DEVICELOST;
  if (FAILED(cooperative)) LogMessage(m_scene.GetConsole(), "device lost");
  if (cooperative == D3DERR_DEVICELOST) return;
  if (!m_autoexecDone) {
    m_autoexecDone = true;
    m_scene.GetConsole()->ExecFile("autoexec.cfg", false, &m_scene);
  }
  bool counted = false;
  int64_t start = counterNow(&counted);
  m_scene.Update(&m_scene);
  m_scene.RenderFrame();
  m_scene.ProcessLevelRequests();
  UpdateMouse();
  PaceFrame(counted, start);
}

void CApp::UpdateMouse() {
  if (!m_active || GetActiveWindow() != m_window) {
    showCursor(true);
    SetCursor(gameCursor(m_scene));
    return;
  }
  CGameplay* game = m_scene.GetGame();
  if (game && game->WantsCursor()) {
    TrackCursor();
  } else {
    CentreCursor();
  }
}

void CApp::TrackCursor() {
  RECT client{};
  GetClientRect(m_window, &client);
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(m_window, &cursor);
  const D3DVIEWPORT8& viewport = m_scene.GetViewport();
  int64_t clientWidth = std::max<int64_t>(client.right - client.left, 1);
  int64_t clientHeight = std::max<int64_t>(client.bottom - client.top, 1);
  POINT position{static_cast<LONG>(static_cast<int64_t>(viewport.Width) * cursor.x / clientWidth),
                 static_cast<LONG>(static_cast<int64_t>(viewport.Height) * cursor.y / clientHeight)};
  POINT previous = m_scene.GetMousePos();
  m_scene.SetMousePos(position);
  m_scene.SetMouseDelta({position.x - previous.x, position.y - previous.y});
  SetCursor(m_scene.GetGame()->GetCursor());
  showCursor(true);
}

void CApp::CentreCursor() {
  POINT cursor{};
  GetCursorPos(&cursor);
  POINT previous = m_scene.GetMousePos();
  m_scene.SetMouseDelta({cursor.x - previous.x, cursor.y - previous.y});
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(m_window, &placement);
  const RECT& normal = placement.rcNormalPosition;
  SetCursorPos((normal.left + normal.right) / 2, (normal.top + normal.bottom) / 2);
  GetCursorPos(&cursor);
  m_scene.SetMousePos(cursor);
  showCursor(false);
}

void CApp::PaceFrame(bool counted, int64_t start) {
  float frameTime = kFramePeriod;
  LARGE_INTEGER frequency{};
  bool read = false;
  int64_t now = counterNow(&read);
  if (counted && read && QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
    auto seconds = [&](int64_t until) {
      return static_cast<float>(static_cast<double>(until - start) / static_cast<double>(frequency.QuadPart));
    };
    // The last frame's overshoot shortens this sleep; a short frame is never paid back later.
    float wait = kFramePeriod - seconds(now) - m_overshoot;
    if (wait > 0.0f) Sleep(static_cast<DWORD>(wait * 1000.0f));
    float elapsed = seconds(counterNow(&read));
    m_overshoot = std::max(elapsed - kFramePeriod, 0.0f);
    frameTime = std::min(elapsed, kMaxFrameTime);
  }
  m_scene.SmoothDT(frameTime);
}

bool CApp::Restart() {
  m_scene.ReleaseDevice();
  m_scene.DeleteGame();
  m_scene.DeleteAllWindows();
  if (!OpenDisplay(m_scene.GetInstanceHandle())) return false;
  m_scene.Start();
  m_restart = false;
  return true;
}

bool CApp::OpenDisplay(HINSTANCE instanceHandle) {
  m_fellBack = false;
  return RecreateWindowAndDevice(instanceHandle) ||
         (FallBackToWorkingDisplay() && RecreateWindowAndDevice(instanceHandle));
}

bool CApp::RecreateWindowAndDevice(HINSTANCE instanceHandle) {
  DestroyWindow();
  m_ready = false;
  m_creating = true;
  int created = CreateWindowAndDevice(instanceHandle);
  m_creating = false;
  return created == 0;
}

bool CApp::FallBackToWorkingDisplay() {
  const DisplaySettings& refused = m_triedDisplay;
  const DisplaySettings& working = m_workingDisplay;
  if (refused == working) return false;
  auto yesNo = [](bool value) { return value ? "true" : "false"; };
  LogMessage(m_scene.GetConsole(),
             "Engine: The display refused %d x %d (full screen: %s); back to %d x %d (full screen: %s)",
             refused.width, refused.height, yesNo(refused.fullScreen), working.width, working.height,
             yesNo(working.fullScreen));
  // Config.ini may already hold the refused mode; the next start must not meet it again.
  SaveSetting(m_scene, setting::kScreenWidth, working.width);
  SaveSetting(m_scene, setting::kScreenHeight, working.height);
  SaveSetting(m_scene, setting::kFullScreen, working.fullScreen);
  m_fellBack = true;
  return true;
}

void CApp::DestroyWindow() {
  if (m_window) ::DestroyWindow(m_window);
  m_window = nullptr;
  m_scene.SetWindowHandle(nullptr);
}
