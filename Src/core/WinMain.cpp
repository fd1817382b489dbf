// The program's start: the application record, window and device, the splash pictures, the
// default key combos, the engine start and the message loop until WM_QUIT.
#include <exception>
#include <memory>

#include "core/CApp.h"
#include "core/CComboMap.h"
#include "core/CConsole.h"
#include "core/CSoundManager.h"
#include "core/CSplashPicture.h"
#include "core/FrameRate.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Directories.h"
#include "platform/win32/EntryPoint.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/Timers.h"

namespace {

constexpr DWORD kSplashDelay = 500;
constexpr DWORD kSplashTime = 10000;
constexpr DWORD kSplashFade = 500;
constexpr DWORD kSplashFramePeriod = 1000 / kFramesPerSecond;
// The format the splash tiles are made in: the decoded pictures carry no alpha.
constexpr D3DFORMAT kSplashFormat = D3DFMT_R8G8B8;

// Handles what waits for the window, so the desktop sees it answer; false once WM_QUIT came.
bool takeMessages(MSG& message) {
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return false;
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
  return true;
}

bool waitTicks(DWORD milliseconds, MSG& message) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start <= milliseconds) {
    if (!takeMessages(message)) return false;
    Sleep(1);
  }
  return true;
}

// 0 to 1 over the first half second, 1 to 0 over the last.
float splashLevel(DWORD elapsed) {
  if (elapsed < kSplashFade) return static_cast<float>(elapsed) * 0.002f;
  if (elapsed > kSplashTime - kSplashFade) return 1.0f - static_cast<float>(elapsed - (kSplashTime - kSplashFade)) * 0.002f;
  return 1.0f;
}

void drawSplash(qorScene& scene, CSplashPicture& picture, DWORD elapsed) {
  IDirect3DDevice8* device = scene.GetDevice();
  device->BeginScene();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  DWORD grey = static_cast<DWORD>(splashLevel(elapsed) * 255.0f) & 0xFF;
  picture.Draw(device, &scene, 0xFF000000 | grey << 16 | grey << 8 | grey);
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

// False when the window was closed meanwhile: WM_QUIT is then in `message`.
bool showSplash(CApp& app, const char* file, MSG& message) {
  qorScene& scene = app.GetScene();
  std::unique_ptr<CSplashPicture> picture = scene.CreateSplashPicture(file, kSplashFormat);
  if (!picture->HasPicture()) LogMessage(scene.GetConsole(), "Splash picture [%s] can't be shown", file);
  if (!waitTicks(kSplashDelay, message)) return false;
  DWORD start = GetTickCount();
  for (DWORD elapsed = 0; (elapsed = GetTickCount() - start) <= kSplashTime;) {
    if (!takeMessages(message)) return false;
    // A full-screen window that lost the desktop has given up its device until it is back.
    if (app.IsReady() && scene.GetDevice()) drawSplash(scene, *picture, elapsed);
    // The fade needs no more pictures than the game's frame rate; more would only spend a core.
    DWORD spent = GetTickCount() - start - elapsed;
    if (spent < kSplashFramePeriod) Sleep(kSplashFramePeriod - spent);
  }
  return true;
}

// Until WM_QUIT; false when a restart could make no device.
bool runMessageLoop(CApp& app, MSG& message) {
  message.message = WM_NULL;
  while (message.message != WM_QUIT) {
    bool taken = app.IsActive() ? PeekMessage(&message, nullptr, 0, 0, PM_REMOVE) != 0
                                : GetMessage(&message, nullptr, 0, 0) != -1;
    if (taken) {
      if (message.message != WM_QUIT) {
        TranslateMessage(&message);
        DispatchMessage(&message);
      }
      continue;
    }
    if (app.IsActive() && app.IsReady()) app.Frame();
    if (app.IsRestartRequested() && !app.Restart()) return false;
  }
  return true;
}

// The game from the created application record to the end of its message loop.
int runGame(CApp& app, HINSTANCE instance) {
  qorScene& scene = app.GetScene();
  char directory[MAX_PATH] = "";
  GetCurrentDirectory(MAX_PATH, directory);
  LogMessage(scene.GetConsole(), "Current dir: %s", directory);
  OutputDebugString("Engine: Programm started\n");
  LogMessage(scene.GetConsole(), "Create App");
  if (!app.OpenDisplay(instance)) {
    app.DestroyWindow();
    return -1;
  }
  ShowCursor(FALSE);
  MSG message{};
  if (!showSplash(app, "textures\\pics\\ombrel.jpg", message) ||
      !showSplash(app, "textures\\pics\\varnelgames.jpg", message)) {
    app.DestroyWindow();
    return static_cast<int>(message.wParam);
  }
  AddDefaultCombos(*scene.GetCombos());
  LogMessage(scene.GetConsole(), "Starting game");
  scene.Start();
  PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE);
  LogMessage(scene.GetConsole(), "Entering message loop");
  bool quit = runMessageLoop(app, message);
  if (quit) LogMessage(scene.GetConsole(), "Quit message loop");
  app.DestroyWindow();
  return quit ? static_cast<int>(message.wParam) : -1;
}

// The run from the application record's birth to its end.
int runApplication(HINSTANCE instance) {
  auto app = std::make_unique<CApp>();
  // Whatever settings or data drive past their bounds ends the run with its reason in the log,
  // never with an abort that leaves no word of it.
  try {
    return runGame(*app, instance);
  } catch (const std::exception& error) {
    LogMessage(app->GetScene().GetConsole(), "Engine: stopped by an error: %s", error.what());
  }
  app->DestroyWindow();
  return -1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const int result = runApplication(instance);
  // The sound outlives the scene, whose objects may play until they go; its device is closed
  // last, so that the sound library finds none left open at exit.
  delete CSoundManager::GetInstance();
  return result;
}
