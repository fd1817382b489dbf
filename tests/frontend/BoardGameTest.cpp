// Whole games on the 3D board, with the figure scripts played by a stand-in: the figures must
// stand where the engine's pieces stand after every ply.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BoardTestUtil.h"
#include "chess/ChessEngine.h"
#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/ConsoleCommand.h"

namespace {

// Captures, castling on both wings, checks.
const char* const kGame[] = {"e4", "d5", "exd5", "Qxd5", "Nc3", "Qa5", "d4", "Nf6", "Nf3", "Bf5",
                             "Bc4", "e6", "Bd2", "c6", "Qe2", "Bb4", "O-O-O", "Nbd7", "a3", "Bxc3",
                             "Bxc3", "Qc7", "d5", "O-O", "dxe6", "Bxe6", "Bxe6", "fxe6", "Qxe6+", "Kh8",
                             "g4", "h5", "g5", "Ng4", "Rd4", "b5", "Rf4", "c5", "Rf7", "Rxf7",
                             "Qxf7", "Rf8", "Qxh5+", "Kg8"};

TEST_F(BoardTest, WholeGameKeepsEveryFigureOnItsPieceAfterEveryPly) {
  ExpectFiguresMatchEngine("the start");
  for (const char* san : kGame) {
    const std::string ply = san;
    ASSERT_TRUE(PlayThroughSelector(ply)) << ply;
    ASSERT_TRUE(Rest()) << ply;
    ExpectFiguresMatchEngine(ply);
    if (HasFatalFailure()) return;
  }
  // On to the computer: the player's moves are the first legal move found.
  board->SetGameMode(kModePlayerWhite);
  CChessRecord::SetDifficulty(9);
  for (int ply = 0; ply < 10 && CChessRecord::GetResult() == 2; ++ply) {
    ASSERT_TRUE(board->IsWhiteTurn());
    bool moved = false;
    for (int square = 0; square < 64 && !moved; ++square) {
      CChessFigure* figure = board->GetFigureAt(square % 8, square / 8);
      if (!figure || figure->GetSide() != 0) continue;
      std::vector<std::pair<int, int>> targets;
      board->CollectLegalTargets(figure, targets);
      if (!targets.empty())
        moved = board->GetSelector()->TryMove(scene.get(), board, figure, targets[0].first, targets[0].second);
    }
    ASSERT_TRUE(moved);
    ASSERT_TRUE(RunUntil([this] { return board->IsWhiteTurn() && board->IsIdle(scene.get()); }) ||
                CChessRecord::GetResult() != 2);
    ExpectFiguresMatchEngine("computer ply " + std::to_string(ply));
    if (HasFatalFailure()) return;
  }
}

TEST_F(BoardTest, AutomaticBattlePlaysToMateWithOneResultAndOneTornado) {
  Prelude({"f3", "e5", "g4"});
  board->SetGameMode(kModeBattle);
  board->SetBattleLevels(9, 0);
  board->messages.clear();
  ClearEvents();
  ASSERT_TRUE(RunUntil([this] { return CChessRecord::GetResult() != 2; }, 30.0));
  for (int i = 0; i < 100; ++i) Frame();  // well past the next battle second
  EXPECT_EQ(CChessRecord::GetResult(), 0);
  EXPECT_EQ(CChessRecord::GetMoves().back().substr(0, 3), "Qh4");
  int results = 0;
  for (const BoardMessage& m : board->messages)
    if (m.result) {
      ++results;
      EXPECT_EQ(m.text, "Black wins!");
      EXPECT_EQ(m.seconds, 10.0f);
    }
  EXPECT_EQ(results, 1);
  EXPECT_EQ(board->Texts().front(), "Black to move");
  EXPECT_EQ(Events(), std::vector<std::string>{"tornado_Start 0"});
  EXPECT_GT(game->GetFadeOutCountdown(), 20.0f);
  ExpectFiguresMatchEngine("the mate");
}

TEST_F(BoardTest, TheConsoleWordBattleStartsAnAutomaticBattle) {
  Prelude({"e4"});
  scene->Pause();
  ConsoleCommand command{{"battle"}, false};
  board->OnCommand(scene.get(), kCommandConsole, &command);
  EXPECT_EQ(board->GetGameMode(), kModeBattle);
  EXPECT_FALSE(scene->IsPaused());
  EXPECT_TRUE(CChessRecord::GetMoves().empty());
  ASSERT_TRUE(RunUntil([] { return CChessRecord::GetMoves().size() >= 2; }, 30.0));
  EXPECT_TRUE(board->IsWhiteTurn());
}

// The lines a level author puts in autoexec.cfg: the word "battle" must reach the board the new
// level's script creates, not the level that was current when the file ran.
TEST_F(BoardTest, AutoexecBattleAfterSetLevelStartsTheNewLevelsBoard) {
  board->SetGameModeOnly(kModeTwoPlayers);
  std::filesystem::create_directories("scripts");
  std::ofstream("scripts/duel.lua") << "CreateChessBoard(0, 0, 0, 100)\n";
  std::ofstream("autoexec.cfg") << "load empty level duel\nset level duel\n"
                                   "LookAt(-400, 900, -500, -400, 0, 400, 0)\nbattle\n";
  scene->GetConsole()->ExecFile("autoexec.cfg", false, scene.get());
  EXPECT_EQ(scene->GetLevel(), scene->FindLevel("arena"));
  scene->ProcessLevelRequests();
  ASSERT_EQ(scene->GetLevel(), scene->FindLevel("duel"));
  CChessBoard* started = nullptr;
  for (const CLevel::ObjectEntry& entry : scene->GetLevel()->GetObjects())
    if (auto* found = dynamic_cast<CChessBoard*>(entry.object)) started = found;
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->GetGameMode(), kModeBattle);
  EXPECT_EQ(board->GetGameMode(), kModeTwoPlayers);
  // The camera line ran after the switch as well.
  EXPECT_NEAR(scene->GetMatrix(qorScene::kMatrixCamera).GetTranslation().y, 900.0f, 0.01f);
}

TEST_F(BoardTest, SavedGameLoadsBackOntoTheFiguresWithThePromotedPawn) {
  Prelude({"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6", "gxh8=Q", "Ng8"});
  ASSERT_TRUE(CChessRecord::SavePgn("game.pgn", "arena", 2, 0.5f, 0.0f, 0.0f));

  board->ResetFigures();
  ASSERT_TRUE(Rest());
  ExpectFiguresMatchEngine("the new game");
  ClearEvents();
  bool blackToMove = true;
  ASSERT_TRUE(CChessRecord::LoadPgnMoves("game.pgn", &blackToMove));
  EXPECT_FALSE(blackToMove);
  board->SyncFigures(scene.get());
  // The stand-in would have applied the promotion look by now.
  CChessFigure* promoted = dynamic_cast<CChessFigure*>(PromotedObject());
  ASSERT_NE(promoted, nullptr);
  EXPECT_EQ(promoted->GetKind(), kFigurePawn);
  EXPECT_EQ(promoted->GetString("promote_piece"), "queen");
  EXPECT_EQ(promoted->GetSquareName(), "h8");
  promoted->SetString("promoted", "queen");
  ExpectFiguresMatchEngine("the load", false);
  EXPECT_EQ(CountEvents("pawn_Promote"), 1);
  EXPECT_EQ(CountEvents("tornado_Off"), 1);
  EXPECT_EQ(CountEvents("_Kill"), 0) << "a load hides the figures, it kills none";
  EXPECT_EQ(CountEvents("_Reanimate"), 28);
  EXPECT_TRUE(board->IsWhiteTurn());
  EXPECT_EQ(board->GetSelector()->GetAnnouncement(), -1);
}

TEST_F(BoardTest, NewGameDuringASearchPlaysNoStaleMove) {
  board->SetGameMode(kModePlayerWhite);
  CChessRecord::SetDifficulty(0);
  ASSERT_TRUE(PlayThroughSelector("e4"));
  ASSERT_TRUE(RunUntil([this] { return board->IsBusy(); }));
  board->ResetFigures();
  EXPECT_FALSE(board->IsBusy());
  EXPECT_TRUE(CChessRecord::GetMoves().empty());
  EXPECT_EQ(chess::gamePosition.GetFen(), chess::CChessPosition::kStartFen);
  for (int i = 0; i < 50; ++i) Frame();
  ExpectFiguresMatchEngine("the new game");
  EXPECT_TRUE(CChessRecord::GetMoves().empty());

  // The worker serves the next game.
  CChessRecord::SetDifficulty(9);
  ASSERT_TRUE(PlayThroughSelector("d4"));
  ASSERT_TRUE(RunUntil([this] { return board->IsWhiteTurn() && board->IsIdle(scene.get()); }));
  EXPECT_EQ(CChessRecord::GetMoves().size(), 2u);
  ExpectFiguresMatchEngine("the reply");
}

TEST_F(BoardTest, DestroyingTheBoardDuringASearchReturnsPromptly) {
  board->SetGameMode(kModePlayerWhite);
  CChessRecord::SetDifficulty(0);
  ASSERT_TRUE(PlayThroughSelector("e4"));
  ASSERT_TRUE(RunUntil([this] { return board->IsBusy(); }));
  const auto asked = std::chrono::steady_clock::now();
  scene->GetLevel()->Clear();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1500));
  EXPECT_EQ(CChessRecord::GetMoves().size(), 1u);
}

}  // namespace
