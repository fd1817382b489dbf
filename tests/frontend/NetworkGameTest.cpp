// Network play through the game's windows and its line dispatch, against a bare peer on loopback
// that speaks the protocol as the other machine would, and sends what it should not.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <random>
#include <thread>

#include "../core/HeapInUse.h"
#include "BoardTestUtil.h"
#include "GameTestUtil.h"
#include "LoopbackSession.h"
#include "frontend/CChatWindow.h"
#include "frontend/CChessBoardWindow.h"
#include "frontend/CDragTool.h"
#include "frontend/CGUIBorder.h"
#include "frontend/CNewGameWindow.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CGameStatusWindow.h"
#include "frontend/CNetworkPeer.h"
#include "frontend/CNetworkWindows.h"
#include "frontend/CTarvaneErrorMessage.h"
#include "gui/CGUILabel.h"
#include "platform/dplay8/LogBudget.h"

namespace {

class NetworkGameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    scene->SetSetting("NetBindAddress", "127.0.0.1");
    scene->SetSetting("NetSearchAddress", "127.0.0.1");
    port = RandomTestPort();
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
    WaitUntil([&] { return TakeLine(remote, &line); }, seconds);
    return line;
  }
  // The remote leaves its session, which forgets what the last one left in its queue.
  void ResetRemote() { remote.Reset(); }
  // The next line that is no clock, which the status window sends every second; empty when
  // none comes within ten seconds.
  std::string RemoteLineBesidesClocks() {
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do line = RemoteLine();
    while ((line.rfind("#WHITETIME", 0) == 0 || line.rfind("#DARKTIME", 0) == 0) &&
           std::chrono::steady_clock::now() < until);
    return line;
  }
  void Send(const std::string& line) { ASSERT_EQ(remote.SendText("%s", line.c_str()), S_OK); }
  CTarvaneErrorMessage* Box() { return gui->FindWindow<CTarvaneErrorMessage>("CTarvaneErrorMessage"); }
  bool BoxShows(const std::string& text) { return Box() && Box()->visible && Box()->message->text == text; }
  CHostGameWindow* HostWindow() { return gui->FindWindow<CHostGameWindow>("HostGame"); }
  CJoinGameWindow* JoinWindow() { return gui->FindWindow<CJoinGameWindow>("JoinGame"); }
  CChatWindow* Chat() { return gui->FindWindow<CChatWindow>("Chat"); }
  void OpenJoinWindow() {
    ClickOn("MainMenu", "NETWORK GAME");
    ClickOn("NetworkGame", "Join");
  }
  // The join window lists the remote's session and the player picks it.
  void FindAndPickSession() {
    TypeInto(JoinWindow()->hostField, "127.0.0.1:" + std::to_string(port));
    RefreshUntilListed();
    ClickOn(JoinWindow()->sessions->children[0]);
  }
  // Refresh list, again after "No session was found." while a busy machine's answers are late.
  void RefreshUntilListed() {
    ASSERT_TRUE(WaitUntil([&] {
      HideMessageBox(scene.get());
      ClickOn(JoinWindow()->refreshButton);
      return !JoinWindow()->sessions->children.empty();
    }, 20.0));
    ASSERT_EQ(JoinWindow()->sessions->children.size(), 1u);
  }
  // Back to the menu as after a game, with nothing left of the last session on either side.
  void BackToMenu() {
    game->ReturnToMainMenu(scene.get());
    HideMessageBox(scene.get());
    for (const char* window : {"NetworkGame", "HostGame", "JoinGame"}) ShowWindow(scene.get(), window, false);
    Frame();
    ResetRemote();
  }
  // The game hosts through its windows, under a name the player typed when one is given; the
  // remote joins and the game starts in mode 4.
  void HostAndStart(const char* typedName = nullptr) {
    ClickOn("MainMenu", "NETWORK GAME");
    ClickOn("NetworkGame", "Host");
    if (typedName) TypeInto(HostWindow()->nameField, typedName);
    ClickOn(HostWindow()->launchButton);
    ASSERT_TRUE(BoxShows("Waiting for other player to be connected")) << (Box() ? Box()->message->text : "no box");
    ASSERT_TRUE(FindSession(remote, port));
    ASSERT_EQ(remote.ConnectToSession(0), S_OK);
    Send("#JOINED bob");
    EXPECT_EQ(RemoteLine(), "#MAP 0");
    EXPECT_EQ(RemoteLine(), std::string("#OPPONENT ") + (typedName ? typedName : "anna"));
    ASSERT_TRUE(WaitUntil([&] { return LevelBoard() && !NewGame()->IsStarting(); }, 20.0));
    Frame();
  }
  CNewGameWindow* NewGame() { return gui->FindWindow<CNewGameWindow>("NewGame"); }
  CGameStatusWindow* Status() { return gui->FindWindow<CGameStatusWindow>("Game Status"); }
  // The remote hosts, and the game joins it through its windows and is sent the remote's map.
  void JoinTheRemotesSession() {
    ASSERT_EQ(remote.HostSession("bob/Ruins", 2), S_OK);
    OpenJoinWindow();
    FindAndPickSession();
    ClickOn(JoinWindow()->okButton);
    ASSERT_EQ(RemoteLine(), "#JOINED anna");
    Send("#MAP 3");
  }
  // The same, and the game starts on that map.
  void JoinAndStart() {
    JoinTheRemotesSession();
    ASSERT_TRUE(WaitUntil([&] { return LevelBoard() && !NewGame()->IsStarting(); }, 20.0));
    Frame();
  }
  // The host opens its session through its windows and waits for its opponent.
  void Launch() {
    ClickOn("MainMenu", "NETWORK GAME");
    ClickOn("NetworkGame", "Host");
    ClickOn(HostWindow()->launchButton);
    ASSERT_TRUE(BoxShows("Waiting for other player to be connected")) << (Box() ? Box()->message->text : "no box");
  }
  // The remote joins the session it found and says "#JOINED": the host starts the game.
  void RemoteJoinsAndTheGameStarts() {
    ASSERT_EQ(remote.ConnectToSession(0), S_OK);
    Send("#JOINED bob");
    EXPECT_EQ(RemoteLine(), "#MAP 0");
    ASSERT_TRUE(WaitUntil([&] { return LevelBoard() && !NewGame()->IsStarting(); }, 20.0));
    EXPECT_EQ(LevelBoard()->GetGameMode(), kModeNetwork);
  }
  bool RemoteFindsTheSession() {
    return remote.EnumerateSessions("127.0.0.1", port) == S_OK && remote.GetSession(0) != nullptr;
  }
  const std::deque<std::string>& ConsoleLines() { return scene->GetConsole()->GetLines(); }
  // Whether the line waits in the game's peer for the next frames; the peer keeps what it holds.
  bool Waits(const std::string& line) {
    CNetworkPeer& peer = game->GetNetworkPeer();
    std::deque<NetworkMessage> waiting;
    NetworkMessage message;
    while (peer.TakeMessage(&message)) waiting.push_back(message);
    const bool found = std::any_of(waiting.begin(), waiting.end(), [&](const NetworkMessage& m) { return m.text == line; });
    peer.KeepMessages(std::move(waiting));
    return found;
  }
  // Whether a console line holds the text; of the lines written since the console held `since`
  // lines, when that is given. The newest lines come first, after the edit line.
  bool Logged(const std::string& text, size_t since = 0) {
    const auto& lines = ConsoleLines();
    const size_t fresh = since ? std::min(lines.size(), lines.size() - since + 1) : lines.size();
    return std::any_of(lines.begin(), lines.begin() + static_cast<long>(fresh),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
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

  // A program connects from the addresses in turn for three seconds, doing on each connection
  // what `visit` does, which is true when the host answered as the program meant: the session
  // layer logs within the strangers' budget.
  void ExpectFewLogLinesFromAConnectionLoop(std::initializer_list<const char*> addresses,
                                            const std::function<bool(const net::Socket&)>& visit) {
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    int answered = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
      for (const char* from : addresses)
        if (visit(ConnectFrom(from, port))) ++answered;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_GT(answered, 0);
    EXPECT_LE(std::count(log.begin(), log.end(), '\n'), net::LogBudget::kBurst + 2 * static_cast<long>(seconds) + 4) << log;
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
  // Black's clock is the other machine's; the host's own is its own, whatever comes.
  EXPECT_LT(status->whiteTime, 10.0f);
  EXPECT_FLOAT_EQ(status->blackTime, 80.0f);
  auto* chat = gui->FindWindow<CChatWindow>("Chat");
  ASSERT_TRUE(chat->visible) << "a received line opens the chat";
  ASSERT_EQ(chat->GetLineCount(), 1u);
  auto* received = dynamic_cast<CGUILabel*>(chat->history->children[0]);
  EXPECT_EQ(received->text, "hello from bob");
  EXPECT_EQ(received->textColour, 0xFFFF8080u);
  chat->input->SetText("##MAP 3");
  chat->Send(scene.get());
  EXPECT_EQ(RemoteLineBesidesClocks(), "MAP 3") << "chat never reaches the other side as a command";

  PlayLocal("g4");
  EXPECT_EQ(RemoteLineBesidesClocks(), "#g2g4");
  PlayRemote("d8h4");
  EXPECT_EQ(CChessRecord::GetResult(), CChessRecord::kBlackWon) << "Black mates";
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
  RefreshUntilListed();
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
  // White's clock is the host's; Black's is this machine's own.
  Send("#WHITETIME 42");
  Send("#DARKTIME 500");
  auto* status = gui->FindWindow<CGameStatusWindow>("Game Status");
  ASSERT_TRUE(WaitUntil([&] { return status->whiteTime == 42.0f; }, 10.0));
  EXPECT_LT(status->blackTime, 10.0f);
  PlayLocal("e5");
  EXPECT_EQ(RemoteLineBesidesClocks(), "#e7e5");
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
      {"a clock that is no number", {"#DARKTIME abc", "#DARKTIME", "#DARKTIME 12abc", "#darktime  "}, false},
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
    Send("#DARKTIME 600");
    ASSERT_TRUE(WaitUntil([&] { return Status()->blackTime == 600.0f; }, 10.0));
    const std::vector<std::string> before = CChessRecord::GetMoves();
    const bool whiteTurn = LevelBoard()->IsWhiteTurn();
    for (const std::string& line : c.lines) Send(line);
    // Chat comes in order with the rest: once it shows, the lines before it were handled.
    Send("after");
    ASSERT_TRUE(WaitUntil([&] { return BoxShows("Session terminated. Connection lost.") || Chat()->GetLineCount(); }, 10.0));
    Frames(10);
    EXPECT_EQ(CChessRecord::GetMoves(), before);
    EXPECT_EQ(scene->GetLevel()->GetName(), "sands") << "no new game";
    EXPECT_EQ(LevelBoard()->IsWhiteTurn(), whiteTurn) << "the turn never flips on a refused move";
    EXPECT_LE(Status()->whiteTime, 1e7f);
    EXPECT_EQ(Status()->blackTime, 600.0f) << "Black's clock keeps its last good value";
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
  EXPECT_TRUE(WaitUntil([&] { return BoxShows("Session terminated. Connection lost."); }, 20.0));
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
    ASSERT_TRUE(WaitUntil([&] { return join->Refresh(scene.get()) == S_OK && !join->sessions->children.empty(); }, 20.0));
    HideMessageBox(scene.get());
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
  // Under the message the host still plays White: its board is not turned round.
  EXPECT_FALSE(gui->FindWindow<CChessBoardWindow>("ChessBoard")->IsFromBlackSide(scene.get()));
  // The session is over while the message still shows: nobody finds it any more.
  ASSERT_EQ(remote.EnumerateSessions("127.0.0.1", port), S_OK);
  EXPECT_EQ(remote.GetSession(0), nullptr);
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
  EXPECT_EQ(RemoteLine(), kPlayerLeft);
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

// The player mends the host text where it was typed.
TEST_F(NetworkGameTest, APortThatIsNoNumberSearchesNothingAndKeepsTheJoinWindow) {
  ASSERT_EQ(remote.HostSession("bob/Desert", 2), S_OK);
  OpenJoinWindow();
  TypeInto(JoinWindow()->hostField, "127.0.0.1:abc");
  ClickOn(JoinWindow()->refreshButton);
  EXPECT_TRUE(BoxShows("Invalid port number"));
  ClickOn(Box()->button);
  EXPECT_FALSE(Shown("CTarvaneErrorMessage"));
  ASSERT_TRUE(Shown("JoinGame"));
  FindAndPickSession();
  ClickOn(JoinWindow()->okButton);
  EXPECT_EQ(RemoteLine(), "#JOINED anna");
}

// Whatever the player types as a name, each button stays the button: the windows tell their
// buttons by the controls they keep, never by a caption.
TEST_F(NetworkGameTest, ANameTypedAsAButtonsCaptionLeavesTheButtonWorking) {
  const struct {
    const char* typed;
    bool joining;
    std::function<CGUITextItem*()> button;
    std::function<bool()> done;
  } cases[] = {
      {"Launch", false, [&] { return HostWindow()->launchButton; },
       [&] { return BoxShows("Waiting for other player to be connected"); }},
      {"cancel", false, [&] { return HostWindow()->cancelButton; },
       [&] { return Shown("MainMenu") && !Shown("HostGame"); }},
      {"Refresh List", true, [&] { return JoinWindow()->refreshButton; },
       [&] { return JoinWindow()->sessions->children.size() == 1 || BoxShows("No session was found."); }},
      {"OK", true, [&] { return JoinWindow()->okButton; }, [&] { return RemoteLine() == "#JOINED OK"; }},
      {"Cancel", true, [&] { return JoinWindow()->cancelButton; },
       [&] { return Shown("MainMenu") && !Shown("JoinGame"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ClickOn("MainMenu", "NETWORK GAME");
    ClickOn("NetworkGame", c.joining ? "Join" : "Host");
    TypeInto(c.joining ? JoinWindow()->nameField : HostWindow()->nameField, c.typed);
    if (c.joining) {
      ASSERT_EQ(remote.HostSession("bob/Desert", 2), S_OK);
      TypeInto(JoinWindow()->hostField, "127.0.0.1:" + std::to_string(port));
      if (c.button() == JoinWindow()->okButton) {
        RefreshUntilListed();
        ClickOn(JoinWindow()->sessions->children[0]);
      }
    }
    ClickOn(c.button());
    EXPECT_TRUE(c.done());
    BackToMenu();
  }
}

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

// "#TERMINATE" is no line the other machine sends: as text it ends nothing.
TEST_F(NetworkGameTest, TheTextTerminateFromTheOtherSideIsNoLeaving) {
  HostAndStart();
  Send("#TERMINATE");
  Send("#terminate");
  PlayLocal("e4");
  EXPECT_EQ(RemoteLineBesidesClocks(), "#e2e4");
  PlayRemote("e7e5");
  EXPECT_FALSE(Shown("CTarvaneErrorMessage"));
  EXPECT_EQ(CChessRecord::GetMoves().size(), 2u);
}

// A peer that joins the session and leaves before it says "#JOINED", such as a program that only
// says hello and hangs up, leaves the host waiting for a real opponent, who then gets its game.
TEST_F(NetworkGameTest, ThePlayerWhoLeavesBeforeJoiningLeavesTheHostWaitingForTheNext) {
  ClickOn("MainMenu", "NETWORK GAME");
  ClickOn("NetworkGame", "Host");
  ClickOn("HostGame", "Launch");
  CNetworkPeer stranger;
  ASSERT_EQ(stranger.Init(kQuenmarApplication), S_OK);
  ASSERT_TRUE(FindSession(stranger, port));
  ASSERT_EQ(stranger.ConnectToSession(0), S_OK);
  stranger.Shutdown();
  Frames(10);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Frames(10);
  EXPECT_TRUE(BoxShows("Waiting for other player to be connected"));
  ASSERT_TRUE(FindSession(remote, port)) << "the session is still there to join";
  RemoteJoinsAndTheGameStarts();
}

// The other side leaves while the game starts, on either machine: the player is told and goes
// back to the menu, from where a new network game starts as the first would have.
TEST_F(NetworkGameTest, AnOpponentWhoLeavesWhileTheGameStartsEndsItWithTheMenu) {
  for (const bool hosting : {true, false}) {
    SCOPED_TRACE(hosting ? "the joiner leaves after #MAP" : "the host leaves after #MAP");
    if (hosting) {
      ClickOn("MainMenu", "NETWORK GAME");
      ClickOn("NetworkGame", "Host");
      ClickOn("HostGame", "Launch");
      ASSERT_TRUE(FindSession(remote, port));
      ASSERT_EQ(remote.ConnectToSession(0), S_OK);
      Send("#JOINED bob");
      EXPECT_EQ(RemoteLine(), "#MAP 0");
    } else {
      JoinTheRemotesSession();
      Frame();
    }
    remote.Reset();
    ASSERT_TRUE(WaitUntil([&] { return BoxShows("Session terminated. Connection lost."); }, 20.0));
    Frames(60);  // the start would have ended by now
    EXPECT_FALSE(NewGame()->IsStarting());
    ClickOn(Box()->button);
    Frames(2);
    EXPECT_TRUE(Shown("MainMenu"));
    EXPECT_EQ(scene->GetLevel(), nullptr);
    EXPECT_FALSE(game->GetNetworkPeer().IsHosting());
    ResetRemote();
  }
  HostAndStart();
  EXPECT_EQ(LevelBoard()->GetGameMode(), kModeNetwork);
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

// Each failure says what went wrong in words besides its code; a search where nothing answers
// says that it found nothing. The join window stays for another try.
TEST_F(NetworkGameTest, NetworkFailuresSayWhatTheirCodeMeans) {
  auto failure = [](const char* format, HRESULT code, const char* meaning) {
    char text[256];
    snprintf(text, sizeof text, format, code);
    return std::string(text) + meaning;
  };
  // Hosting where the remote already hosts.
  ASSERT_EQ(remote.HostSession("bob/Desert", 2), S_OK);
  ClickOn("MainMenu", "NETWORK GAME");
  ClickOn("NetworkGame", "Host");
  ClickOn("HostGame", "Launch");
  EXPECT_TRUE(BoxShows(failure("Failed Hosting:  0x%X\n", DPNERR_INVALIDDEVICEADDRESS,
                               "The port may be in use.")))
      << Box()->message->text;
  BackToMenu();

  const struct {
    std::string host;
    std::string shown;
  } searches[] = {
      {"no-such-host.invalid", failure("Failed Enumerating the Sessions:  0x%X\n", DPNERR_INVALIDHOSTADDRESS,
                                       "The host was not found.")},
      {"127.0.0.1:" + std::to_string(port), "No session was found."},
  };
  for (const auto& search : searches) {
    SCOPED_TRACE(search.host);
    OpenJoinWindow();
    TypeInto(JoinWindow()->hostField, search.host);
    ClickOn(JoinWindow()->refreshButton);
    EXPECT_TRUE(BoxShows(search.shown)) << Box()->message->text;
    BackToMenu();
  }

  // A connection from this machine already waits at the host to say hello.
  ASSERT_EQ(remote.HostSession("bob/Desert", 2), S_OK);
  OpenJoinWindow();
  FindAndPickSession();
  net::Socket waiting = ConnectFrom("127.0.0.1", port);
  ClickOn(JoinWindow()->okButton);
  EXPECT_TRUE(BoxShows(failure("Failed Connecting to Host:  0x%x\n", DPNERR_HOSTREJECTEDCONNECTION,
                               "The session is full or busy.")))
      << Box()->message->text;
  BackToMenu();

  // The host goes between the search and the join.
  ASSERT_EQ(remote.HostSession("bob/Desert", 2), S_OK);
  OpenJoinWindow();
  FindAndPickSession();
  remote.Reset();
  ClickOn(JoinWindow()->okButton);
  EXPECT_TRUE(BoxShows(failure("Failed Connecting to Host:  0x%x\n", DPNERR_NOCONNECTION,
                               "The host is gone.")))
      << Box()->message->text;
}

// The name and host the join window shows are the settings; a window never shown, or shown and
// left as it was, writes nothing back over what another window wrote since.
class JoinSettingsTest : public NetworkGameTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    WriteFile("Config.ini", "[OPTIONS]\nPlayerName=anna\nHost=10.0.0.2:2400\n");
    MakeScene();
    MakeDevice(kWidth, kHeight);
    StartGame();
    ASSERT_EQ(remote.Init(kQuenmarApplication), S_OK);
  }
  // The shutdown's last word: every window saves its settings.
  std::string SavedAtShutdown(const char* key) {
    gui->BroadcastSaveSettings(scene.get());
    const std::string file = ReadFile("Config.ini");
    const std::string entry = std::string(key) + "=";
    const size_t at = file.find(entry);
    if (at == std::string::npos) return "(none)";
    return file.substr(at + entry.size(), file.find_first_of("\r\n", at) - at - entry.size());
  }
  // Opens the host window from the main menu and commits the name there with Enter.
  void CommitNameInTheHostWindow(const char* name) {
    ClickOn("MainMenu", "NETWORK GAME");
    ClickOn("NetworkGame", "Host");
    TypeInto(HostWindow()->nameField, name);
    KeyDown(VK_RETURN);
    KeyUp(VK_RETURN);
    Frame();
  }
};

TEST_F(JoinSettingsTest, AJoinWindowNeverShownKeepsTheNameAndHostThroughApplyAndShutdown) {
  EXPECT_EQ(JoinWindow()->nameField->GetText(), "anna");
  EXPECT_EQ(JoinWindow()->hostField->GetText(), "10.0.0.2:2400");
  ClickOn("MainMenu", "OPTIONS");
  ClickOn("CTarvaneOptions", "Apply Changes");
  EXPECT_EQ(SavedAtShutdown("PlayerName"), "anna");
  EXPECT_EQ(SavedAtShutdown("Host"), "10.0.0.2:2400");
}

TEST_F(JoinSettingsTest, ANameCommittedInTheHostWindowOutlivesTheJoinWindowOpenedBefore) {
  OpenJoinWindow();
  ClickOn(JoinWindow()->cancelButton);
  CommitNameInTheHostWindow("bob");
  EXPECT_EQ(SavedAtShutdown("PlayerName"), "bob");
  ClickOn(HostWindow()->cancelButton);
  OpenJoinWindow();
  EXPECT_EQ(JoinWindow()->nameField->GetText(), "bob");
  TypeInto(JoinWindow()->hostField, "chess.example:2302");
  EXPECT_EQ(SavedAtShutdown("Host"), "chess.example:2302") << "what the player typed is kept";
}

// A program that says the session layer's hello and nothing after takes no seat: the session is
// still found, and the host's peer drops the program at its time whether the game's frames run
// or not (the window in the background). A real joiner from the same address gets its game.
TEST_F(NetworkGameTest, AStrangersHelloAndSilenceWhileNoFramesRunLeaveTheSeatToARealJoiner) {
  Launch();
  net::Socket stranger = ConnectFrom("127.0.0.1", port);
  ASSERT_EQ(SayHello(stranger), S_OK);
  const auto hello = std::chrono::steady_clock::now();
  EXPECT_TRUE(FindSession(remote, port)) << "a hello takes no seat";
  ASSERT_TRUE(PollUntil([&] { return IsClosed(stranger); }, 15.0));
  EXPECT_GE(std::chrono::steady_clock::now() - hello, std::chrono::milliseconds(4500));
  ASSERT_TRUE(FindSession(remote, port));
  RemoteJoinsAndTheGameStarts();
  EXPECT_FALSE(Chat()->visible);
}

// Ten programs take the seat in turn, each with a hello and silence until it is dropped, from
// addresses of their own: a real joiner who searches meanwhile finds the session and gets in.
TEST_F(NetworkGameTest, TenStrangersTakingTheSeatInTurnKeepNoRealJoinerOut) {
  Launch();
  std::atomic<bool> stop{false};
  std::atomic<int> greeted{0};
  std::thread strangers([&] {
    for (int i = 0; i < 10 && !stop; ++i) {
      net::Socket stranger = ConnectFrom(("127.0.0." + std::to_string(2 + i)).c_str(), port);
      if (SayHello(stranger) != S_OK) continue;
      ++greeted;
      while (!stop && !IsClosed(stranger)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ASSERT_TRUE(WaitUntil([&] { return greeted > 0; }, 10.0));
  EXPECT_TRUE(WaitUntil([&] { return RemoteFindsTheSession(); }, 20.0));
  stop = true;
  strangers.join();
  RemoteJoinsAndTheGameStarts();
}

// A program that says hello and hangs up as fast as it can, from two addresses while no frames
// run: the log gets a few lines, the game's peer holds nothing for the frames to come, and the
// host still takes a real joiner.
TEST_F(NetworkGameTest, AHelloAndCloseLoopLeavesTheLogAndTheGameBounded) {
  Launch();
  ExpectFewLogLinesFromAConnectionLoop({"127.0.0.2", "127.0.0.3"}, [](const net::Socket& link) { return SayHello(link) == S_OK; });
  NetworkMessage message;
  EXPECT_FALSE(game->GetNetworkPeer().TakeMessage(&message)) << message.text;
  ASSERT_TRUE(FindSession(remote, port));
  RemoteJoinsAndTheGameStarts();
}

// A program names itself, is seated and leaves while no frames run, then comes back over and
// over saying "#JOINED" while its leaving waits for the game: each time the host turns it away
// within the strangers' budget of log lines, and nothing more waits for the game.
TEST_F(NetworkGameTest, AJoinAndLeaveLoopWhileNoFramesRunLeavesTheLogAndTheGameBounded) {
  Launch();
  CNetworkPeer& peer = game->GetNetworkPeer();
  {
    net::Socket first = ConnectFrom("127.0.0.2", port);
    ASSERT_EQ(SayHello(first), S_OK);
    ASSERT_TRUE(SendLine(first, u"#JOINED first"));
    ASSERT_TRUE(PollUntil([&] { return peer.GetRemotePlayer() != 0; }));
  }
  ASSERT_TRUE(PollUntil([&] { return peer.GetRemotePlayer() == 0; }));
  ExpectFewLogLinesFromAConnectionLoop({"127.0.0.3", "127.0.0.4"}, [](const net::Socket& link) {
    return SayHello(link) == S_OK && SendLine(link, u"#JOINED again") && PollUntil([&] { return IsClosed(link); });
  });
  EXPECT_EQ(WaitForLines(peer, 3, 0.5), (std::vector<std::string>{"#JOINED first", kPlayerLeft}));
}

// What a program says after its hello, before any "#JOINED", reaches no screen of the host: the
// chat stays closed over the waiting message, while the program waits and after it is dropped.
TEST_F(NetworkGameTest, AStrangersChatIsNeverShown) {
  Launch();
  net::Socket stranger = ConnectFrom("127.0.0.2", port);
  ASSERT_EQ(SayHello(stranger), S_OK);
  for (const char16_t* line : {u"hi", u"buy gold at example.invalid", u"#MAP 3"}) ASSERT_TRUE(SendLine(stranger, line));
  ASSERT_TRUE(WaitUntil([&] { return IsClosed(stranger); }, 15.0));
  Frames(10);
  EXPECT_FALSE(Chat()->visible);
  EXPECT_EQ(Chat()->GetLineCount(), 0u);
  EXPECT_TRUE(BoxShows("Waiting for other player to be connected"));
  EXPECT_EQ(scene->GetLevel(), nullptr);
}

// A joiner whose "#JOINED" comes four and a half seconds after its hello, with the frame that
// takes it late (the window was in the background), gets its game.
TEST_F(NetworkGameTest, AJoinedSentInTimeIsAcceptedHoweverLateTheFrameThatTakesIt) {
  Launch();
  net::Socket joiner = ConnectFrom("127.0.0.1", port);
  ASSERT_EQ(SayHello(joiner), S_OK);
  const auto hello = std::chrono::steady_clock::now();
  Frames(5);
  std::this_thread::sleep_until(hello + std::chrono::milliseconds(4500));
  ASSERT_TRUE(SendLine(joiner, u"#JOINED eve"));
  std::this_thread::sleep_until(hello + std::chrono::milliseconds(5500));
  ASSERT_TRUE(WaitUntil([&] { return LevelBoard() && !NewGame()->IsStarting(); }, 20.0));
  EXPECT_EQ(LevelBoard()->GetGameMode(), kModeNetwork);
}

// An honest opponent thinks for twenty minutes while this window is in the background: its
// clock line comes each second and only the latest waits, so the game goes on with it.
TEST_F(NetworkGameTest, TwelveHundredClockLinesWhileNoFramesRunLeaveTheGameOnWithTheLatest) {
  HostAndStart();
  PlayLocal("e4");
  EXPECT_EQ(RemoteLineBesidesClocks(), "#e2e4");
  for (int second = 1; second <= 1200; ++second) ASSERT_EQ(remote.SendText("#DARKTIME %d.000", second), S_OK);
  ASSERT_TRUE(PollUntil([&] { return Waits("#DARKTIME 1200.000"); }));
  PlayRemote("e7e5");
  EXPECT_FALSE(Shown("CTarvaneErrorMessage"));
  EXPECT_EQ(Status()->blackTime, 1200.0f);
  PlayLocal("Nf3");
  EXPECT_EQ(RemoteLineBesidesClocks(), "#g1f3");
}

// The in-game menu stops no clock of a network game: the other machine's game goes on. The
// player's own clock runs and is sent while the menu is open, and so the other machine's shows it.
TEST_F(NetworkGameTest, ThePlayersClockRunsAndIsSentWhileTheMenuIsOpen) {
  HostAndStart();
  ReleaseEscape();
  Frame();
  ASSERT_TRUE(Shown("GameMenu"));
  ASSERT_TRUE(scene->IsPaused());
  const float opened = Status()->whiteTime;
  std::string clock;
  ASSERT_TRUE(WaitUntil([&] { return TakeLine(remote, &clock) && clock.rfind("#WHITETIME", 0) == 0 &&
                                     std::stof(clock.substr(11)) >= opened + 1.0f; }, 20.0));
  EXPECT_GE(Status()->whiteTime, opened + 1.0f);
  ClickOn("GameMenu", "Continue");
}

// The host moves and chats while this machine still builds its arena: the move waits for the
// board and is played once it stands, the line is shown in the game's chat.
TEST_F(NetworkGameTest, AHostsMoveAndChatSentBeforeTheJoinersBoardExistsArePlayedAndShownOnceItDoes) {
  JoinTheRemotesSession();
  Send("#OPPONENT bob");
  Send("#e2e4");
  Send("good luck");
  ASSERT_TRUE(WaitUntil([&] { return LevelBoard() && !NewGame()->IsStarting(); }, 20.0));
  ASSERT_TRUE(WaitUntil([&] { return CChessRecord::GetMoves().size() == 1; }, 10.0));
  Rest();
  EXPECT_NE(LevelBoard()->GetFigureOnSquare("e4"), nullptr);
  EXPECT_FALSE(LevelBoard()->IsWhiteTurn());
  ASSERT_EQ(Chat()->GetLineCount(), 1u);
  EXPECT_EQ(dynamic_cast<CGUILabel*>(Chat()->history->children[0])->text, "good luck");
  PlayLocal("e5");
  EXPECT_EQ(RemoteLineBesidesClocks(), "#e7e5");
}

// Refused lines reach the console once a session, cut and without their line breaks; fifty
// thousand of them hold neither the console nor memory, and end no game, since only the latest
// clock of each side waits.
TEST_F(NetworkGameTest, FiftyThousandRefusedClockLinesLeaveTheConsoleAndMemoryBounded) {
  HostAndStart();
  const std::string refused = "#DARKTIME nan" + std::string(490, '\n');
  const size_t linesBefore = ConsoleLines().size();
  for (int i = 0; i < 100; ++i) Send(refused);
  ASSERT_TRUE(WaitUntil([&] { return ConsoleLines().size() > linesBefore; }, 10.0));
  Frames(20);
  EXPECT_EQ(ConsoleLines().size(), linesBefore + 1);
  EXPECT_EQ(ConsoleLines()[1], "A clock line from the network was refused: \"nan\"; more of them are counted");
  EXPECT_FALSE(Shown("CTarvaneErrorMessage")) << "refused clocks end no game";

  const size_t heapBefore = HeapInUse();
  for (int i = 0; i < 50000; ++i) {
    remote.SendText("%s", refused.c_str());
    if (i % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Send("all sent");
  // All of it here, unless the remote's own peer gave the link up, this side taking it slower
  // than it was sent.
  ASSERT_TRUE(PollUntil([&] { return Waits("all sent") || !game->GetNetworkPeer().GetRemotePlayer(); }, 60.0));
  Frames(40);
  // The frames' own allocations come and go by some tens of megabytes; the flood is 50 MB and
  // would be kept many times over.
  EXPECT_LT(HeapInUse(), heapBefore + 64 * 1024 * 1024);
  EXPECT_FALSE(Logged("sends more than the game takes")) << "clock lines are no flood";
  EXPECT_LE(ConsoleLines().size(), linesBefore + 3);
}

// A move the host sent just before it left is played, whether the figures were at rest or still
// moving, and only then is the player told that the host has gone: the side this machine plays
// is the one it took at the start, though its peer has become the host since.
TEST_F(NetworkGameTest, AMoveTheHostSentJustBeforeLeavingIsPlayedBeforeTheSessionEnds) {
  for (const bool figuresMoving : {false, true}) {
    SCOPED_TRACE(figuresMoving ? "the figures still move" : "the figures rest");
    const size_t logged = ConsoleLines().size();
    JoinAndStart();
    PlayRemote("e2e4");
    CChessBoard* board = LevelBoard();
    if (figuresMoving) {
      CChessFigure* pawn = board->GetFigureAt(4, 6);
      ASSERT_TRUE(board->GetSelector()->TryMove(scene.get(), board, pawn, 4, 4));
      ASSERT_EQ(RemoteLineBesidesClocks(), "#e7e5");
      ASSERT_FALSE(board->IsIdle(scene.get()));
    } else {
      PlayLocal("e5");
      ASSERT_EQ(RemoteLineBesidesClocks(), "#e7e5");
    }
    Send("#d2d4");
    remote.Reset();
    CNetworkPeer& peer = game->GetNetworkPeer();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!peer.IsHosting() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(peer.IsHosting()) << "the peer took the host's role before the game saw the lines";
    Frame();
    if (figuresMoving) Rest();
    ASSERT_TRUE(WaitUntil([&] { return BoxShows("Session terminated. Connection lost."); }, 10.0));
    EXPECT_EQ(CChessRecord::GetMoves().size(), 3u);
    EXPECT_NE(board->GetFigureOnSquare("d4"), nullptr);
    EXPECT_TRUE(Logged("Network game ended: the opponent left", logged));
    EXPECT_FALSE(Logged("not its turn", logged));
    BackToMenu();
  }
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

// A machine that answers a search with twenty thousand sessions: the join window lists a few
// hundred of them.
TEST_F(NetworkGameTest, AHostAnsweringWithTwentyThousandSessionsIsListedWithAFewHundred) {
  ForgedHost host(port, [&](uint64_t token) {
    std::vector<wire::EnumResponse> answers;
    for (uint32_t i = 0; i < 20000; ++i) {
      const GUID instance = {i, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
      answers.push_back({kQuenmarApplication, instance, token, 0, 2, 1, static_cast<uint16_t>(port), u"flood/Desert"});
    }
    return answers;
  });
  OpenJoinWindow();
  TypeInto(JoinWindow()->hostField, "127.0.0.1:" + std::to_string(port));
  ClickOn(JoinWindow()->refreshButton);
  const size_t listed = JoinWindow()->sessions->children.size();
  EXPECT_GT(listed, 0u);
  EXPECT_LE(listed, CNetworkPeer::kListedSessions);
}

TEST_F(JoinSettingsTest, TheHostsNameTypedWithoutEnterIsKeptByLaunchAndAtShutdown) {
  scene->SetSetting("NetBindAddress", "127.0.0.1");
  scene->SetSetting("NetPort", std::to_string(RandomTestPort()));
  for (const bool launch : {false, true}) {
    SCOPED_TRACE(launch ? "launched" : "cancelled");
    const std::string name = launch ? "dora" : "emil";
    ClickOn("MainMenu", "NETWORK GAME");
    ClickOn("NetworkGame", "Host");
    TypeInto(HostWindow()->nameField, name);
    ClickOn(launch ? HostWindow()->launchButton : HostWindow()->cancelButton);
    if (launch) {
      EXPECT_EQ(scene->GetSetting("PlayerName"), name) << "the session's name is the player's";
      game->ReturnToMainMenu(scene.get());
      HideMessageBox(scene.get());
      Frame();
    }
    EXPECT_EQ(SavedAtShutdown("PlayerName"), name);
  }
  OpenJoinWindow();
  EXPECT_EQ(JoinWindow()->nameField->GetText(), "dora");
}

// Bob typed into the join window and left there is older than Carl, committed in the host window.
TEST_F(JoinSettingsTest, TheNameLastCommittedIsKeptOverOneLeftTypedInTheOtherWindow) {
  OpenJoinWindow();
  TypeInto(JoinWindow()->nameField, "bob");
  ClickOn(JoinWindow()->cancelButton);
  CommitNameInTheHostWindow("carl");
  ClickOn(HostWindow()->cancelButton);
  EXPECT_EQ(SavedAtShutdown("PlayerName"), "carl");
}

}  // namespace

