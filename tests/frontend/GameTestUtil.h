#pragma once
// The whole game in a scene: an 800 x 600 off-screen device, the game object with every window it
// builds, frames run as the application runs them (scene update, then the level requests), and the
// mouse driven through the scene as the window's messages drive it.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "../core/SceneTestUtil.h"
#include "../render/ModelFixture.h"
#include "core/CComboMap.h"
#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/qorScene.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/WindowLookup.h"
#include "frontend/board/CChessBoard.h"
#include "gui/CGUIManager.h"
#include "gui/CGUIObject.h"
#include "platform/win32/Timers.h"
#include "platform/win32/VirtualKeys.h"

class GameTest : public SceneTest {
 protected:
  static constexpr int kWidth = 800, kHeight = 600;

  void SetUp() override {
    SceneTest::SetUp();
    MakeScene();
    MakeDevice(kWidth, kHeight);
    StartGame();
  }
  // The device first: the windows take their places from its viewport.
  void StartGame() {
    scene->SetGame(std::unique_ptr<CGameplay>(CreateGame(scene.get())));
    game = GetTarvaneGame(scene.get());
    ASSERT_NE(game, nullptr);
    gui = scene->GetGUIManager();
  }

  // One frame as the application runs it; the GUI is drawn, which lays the windows out.
  void Frame(uint32_t buttons = 0) {
    scene->SetMouseButtons(buttons);
    scene->Update(scene.get());
    IDirect3DDevice8* device = scene->GetDevice();
    device->BeginScene();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    gui->Render(device, scene.get());
    device->EndScene();
    scene->ProcessLevelRequests();
    scene->SetMouseDelta({0, 0});
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Frames that each take this long on the wall clock; the scene's frame time stays its own.
  void WallFrames(int count, double seconds) {
    for (int i = 0; i < count; ++i) {
      win32::AdvanceClock(static_cast<uint64_t>(seconds * 1e6));
      Frame();
    }
  }
  // Frames until the condition holds; false after `limit` frames.
  template <typename Condition>
  bool FramesUntil(Condition done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // Frames until the condition holds, for things that take wall time (the computer's search);
  // false after `seconds`.
  template <typename Condition>
  bool WaitUntil(Condition done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void MoveMouse(int x, int y) {
    const POINT from = scene->GetMousePos();
    scene->SetMousePos({x, y});
    scene->SetMouseDelta({x - from.x, y - from.y});
  }
  // A press and, a frame later, the release, at the point.
  void Click(int x, int y, bool right = false) {
    MoveMouse(x, y);
    Frame(right ? kMouseRightPressed | kMouseRightHeld : kMouseLeftPressed | kMouseLeftHeld);
    Frame(right ? kMouseRightReleased : kMouseLeftReleased);
  }
  // A control of the window, found by name: windows share names ("Options", "Back").
  CGUIObject* Control(const char* window, const char* name) {
    CGUIObject* found = gui->FindWindow(window);
    return found ? found->FindByName(name) : nullptr;
  }
  // A click on the centre of a control found by name, then a frame for its window's events.
  void ClickOn(const char* window, const char* name) {
    Frame();  // laid out where the player sees it
    CGUIObject* control = Control(window, name);
    ASSERT_NE(control, nullptr) << name;
    ClickOn(control);
  }
  // The same for a control the window keeps.
  void ClickOn(CGUIObject* control) {
    Frame();
    ASSERT_TRUE(control->visible) << control->name;
    Click(control->x + control->width / 2, control->y + control->height / 2);
    Frame();
  }
  // Keys as the window's messages bring them: the key down (the console sees it first), the
  // character it types, the key up. Keys without a virtual key of their own type only.
  void KeyDown(int32_t virtualKey) {
    win32::AdvanceClock(150000);  // a typist's pace: no double presses
    scene->GetConsole()->OnKeyDownEdit(virtualKey, scene.get());
    scene->GetConsole()->OnKeyDown(virtualKey, 1, scene.get());
  }
  void KeyUp(int32_t virtualKey) { scene->GetConsole()->OnKeyUp(virtualKey, 1, scene.get()); }
  void TypeChar(char character) {
    const int32_t key = std::isalnum(static_cast<unsigned char>(character)) || character == ' '
                            ? std::toupper(static_cast<unsigned char>(character))
                            : 0;
    if (key) KeyDown(key);
    scene->GetConsole()->OnChar(static_cast<unsigned char>(character), 1, scene.get());
    if (key) KeyUp(key);
  }
  void Type(const std::string& text) {
    for (char c : text) TypeChar(c);
  }
  // A click on the field, its text taken back and the new one typed; Enter commits it.
  void TypeInto(CGUIObject* field, const std::string& text) {
    Frame();
    Click(field->x + field->width / 2, field->y + field->height / 2);
    Frame();
    for (size_t i = field->name.size(); i > 0; --i) {
      KeyDown(VK_BACK);
      KeyUp(VK_BACK);
    }
    Type(text);
  }

  // The menu key pressed and let go, a second after any press before it.
  void ReleaseEscape() {
    win32::AdvanceClock(1000000);  // no double press
    scene->GetCombos()->PressKey(VK_ESCAPE);
    scene->GetCombos()->ReleaseKey(VK_ESCAPE);
  }
  bool Shown(const char* name) {
    CGUIObject* window = gui->FindWindow(name);
    return window && window->visible;
  }
  CChessBoard* LevelBoard() {
    CLevel* level = scene->GetLevel();
    if (!level) return nullptr;
    for (size_t i = 0; i < level->GetObjectCount(); ++i)
      if (level->GetObjectAt(i)->GetKind() == kKindChessBoard) return static_cast<CChessBoard*>(level->GetObjectAt(i));
    return nullptr;
  }
  // A level script that only places the board, as every arena's script does.
  static void WriteBoardScript(const std::string& level) {
    WriteFile("scripts/" + level + ".lua", "CreateChessBoard(0, 0, 0, 100)\n");
  }

  // A model of one quad seen from both sides, so that rays meet it from wherever they come.
  static void WriteTwoSidedQuad(const std::string& name, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    PMModel model;
    model.fixedMesh = true;
    AddQuad(model, a, b, c, d);
    AddQuad(model, a, d, c, b);
    model.materials.push_back(MakePMMaterial("white", false));
    WriteModel(name, model);
  }

  CTarvaneGame* game = nullptr;
  CGUIManager* gui = nullptr;
};
