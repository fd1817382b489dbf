// The camera, input, time, system, settings, sound, vector and keyword functions as level
// scripts use them: a scripted tour with its answers, and what the calls leave in the scene,
// the log, the screen, the files and the speakers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "../core/SoundTestUtil.h"
#include "core/ObjectHandle.h"
#include "effects/tlSkyDome.h"
#include "gui/CGUIManager.h"
#include "platform/d3d8/WindowedParameters.h"
#include "core/CComboMap.h"
#include "core/CLevel.h"
#include "editor/CFloorGrid.h"
#include "effects/CFlock.h"
#include "effects/CMovableTris.h"
#include "effects/CWeather.h"
#include "gui/CGUIWindow.h"
#include "render/MaterialParams.h"
#include "physics/CTrafficManager.h"
#include "physics/CTreeCollider.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "platform/win32/InputState.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/VirtualKeys.h"
#include "script/VideoModeList.h"
#include "ScriptTestUtil.h"

namespace {

// Counts objects of the given class and of classes derived from it, since dynamic_cast gives null
// for the rest and null counts as false.
template <typename Kind>
long countOf(const std::vector<CSceneObject*>& objects) {
  return std::count_if(objects.begin(), objects.end(), [](CSceneObject* o) { return dynamic_cast<Kind*>(o); });
}

// Gives the earliest match in the order of the list, or null if there is none, so callers check
// the result before reading through it.
template <typename Kind>
Kind* firstOf(const std::vector<CSceneObject*>& objects) {
  for (CSceneObject* object : objects)
    if (auto* found = dynamic_cast<Kind*>(object)) return found;
  return nullptr;
}

// Copies the pointers as they stand at the time of the call. Objects that the level gains later
// are missing from the list, and a pointer is good only as long as its object lives.
std::vector<CSceneObject*> levelObjects(CLevel* level) {
  std::vector<CSceneObject*> objects;
  for (size_t i = 0; i < level->GetObjectCount(); ++i) objects.push_back(level->GetObjectAt(i));
  return objects;
}

// A scene with a 640 x 480 device and a current level "arena"; the registry lives in the test's
// directory.
class ScriptFamiliesTest : public ScriptArenaTest {
 protected:
  // The last argument of setenv replaces a value that is already set, so registry calls in these
  // tests stay out of the user's own configuration.
  void SetUp() override {
    ScriptArenaTest::SetUp();
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  }
  // The tour holds the control key down and does not release it. Key state is recorded through a
  // free function and not through the scene, so it is released here for the tests that follow. The
  // variable is removed for the same reason: it belongs to the whole process.
  void TearDown() override {
    RecordKey(VK_CONTROL, VK_LCONTROL, false);
    unsetenv("XDG_CONFIG_HOME");
    ScriptArenaTest::TearDown();
  }

  // A pixel of the back buffer as it stands.
  D3DCOLOR BackBufferPixel(int x, int y) { return BackBufferPixels(scene->GetDevice()).at(y * 640 + x) & 0xFFFFFF; }
  // The pixels are listed row by row, so the centre is entry 240 * 640 + 320 = 153920. The mask
  // drops the top byte, which lets tests compare plain red, green and blue values.
  D3DCOLOR BackBufferCentre() { return BackBufferPixel(320, 240); }
  // A pixel of the frame last presented: presenting again brings it back into the back buffer.
  D3DCOLOR PresentedPixel(int x, int y) {
    scene->GetDevice()->Present(nullptr, nullptr, nullptr, nullptr);
    return BackBufferPixel(x, y);
  }
  D3DCOLOR CentrePixel() { return PresentedPixel(320, 240); }
};

// Everything the scripts ask about has to be in place before the tour runs: key combinations, a
// key message in the queue, mouse position, movement and buttons, a held control key and a GUI
// window. The rest of the test looks at the engine's side, since the scripts check their own
// answers.
TEST_F(ScriptFamiliesTest, ALevelScriptsTourGetsTheDocumentedAnswers) {
  AddDefaultCombos(*scene->GetCombos());
  PostMessage(nullptr, WM_KEYDOWN, 'J', 1);
  scene->SetMousePos({120, 80});
  scene->SetMouseDelta({3, -4});
  scene->SetMouseButtons(kMouseLeftHeld);
  RecordKey(VK_CONTROL, VK_LCONTROL, true);
  scene->GetGUIManager()->AddWindow(new CGUIWindow(0, 0, 200, 100, "Options"));
  Tour({"expect.lua", "families.lua"});

  // What the calls left behind that scripts cannot read back.
  ASSERT_NE(CSoundManager::GetInstance(), nullptr);
  // The script variable holds a number handle; turned back into an object, it must be the one
  // sound manager of the process.
  EXPECT_EQ(GlobalObject(host, "sound"), CSoundManager::GetInstance());
  EXPECT_EQ(scene->GetFOV(), 90.0f);
  EXPECT_EQ(scene->GetNearPlane(), 10.0f);
  EXPECT_EQ(scene->GetFarPlane(), 1000.0f);
  EXPECT_TRUE(scene->IsWeatherEnabled());
  EXPECT_EQ(scene->GetWeather()->GetRainLevel(), 60);
  EXPECT_EQ(scene->GetWeather()->GetKind(), CWeather::kFine);
  EXPECT_TRUE(scene->GetLevelWater()->IsRenderable());
  EXPECT_TRUE(scene->GetLevelWater()->IsUpdatable());
  EXPECT_TRUE(scene->IsSkyDomeEnabled());
  EXPECT_EQ(scene->GetSkyDome()->GetBaseTime(), 23.0f);
  EXPECT_FALSE(scene->GetSkyDome()->IsRenderable());
  EXPECT_EQ(scene->GetSkyDome()->GetSunSize(), 50.0f);
  EXPECT_TRUE(scene->GetSkyDome()->GetPlanets().empty());
  EXPECT_EQ(scene->GetSetting("Difficulty"), "7");
  // The setting above lives in the scene's memory. No file appears, because writing Config.ini
  // takes the extra save argument, which has its own test below.
  EXPECT_FALSE(std::filesystem::exists("Config.ini"));
  const MaterialParams* stone = scene->FindMaterial("stone");
  ASSERT_NE(stone, nullptr);
  EXPECT_EQ(stone->material.Diffuse.g, 0.25f);
  EXPECT_EQ(stone->mixMode, 1);
  EXPECT_EQ(scene->FindMaterial("other"), nullptr);

  const std::vector<ScreenOverlayItem>& items = scene->GetGUIManager()->GetOverlayItems();
  // Asserted because the checks below index both items.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].name, "");
  EXPECT_EQ(std::vector<int32_t>({items[0].x, items[0].y, items[0].width, items[0].height}),
            std::vector<int32_t>({0, 0, 640, 480}));
  EXPECT_EQ(items[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(items[0].blendMode, 1);
  // Each item keeps the clip rectangle that was in force when it was added: this one has the empty
  // rectangle from before any was set, the next one has 10, 20, 640, 480.
  EXPECT_EQ(std::vector<int32_t>({items[0].clipX, items[0].clipY, items[0].clipWidth, items[0].clipHeight}),
            std::vector<int32_t>({0, 0, 0, 0}));
  EXPECT_EQ(items[1].name, "#Check!");
  EXPECT_EQ(std::vector<int32_t>({items[1].x, items[1].y, items[1].width, items[1].height}),
            std::vector<int32_t>({5, 6, 70, 8}));
  // Alpha is a byte like the other channels.
  EXPECT_EQ(items[1].colour, 0x2CFF8000u);
  EXPECT_EQ(items[1].blendMode, 0);
  EXPECT_EQ(items[1].uScale, 0.5f);
  EXPECT_EQ(items[1].vScale, 2.0f);
  EXPECT_EQ(items[1].angle, 0.25f);
  EXPECT_EQ(std::vector<int32_t>({items[1].clipX, items[1].clipY, items[1].clipWidth, items[1].clipHeight}),
            std::vector<int32_t>({10, 20, 640, 480}));
  // The manager belongs to the process and would outlive this test. Another test here asserts that
  // none exists when it starts, so it has to go.
  delete CSoundManager::GetInstance();

  // The level's new objects: one of each kind, in the order made.
  std::vector<CSceneObject*> made = levelObjects(scene->GetLevel());
  EXPECT_EQ(countOf<CFlock>(made), 1);
  EXPECT_EQ(GlobalObject(host, "flock"), firstOf<CFlock>(made));
  EXPECT_EQ(countOf<CMovableTris>(made), 1);
  EXPECT_EQ(countOf<CTreeCollider>(made), 1);
  // These two counts are asserted because the loop below checks a grid or a traffic manager only
  // if it meets one. Without them a missing object would skip its checks and the test would still
  // pass.
  ASSERT_EQ(countOf<CFloorGrid>(made), 1);
  ASSERT_EQ(countOf<CTrafficManager>(made), 1);
  for (CSceneObject* object : made) {
    // Gives null for objects that are not floor grids, so the loop can ask every object of the
    // level.
    if (CFloorGrid* grid = object->AsFloorGrid()) {
      EXPECT_EQ(grid->GetKind(), kKindFloorGrid);
      EXPECT_EQ(grid->GetOrigin(), Vec3(-800.0f, 0.0f, 0.0f));
      EXPECT_TRUE(grid->IsCheckedGrid());
      EXPECT_EQ(grid->GetColumns(), 8u);
      EXPECT_EQ(grid->GetRows(), 4u);
      EXPECT_EQ(grid->GetCellSize(), 100.0f);
      EXPECT_EQ(grid->GetTopTextureName(), "grass");
      EXPECT_EQ(grid->GetSideTextureName(), "rock");
    }
    if (auto* traffic = dynamic_cast<CTrafficManager*>(object)) {
      const auto& kinds = traffic->GetMemberKinds();
      // Asserted before both entries are indexed; they stand in the order in which the members
      // were added.
      ASSERT_EQ(kinds.size(), 2u);
      EXPECT_EQ(kinds[0].count, 3);
      EXPECT_EQ(kinds[0].model, "models\\car07");
      EXPECT_EQ(kinds[0].driverModel, "models\\blackguy_with_bat");
      // Arguments after the driver's model are kept as words, so a number such as 2.5 is held as
      // text.
      EXPECT_EQ(kinds[0].extraWords, (std::vector<std::string>{"spare", "2.5"}));
      EXPECT_EQ(kinds[1].count, 2);
      EXPECT_EQ(kinds[1].driverModel, "");
    }
  }
}

// Each case pairs a chunk with the exact lines it should log. The print cases show that arguments
// are joined without separators, that a percent sign is not taken as a format, that the global
// tostring is looked up at the time of the call, that one failed conversion empties the whole
// line, and that a line stops at 4095 characters.
TEST_F(ScriptFamiliesTest, PrintAndConsoleLogPlainTextAndPrintDebugTellsWhereItStands) {
  const struct {
    const char* chunk;
    std::vector<std::string> log;
  } cases[] = {
      {"print('100%', 5)", {"100%5"}},
      {"print()", {""}},
      {"print(nil, true, 1.5)", {"niltrue1.5"}},
      {"local t = tostring tostring = function() return nil end print('a', 1) tostring = t", {""}},
      {"print(string.rep('x', 5000))", {std::string(4095, 'x')}},
      {"console('@x = ', 2)", {}},
      {"console('y = ', 3)", {"y = 3"}},
      {"console('Volume 5')", {"Volume 5"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Lua(c.chunk), kScriptOk) << c.chunk;
    // The log is read after every chunk, so each comparison covers the lines of that chunk alone.
    EXPECT_EQ(NewLog(), c.log) << c.chunk;
  }
  // The console joined its arguments and ran the result as Lua: '@x = ' and 2 set x to 2. The
  // leading @ keeps the line out of the log, which is why that case expects no lines while the one
  // for y expects "y = 3".
  EXPECT_EQ(Global("x"), 2.0f);
  EXPECT_EQ(Global("y"), 3.0f);
  // The console does not make settings.
  EXPECT_EQ(scene->GetSetting("Volume"), "");

  std::string where = "\nfunction where()\n  print_debug()\nend\nwhere()\n";
  host->RunBuffer(scene.get(), where.data(), where.size(), "where.lua");
  // The last line comes from running the named buffer and not from print_debug.
  EXPECT_EQ(NewLog(), (std::vector<std::string>{"line: 3", "linedefined: 2", "func: (global) where",
                                                "short_src: ([string \"where.lua\"])", "where.lua: executed ok"}));
  // Raised by the engine, it has no script caller to describe.
  Lua("OnConsoleCmd = print_debug");
  Typed("hello");
  EXPECT_EQ(NewLog(), std::vector<std::string>{});
}

TEST_F(ScriptFamiliesTest, ProjectionFogBackgroundAndGamma) {
  Lua("SetFOVAndClipPlanes(75, 2, 5000)");
  // Held by value, so it still shows the good projection after the refused calls.
  Matrix4 projection = scene->GetMatrix(qorScene::kMatrixProjection);
  // A projection that would be singular keeps the last one.
  for (const char* call : {"SetFOVAndClipPlanes(0)", "SetFOVAndClipPlanes(180)", "SetFOVAndClipPlanes(60, 0)",
                           "SetFOVAndClipPlanes(60, -1)", "SetFOVAndClipPlanes(60, 10, 10)",
                           "SetFOVAndClipPlanes(60, 10, 5)", "SetFOVAndClipPlanes(0/0)", "SetFOVAndClipPlanes(60, 1, 1/0)"}) {
    // A refused projection is not a script error: the call returns normally and the scene keeps
    // its old values. The cases cover an angle of 0 or 180 degrees, a near plane at or behind the
    // eye, a far plane no further than the near one, NaN and infinity.
    EXPECT_EQ(Lua(call), kScriptOk) << call;
    EXPECT_EQ(scene->GetFOV(), 75.0f) << call;
    EXPECT_EQ(scene->GetFarPlane(), 5000.0f) << call;
    EXPECT_EQ(std::memcmp(scene->GetMatrix(qorScene::kMatrixProjection).m, projection.m, sizeof projection.m), 0) << call;
  }
  Lua("SetFOVAndClipPlanes()");
  // Left-out arguments take the defaults 60, 5 and 20000; they do not keep the 75, 2 and 5000 set
  // before.
  EXPECT_EQ(scene->GetFOV(), 60.0f);
  EXPECT_EQ(scene->GetNearPlane(), 5.0f);
  EXPECT_EQ(scene->GetFarPlane(), 20000.0f);

  Lua("SetFog(0, 100, 900, 0.5, 255, 51, 0)");
  // A reference, so the checks after the second SetFog read the new values without fetching the
  // fog again.
  const FogParams& fog = scene->GetFog();
  // A first argument of 0 turns the fog off, yet the other values are stored all the same.
  EXPECT_FALSE(fog.on);
  EXPECT_EQ(fog.start, 100.0f);
  EXPECT_EQ(fog.end, 900.0f);
  EXPECT_EQ(fog.density, 0.5f);
  EXPECT_FLOAT_EQ(fog.red, 1.0f);
  // Colours arrive as 0 to 255 and are stored as fractions: 51 / 255 = 0.2.
  EXPECT_FLOAT_EQ(fog.green, 0.2f);
  EXPECT_FLOAT_EQ(fog.blue, 0.0f);
  Lua("SetFog()");
  EXPECT_TRUE(fog.on);
  EXPECT_EQ(fog.end, 20000.0f);

  // Gamma 0.5 is the identity ramp; 0 halves it.
  D3DGAMMARAMP ramp;
  Lua("SetGamma(0.5)");
  scene->GetDevice()->GetGammaRamp(&ramp);
  // The last entry is 255 * 256 = 65280 under the identity ramp. The call without arguments below
  // counts as gamma 0 and gives half of that, 255 * 128 = 32640.
  EXPECT_EQ(ramp.red[255], 255 * 256);
  Lua("SetGamma()");
  scene->GetDevice()->GetGammaRamp(&ramp);
  EXPECT_EQ(ramp.green[255], 255 * 128);
}

TEST_F(ScriptFamiliesTest, TheBackgroundColourClearsTheFrameOnlyWhileItsFlagIsSet) {
  Lua("SetBGColor(255, 0, 0, 1)");
  scene->RenderFrame();
  EXPECT_EQ(CentrePixel(), 0xFF0000u);
  Lua("SetBGColor(0, 0, 255, 0)");
  scene->RenderFrame();
  // Without the flag the frame is not cleared to the given colour. What it shows instead is left
  // open, so the test asks only that blue did not get in.
  EXPECT_NE(CentrePixel(), 0x0000FFu);
  // Channels are taken as bytes.
  Lua("SetBGColor(256 + 16, 0, 255.9, 1)");
  scene->RenderFrame();
  // 256 + 16 = 272 keeps its low byte, 16 or 0x10, and 255.9 loses its fraction and becomes 255 or
  // 0xFF, which together make 0x1000FF.
  EXPECT_EQ(CentrePixel(), 0x1000FFu);
}

TEST_F(ScriptFamiliesTest, ClearingEveryMaterialBlockLeavesAFreshDefault) {
  Lua("Material('stone', 'power', 5) Material('default', 'power', 9) Material('', 'power', 7)");
  ASSERT_NE(scene->FindMaterial("stone"), nullptr);
  EXPECT_EQ(scene->FindMaterial(""), nullptr);
  Lua("Material('', 'CLEAR')");
  EXPECT_EQ(scene->FindMaterial("stone"), nullptr);
  ASSERT_NE(scene->FindMaterial("default"), nullptr);
  // The block is found again after the clear, but without the power of 9 given to it before, so it
  // was made anew and not spared. The test does not fix what the fresh value is.
  EXPECT_NE(scene->FindMaterial("default")->material.Power, 9.0f);
}

// The rectangle covers 100 to 150 both ways, and the second clip rectangle ends at x = 130. The
// point at x = 120 therefore lies inside both and turns green, while x = 140 lies in the rectangle
// but is clipped away.
TEST_F(ScriptFamiliesTest, AScreenRectangleShowsForOneFrameInsideTheClipRectangle) {
  Lua("SetBGColor(0, 0, 0, 1)");
  // An empty clip rectangle, as before the first ScrClip, shows nothing.
  Lua("ScrClip(0, 0, 0, 0) ScrRect('', 100, 100, 50, 50, 1, 0, 255, 0)");
  scene->RenderFrame();
  EXPECT_EQ(PresentedPixel(120, 120), 0x000000u);
  Lua("ScrClip(0, 0, 130, 480) ScrRect('', 100, 100, 50, 50, 1, 0, 255, 0)");
  scene->RenderFrame();
  EXPECT_EQ(PresentedPixel(120, 120), 0x00FF00u);
  EXPECT_EQ(PresentedPixel(140, 120), 0x000000u);
  // No new ScrRect comes before this frame, so the green must be gone: the list of rectangles is
  // used up by the frame that draws it.
  scene->RenderFrame();
  EXPECT_EQ(PresentedPixel(120, 120), 0x000000u);
}

TEST_F(ScriptFamiliesTest, ShowGUIShowsAGUIOnlyFrameButNeverInsideTheFramesOwnScene) {
  Lua("SetBGColor(255, 0, 0, 1)");
  scene->RenderFrame();
  ASSERT_EQ(CentrePixel(), 0xFF0000u);
  Lua("ShowGUI()");
  // The call itself presented a frame, without RenderFrame, and the red scene behind the GUI is
  // not in it.
  EXPECT_EQ(CentrePixel(), 0x000000u);
  // Presents a red frame again, so that the last check can tell it from the green drawn by hand
  // below.
  scene->RenderFrame();

  // As from a script event raised while the frame renders: the frame's scene stays open, its
  // drawing stays, and nothing is shown.
  IDirect3DDevice8* device = scene->GetDevice();
  // Opens the scene by hand to stand in for a frame that is halfway through its rendering.
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  Lua("ShowGUI()");
  // Succeeds only if the scene is still open; had ShowGUI closed it, there would be no scene left
  // to end.
  EXPECT_EQ(device->EndScene(), D3D_OK);
  // The back buffer is read before CentrePixel, because that helper presents and would put the
  // green drawing on show. Green here means the drawing was kept; red in the next check means
  // ShowGUI presented nothing.
  EXPECT_EQ(BackBufferCentre(), 0x00FF00u);
  EXPECT_EQ(CentrePixel(), 0xFF0000u);
}

TEST_F(ScriptFamiliesTest, AWeatherFadeRefusesTheNextKindUntilItEnds) {
  CWeather* weather = scene->GetWeather();
  // The weather fades only while its device objects exist.
  ASSERT_TRUE(weather->CreateDeviceObjects(scene->GetDevice(), scene.get()));
  // Runs one Weather call and gives back its answer: 1 when the change is accepted, 0 when a
  // running fade refuses it.
  auto answer = [&](const std::string& call) {
    EXPECT_EQ(Lua("answer = " + call), kScriptOk) << call;
    return Global("answer");
  };
  // The current kind is taken without a fade, so the next change starts at once.
  EXPECT_EQ(answer("Weather('fine', 5)"), 1.0f);
  EXPECT_EQ(answer("Weather('storm', 5)"), 1.0f);
  EXPECT_EQ(weather->GetKind(), CWeather::kStorm);
  // Refused although it asks for the kind before the storm: a running fade cannot be turned back
  // halfway.
  EXPECT_EQ(answer("Weather('fine', 5)"), 0.0f);
  // From 1 to 0.45 over 5 seconds of 0.05-second frames; each update shows the progress of the one
  // before.
  for (int frame = 0; frame < 50; ++frame) weather->Update(scene.get());
  // 0.48 of a 5-second fade is 2.4 seconds, or 48 frames of 0.05 seconds, against the 50 run here.
  // The light is then 1 - 0.55 * 0.48 = 0.736.
  EXPECT_NEAR(weather->GetLight(), 1.0f - 0.55f * 0.48f, 1e-4f);
  // Even a change with no fade of its own has to wait for the running one.
  EXPECT_EQ(answer("Weather('cloudy', 0)"), 0.0f);
  // With the 50 frames before, this makes 105, more than the 100 that 5 seconds take, so the fade
  // has surely ended and the light rests at 0.45.
  for (int frame = 0; frame < 55; ++frame) weather->Update(scene.get());
  EXPECT_FLOAT_EQ(weather->GetLight(), 0.45f);
  EXPECT_EQ(answer("Weather('overcast', 0)"), 1.0f);
  weather->Update(scene.get());
  // One update after a change of length 0 the new light is reached in full, with no value in
  // between.
  EXPECT_FLOAT_EQ(weather->GetLight(), 0.8f);
  // A fade of no length, or less, ends at once.
  EXPECT_EQ(answer("Weather('fine', -3)"), 1.0f);
  weather->Update(scene.get());
  weather->Update(scene.get());
  EXPECT_EQ(answer("Weather('storm', 1)"), 1.0f);
}

// After the name come size, spin per second in degrees, orbit angle in degrees, orbit rate and the
// three parts of the axis. The angles are brought into one turn and then stored in radians: 370
// becomes 10 and -90 becomes 270. The axis 0, 3, 0 is stored with length 1.
TEST_F(ScriptFamiliesTest, APlanetTakesItsArgumentsInOrderWithItsAnglesReducedToOneTurn) {
  Lua("SkyDome('planets', 'add', 'moon', 2, 370, -90, 0.1, 0, 3, 0)");
  ASSERT_EQ(scene->GetSkyDome()->GetPlanets().size(), 1u);
  // Refers into the sky dome's own list, which ReleaseAll empties below, so it must not be read
  // after that call.
  const SkyPlanet& moon = scene->GetSkyDome()->GetPlanets()[0];
  EXPECT_EQ(moon.name, "Planets\\moon");
  EXPECT_EQ(moon.size, 2.0f);
  EXPECT_NEAR(moon.spinRate, 10.0f * 3.1415927f / 180.0f, 1e-5f);
  EXPECT_NEAR(moon.orbitAngle, 270.0f * 3.1415927f / 180.0f, 1e-5f);
  EXPECT_EQ(moon.orbitRate, 0.1f);
  EXPECT_EQ(moon.axis, Vec3(0.0f, 1.0f, 0.0f));
  // None of the arguments sets the angle at which the spin starts, so the test can give only its
  // range, from 0 to half a turn.
  EXPECT_GE(moon.spinAngle, 0.0f);
  EXPECT_LE(moon.spinAngle, 3.1415927f);
  // The planets go with the device objects.
  scene->ReleaseAll();
  EXPECT_TRUE(scene->GetSkyDome()->GetPlanets().empty());
}

TEST_F(ScriptFamiliesTest, SetSettingWithSaveWritesConfigIniAndNothingElse) {
  WriteFile("Config.ini", "[OPTIONS]\nGamma=0.5\n[VIDEO]\nFullScreen=false\n");
  // Collects the paths of all files and directories below the current directory, which is the
  // test's own.
  auto listing = [] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) names.insert(entry.path().string());
    return names;
  };
  std::set<std::string> before = listing();
  Lua("SetSetting('ScreenHeight', 768) SetSetting('', 'nameless', 1)");
  // A setting without the save argument leaves the file byte for byte as it was.
  EXPECT_EQ(ReadFile("Config.ini"), "[OPTIONS]\nGamma=0.5\n[VIDEO]\nFullScreen=false\n");
  Lua("SetSetting('ScreenWidth', 1024, 1)");
  // The new key goes at the end of its section, not at the end of the file. ScreenHeight, set
  // before without saving, is not written along with it: a save covers the one setting named in
  // the call.
  EXPECT_EQ(ReadFile("Config.ini"), "[OPTIONS]\nGamma=0.5\nScreenWidth=1024\n[VIDEO]\nFullScreen=false\n");
  // The same names as before, so saving leaves no temporary or backup file behind.
  EXPECT_EQ(listing(), before);
  EXPECT_EQ(scene->GetSetting("ScreenWidth"), "1024");
  // The setting that was not saved can still be read from the scene.
  EXPECT_EQ(scene->GetSetting("ScreenHeight"), "768");
}

TEST_F(ScriptFamiliesTest, WinExecIsRefusedWithALineAndGivesNothing) {
  // Counting the results with select tells "gives nothing" from "gives nil". The global set in the
  // same chunk shows that the refusal is no script error.
  ASSERT_EQ(Lua("results = select('#', WinExec('touch made')) after = 1"), kScriptOk);
  EXPECT_EQ(Global("results"), 0.0f);
  EXPECT_EQ(Global("after"), 1.0f) << "the script goes on";
  EXPECT_EQ(NewLog(), std::vector<std::string>{"WinExec: scripts run no program"});
}

TEST_F(ScriptFamiliesTest, TrafficMemberTakesEveryArgumentAsTextOrNotAtAll) {
  // The chunk swaps the global tostring twice, keeping the real one in a local. First it gives nil
  // for 'x', so that argument is left without text while the driver after it keeps its place. Then
  // it raises an error, which must pass through TrafficMember to pcall. The real one is put back
  // before TrafficEnd.
  Lua("TrafficBegin() "
      "local t = tostring "
      "tostring = function(v) if v == 'x' then return nil end return t(v) end "
      "TrafficMember('4 cars', 'x', 'models\\\\driver') "
      "tostring = function() error('no text') end "
      "refused = not pcall(TrafficMember, 1, 'models\\\\never') "
      "tostring = t "
      "TrafficEnd()");
  EXPECT_EQ(GlobalText("refused"), "true");
  auto* traffic = firstOf<CTrafficManager>(levelObjects(scene->GetLevel()));
  ASSERT_NE(traffic, nullptr);
  // One kind and not two: the call whose conversion failed added nothing.
  ASSERT_EQ(traffic->GetMemberKinds().size(), 1u);
  // The count is read from the digits at the start of '4 cars'.
  EXPECT_EQ(traffic->GetMemberKinds()[0].count, 4);
  EXPECT_EQ(traffic->GetMemberKinds()[0].model, "");
  EXPECT_EQ(traffic->GetMemberKinds()[0].driverModel, "models\\driver");
}

// Without a current level nothing is made: the makers answer 0, the rest nothing.
TEST_F(ScriptTest, WithoutALevelTheServiceFunctionsMakeNothing) {
  ASSERT_EQ(scene->GetLevel(), nullptr);
  const struct {
    const char* call;
    const char* answer;
  } cases[] = {
      {"InsertFlock()", "0"},          {"InsertMovableTris()", "0"}, {"InsertTreeCollider()", "0"},
      {"AddGrid(0, 0, 0, 2, 2, 10, 'a', 'b')", "0"}, {"Weather('storm', 0)", "0"}, {"Water('LEVEL', 3)", "0"},
      {"Water('ind', 1, 2)", "0"},
      {"GetTime()", "0"},              {"TrafficBegin()", ""},
  };
  for (const auto& c : cases) {
    // Joining the results in a table tells the two outcomes apart: a function that gives nothing
    // leaves an empty text, one that answers 0 leaves "0".
    EXPECT_EQ(Lua(std::string("answer = table.concat({") + c.call + "}, ',')"), kScriptOk) << c.call;
    EXPECT_EQ(GlobalText("answer"), c.answer) << c.call;
  }
  // Begun without a level, traffic never reaches one.
  ASSERT_TRUE(scene->LoadEmptyLevel("later"));
  // By now there is a current level that a late TrafficEnd could find. The count of 0 below shows
  // that the traffic is not put into it.
  ASSERT_TRUE(scene->SwitchLevel("later"));
  Lua("TrafficMember(1, 'models\\\\car07') TrafficEnd()");
  EXPECT_EQ(countOf<CTrafficManager>(levelObjects(scene->GetLevel())), 0);
}

// 1024 x 768 is offered at three rates and 640 x 480 at two, yet each appears once, where it was
// first offered. 320 x 200 and 800 x 480 are left out; the three sizes kept all have the shape
// 4:3.
TEST(VideoModeListTest, EachOfferedSizeOnceInTheAdaptersOrder) {
  auto mode = [](UINT width, UINT height, UINT rate) { return D3DDISPLAYMODE{width, height, rate, D3DFMT_X8R8G8B8}; };
  std::vector<VideoMode> modes = SupportedVideoModes({mode(1024, 768, 60), mode(320, 200, 70), mode(1024, 768, 75),
                                                      mode(640, 480, 60), mode(1600, 1200, 60), mode(800, 480, 60),
                                                      mode(1024, 768, 85), mode(640, 480, 72)});
  ASSERT_EQ(modes.size(), 3u);
  EXPECT_EQ(modes[0].width, 1024u);
  EXPECT_EQ(modes[1].width, 640u);
  EXPECT_EQ(modes[2].height, 1200u);
  EXPECT_TRUE(SupportedVideoModes({}).empty());
}

// Before the scene exists, and after it is gone, the functions give nothing and touch nothing;
// the vector helpers need no scene.
using ScriptFamiliesWithoutSceneTest = InTempDirectory;

TEST_F(ScriptFamiliesWithoutSceneTest, GiveNothingButTheVectors) {
  // The whole test rests on this: a scene left over from another test would let the functions do
  // real work.
  ASSERT_EQ(qorScene::GetInstance(), nullptr);
  // A bare Lua state, since the script system comes with the scene. The standard libraries supply
  // select, and the engine functions are registered by hand.
  lua_State* state = luaL_newstate();
  luaL_openlibs(state);
  RegisterEngineFunctions(state);
  const struct {
    const char* call;
    int results;
  } cases[] = {
      {"print('x')", 0},        {"print_debug()", 0},           {"console('exit')", 0},
      {"GetSetting('a')", 0},   {"SetSetting('a', 'b', 1)", 0}, {"ReadRegistry('a')", 0},
      {"EnableOpenAL()", 0},    {"CD_Play()", 0},               {"CD_IsPlaying()", 0},
      {"ScrSize()", 0},         {"ScrVector()", 0},             {"ShowGUI(1)", 0},
      {"GetLine('a b')", 0},    {"GetMouseButtons()", 0},       {"EnumVideoModes('f')", 0},
      {"GetTime()", 0},         {"IsPaused()", 0},              {"Weather('on')", 1},
      {"Water('level')", 1},    {"SkyDome('get_time')", 1},     {"Normalize(3, 0, 4)", 3},
      {"DotProduct(1, 2, 3, 4, 5, 6)", 1},
  };
  for (const auto& c : cases) {
    // Each call runs twice, once inside select to count its results and once as a plain
    // assignment, so both uses must work without a scene. Only the count is checked, not the
    // values.
    std::string chunk = std::string("n = select('#', ") + c.call + ") r = " + c.call;
    // A missing scene must not raise a script error; the functions simply return.
    ASSERT_EQ(luaL_dostring(state, chunk.c_str()), 0) << c.call;
    lua_getglobal(state, "n");
    EXPECT_EQ(lua_tonumber(state, -1), c.results) << c.call;
    lua_pop(state, 1);
  }
  lua_close(state);
  // EnableOpenAL was among the calls, yet without a scene it made no manager.
  EXPECT_EQ(CSoundManager::GetInstance(), nullptr);
  // The current directory was empty and stays so, even after the SetSetting call that asks to
  // save.
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

using ScriptSoundTest = sound_test::LoopbackSound;

TEST_F(ScriptSoundTest, EnableOpenALGivesTheManagerWhoseCommandsPlayAndTheMasterVolumeTurnsThem) {
  WriteFile("tone.wav", sound_test::WavBytes(22050, 1, sound_test::Tone(22050, 2.0f, 1)));
  CScriptSystem* host = scene->GetScriptSystem();
  std::string enable = "sound = EnableOpenAL()";
  ASSERT_EQ(host->RunBuffer(scene.get(), enable.data(), enable.size(), nullptr), kScriptOk);
  CSceneObject* sound = GlobalObject(host, "sound");
  // The fixture already has a manager, and the script is given that one instead of a second.
  ASSERT_EQ(sound, manager.get());

  // Silence before the tone plays, so the level measured later comes from the commands below and
  // from nothing else.
  EXPECT_LT(Level(), 0.001f);
  char open[] = "Open tone.wav 1 0 tone", play[] = "Play tone";
  sound->OnCommand(scene.get(), kCommandText, open);
  sound->OnCommand(scene.get(), kCommandText, play);
  // The loudness at full volume is the yardstick. The later checks compare ratios with it, so they
  // hold whatever the absolute level is.
  float full = Level();
  EXPECT_GT(full, 0.05f);
  std::string half = "SetMasterVolume(0.5)";
  host->RunBuffer(scene.get(), half.data(), half.size(), nullptr);
  EXPECT_NEAR(Level() / full, 0.5f, 0.05f);
  std::string restore = "SetMasterVolume()";
  host->RunBuffer(scene.get(), restore.data(), restore.size(), nullptr);
  // Without an argument the master volume goes back to 1, which also shows that the drop above
  // came from the volume and not from the tone running out.
  EXPECT_NEAR(Level() / full, 1.0f, 0.05f);
}

// With no manager yet, EnableOpenAL makes the one manager of the process on the default device;
// without a device it stays, silent.
TEST_F(ScriptFamiliesTest, EnableOpenALMakesTheOneManagerOnce) {
  // Holds only if earlier tests in the process deleted their managers; otherwise EnableOpenAL
  // would hand out the old one and the test would prove nothing.
  ASSERT_EQ(CSoundManager::GetInstance(), nullptr);
  Lua("first = EnableOpenAL() second = EnableOpenAL()");
  CSoundManager* made = CSoundManager::GetInstance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(GlobalObject(host, "first"), made);
  EXPECT_EQ(GlobalObject(host, "second"), made);
  // The manager is also a scene object that can be found by name, so scripts can reach it without
  // keeping the handle.
  EXPECT_EQ(scene->FindObject("OpenAL"), made);
  delete made;
}

}  // namespace
