// Network play through the game's windows and its line dispatch, against a bare peer on loopback
// that speaks the protocol as the other machine would, and sends what it should not.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "BoardTestUtil.h"
#include "GameTestUtil.h"
#include "frontend/CChatWindow.h"
#include "frontend/CGUIBorder.h"
#include "frontend/CNewGameWindow.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CGameStatusWindow.h"
#include "frontend/CNetworkPeer.h"
#include "frontend/CNetworkWindows.h"
#include "frontend/CTarvaneErrorMessage.h"
#include "gui/CGUILabel.h"

namespace {

class NetworkGameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    scene->SetSetting("NetBindAddress", "127.0.0.1");
    scene->SetSetting("NetSearchAddress", "127.0.0.1");
    port = 20000 + static_cast<int>(std::random_device()() % 30000);
    scene->SetSetting("NetPort", std::to_string(port));
    scene->SetSetting("PlayerName", "anna");
    AddDefaultCombos(*scene->GetCombos());
    WriteBoardScript("sands");
    WriteBoardScript("ruin");
    ASSERT_EQ(remote.Init(kQuenmarApplication), S_OK);
  }
  void TearDown() override {
    remote.Shutdown();
    GameTest::TearDown();
  }
  // The next line the remote peer received, waiting for it while the game runs its frames.
  std::string RemoteLine(double seconds = 10.0) {
    std::string line;
    WaitUntil([&] { return remote.TakeLine(&line); }, seconds);
    return line;
  }
  // The remote leaves its session and forgets what the last one left in its queue.
  void ResetRemote() {
    remote.Reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string line;
    while (remote.TakeLine(&line)) {
    }
  }
  void Send(const std::string& line) { ASSERT_EQ(remote.SendText("%s", line.c_str()), S_OK); }
  bool BoxShows(const char* text) {
    auto* box = gui->FindWindow<CTarvaneErrorMessage>("CTarvaneErrorMessage");
    return box && box->visible && box->message->text == text;
  }
  // The game hosts through its windows; the remote joins and the game starts in mode 4.
  void HostAndStart() {
    ClickOn("MainMenu", "NETWORK GAME");
    ClickOn("NetworkGame", "Host");
    ClickOn("HostGame", "Launch");
    ASSERT_TRUE(BoxShows("Waiting for other player to be connected"));
    ASSERT_EQ(remote.EnumerateSessions("127.0.0.1", port), S_OK);
    ASSERT_NE(remote.GetSession(0), nullptr);
    ASSERT_EQ(remote.ConnectToSession(0), S_OK);
    Send("#JOINED bob");
    EXPECT_EQ(RemoteLine(), "#MAP 0");
    EXPECT_EQ(RemoteLine(), "#OPPONENT anna");
    ASSERT_TRUE(WaitUntil([&] { return LevelBoard() && !NewGame()->IsStarting(); }, 20.0));
    Frame();
  }
  CNewGameWindow* NewGame() { return gui->FindWindow<CNewGameWindow>("NewGame"); }
  // The local player's move through the selector, its figures brought to rest.
  void PlayLocal(const std::string& text) {
    CChessBoard* board = LevelBoard();
    chess::MoveEntry move;
    ASSERT_TRUE(CChessRecord::ParseLegalMove(text, move)) << text;
    int fromFile, fromRank, toFile, toRank;
    CChessBoard::DecodeMove(move, fromFile, fromRank, toFile, toRank);
    ASSERT_TRUE(board->GetSelector()->TryMove(scene.get(), board, board->GetFigureAt(fromFile, fromRank), toFile, toRank))
        << text;
    Rest();
  }
  void Rest() {
    PlayFigureScripts(*LevelBoard());
    Frames(2);
  }
  // A move the remote sends, played here once it arrived.
  void PlayRemote(const std::string& text) {
    const size_t before = CChessRecord::GetMoves().size();
    Send("#" + text);
    ASSERT_TRUE(WaitUntil([&] { return CChessRecord::GetMoves().size() == before + 1; }, 10.0)) << text;
    Rest();
  }

  CNetworkPeer remote;
  int port = 0;
};

TEST_F(NetworkGameTest, AHostedGameIsPlayedToMateWithClocksAndChatBothWays) {
  HostAndStart();
  CChessBoard* board = LevelBoard();
  EXPECT_EQ(board->GetGameMode(), kModeNetwork);
  EXPECT_EQ(scene->GetLevel()->GetName(), "sands");
  EXPECT_NEAR(game->GetYaw(), 3.14159f, 0.01f) << "the host looks from White's side";

  PlayLocal("f3");
  EXPECT_EQ(RemoteLine(), "#f2f3");
  PlayRemote("e7e5");
  EXPECT_TRUE(board->IsWhiteTurn());
  Send("#WHITETIME 75.500");
  Send("#DARKTIME 80");
  Send("hello from bob");
  Frames(20);
  auto* status = gui->FindWindow<CGameStatusWindow>("Game Status");
  // The host's own clock runs on from the time received; Black's is the other machine's.
  EXPECT_GE(status->whiteTime, 75.5f);
  EXPECT_LE(status->whiteTime, 75.5f + 20 * scene->GetDT() + 0.001f);
  EXPECT_FLOAT_EQ(status->blackTime, 80.0f);
  auto* chat = gui->FindWindow<CChatWindow>("Chat");
  ASSERT_TRUE(chat->visible) << "a received line opens the chat";
  ASSERT_EQ(chat->GetLineCount(), 1u);
  auto* received = dynamic_cast<CGUILabel*>(chat->history->children[0]);
  EXPECT_EQ(received->text, "hello from bob");
  EXPECT_EQ(received->textColour, 0xFFFF8080u);
  chat->input->SetText("##MAP 3");
  chat->Send(scene.get());
  // Clock lines from the status window may come between.
  std::string line;
  do line = RemoteLine();
  while (line.rfind("#WHITETIME", 0) == 0 || line.rfind("#DARKTIME", 0) == 0);
  EXPECT_EQ(line, "MAP 3") << "chat never reaches the other side as a command";

  PlayLocal("g4");
  do line = RemoteLine();
  while (line.rfind("#WHITETIME", 0) == 0 || line.rfind("#DARKTIME", 0) == 0);
  EXPECT_EQ(line, "#g2g4");
  PlayRemote("d8h4");
  EXPECT_EQ(CChessRecord::GetResult(), 0) << "Black mates";
  EXPECT_GT(game->GetFadeOutCountdown(), 0.0f);
}

TEST_F(NetworkGameTest, TheJoinerFindsTheHostStartsOnItsMapAndPlaysBlack) {
  ASSERT_EQ(remote.HostSession("bob/Ruins", 2), S_OK);
  ClickOn("MainMenu", "NETWORK GAME");
  ClickOn("NetworkGame", "Join");
  auto* join = gui->FindWindow<CJoinGameWindow>("JoinGame");
  EXPECT_EQ(join->nameField->GetText(), "anna");
  join->hostField->SetText("127.0.0.1:" + std::to_string(port));
  ClickOn("JoinGame", "Refresh list");
  ASSERT_EQ(join->sessions->children.size(), 1u);
  EXPECT_EQ(join->sessions->children[0]->name.rfind("bob/Ruins/", 0), 0u);
  ClickOn("JoinGame", "Ok");
  EXPECT_TRUE(Shown("JoinGame")) << "no session chosen: nothing happens";
  CGUIObject* entry = join->sessions->children[0];
  Click(entry->x + 5, entry->y + 5);
  Frame();
  ClickOn("JoinGame", "Ok");
  EXPECT_EQ(RemoteLine(), "#JOINED anna");
  EXPECT_TRUE(BoxShows("Waiting for the host to start the game"));
  Send("#MAP 3");
  Send("#OPPONENT bob");
  ASSERT_TRUE(WaitUntil([&] { return LevelBoard() && !NewGame()->IsStarting(); }, 20.0));
  EXPECT_EQ(scene->GetLevel()->GetName(), "ruin");
  EXPECT_EQ(LevelBoard()->GetGameMode(), kModeNetwork);
  EXPECT_NEAR(game->GetYaw(), 0.0f, 0.01f) << "Black's side";
  EXPECT_FALSE(Shown("CTarvaneErrorMessage"));
  Frame();
  PlayRemote("e2e4");
  PlayLocal("e5");
  EXPECT_EQ(RemoteLine(), "#e7e5");
}

TEST_F(NetworkGameTest, WhatTheOtherSideShouldNotSendIsRefusedAndEndsTheSessionWhenItBreaksTheGame) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    bool ends;
  } cases[] = {
      {"a map during the game", {"#MAP 7", "#JOINED eve"}, false},
      {"a move of the host's own side", {"#e2e4"}, true},
      {"a huge clock", {"#WHITETIME 1e30", "#DARKTIME nan", "#DARKTIME -4"}, false},
      {"an illegal move", {"#e7e4"}, true},
      {"a move from an empty square", {"#e5e4"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostAndStart();
    if (std::string(c.name) == "an illegal move" || std::string(c.name) == "a move from an empty square") {
      PlayLocal("d4");
      RemoteLine();
    }
    const std::vector<std::string> before = CChessRecord::GetMoves();
    const bool whiteTurn = LevelBoard()->IsWhiteTurn();
    for (const std::string& line : c.lines) Send(line);
    Frames(30);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Frames(10);
    EXPECT_EQ(CChessRecord::GetMoves(), before);
    EXPECT_EQ(scene->GetLevel()->GetName(), "sands") << "no new game";
    EXPECT_EQ(LevelBoard()->IsWhiteTurn(), whiteTurn) << "the turn never flips on a refused move";
    EXPECT_LE(gui->FindWindow<CGameStatusWindow>("Game Status")->whiteTime, 1e7f);
    EXPECT_EQ(BoxShows("Session terminated. Connection lost."), c.ends);
    game->ReturnToMainMenu(scene.get());
    HideMessageBox(scene.get());
    Frame();
    ResetRemote();
  }
}

TEST_F(NetworkGameTest, AFloodOfLinesIsBoundedAndTheGameGoesOn) {
  HostAndStart();
  PlayLocal("e4");
  RemoteLine();
  // The moves wait while the figures walk; ten thousand of them are more than any game needs.
  Send("#e7e5");
  for (int i = 0; i < 10000; ++i) remote.SendText("#d7d5");
  Frames(50);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Frames(50);
  EXPECT_TRUE(BoxShows("Session terminated. Connection lost."));
  EXPECT_EQ(CChessRecord::GetMoves().size(), 2u) << "e4 and e5, and nothing of the flood";
  EXPECT_NE(scene->GetLevel(), nullptr) << "the player is told, the game is still there";
}

TEST_F(NetworkGameTest, AJoinerWhoseHostGoesOrNamesNoArenaGetsBackToTheMenu) {
  for (const char* ending : {"#MAP 12", "leave"}) {
    SCOPED_TRACE(ending);
    ASSERT_EQ(remote.HostSession("bob/Desert", 2), S_OK);
    auto* join = gui->FindWindow<CJoinGameWindow>("JoinGame");
    ShowInFront(scene.get(), "JoinGame");
    join->hostField->SetText("127.0.0.1:" + std::to_string(port));
    ASSERT_EQ(join->Refresh(scene.get()), S_OK);
    ASSERT_EQ(join->sessions->children.size(), 1u);
    join->sessions->children[0]->selected = true;
    ClickOn("JoinGame", "Ok");
    EXPECT_EQ(RemoteLine(), "#JOINED anna");
    if (std::string(ending) == "leave") {
      remote.Reset();
    } else {
      Send(ending);
    }
    ASSERT_TRUE(WaitUntil([&] { return BoxShows("Session terminated. Connection lost."); }, 20.0));
    EXPECT_EQ(scene->GetLevel(), nullptr);
    CGUIObject* ok = gui->FindWindow<CTarvaneErrorMessage>("CTarvaneErrorMessage")->button;
    Click(ok->x + 5, ok->y + 5);
    Frame();
    EXPECT_TRUE(Shown("MainMenu"));
    ResetRemote();
    Frame();
  }
}

// The other side ends its session mid-game: this player is told and goes back to the menu. This
// player gives up mid-game through the menu: the other side's session ends.
TEST_F(NetworkGameTest, AGameLeftMidwayByEitherSideEndsWithTheMenu) {
  HostAndStart();
  PlayLocal("e4");
  EXPECT_EQ(RemoteLine(), "#e2e4");
  remote.Reset();
  ASSERT_TRUE(WaitUntil([&] { return BoxShows("Session terminated. Connection lost."); }, 20.0));
  CGUIObject* ok = gui->FindWindow<CTarvaneErrorMessage>("CTarvaneErrorMessage")->button;
  Click(ok->x + 5, ok->y + 5);
  Frame();
  EXPECT_TRUE(Shown("MainMenu"));
  EXPECT_EQ(scene->GetLevel(), nullptr);
  ResetRemote();

  HostAndStart();
  ASSERT_NE(LevelBoard(), nullptr);
  PlayLocal("d4");
  EXPECT_EQ(RemoteLine(), "#d2d4");
  ReleaseEscape();
  Frame();
  ASSERT_TRUE(Shown("GameMenu"));
  ClickOn("GameMenu", "Main Menu");
  ClickOn("EndGame", "Yes");
  Frame();
  EXPECT_TRUE(Shown("MainMenu"));
  EXPECT_EQ(RemoteLine(), "#TERMINATE");
  EXPECT_FALSE(game->GetNetworkPeer().IsHosting());
}

TEST(HostText, AHostTextSplitsAtItsLastColon) {
  const struct {
    const char* text;
    bool valid;
    const char* host;
    int port;
  } cases[] = {{"a:1234", true, "a", 1234}, {"a", true, "a", -1},     {"", true, "", -1},
               {"::1", true, ":", 1},       {"a:x", false, "a", -1},  {"h:70000", false, "h", -1},
               {"h:0", false, "h", 0},      {"h:", false, "h", -1},   {"10.0.0.2:65535", true, "10.0.0.2", 65535}};
  for (const auto& c : cases) {
    std::string host;
    int port = -2;
    EXPECT_EQ(SplitHostText(c.text, host, port), c.valid) << c.text;
    EXPECT_EQ(host, c.host) << c.text;
    if (c.valid) {
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
  EXPECT_EQ(ChatLine("##hi #there"), "hi #there");
  EXPECT_EQ(ChatLine("###"), "");
}

TEST_F(NetworkGameTest, APortThatIsNoNumberSearchesNothing) {
  auto* join = gui->FindWindow<CJoinGameWindow>("JoinGame");
  ShowInFront(scene.get(), "JoinGame");
  join->hostField->SetText("127.0.0.1:abc");
  EXPECT_TRUE(FAILED(join->Refresh(scene.get())));
  EXPECT_TRUE(BoxShows("Invalid port number"));
}

}  // namespace
