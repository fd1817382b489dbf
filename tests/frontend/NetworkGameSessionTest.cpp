// A network game from the search to its end: the lines each side sends, and either side leaving.
#include <gtest/gtest.h>


#include "NetworkGameTest.h"

namespace {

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
  auto* status = gui->FindWindow<CGameStatusWindow>("Game Status");
  auto* chat = gui->FindWindow<CChatWindow>("Chat");
  ASSERT_TRUE(WaitUntil([&] { return status->blackTime == 80.0f && chat->GetLineCount() > 0; }, 20.0));
  // A White clock line taken wrongly would show within a few more frames.
  Frames(5);
  // Black's clock is the other machine's; the host's own is its own, whatever comes.
  EXPECT_LT(status->whiteTime, 10.0f);
  EXPECT_FLOAT_EQ(status->blackTime, 80.0f);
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
      {"a word of a newer version", {"#RESIGN", "#DRAW offered", "#e2e9", "#TERMINATE"}, false},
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
    if (std::string(c.name) == "a word of a newer version") {
      EXPECT_TRUE(Logged("A line of a kind this game does not know came from the network: \"RESIGN\""));
      EXPECT_EQ(std::count_if(ConsoleLines().begin(), ConsoleLines().end(),
                              [](const std::string& line) { return line.find("does not know") != std::string::npos; }),
                1) << "the rest are counted";
    }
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

// The next frame a raw link received, its payload; empty when none came within ten seconds.
std::vector<BYTE> receiveFrame(const net::Socket& link) {
  const auto deadline = net::Clock::now() + std::chrono::seconds(10);
  BYTE header[wire::kFrameHeaderBytes];
  if (!net::ReceiveBefore(link, header, sizeof header, deadline)) return {};
  std::vector<BYTE> payload(wire::ReadFrameLength(header));
  if (!payload.empty() && !net::ReceiveBefore(link, payload.data(), payload.size(), deadline)) return {};
  return payload;
}

// A line of ASCII text as the version before put it in a frame: UTF-16 units and their NUL.
std::vector<BYTE> lineBytes(const std::string& text) {
  std::vector<BYTE> bytes;
  for (const char c : text) bytes.insert(bytes.end(), {static_cast<BYTE>(c), 0});
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// A player of the version before reads these lines by their bytes: each kind the host sends goes
// on the wire as that version sent it.
TEST_F(NetworkGameTest, TheHostsLinesGoOnTheWireAsTheVersionBeforeSentThem) {
  Launch();
  const net::Socket link = ConnectFrom("127.0.0.1", port);
  ASSERT_EQ(SayHello(link), S_OK);
  ASSERT_TRUE(SendLine(link, u"#JOINED bob"));
  ASSERT_TRUE(WaitUntil([&] { return LevelBoard() && !NewGame()->IsStarting(); }, 20.0));
  Frame();
  WallFrames(1, 1.0);  // White's first whole second
  PlayLocal("e4");
  Chat()->input->SetText("hi #MAP 3");
  Chat()->Send(scene.get());
  for (const char* line : {"#MAP 0", "#OPPONENT anna", "#WHITETIME 1.000", "#e2e4", "hi #MAP 3"})
    EXPECT_EQ(receiveFrame(link), lineBytes(line)) << line;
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
      ASSERT_TRUE(board->GetSelector()->TryMove(scene.get(), pawn, 4, 4));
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

}  // namespace
