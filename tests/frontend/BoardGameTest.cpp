// Whole games on the 3D board, with the figure scripts played by a stand-in: the figures must
// stand where the engine's pieces stand after every ply; the console and autoexec battle; a
// search that a new game or the board's end overtakes.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BoardScenarios.h"
#include "chess/ChessEngine.h"
#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/ConsoleCommand.h"

namespace {

TEST_F(BoardTest, WholeGamesKeepEveryFigureOnItsPieceAfterEveryPly) {
  PlayAllGames(*this);
  if (HasFatalFailure()) return;
  // On from the last game's position against the computer.
  PlayAgainstTheComputer(*this, 10);
}

TEST_F(BoardTest, AutomaticBattlePlaysToMateWithOneResultAndOneTornado) { PlayAutomaticBattle(*this); }

TEST_F(BoardTest, TheConsoleWordBattleStartsAnAutomaticBattle) {
  Prelude({"e4"});
  scene->Pause();
  ConsoleCommand command{{"battle"}, false};
  board->OnCommand(scene.get(), kCommandConsole, &command);
  EXPECT_EQ(board->GetGameMode(), kModeBattle);
  EXPECT_FALSE(scene->IsPaused());
  EXPECT_TRUE(CChessRecord::GetMoves().empty());
  ASSERT_TRUE(RunUntil([] { return CChessRecord::GetMoves().size() >= 2; }, 200));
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

// The turn is the engine's at every step of a player's promotion and the computer's reply: the
// board, the engine's side to move and the record never disagree, the promotion window open too.
TEST_F(BoardTest, TheTurnIsTheEnginesThroughAPromotionAndTheComputersReply) {
  Prelude({"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6"});
  board->SetGameModeOnly(kModePlayerWhite);
  CChessRecord::SetDifficulty(9);
  const auto agree = [this](const char* when) {
    const bool engineWhite = chess::gamePosition.sideToMove == chess::kWhite;
    const bool recordWhite = CChessRecord::GetMoves().size() % 2 == 0;
    EXPECT_EQ(board->IsWhiteTurn(), engineWhite) << when;
    EXPECT_EQ(recordWhite, engineWhite) << when;
    return board->IsWhiteTurn() == engineWhite && recordWhite == engineWhite;
  };
  chess::MoveEntry knight;
  ASSERT_TRUE(CChessRecord::ParseLegalMove("g7h8n", knight));
  ASSERT_TRUE(board->GetSelector()->TryMove(scene.get(), Figure("pawn_w7"), 7, 7));
  EXPECT_TRUE(agree("the promotion window open"));
  EXPECT_TRUE(board->IsWhiteTurn()) << "nothing is played before the choice";
  AnswerPromotion(knight);
  EXPECT_TRUE(agree("the knight chosen"));
  ASSERT_EQ(CChessRecord::GetMoves().size(), 9u);
  EXPECT_EQ(CChessRecord::GetMoves().back(), "gxh8=N");
  ASSERT_TRUE(RunUntil([&] {
    return !agree("while the computer replies") ||
           (CChessRecord::GetMoves().size() == 10 && board->IsIdle(scene.get()));
  }));
  EXPECT_TRUE(agree("after the reply"));
  EXPECT_TRUE(board->IsWhiteTurn());
  ExpectFiguresMatchEngine("the reply");
}

TEST_F(BoardTest, SavedGameLoadsBackOntoTheFiguresWithThePromotedPawn) { SaveAndLoadWithPromotion(*this); }

TEST_F(BoardTest, ANewGameOrALoadEndsAFightHalfPlayed) { InterruptAFight(*this); }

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
  // Generous: a loaded machine may keep the worker from a processor for a while.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
  EXPECT_EQ(CChessRecord::GetMoves().size(), 1u);
}

}  // namespace
