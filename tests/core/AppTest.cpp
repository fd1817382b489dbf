/*
 * Runs the whole application, with its window and device, in a temporary folder on a manual clock,
 * and checks start-up settings, frame pacing, lost devices, restarts and window messages. A test
 * writes Config.ini first if it needs one, because Create opens the display from it; then it steps
 * frames by hand or sends messages to the window. Results are read from the scene and from the
 * console's lines, which are put in the order they were logged so that sequences can be checked.
 * The window, the app and leftover messages are cleared after each test, since the message queue
 * and the clock belong to the process.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <vector>

#include "core/CApp.h"
#include "core/CConsole.h"
#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/CVolumeMixer.h"
#include "core/EngineSettings.h"
#include "SceneObjectTestUtil.h"
#include "TempDirectory.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/Timers.h"
#include "platform/win32/Window.h"
#include "render/qorShadowManager.h"

namespace {

// A game whose update takes as long as the test says, on the manual clock.
class TimedGame : public CGameplay {
 public:
  // The setting and the mouse word are noted during the update, because a test can look only after
  // the frame has ended, when the pressed and released bits seen here are gone.
  bool Update(qorScene* scene) override {
    win32::AdvanceClock(workMicroseconds);
    markerAtUpdate = scene->GetSetting("Marker");
    buttonsAtUpdate = scene->GetMouseButtons();
    return true;
  }
  uint64_t workMicroseconds = 0;
  std::string markerAtUpdate;
  uint32_t buttonsAtUpdate = 0;
};

// Holds a vertex buffer of the default pool that its release forgets, so a reset must fail.
class LeakyObject : public RecordingObject {
 public:
  using RecordingObject::RecordingObject;
  // The reference is given back only when the object dies, so the buffer still counts as held
  // during a reset.
  ~LeakyObject() override {
    if (buffer) buffer->Release();
  }
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override {
    // A second call keeps the first buffer. Making another would lose the pointer and with it the
    // only way to release the first.
    if (!buffer) {
      device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_DEFAULT, &buffer);
      // The name given here is the one expected in the log when a reset fails.
      scene->RegisterDeviceResource("leaky buffer", buffer);
    }
    return RecordingObject::CreateDeviceObjects(device, scene);
  }
  IDirect3DVertexBuffer8* buffer = nullptr;
};

class AppTest : public InTempDirectory {
 protected:
  void SetUp() override {
    InTempDirectory::SetUp();
    // The clock is switched before an app exists and switched back after it is gone, so no app
    // sees time jump from one clock to the other.
    win32::UseManualClock();
  }
  void TearDown() override {
    if (app) app->DestroyWindow();
    app.reset();
    MSG message;
    // A WM_QUIT left in the queue would otherwise be found by the next test's QuitPosted.
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    // A started game turns the process's volumes to its settings'.
    CVolumeMixer::GetInstance().RestoreAll();
    win32::UseSteadyClock();
    InTempDirectory::TearDown();
  }

  // As the program starts, in the mode Config.ini asks for.
  void Create() {
    app = std::make_unique<CApp>();
    // A failed ASSERT leaves only this function, not the test that called it.
    ASSERT_TRUE(app->OpenDisplay(nullptr));
    ASSERT_FALSE(app->DisplayFellBack());
  }
  TimedGame* UseTimedGame() {
    auto game = std::make_unique<TimedGame>();
    // The scene takes over ownership, so the raw pointer is good only while this game remains the
    // scene's game.
    TimedGame* raw = game.get();
    Scene().SetGame(std::move(game));
    return raw;
  }
  // The level has to exist before the object can be put in it, and the switch then makes it the
  // current one, so that frames update the object.
  void EnterLevelWith(CSceneObject* object) {
    ASSERT_TRUE(Scene().LoadEmptyLevel("arena"));
    Scene().AddObjectToLevel(object, Scene().FindLevel("arena"), true);
    ASSERT_TRUE(Scene().SwitchLevel("arena"));
  }

  qorScene& Scene() { return app->GetScene(); }
  std::vector<std::string> Log() {
    // The console keeps its newest line at the front, so reading from the back gives the oldest
    // first. The range stops one short of rend(), which leaves the front entry out.
    const auto& lines = Scene().GetConsole()->GetLines();
    return std::vector<std::string>(lines.rbegin(), lines.rend() - 1);
  }
  long Count(const std::string& line) {
    std::vector<std::string> log = Log();
    // Only whole lines count; a line that merely begins with the text does not.
    return std::count(log.begin(), log.end(), line);
  }
  // Whether `lines` appear in the log in this order.
  bool LoggedInOrder(const std::vector<std::string>& lines) {
    std::vector<std::string> log = Log();
    auto at = log.begin();
    for (const std::string& line : lines) {
      // Each search goes on from the last match, so other lines may stand between the expected
      // ones.
      at = std::find(at, log.end(), line);
      if (at == log.end()) return false;
    }
    return true;
  }
  bool QuitPosted() {
    MSG message;
    // The filter leaves other messages queued, but a WM_QUIT that is found is also removed: asking
    // twice gives true once unless another is posted.
    return PeekMessage(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
  }

  std::vector<std::string> log;  // outlives the objects that write to it
  std::unique_ptr<CApp> app;
};

TEST_F(AppTest, CreatesTheWindowAndDeviceAsTheSettingsAsk) {
  // 320 x 200 lies below the smallest size and is raised to 640 x 480, while 800 x 600 is taken as
  // it is. The second case also forces software vertex processing.
  const struct {
    const char* config;
    const char* processing;
    UINT width, height;
  } kCases[] = {
      {"ScreenWidth=320\nScreenHeight=200\n", "Engine: Using hardware vertex processing", 640, 480},
      {"ScreenWidth=800\nScreenHeight=600\nForceSVP=true\n", "Engine: Using software vertex processing", 800, 600},
  };
  for (const auto& entry : kCases) {
    WriteFile("Config.ini", std::string("[OPTIONS]\n") + entry.config);
    // The earlier case's window and app go before the new app is made, so two never share the
    // display.
    if (app) app->DestroyWindow();
    app.reset();
    Create();
    EXPECT_TRUE(LoggedInOrder({"Engine: Starting device creation...", entry.processing,
                               "Engine: D3D device creation succeeded"}))
        << entry.config;
    EXPECT_EQ(Scene().GetViewport().Width, entry.width);
    EXPECT_EQ(Scene().GetViewport().Height, entry.height);
    EXPECT_TRUE(app->IsReady());
    EXPECT_TRUE(app->IsWindowed());
    EXPECT_TRUE(IsWindow(app->GetWindow()));
    EXPECT_EQ(Scene().GetWindowHandle(), app->GetWindow());
    EXPECT_TRUE(Scene().AreDeviceObjectsValid());
    EXPECT_EQ(Scene().GetConsole()->GetConsoleHeight(), 30);
  }
  // The app left after the loop is the one with ForceSVP, and its vertex buffers need the software
  // usage flag to match the device.
  EXPECT_NE(Scene().GetVertexBufferUsage() & D3DUSAGE_SOFTWAREPROCESSING, 0u);
}

// The sizes are the player's text: none of these may give a sliver of a window, or end the
// program (100000 x 100000 once ran out of memory), or pass unnoticed.
TEST_F(AppTest, AScreenSizeOutOfRangeGivesAUsableWindowAndSaysSo) {
  // The desktop's size is the upper limit for a window, and it differs between machines, so it is
  // read here rather than written into the cases.
  D3DDISPLAYMODE desktop{};
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  d3d->GetAdapterDisplayMode(0, &desktop);
  d3d->Release();
  const std::string desktopWidth = std::to_string(desktop.Width);
  // Text that is no number gives the default, 800 for the width. A number out of range goes to the
  // nearest limit instead: -600 becomes 480 and 100000 the desktop's size.
  const struct {
    const char* width;
    const char* height;
    LONG clientWidth, clientHeight;
    const char* logged;
  } kCases[] = {
      {"abc", "600", 800, 600, "Settings: ScreenWidth \"abc\" is no number, using 800"},
      {"-800", "-600", 640, 480, "Settings: ScreenHeight \"-600\" is out of range, using 480"},
      {"100000", "100000", LONG(desktop.Width), LONG(desktop.Height),
       "Settings: ScreenWidth \"100000\" is out of range"},
  };
  for (const auto& entry : kCases) {
    WriteFile("Config.ini", std::string("[OPTIONS]\nScreenWidth=") + entry.width + "\nScreenHeight=" + entry.height + "\n");
    if (app) app->DestroyWindow();
    app.reset();
    Create();
    RECT client{};
    GetClientRect(app->GetWindow(), &client);
    EXPECT_EQ(client.right - client.left, entry.clientWidth) << entry.width;
    EXPECT_EQ(client.bottom - client.top, entry.clientHeight) << entry.height;
    EXPECT_EQ(LONG(Scene().GetViewport().Width), entry.clientWidth) << entry.width;
    EXPECT_EQ(LONG(Scene().GetViewport().Height), entry.clientHeight) << entry.height;
    std::vector<std::string> lines = Log();
    // The logged text is compared as a prefix, because the value at the end of the third message
    // depends on the desktop.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.rfind(entry.logged, 0) == 0; }))
        << entry.logged;
  }
}

// -1 once asked for 240 GB of slots at every start; a large count set while the game runs is bounded too.
TEST_F(AppTest, ShadowSlotCountsAreBoundedToWhatTheShadowManagerUses) {
  std::filesystem::copy_file(QOR_FIXTURES_DIR "/repro/config-max-decaled-shadows-minus-one.ini", "Config.ini");
  Create();
  ASSERT_NE(Scene().GetShadowManager(), nullptr);
  // As the cars and characters read it too: none, so they draw their own.
  EXPECT_TRUE(Scene().GetShadowManager()->GetDecalSlots().empty());
  EXPECT_EQ(Count("Settings: MaxDecaledShadows \"-1\" is out of range, using 0"), 1);
  // This count is set after start-up, so it is making the device objects again that must bound it:
  // 100000000 has to come out as the setting's highest value.
  Scene().SetSetting("MaxProjectedShadows", "100000000");
  ASSERT_TRUE(Scene().CreateDeviceObjectsAll());
  EXPECT_EQ(Scene().GetShadowManager()->GetProjectedSlots().size(), uint32_t(setting::kMaxProjectedShadows.highest));
  EXPECT_TRUE(Scene().GetShadowManager()->GetDecalSlots().empty());
}

TEST_F(AppTest, FramesArePacedToThirtyASecondWithTheOvershootCarriedOver) {
  Create();
  TimedGame* game = UseTimedGame();
  // The period is 1/30 s, and sleeps are whole milliseconds. 50 ms of work passes it by 50 -
  // 33.333 = 16.667 ms, so the third frame has 16.667 ms left: 10 ms of work and 6 of sleep, 16 in
  // all. After 100 ms the overshoot of 66.667 is longer than a period, and the fifth frame is
  // measured against a full one again: 40 - 33.333 = 6.667.
  const struct {
    uint64_t workMicroseconds;
    float frameTime;
    float overshoot;
  } kFrames[] = {
      {10000, 0.033f, 0.0f},        // sleeps 23 ms
      {50000, 0.04f, 0.0166667f},   // no sleep; the time handed on is capped
      {10000, 0.016f, 0.0f},        // the overshoot shortens this sleep to 6 ms
      {100000, 0.04f, 0.0666667f},
      {40000, 0.04f, 0.0066667f},   // a long overshoot never lengthens the next frame
  };
  for (const auto& frame : kFrames) {
    game->workMicroseconds = frame.workMicroseconds;
    float before = Scene().GetDT();
    app->Frame();
    // GetDT is smoothed: each frame moves it an eighth of the way to the new time. Multiplying the
    // move by 8 gives the time handed on. From 0.033 a frame of 0.04 moves it by 0.000875, and
    // 0.033 + 8 * 0.000875 = 0.04.
    float handedOn = before + (Scene().GetDT() - before) * 8.0f;
    EXPECT_NEAR(handedOn, frame.frameTime, 1e-4f) << frame.workMicroseconds;
    EXPECT_NEAR(app->GetOvershoot(), frame.overshoot, 1e-4f) << frame.workMicroseconds;
  }
}

TEST_F(AppTest, AutoexecRunsOnceOnTheFirstFrameWhoseDeviceIsNotLostBeforeItsUpdate) {
  WriteFile("Config.ini", "[OPTIONS]\nMarker=0\n");
  WriteFile("autoexec.cfg", "Marker 1\n");
  Create();
  TimedGame* game = UseTimedGame();
  // The loss is set before the first frame, which therefore ends at the device test with
  // autoexec.cfg still to be run.
  d3d8::MakeDeviceLost(Scene().GetDevice());
  app->Frame();
  EXPECT_EQ(Scene().GetSetting("Marker"), "0");
  EXPECT_EQ(Count("device lost"), 1);
  app->Frame();  // the device can be reset now, and is, by this frame's rendering
  // The value is the one seen inside the update, which shows that autoexec.cfg ran before it and
  // not merely in the same frame.
  EXPECT_EQ(game->markerAtUpdate, "1");
  // Put back to 0, the marker would turn to 1 again if the file were run a second time.
  Scene().SetSetting("Marker", "0");
  app->Frame();
  EXPECT_EQ(Scene().GetSetting("Marker"), "0");
}

TEST_F(AppTest, ALostDeviceIsResetWithEveryDeviceObjectAndLevelManagerMadeAgain) {
  Create();
  auto* object = new RecordingObject(&log, "object");
  EnterLevelWith(object);
  // A colour to look for at the end, when the reset device has drawn a frame.
  Scene().SetBGColor(true, 0xFF00FF00);
  long lightManagers = Count("Light manager successfully initialized");
  // Entering the level has already written to this log; emptied here, it holds only what the loss
  // and the reset cause.
  log.clear();
  d3d8::MakeDeviceLost(Scene().GetDevice());
  app->Frame();
  EXPECT_EQ(object->updates, 0);  // the frame ends at the device test
  EXPECT_TRUE(log.empty());
  app->Frame();
  EXPECT_EQ(object->updates, 1);
  EXPECT_TRUE(LoggedInOrder({"TestCooperativeLevel failed", "Device not reset"}));
  // The count is compared with the one taken before the loss, since the level's first light
  // manager logged the same line.
  EXPECT_EQ(Count("Light manager successfully initialized"), lightManagers + 1);
  ASSERT_FALSE(log.empty());
  // Objects must let go before the reset and be made again after it, so the first entry is a
  // release and the last a create.
  EXPECT_EQ(log.front(), "object:release");
  EXPECT_EQ(log.back(), "object:create");
  EXPECT_TRUE(Scene().AreDeviceObjectsValid());
  EXPECT_NE(Scene().GetShadowManager(), nullptr);
  EXPECT_NE(Scene().GetFlowerManager(), nullptr);
  app->Frame();
  Scene().GetDevice()->Present(nullptr, nullptr, nullptr, nullptr);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(Scene().GetDevice()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  std::vector<D3DCOLOR> pixels;
  d3d8::ReadSurface(back, &pixels);
  // GetBackBuffer adds a reference, which would keep the surface alive past the test.
  back->Release();
  // The background colour read back shows that the remade device really draws, not only that it
  // exists.
  EXPECT_EQ(pixels[1000], 0xFF00FF00u);
  EXPECT_FALSE(QuitPosted());
}

TEST_F(AppTest, AFailedResetNamesTheResourcesStillHeldAndQuits) {
  Create();
  auto* leaky = new LeakyObject;
  EnterLevelWith(leaky);
  ASSERT_NE(leaky->buffer, nullptr);
  d3d8::MakeDeviceLost(Scene().GetDevice());
  // Two frames are needed: the first only finds the device lost, the second tries the reset.
  app->Frame();
  app->Frame();
  // This local list of console lines hides the fixture's log, which the leaky object doesn't write
  // to.
  std::vector<std::string> log = Log();
  auto failed = std::find(log.begin(), log.end(), "Failed to reset");
  ASSERT_NE(failed, log.end());
  // The resource is named on the line right after the failure, so there must be one before it is
  // read.
  ASSERT_NE(failed + 1, log.end());
  char expected[64];
  // Built with %p, as the address changes from run to run; the spaces are part of the expected
  // text.
  std::snprintf(expected, sizeof expected, "leaky buffer  = %p", static_cast<void*>(leaky->buffer));
  EXPECT_EQ(*(failed + 1), expected);
  EXPECT_TRUE(QuitPosted());
  EXPECT_NE(Scene().GetDevice(), nullptr);
}

TEST_F(AppTest, ARestartBuildsTheWindowTheDeviceAndTheGameAgain) {
  Create();
  // Start makes the game and logs its name, so a second such line after the restart shows that the
  // game was started again.
  Scene().Start();
  HWND first = app->GetWindow();
  // The new size is set only in the scene, not in Config.ini, so the restart must take it from the
  // settings in memory.
  Scene().SetSetting("ScreenWidth", "1024");
  Scene().SetSetting("ScreenHeight", "768");
  app->RequestRestart();
  ASSERT_TRUE(app->Restart());
  EXPECT_FALSE(app->IsRestartRequested());
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(app->GetWindow()));
  EXPECT_EQ(Scene().GetViewport().Width, 1024u);
  // Both counts include the first start: the console and its lines live through the restart.
  EXPECT_EQ(Count("Engine: D3D device creation succeeded"), 2);
  EXPECT_EQ(Count("Quenmar 1.1"), 2);
  EXPECT_NE(Scene().GetGame(), nullptr);
  EXPECT_TRUE(app->IsReady());
  app->Frame();
}

TEST_F(AppTest, ARestartIntoAModeTheDisplayRefusesComesBackInTheLastModeThatWorked) {
  WriteFile("Config.ini", "[OPTIONS]\nFullScreen=false\nScreenWidth=800\nScreenHeight=600\n");
  Create();
  Scene().Start();
  // Full screen takes only a size the display lists.
  const std::pair<const char*, const char*> asked[] = {{"FullScreen", "true"}, {"ScreenWidth", "1111"}, {"ScreenHeight", "777"}};
  // The values go into the scene and into Config.ini, so falling back has to restore both;
  // otherwise the next start would ask for the refused mode again.
  for (const auto& [key, value] : asked) {
    Scene().SetSetting(key, value);
    Scene().WriteSetting("OPTIONS", key, value);
  }
  ASSERT_TRUE(app->Restart());
  EXPECT_TRUE(app->DisplayFellBack());
  EXPECT_TRUE(app->IsWindowed());
  EXPECT_EQ(Scene().GetViewport().Width, 800u);
  EXPECT_EQ(Scene().GetViewport().Height, 600u);
  EXPECT_EQ(Count("Engine: The display refused 1111 x 777 (full screen: true); back to 800 x 600 (full screen: false)"), 1);
  EXPECT_NE(Scene().GetGame(), nullptr);
  EXPECT_EQ(Scene().GetSetting("ScreenWidth"), "800");
  // The whole file is compared, so nothing may be added, lost or moved when the old values are
  // written back.
  EXPECT_EQ(ReadFile("Config.ini"), "[OPTIONS]\nFullScreen=false\nScreenWidth=800\nScreenHeight=600\n");
  // After a fallback a mode that works must still be accepted, and the flag of the earlier refusal
  // cleared.
  Scene().SetSetting("ScreenWidth", "1024");
  Scene().SetSetting("ScreenHeight", "768");
  ASSERT_TRUE(app->Restart());
  EXPECT_FALSE(app->DisplayFellBack());
  EXPECT_EQ(Scene().GetViewport().Width, 1024u);
}

TEST_F(AppTest, TheWindowProcedureKeepsTheMouseWordActivationAndReadiness) {
  Create();
  HWND window = app->GetWindow();
  // Going down sets held and pressed; going up clears held and adds released, leaving the other
  // bits alone. The wheel's turn is the signed high word of wParam: 120 is up, 0xFF88 is -120 and
  // so down, and 0 changes nothing.
  const struct {
    UINT message;
    WPARAM wParam;
    uint32_t before, after;
  } kButtons[] = {
      {WM_LBUTTONDOWN, 0, 0, kMouseLeftHeld | kMouseLeftPressed},
      {WM_LBUTTONUP, 0, kMouseLeftHeld, kMouseLeftReleased},
      // A press no update has seen yet stays for the next.
      {WM_LBUTTONUP, 0, kMouseLeftHeld | kMouseLeftPressed, kMouseLeftPressed | kMouseLeftReleased},
      {WM_RBUTTONDOWN, 0, kMouseLeftReleased, kMouseLeftReleased | kMouseRightHeld | kMouseRightPressed},
      {WM_RBUTTONUP, 0, kMouseRightHeld, kMouseRightReleased},
      {WM_MBUTTONDOWN, 0, 0, kMouseMiddleHeld | kMouseMiddlePressed},
      {WM_MBUTTONUP, 0, kMouseMiddleHeld, kMouseMiddleReleased},
      {WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0, kMouseWheelUp},
      {WM_MOUSEWHEEL, static_cast<WPARAM>(0xFF88) << 16, 0, kMouseWheelDown},
      {WM_MOUSEWHEEL, 0, kMouseRightHeld, kMouseRightHeld},
  };
  for (const auto& entry : kButtons) {
    Scene().SetMouseButtons(entry.before);
    SendMessage(window, entry.message, entry.wParam, 0);
    EXPECT_EQ(Scene().GetMouseButtons(), entry.after) << entry.message;
  }
  // Two modal loops are entered and the app is ready again only when both have ended, so the
  // procedure must count them; a single flag would be cleared by the first exit.
  for (UINT message : {WM_ENTERSIZEMOVE, WM_ENTERMENULOOP}) SendMessage(window, message, 0, 0);
  SendMessage(window, WM_EXITMENULOOP, 0, 0);
  EXPECT_FALSE(app->IsReady());  // one loop is still open
  SendMessage(window, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_TRUE(app->IsReady());
  SendMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FALSE(app->IsActive());
  SendMessage(window, WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_TRUE(app->IsActive());
  // The structure starts at zero, so the 100 can only come from the window procedure.
  MINMAXINFO limits{};
  SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 100);
  EXPECT_EQ(SendMessage(window, WM_SETCURSOR, 0, 0), TRUE);
  SendMessage(window, WM_ACTIVATEAPP, FALSE, 0);  // a window keeps its device
  EXPECT_NE(Scene().GetDevice(), nullptr);
  // Checked just before WM_CLOSE, so the quit found afterwards is the one that closing posts.
  EXPECT_FALSE(QuitPosted());
  EXPECT_EQ(SendMessage(window, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(QuitPosted());
  EXPECT_TRUE(IsWindow(window));  // destroyed by the loop's end, not here
}

// At a few frames a second a short click's down and up come between two updates: the update
// after them sees the whole click, the one after that nothing; a button kept down reads as held.
TEST_F(AppTest, EachFramesUpdateSeesEveryButtonChangeSinceTheLastOnce) {
  Create();
  TimedGame* game = UseTimedGame();
  // Pressed and released bits last for one update, held until the button goes up. In the first row
  // all three buttons end up, so none reads as held; in the fifth the left one goes up and down
  // again and shows all three bits at once.
  const struct {
    std::vector<UINT> messages;
    uint32_t seen;
  } kFrames[] = {
      {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP},
       kMouseLeftPressed | kMouseLeftReleased | kMouseRightPressed | kMouseRightReleased | kMouseMiddlePressed |
           kMouseMiddleReleased},
      {{}, 0},
      {{WM_LBUTTONDOWN}, kMouseLeftPressed | kMouseLeftHeld},
      {{}, kMouseLeftHeld},
      {{WM_LBUTTONUP, WM_LBUTTONDOWN}, kMouseLeftReleased | kMouseLeftPressed | kMouseLeftHeld},
      {{WM_LBUTTONUP}, kMouseLeftReleased},
      {{}, 0},
  };
  for (size_t i = 0; i < std::size(kFrames); ++i) {
    for (UINT message : kFrames[i].messages) SendMessage(app->GetWindow(), message, 0, 0);
    app->Frame();
    EXPECT_EQ(game->buttonsAtUpdate, kFrames[i].seen) << "frame " << i;
  }
}

// Ctrl is often let go before the key message is handled; the console goes by the message.
TEST_F(AppTest, WithTheShippedSettingsAQuickCtrlBackquoteOpensTheConsoleAndBackquoteClosesIt) {
  std::filesystem::copy_file(std::string(QOR_DATA_DIR) + "/Config.ini", "Config.ini");
  Create();
  CConsole* console = Scene().GetConsole();
  // SDL key events carry a window id, so the pushed events need the one of the app's window to
  // reach it.
  Uint32 window = SDL_GetWindowID(GetSDLWindow(app->GetWindow()));
  ASSERT_NE(window, 0u);
  auto press = [window](SDL_Scancode scancode, SDL_Keycode keycode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    SDL_PushEvent(&event);
  };
  // All the keys are queued before the first message is dispatched. When the backquote is handled,
  // the release of Ctrl is already waiting behind it.
  auto backquote = [&](bool withCtrl) {
    if (withCtrl) press(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
    press(SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, true);
    if (withCtrl) press(SDL_SCANCODE_LCTRL, SDLK_LCTRL, false);
    press(SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, false);
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
  };
  ASSERT_FALSE(console->IsOpen());
  // Without Ctrl the key must not open a closed console, though it closes an open one below.
  backquote(false);
  EXPECT_FALSE(console->IsOpen());
  backquote(true);
  EXPECT_TRUE(console->IsOpen());
  backquote(false);
  EXPECT_FALSE(console->IsOpen());
}

TEST_F(AppTest, InFullScreenDeactivationReleasesTheDeviceAndReactivationMakesItAgain) {
  WriteFile("Config.ini", "[OPTIONS]\nFullScreen=true\nScreenWidth=640\nScreenHeight=480\n");
  Create();
  ASSERT_FALSE(app->IsWindowed());
  HWND window = app->GetWindow();
  // Moving is swallowed, and every point counts as client area, so a full-screen window can't be
  // dragged by a border or title.
  EXPECT_EQ(SendMessage(window, WM_SYSCOMMAND, SC_MOVE, 0), TRUE);
  EXPECT_EQ(SendMessage(window, WM_NCHITTEST, 0, 0), HTCLIENT);
  SendMessage(window, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(Scene().GetDevice(), nullptr);
  EXPECT_FALSE(app->IsReady());
  SendMessage(window, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_NE(Scene().GetDevice(), nullptr);
  EXPECT_TRUE(app->IsReady());
  // Only the device is made again; the window stays the same, so its handle remains good.
  EXPECT_EQ(app->GetWindow(), window);
  EXPECT_EQ(Count("Engine: D3D device creation succeeded"), 2);
}

TEST_F(AppTest, ThreeHundredFramesOfTheEmptySceneRunPaced) {
  Create();
  Scene().Start();
  // GetTickCount reads the manual clock here, so about ten seconds of frames pass without waiting
  // for them.
  DWORD start = GetTickCount();
  for (int frame = 0; frame < 300; ++frame) app->Frame();
  // Each frame sleeps to the 33 ms period on the manual clock.
  EXPECT_NEAR(static_cast<double>(GetTickCount() - start), 300 * 33.0, 300.0);
  EXPECT_EQ(Count("device lost"), 0);
  EXPECT_NEAR(Scene().GetDT(), 0.033f, 0.001f);
}

}  // namespace
