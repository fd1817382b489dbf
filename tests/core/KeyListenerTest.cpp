/*
 * Feeds key events straight into a CConsole and checks who hears of them: the registered
 * listeners, then the scene for a key press, and neither while the console is open. Test listeners
 * write each call into a log, so one comparison covers the decoded arguments, the order and the
 * number of calls. Several tests change the registrations from inside a callback: adding and
 * removing wait until the event is over, while destroying a listener counts at once. The last test
 * follows keys through the scene's own console into its combo map.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CComboMap.h"
#include "core/CConsole.h"
#include "core/CKeyListener.h"
#include "ConsoleTestUtil.h"
#include "platform/win32/VirtualKeys.h"

namespace {

using Calls = std::vector<std::string>;

class Listener : public CKeyListener {
 public:
  Listener(Calls* calls, std::string tag) : m_calls(calls), m_tag(std::move(tag)) {}
  void OnKeyUp(int32_t key, int32_t repeat, int32_t scan, bool extended) override {
    Note("up", key, repeat, scan, extended);
  }
  void OnKeyDown(int32_t key, int32_t repeat, int32_t scan, bool extended) override {
    Note("down", key, repeat, scan, extended);
    // Runs after the note, so the log already holds this call when the callback changes
    // registrations or destroys another listener.
    if (onKeyDown) onKeyDown();
  }
  void OnChar(int32_t character, int32_t repeat) override { Note("char", character, repeat, 0, false); }

  std::function<void()> onKeyDown;

 private:
  void Note(const char* what, int32_t key, int32_t repeat, int32_t scan, bool extended) {
    m_calls->push_back(m_tag + " " + what + " " + std::to_string(key) + " " + std::to_string(repeat) + " " +
                       std::to_string(scan) + (extended ? " ext" : ""));
  }
  Calls* m_calls;
  std::string m_tag;
};

// Repeat count 1, scan code 0x4D, and the extended bit when asked.
constexpr LPARAM keyParam(bool extended = false) { return 1 | (0x4D << 16) | (extended ? 1 << 24 : 0); }

class KeyListenerTest : public ::testing::Test {
 protected:
  void Down(int32_t key, LPARAM lParam = keyParam()) { console.OnKeyDown(key, lParam, &scene); }

  RecordingScene scene;
  CConsole console;
  Calls calls;
};

TEST_F(KeyListenerTest, KeysReachListenersDecodedAndTheSceneAfterThem) {
  Listener a(&calls, "a");
  console.AddKeyListener(&a);
  // The low word holds the repeat count, and 1 | 2 makes it 3. The scan code 0x4D reads as 77 in
  // the log, and bit 24 adds "ext".
  Down(VK_RIGHT, keyParam(true) | 2);
  console.OnKeyUp('W', keyParam(), &scene);
  console.OnChar('q', 4, &scene);
  // An edit key reaches listeners as a character: VK_DELETE arrives as 46 with a repeat count of
  // 1.
  console.OnKeyDownEdit(VK_DELETE, &scene);
  EXPECT_EQ(calls, (Calls{"a down 39 3 77 ext", "a up 87 1 77", "a char 113 4 0", "a char 46 1 0"}));
  EXPECT_EQ(scene.keys, std::vector<int32_t>{VK_RIGHT});
}

TEST_F(KeyListenerTest, AnOpenConsoleKeepsTheKeys) {
  Listener a(&calls, "a");
  console.AddKeyListener(&a);
  // All four entry points are tried below, since each has to hold back its event while the console
  // is open.
  console.Show(true);
  Down('W');
  console.OnKeyUp('W', keyParam(), &scene);
  console.OnChar('w', 1, &scene);
  console.OnKeyDownEdit(VK_DELETE, &scene);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(scene.keys.empty());
}

TEST_F(KeyListenerTest, RegisteringTwiceKeepsOneRegistration) {
  Listener a(&calls, "a");
  console.AddKeyListener(&a);
  console.AddKeyListener(&a);
  console.AddKeyListener(nullptr);
  Down('A');
  EXPECT_EQ(calls.size(), 1u);
  // One removal must undo both additions; a duplicate entry would still be called by the next key
  // press.
  console.RemoveKeyListener(&a);
  console.RemoveKeyListener(nullptr);
  Down('A');
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_FALSE(console.IsListening(&a));
}

TEST_F(KeyListenerTest, ChangesDuringAnEventTakeEffectAfterIt) {
  Listener a(&calls, "a"), b(&calls, "b"), late(&calls, "late");
  console.AddKeyListener(&a);
  console.AddKeyListener(&b);
  // Each removes itself and the other; the one walked second still gets this event.
  a.onKeyDown = [&] {
    console.RemoveKeyListener(&a);
    console.RemoveKeyListener(&b);
    console.AddKeyListener(&late);
  };
  // Both listeners make the same changes, so the test does not depend on which is walked first. It
  // also adds "late" twice within one event, yet the next key must reach it only once.
  b.onKeyDown = a.onKeyDown;
  Down('1');
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_FALSE(console.IsListening(&a));
  EXPECT_FALSE(console.IsListening(&b));
  ASSERT_TRUE(console.IsListening(&late));
  calls.clear();
  Down('2');
  EXPECT_EQ(calls, Calls{"late down 50 1 77"});
}

TEST_F(KeyListenerTest, AddedAndRemovedInOneEventEndsRemoved) {
  Listener a(&calls, "a"), b(&calls, "b");
  console.AddKeyListener(&a);
  // The order of the requests has to survive the wait: if removals were applied before additions,
  // b would end up registered.
  a.onKeyDown = [&] {
    console.AddKeyListener(&b);
    console.RemoveKeyListener(&b);
  };
  Down('1');
  EXPECT_FALSE(console.IsListening(&b));
}

TEST_F(KeyListenerTest, AListenerDestroyedDuringAnEventGetsNoFurtherCall) {
  // Two listeners that each destroy the other: whichever the walk reaches first, the other one
  // must not be called, and nothing may touch it afterwards.
  auto first = std::make_unique<Listener>(&calls, "x");
  auto second = std::make_unique<Listener>(&calls, "x");
  auto added = std::make_unique<Listener>(&calls, "added");
  console.AddKeyListener(first.get());
  console.AddKeyListener(second.get());
  first->onKeyDown = [&] {
    second.reset();
    console.AddKeyListener(added.get());
    // Destroyed while its registration is still waiting for the event to end, so that request must
    // vanish with it instead of leaving a dangling pointer.
    added.reset();
  };
  second->onKeyDown = [&] {
    first.reset();
    console.AddKeyListener(added.get());
    added.reset();
  };
  Down('1');
  EXPECT_EQ(calls, Calls{"x down 49 1 77"});
  // The survivor is called again. By now its reset finds an empty pointer and added.get() is null,
  // which AddKeyListener ignores, so the log grows by exactly one.
  Down('2');
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(KeyListenerTest, ListenersAndConsolesForgetEachOther) {
  Calls more;
  auto shortLived = std::make_unique<CConsole>();
  Listener a(&more, "a");
  shortLived->AddKeyListener(&a);
  console.AddKeyListener(&a);
  // The console goes first here. The listener must forget it, yet still hear the other console.
  // The block below tries the reverse, with the listener going first.
  shortLived.reset();
  Down('1');
  EXPECT_EQ(more.size(), 1u);
  {
    Listener gone(&calls, "gone");
    console.AddKeyListener(&gone);
  }
  Down('2');
  EXPECT_TRUE(calls.empty());
}

TEST_F(KeyListenerTest, TheSceneFeedsItsComboMap) {
  CConsole* sceneConsole = scene.GetConsole();
  AddDefaultCombos(*scene.GetCombos());
  sceneConsole->OnKeyDown(VK_UP, keyParam(true), &scene);
  EXPECT_TRUE(scene.GetCombos()->ComboDown('U' | CComboMap::kQueryHeld));
  sceneConsole->Show(true);
  // The release happens while the console is open, so the combo map never learns of it and still
  // counts the key as held. Only the release after closing clears it.
  sceneConsole->OnKeyUp(VK_UP, keyParam(true), &scene);
  EXPECT_TRUE(scene.GetCombos()->ComboDown('U' | CComboMap::kQueryHeld));
  sceneConsole->Show(false);
  sceneConsole->OnKeyUp(VK_UP, keyParam(true), &scene);
  EXPECT_FALSE(scene.GetCombos()->ComboDown('U' | CComboMap::kQueryHeld));
}

}  // namespace
