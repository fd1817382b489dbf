// The chat of a network game: the lines it shows and the keys it takes while a line is typed.
#include <gtest/gtest.h>

#include <cctype>

#include "NetworkGameTest.h"

namespace {

// The other side's chat lines "close" and "send" are only lines: the buttons still work.
TEST_F(NetworkGameTest, ChatLinesThatReadAsItsButtonsLeaveTheButtonsWorking) {
  HostAndStart();
  Send("close");
  Send("Send");
  ASSERT_TRUE(WaitUntil([&] { return Chat()->GetLineCount() == 2; }, 10.0));
  TypeInto(Chat()->input, "hi");
  ClickOn(Chat()->sendButton);
  EXPECT_EQ(RemoteLineBesidesClocks(), "hi");
  ClickOn(Chat()->closeButton);
  EXPECT_FALSE(Chat()->visible);
}

// What the other side sends, or the player types into the chat, may read as a window's name: the
// game still finds its windows by theirs, the chat for the next line, the status for the clock.
TEST_F(NetworkGameTest, ChatTextThatReadsAsAWindowsNameLeavesTheWindowsFound) {
  HostAndStart();
  CChatWindow* chat = Chat();
  auto* status = gui->FindWindow<CGameStatusWindow>("Game Status");
  Send("Game Status");
  Send("#DARKTIME 30");
  EXPECT_TRUE(WaitUntil([&] { return status->blackTime == 30.0f; }, 5.0)) << status->blackTime;
  TypeInto(chat->input, "game status");
  ASSERT_TRUE(chat->input->editing);
  Send("#DARKTIME 45");
  EXPECT_TRUE(WaitUntil([&] { return status->blackTime == 45.0f; }, 5.0)) << status->blackTime;
  Send("Chat");
  Send("after");
  EXPECT_TRUE(WaitUntil([&] { return chat->GetLineCount() == 3; }, 5.0)) << chat->GetLineCount();
}

// A received word wider than the history is broken over lines, and the words after it follow:
// the line's label is as tall as the lines it needs, so the history lays out all of them.
TEST_F(NetworkGameTest, AChatWordWiderThanTheHistoryIsShownWholeWithTheWordsAfterIt) {
  HostAndStart();
  Send("short");
  Send("short then " + std::string(60, 'W') + " end");
  ASSERT_TRUE(WaitUntil([&] { return Chat()->GetLineCount() == 2; }, 10.0));
  const CGUIObject* oneLine = Chat()->history->children.front();
  const CGUIObject* longLine = Chat()->history->children.back();
  EXPECT_GE(longLine->height, 3 * oneLine->height) << "the short words, the word, its rest and \"end\"";
  EXPECT_GE(longLine->y, oneLine->y + oneLine->height);
}

// A peer that floods the chat: the history keeps its newest lines, and each frame shows a few
// of those that came, so neither the labels nor a frame's work grow with the flood.
TEST_F(NetworkGameTest, TenThousandChatLinesKeepTheHistoryAndEachFramesWorkBounded) {
  HostAndStart();
  constexpr int kLines = 10000;
  for (int i = 0; i < kLines; ++i) ASSERT_EQ(remote.SendText("line %d", i), S_OK);
  ASSERT_TRUE(PollUntil([&] { return Waits("line 9999"); })) << "all of them are here";
  Frame();
  EXPECT_EQ(Chat()->GetLineCount(), static_cast<size_t>(CTarvaneGame::kChatLinesPerFrame));
  auto newest = [&] { return dynamic_cast<CGUILabel*>(Chat()->history->children.back())->text; };
  int frames = 1;
  size_t most = 0;
  while (newest() != "line 9999" && frames < 200) {
    Frame();
    ++frames;
    most = std::max(most, Chat()->GetLineCount());
  }
  EXPECT_EQ(newest(), "line 9999");
  EXPECT_LE(frames, 2 + static_cast<int>(CChatWindow::kHistoryLines) / CTarvaneGame::kChatLinesPerFrame);
  EXPECT_EQ(most, CChatWindow::kHistoryLines);
  auto* oldest = dynamic_cast<CGUILabel*>(Chat()->history->children.front());
  EXPECT_EQ(oldest->text, "line " + std::to_string(kLines - CChatWindow::kHistoryLines));
  EXPECT_FALSE(Shown("CTarvaneErrorMessage")) << "chat, however much, ends no game";
}

// While the player types a chat line, the keys type: the camera keys, the menu key and T are
// the line's. T readies the field of a chat that a received line opened.
TEST_F(NetworkGameTest, WhileAChatLineIsTypedTheKeysAreTheLinesOnly) {
  HostAndStart();
  Send("hello");
  ASSERT_TRUE(WaitUntil([&] { return Chat()->visible; }, 10.0));
  EXPECT_FALSE(Chat()->input->editing);
  TypeChar('t');
  Frame();
  ASSERT_TRUE(Chat()->input->editing) << "T readies the field";
  EXPECT_EQ(Chat()->input->GetText(), "");
  const int32_t cameraX = game->GetDragTool()->x, cameraY = game->GetDragTool()->y;
  for (const int32_t key : {'W', 'A', 'S', 'D'}) {
    KeyDown(key);
    scene->GetConsole()->OnChar(std::tolower(key), 1, scene.get());
    Frames(5);
    KeyUp(key);
  }
  Type(" at ");
  ReleaseEscape();
  Frames(3);
  EXPECT_EQ(game->GetDragTool()->x, cameraX);
  EXPECT_EQ(game->GetDragTool()->y, cameraY);
  EXPECT_FALSE(Shown("GameMenu"));
  EXPECT_EQ(Chat()->input->GetText(), "wasd at ");
  ClickOn(Chat()->closeButton);
  Frames(2);
  EXPECT_FALSE(Chat()->visible) << "nothing typed before reopens the chat";

  // The console keeps its keys too.
  scene->GetConsole()->Show(true);
  Type("t");
  Frames(3);
  EXPECT_FALSE(Chat()->visible);
  scene->GetConsole()->Show(false);
  Frames(2);
  EXPECT_FALSE(Chat()->visible);
}

// The name typed in the host window and launched with stays as it was while the chat is typed:
// a field in a hidden window takes no keys, Enter included.
TEST_F(NetworkGameTest, AFieldLeftEditingInAHiddenWindowTakesNoKeys) {
  HostAndStart("carla");
  ASSERT_TRUE(HostWindow()->nameField->editing);
  TypeChar('t');
  Frame();
  Type("hi");
  KeyDown(VK_RETURN);
  KeyUp(VK_RETURN);
  Frame();
  EXPECT_EQ(RemoteLineBesidesClocks(), "hi");
  EXPECT_EQ(HostWindow()->nameField->GetText(), "carla");
  EXPECT_EQ(scene->GetSetting("PlayerName"), "carla") << "as the launch stored it";
}

// After a chat line is sent the keys are the game's again: the menu key opens the menu.
TEST_F(NetworkGameTest, OnceAChatLineIsSentTheMenuKeyOpensTheMenu) {
  HostAndStart();
  for (const bool byEnter : {true, false}) {
    SCOPED_TRACE(byEnter ? "Enter" : "Send");
    TypeChar('t');
    Frame();
    ASSERT_TRUE(Chat()->input->editing);
    Type("hi");
    if (byEnter) {
      KeyDown(VK_RETURN);
      KeyUp(VK_RETURN);
      Frame();
    } else {
      ClickOn(Chat()->sendButton);
    }
    EXPECT_EQ(RemoteLineBesidesClocks(), "hi");
    EXPECT_FALSE(Chat()->input->editing);
    Frames(2);
    ReleaseEscape();
    Frame();
    ASSERT_TRUE(Shown("GameMenu"));
    ClickOn("GameMenu", "Continue");
    Frame();
  }
}

}  // namespace
