// The GUI manager's mouse dispatch, window list and script event, with stub windows in a scene
// whose device gives the cursor its viewport.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "GUISceneTestUtil.h"
#include "core/CGameplay.h"
#include "gui/CGUIWindow.h"
#include "script/CScriptSystem.h"

namespace {

// Drives the GUI manager one frame at a time and reads back which windows it called. Frame puts
// the buttons and the mouse movement into the scene and runs one update, in which the manager
// moves its cursor, asks the windows for hits and calls their handlers. The stub windows answer
// with whatever their fields hold and write each call to the shared log, which the tests count or
// compare. Capture and hover live on from frame to frame, so a drag is a press, then held frames,
// then a release, in that order.
class GUIManagerTest : public GUISceneTest {
 protected:
  void Frame(uint32_t buttons, LONG dx = 0, LONG dy = 0) {
    scene->SetMouseButtons(buttons);
    scene->SetMouseDelta({dx, dy});
    gui->Update(scene.get());
  }
};

// The frame in which the button goes down carries both flags; the later frames of a drag carry
// only the held one.
constexpr uint32_t kPress = kMouseLeftPressed | kMouseLeftHeld;

TEST_F(GUIManagerTest, AReleaseClicksOnlyAfterADragOfAtMostFivePixels) {
  struct Case {
    LONG dx, dy;
    long releases, dragEnds;
  };
  // The limit applies to each axis by itself: 5, 5 still clicks although it is about 7 pixels
  // long, while 6, 0 does not. The drag end depends only on whether there was any movement, so a
  // small drag gives both calls and a still press only the release.
  for (const Case& c : {Case{5, 5, 1, 1}, Case{-5, 5, 1, 1}, Case{6, 0, 0, 1}, Case{0, -6, 0, 1}, Case{0, 0, 1, 0},
                        Case{1, 0, 1, 1}}) {
    gui->DeleteAllWindows();
    gui->cursor = {100, 100};
    StubControl* window = AddStub("w");
    window->leftPress = window;
    // Cleared after the window is added, so that the counts belong to this case alone.
    log.clear();
    Frame(kPress);
    ASSERT_EQ(gui->GetCaptured(), window);
    Frame(kMouseLeftHeld, c.dx, c.dy);
    Frame(kMouseLeftReleased);
    EXPECT_EQ(window->x, c.dx);
    EXPECT_EQ(window->y, c.dy);
    EXPECT_EQ(Calls("w.OnLeftRelease"), c.releases) << c.dx << "," << c.dy;
    EXPECT_EQ(Calls("w.OnDragEnd"), c.dragEnds) << c.dx << "," << c.dy;
    EXPECT_EQ(gui->GetCaptured(), nullptr);
  }
}

TEST_F(GUIManagerTest, ACapturedWindowComesToTheFrontOnlyWhenItIsAnEntryThatAllowsIt) {
  StubControl* bottom = AddStub("bottom");
  StubControl* top = AddStub("top");
  StubControl child(log, "child");
  struct Case {
    CGUIObject* answer;
    bool allows;
    CGUIObject* expectedTop;
  };
  // The first case answers with a control that is not in the window list, so its permission has no
  // effect. The second is an entry that forbids raising, the third one that allows it.
  for (const Case& c : {Case{&child, true, top}, Case{bottom, false, top}, Case{bottom, true, bottom}}) {
    bottom->leftPress = c.answer;
    bottom->bringToFront = child.bringToFront = c.allows;
    Frame(kPress);
    EXPECT_EQ(gui->GetCaptured(), c.answer);
    EXPECT_EQ(gui->GetWindows().back(), c.expectedTop);
    // A frame without buttons ends the capture before the next case presses again.
    Frame(0);
  }
  // The top window declined each press; the one below took it.
  EXPECT_EQ(Calls("top.HitLeftPress"), 3);
}

TEST_F(GUIManagerTest, ATitleBarDragMovesTheWindowUntilRelease) {
  auto* lower = new CGUIWindow(0, 0, 300, 300, "lower");
  auto* upper = new CGUIWindow(50, 50, 300, 300, "upper");
  for (CGUIWindow* window : {lower, upper}) {
    window->Show(scene.get());
    gui->AddWindow(window);
  }
  gui->cursor = {20, 10};  // on the lower window's title, outside the upper one
  Frame(kPress);
  EXPECT_EQ(gui->GetCaptured(), lower);
  EXPECT_EQ(gui->GetWindows().back(), lower);
  Frame(kMouseLeftHeld, 30, 40);
  Frame(kMouseLeftHeld, 5, 0);
  EXPECT_EQ(lower->x, 35);
  EXPECT_EQ(lower->y, 40);
  // The scroll thumb keeps its own position, so it has to travel with the window.
  EXPECT_EQ(lower->scrollThumb.x, 35);
  // The movement of the release frame still counts, 35 + 7 = 42. The 7 of the next frame does not,
  // because the capture is over by then.
  Frame(kMouseLeftReleased, 7, 0);
  Frame(0, 7, 0);
  EXPECT_EQ(lower->x, 42);
}

// The special answer kGUIHitTaken ends the search without naming a control, so nothing is captured
// and the windows below are not asked. The general left-down notice is separate from that search.
TEST_F(GUIManagerTest, ATakenPressShieldsTheWindowsBelow) {
  StubControl* bottom = AddStub("bottom");
  bottom->leftPress = bottom;
  StubControl* top = AddStub("top");
  top->leftPress = kGUIHitTaken;
  Frame(kPress);
  EXPECT_EQ(gui->GetCaptured(), nullptr);
  EXPECT_EQ(Calls("bottom.HitLeftPress"), 0);
  // Left-down still reaches every visible window.
  EXPECT_EQ(Calls("bottom.OnLeftDown"), 1);
  EXPECT_EQ(Calls("top.OnLeftDown"), 1);
}

TEST_F(GUIManagerTest, AnInvisibleWindowGetsNoInputButItsUpdate) {
  StubControl* hidden = AddStub("hidden");
  hidden->visible = false;
  // The window would accept a capture if it were asked, so the empty capture below shows that it
  // was not.
  hidden->leftPress = hidden;
  Frame(kPress | kMouseRightPressed | kMouseWheelUp, 3, 3);
  Frame(kMouseLeftReleased | kMouseRightReleased);
  // Comparing the whole log, not single counts, rules out any other call in both frames.
  EXPECT_EQ(log, (CallLog{"hidden.Update", "hidden.Update"}));
  EXPECT_EQ(gui->GetCaptured(), nullptr);
}

TEST_F(GUIManagerTest, EveryVisibleWindowHearsMovesPressesAndTheWheel) {
  AddStub("a");
  AddStub("b");
  // This is the one frame with movement, hence a single move call per window after four frames.
  Frame(0, 1, 0);
  Frame(0);
  Frame(0);
  Frame(kPress | kMouseRightPressed | kMouseWheelUp | kMouseWheelDown);
  for (const char* window : {"a", "b"}) {
    std::string name = window;
    EXPECT_EQ(Calls(name + ".OnMouseMove"), 1) << name;  // none in the still frames
    EXPECT_EQ(Calls(name + ".OnLeftDown"), 1) << name;
    EXPECT_EQ(Calls(name + ".OnRightDown"), 1) << name;
    EXPECT_EQ(Calls(name + ".OnWheelUp"), 1) << name;
    EXPECT_EQ(Calls(name + ".OnWheelDown"), 1) << name;
    EXPECT_EQ(Calls(name + ".HitRightPress"), 1) << name;  // both declined
    EXPECT_EQ(Calls(name + ".Update"), 4) << name;
  }
  // Moves go top-most first.
  EXPECT_LT(std::find(log.begin(), log.end(), "b.OnMouseMove"), std::find(log.begin(), log.end(), "a.OnMouseMove"));
}

TEST_F(GUIManagerTest, ReleasesStopAtTheWindowThatTakesThem) {
  StubControl* bottom = AddStub("bottom");
  StubControl* top = AddStub("top");
  // A handler that reports its release as taken ends the walk, which goes from the top window
  // down.
  top->leftReleaseNotTaken = top->rightReleaseNotTaken = false;
  Frame(kMouseLeftReleased | kMouseRightReleased);
  EXPECT_EQ(Calls("top.OnLeftRelease"), 1);
  EXPECT_EQ(Calls("top.OnRightRelease"), 1);
  EXPECT_EQ(Calls("bottom.OnLeftRelease"), 0);
  EXPECT_EQ(Calls("bottom.OnRightRelease"), 0);
  top->leftReleaseNotTaken = true;
  bottom->rightPress = bottom;
  // The top window now passes the release on and has no answer to the right press, so both reach
  // the bottom one.
  Frame(kMouseLeftReleased | kMouseRightPressed);
  EXPECT_EQ(Calls("bottom.OnLeftRelease"), 1);
  EXPECT_EQ(Calls("bottom.HitRightPress"), 1);
}

TEST_F(GUIManagerTest, HoverFollowsTheCursorOnlyWhileTheLeftButtonIsUp) {
  StubControl* window = AddStub("w");
  StubControl button(log, "button");
  window->hover = &button;
  Frame(0);
  EXPECT_EQ(gui->GetHovered(), &button);
  EXPECT_TRUE(button.hovered);
  window->hover = nullptr;
  log.clear();
  // While the button is held no window is asked for a hover, so the old control stays hovered
  // although its window no longer names it. The next frame with the button up clears it.
  Frame(kMouseLeftHeld, 10, 10);
  EXPECT_EQ(Calls("w.HitHover"), 0);
  EXPECT_TRUE(button.hovered);
  Frame(0);
  EXPECT_FALSE(button.hovered);
  EXPECT_EQ(gui->GetHovered(), nullptr);
  // A window that takes the hover leaves no control hovered and hides the windows below.
  StubControl* top = AddStub("top");
  top->hover = kGUIHitTaken;
  window->hover = &button;
  log.clear();
  Frame(0);
  EXPECT_EQ(gui->GetHovered(), nullptr);
  EXPECT_EQ(Calls("w.HitHover"), 0);
}

TEST_F(GUIManagerTest, TheCursorStopsAtTheViewportEdges) {
  struct Case {
    LONG dx, dy;
    LONG x, y;
  };
  gui->cursor = {100, 100};
  // The cases build on each other: from 100, 100 to 0, 100, then 640, 480, then 630, 0. The far
  // edges themselves are allowed positions.
  for (const Case& c : {Case{-1000, 0, 0, 100}, Case{5000, 5000, 640, 480}, Case{-10, -480, 630, 0}}) {
    Frame(0, c.dx, c.dy);
    EXPECT_EQ(gui->cursor.x, c.x);
    EXPECT_EQ(gui->cursor.y, c.y);
  }
  // A game that wants its cursor puts it where the window's mouse is.
  scene->SetGame(std::make_unique<CGameplay>());
  StubControl* window = AddStub("w");
  scene->SetMousePos({700, -3});
  // The scene's delta is zero, yet the cursor goes from 630 to 640, so the move is found by
  // comparing positions. The mouse at 700, -3 is held to 640, 0.
  Frame(0, 0, 0);
  EXPECT_EQ(gui->cursor.x, 640);
  EXPECT_EQ(gui->cursor.y, 0);
  EXPECT_EQ(Calls("w.OnMouseMove"), 1);
  window->leftPress = window;
  Frame(kPress);
  Frame(kMouseLeftHeld);
  scene->SetMousePos({600, 10});
  Frame(kMouseLeftHeld);
  // The drag step is taken between limited cursor positions: 600 - 640 and 10 - 0. The raw mouse
  // position would have given -100, 13.
  EXPECT_EQ(Calls("w.MoveBy(-40,10)"), 1);
}

TEST_F(GUIManagerTest, FindWindowSearchesEachWindowsControlsFirst) {
  auto* lower = new CGUIWindow(0, 0, 100, 100, "lower");
  StubControl button(log, "Board");
  lower->AddChild(&button);
  gui->AddWindow(lower);
  gui->AddWindow(new CGUIWindow(0, 0, 100, 100, "board"));
  // Two objects match without regard to case; the button wins because the lower window's controls
  // are searched before the next window.
  EXPECT_EQ(gui->FindWindow("BOARD"), &button);
  // The typed search checks the class of the first match and does not go on to the window of the
  // same name.
  EXPECT_EQ(gui->FindWindow<CGUIWindow>("board"), nullptr);  // a control of another class
  EXPECT_EQ(gui->FindWindow<CGUIWindow>("Lower"), lower);
  EXPECT_EQ(gui->FindWindow("missing"), nullptr);
  EXPECT_EQ(gui->FindWindow(nullptr), nullptr);
  // The button lives on the stack, so it has to leave the list before the window is deleted.
  lower->ClearChildren();
}

TEST_F(GUIManagerTest, BringToFrontMovesOnlyEntries) {
  StubControl* a = AddStub("a");
  StubControl* b = AddStub("b");
  StubControl stranger(log, "stranger");
  gui->BringToFront(&stranger);
  EXPECT_EQ(gui->GetWindows(), (std::vector<CGUIObject*>{a, b}));
  gui->BringToFront(a);
  EXPECT_EQ(gui->GetWindows(), (std::vector<CGUIObject*>{b, a}));
}

TEST_F(GUIManagerTest, ScriptsHearGuiUpdateEachFrame) {
  const char* script = "function gui_Update() guiFrames = (guiFrames or 0) + 1 end";
  // Running the buffer only defines the function; the counter is still unset until the first
  // update calls it, and two frames bring it to 2.
  scene->GetScriptSystem()->RunBuffer(scene.get(), script, std::strlen(script), nullptr);
  Frame(0);
  Frame(0);
  EXPECT_EQ(scene->GetScriptSystem()->GetGlobalNumber("guiFrames"), 2.0f);
}

TEST_F(GUIManagerTest, TheSceneMakesEveryWindowSaveItsSettingsBottomFirst) {
  AddStub("a");
  AddStub("b");
  // The saves happen while the scene is being destroyed. The log belongs to the fixture and can
  // still be read, but the manager must not be used after this.
  scene.reset();
  CallLog saves;
  std::copy_if(log.begin(), log.end(), std::back_inserter(saves),
               [](const std::string& call) { return call.ends_with("SaveSettings"); });
  EXPECT_EQ(saves, (CallLog{"a.SaveSettings", "b.SaveSettings"}));
}

// Handlers that change the window list while the manager walks it.
class ListChanger : public StubControl {
 public:
  ListChanger(CallLog& calls, CGUIManager* manager) : StubControl(calls, "changer", {0, 0, 640, 480}), gui(manager) {}
  // Deletes this very object along with the rest, so nothing may touch its members afterwards,
  // either here or in the walk that called it.
  void OnLeftDown(int32_t, int32_t) override { gui->DeleteAllWindows(); }
  void OnMouseMove(int32_t, int32_t) override {
    // The list grows and is then reordered under the manager's walk, which must neither lose its
    // place nor visit this window twice.
    gui->AddWindow(new StubControl(log, "added", {0, 0, 640, 480}));
    gui->BringToFront(this);
  }
  CGUIManager* gui;
};

TEST_F(GUIManagerTest, WindowsDeletedDuringAndAfterADragLeaveNothingDangling) {
  // A captured window deleted while it is dragged.
  auto* window = new CGUIWindow(0, 0, 300, 300, "dragged");
  window->Show(scene.get());
  gui->AddWindow(window);
  gui->cursor = {10, 5};
  Frame(kPress);
  ASSERT_EQ(gui->GetCaptured(), window);
  Frame(kMouseLeftHeld, 3, 0);
  // The capture is still set here. The two frames that follow would move and release a deleted
  // window if it were kept.
  gui->DeleteAllWindows();
  Frame(kMouseLeftHeld, 3, 0);
  Frame(kMouseLeftReleased, 3, 0);

  // A captured and hovered control deleted by the code that made it.
  StubControl* holder = AddStub("holder");
  auto* button = new StubControl(log, "button");
  holder->leftPress = holder->hover = button;
  // The hover needs a frame with the button up, so it is set before the press captures the same
  // control.
  Frame(0);
  Frame(kPress);
  ASSERT_EQ(gui->GetCaptured(), button);
  ASSERT_EQ(gui->GetHovered(), button);
  // The holder would otherwise go on answering with the deleted button in the frames below.
  holder->leftPress = holder->hover = nullptr;
  delete button;
  // No frame has run since the deletion, so the control's destruction itself must have cleared
  // both pointers.
  EXPECT_EQ(gui->GetCaptured(), nullptr);
  EXPECT_EQ(gui->GetHovered(), nullptr);
  Frame(kMouseLeftHeld, 3, 0);
  Frame(kMouseLeftReleased);

  // Windows added, raised and all deleted from inside the walks.
  gui->DeleteAllWindows();
  gui->AddWindow(new ListChanger(log, gui));
  AddStub("below-top");
  Frame(0, 1, 0);
  // Two windows plus the one added. A fourth would mean that the changer was called again after it
  // raised itself.
  EXPECT_EQ(gui->GetWindows().size(), 3u);
  // Here the left-down handler empties the list in the middle of the walk, and the frame must
  // still run to its end.
  Frame(kPress, 1, 0);
  EXPECT_TRUE(gui->GetWindows().empty());
}

}  // namespace
