#pragma once
// Network play through the game's windows and its line dispatch, against a bare peer on loopback
// that speaks the protocol as the other machine would, and sends what it should not.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>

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
    ASSERT_TRUE(board->GetSelector()->TryMove(scene.get(), board->GetFigureAt(fromFile, fromRank), toFile, toRank))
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
