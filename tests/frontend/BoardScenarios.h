#pragma once
// Games played on the figures, whoever plays the figures' side: whole games checked against the
// engine after every ply, the special moves' parameters and messages, each promotion, a saved
// game loaded back, and an automatic battle to its end.
#include <string>
#include <vector>

#include "BoardTestUtil.h"
#include "chess/ChessEngine.h"

struct BoardGame {
  const char* name;
  std::vector<const char*> moves;
  const char* result;  // the result message the last move brings, or null
};

inline const std::vector<BoardGame>& BoardGames() {
  static const std::vector<BoardGame> games = {
      {"en passant and both castlings",
       {"e4", "Nf6", "e5", "d5", "exd6", "Qxd6", "d4", "Bf5", "Nc3", "Nc6", "Be3", "O-O-O", "Bd3", "Bxd3", "Qxd3",
        "e6", "Nf3", "h5", "O-O"},
       nullptr},
      {"a promotion by capture whose queen mates",
       {"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6", "gxh8=Q", "Ng8", "Qxg8#"},
       "White wins!"},
      {"captures, checks and castling on both wings",
       {"e4",   "d5",   "exd5", "Qxd5", "Nc3",   "Qa5",  "d4",   "Nf6",  "Nf3",  "Bf5", "Bc4",   "e6",
        "Bd2",  "c6",   "Qe2",  "Bb4",  "O-O-O", "Nbd7", "a3",   "Bxc3", "Bxc3", "Qc7", "d5",    "O-O",
        "dxe6", "Bxe6", "Bxe6", "fxe6", "Qxe6+", "Kh8",  "g4",   "h5",   "g5",   "Ng4", "Rd4",   "b5",
        "Rf4",  "c5",   "Rf7",  "Rxf7", "Qxf7",  "Rf8",  "Qxh5+", "Kg8"},
       nullptr},
  };
  return games;
}

// A new game, as the menu starts one: no fade-out of the game before is left running.
inline void StartNewGame(BoardFixture& t) {
  t.board->ResetFigures();
  t.game->SetFadeOutCountdown(0.0f);
  t.board->messages.clear();
  t.ClearEvents();
}

// A new game with these moves received and played to their end; messages and events from here.
inline void StartNewGameFrom(BoardFixture& t, const std::vector<const char*>& prelude) {
  StartNewGame(t);
  t.Prelude(prelude);
  t.board->messages.clear();
  t.ClearEvents();
}

// Every ply through the selector, each played to its end; the figures match the engine after
// every ply, and a mate shows its result once and raises the tornado once.
inline void PlayGameOnFigures(BoardFixture& t, const BoardGame& game) {
  SCOPED_TRACE(game.name);
  StartNewGame(t);
  ASSERT_TRUE(t.Rest());
  t.ExpectFiguresMatchEngine("the start");
  for (const char* san : game.moves) {
    const std::string ply = san;
    ASSERT_TRUE(t.PlayThroughSelector(ply)) << ply;
    ASSERT_TRUE(t.Rest()) << ply;
    t.Frame();  // at rest: the selector announces the side to move
    t.ExpectFiguresMatchEngine(ply);
    if (::testing::Test::HasFatalFailure()) return;
  }
  std::vector<std::string> results;
  for (const BoardMessage& m : t.board->messages)
    if (m.result) results.push_back(m.text);
  EXPECT_EQ(results, game.result ? std::vector<std::string>{game.result} : std::vector<std::string>{});
  EXPECT_EQ(t.CountEvents("tornado_Start"), game.result ? 1 : 0);
}

inline void PlayAllGames(BoardFixture& t) {
  for (const BoardGame& game : BoardGames()) {
    PlayGameOnFigures(t, game);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The player's moves are the first legal move found; the computer answers at a short think time.
inline void PlayAgainstTheComputer(BoardFixture& t, int plies) {
  t.board->SetGameMode(kModePlayerWhite);
  CChessRecord::SetDifficulty(9);
  for (int ply = 0; ply < plies && CChessRecord::GetResult() == CChessRecord::kGameGoesOn; ++ply) {
    ASSERT_TRUE(t.board->IsWhiteTurn());
    bool moved = false;
    for (int square = 0; square < 64 && !moved; ++square) {
      CChessFigure* figure = t.board->GetFigureAt(square % 8, square / 8);
      if (!figure || figure->GetSide() != 0) continue;
      std::vector<std::pair<int, int>> targets;
      t.board->CollectLegalTargets(figure, targets);
      if (!targets.empty())
        moved = t.board->GetSelector()->TryMove(t.scene.get(), figure, targets[0].first, targets[0].second);
    }
    ASSERT_TRUE(moved);
    ASSERT_TRUE(t.RunUntil([&t] { return t.board->IsWhiteTurn() && t.board->IsIdle(t.scene.get()); },
                           2 * t.RestFrames()) ||
                CChessRecord::GetResult() != CChessRecord::kGameGoesOn);
    t.ExpectFiguresMatchEngine("computer ply " + std::to_string(ply));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

struct FigureParam {
  const char* figure;
  const char* key;
  const char* text;  // null: the number below
  float number = 0.0f;
};

struct SpecialMove {
  const char* name;
  std::vector<const char*> prelude;
  const char* mover;
  const char* text;
  int mode;  // of the mover once the move is handed to it
  std::vector<FigureParam> params;
  std::vector<std::string> messages;
  std::vector<FigureParam> afterScripts;
};

inline const std::vector<SpecialMove>& SpecialMoves() {
  static const std::vector<SpecialMove> moves = {
      {"white king side", {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5"}, "king_w", "e1g1", kFigureWalking,
       {{"rook_w1", "castling", nullptr, 1}, {"rook_w1", "castling_figure", "king_w"}, {"rook_w1", "mode", nullptr, 2}},
       {"King e1g1", "Castling"}, {{"rook_w1", "castling", nullptr, 0}}},
      {"white queen side", {"d4", "d5", "Nc3", "Nc6", "Bf4", "Bf5", "Qd2", "Qd7"}, "king_w", "e1c1", kFigureWalking,
       {{"rook_w0", "castling", nullptr, 1}, {"rook_w0", "castling_figure", "king_w"}}, {"King e1c1", "Castling"},
       {{"rook_w0", "castling", nullptr, 0}}},
      {"black king side", {"e4", "e5", "Nf3", "Nf6", "Bc4", "Bc5", "d3"}, "king_b", "e8g8", kFigureWalking,
       {{"rook_b1", "castling", nullptr, 1}, {"rook_b1", "castling_figure", "king_b"}}, {"King e8g8", "Castling"},
       {{"rook_b1", "castling", nullptr, 0}}},
      {"black queen side", {"d4", "d5", "c4", "Nc6", "Nc3", "Bf5", "Nf3", "Qd7", "e3"}, "king_b", "e8c8",
       kFigureWalking, {{"rook_b0", "castling", nullptr, 1}, {"rook_b0", "castling_figure", "king_b"}},
       {"King e8c8", "Castling"}, {{"rook_b0", "castling", nullptr, 0}}},
      {"white en passant", {"e4", "a6", "e5", "d5"}, "pawn_w4", "e5d6", kFigureAttacking,
       {{"pawn_w4", "enpassant", nullptr, 1}, {"pawn_w4", "target_figure", "pawn_b3"}}, {"Pawn e5d6", "En Passant"},
       {{"pawn_b3", "mode", nullptr, 3}, {"pawn_w4", "enpassant", nullptr, 0}}},
      {"black en passant", {"a3", "e5", "a4", "e4", "d4"}, "pawn_b4", "e4d3", kFigureAttacking,
       {{"pawn_b4", "enpassant", nullptr, 1}, {"pawn_b4", "target_figure", "pawn_w3"}}, {"Pawn e4d3", "En Passant"},
       {{"pawn_w3", "mode", nullptr, 3}, {"pawn_b4", "enpassant", nullptr, 0}}},
      {"capture", {"e4", "d5"}, "pawn_w4", "e4d5", kFigureAttacking, {{"pawn_w4", "target_figure", "pawn_b3"}},
       {"Pawn e4d5"}, {{"pawn_b3", "mode", nullptr, 3}}},
  };
  return moves;
}

inline void ExpectParams(BoardFixture& t, const std::vector<FigureParam>& params, const std::string& name) {
  for (const FigureParam& p : params) {
    CChessFigure* figure = t.Figure(p.figure);
    ASSERT_NE(figure, nullptr) << p.figure;
    if (p.text)
      EXPECT_EQ(figure->GetString(p.key), p.text) << name << ": " << p.figure << " " << p.key;
    else
      EXPECT_EQ(figure->GetNumber(p.key), p.number) << name << ": " << p.figure << " " << p.key;
  }
}

inline void PlaySpecialMoves(BoardFixture& t) {
  for (const SpecialMove& c : SpecialMoves()) {
    SCOPED_TRACE(c.name);
    StartNewGameFrom(t, c.prelude);
    if (::testing::Test::HasFatalFailure()) return;
    CChessFigure* mover = t.Figure(c.mover);
    ASSERT_TRUE(t.board->MoveFigure(mover, c.text));
    EXPECT_EQ(mover->GetMode(), c.mode);
    ExpectParams(t, c.params, c.name);
    EXPECT_EQ(t.board->Texts(), c.messages);
    ASSERT_TRUE(t.Rest());
    ExpectParams(t, c.afterScripts, c.name);
    t.ExpectFiguresMatchEngine(c.name);
  }
}

struct Promotion {
  std::vector<const char*> prelude;
  const char* pawn;
  const char* text;
  const char* piece;
};

inline const std::vector<Promotion>& Promotions() {
  static const std::vector<const char*> white = {"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6"};
  static const std::vector<Promotion> promotions = {
      {white, "pawn_w7", "g7g8q", "queen"},
      {white, "pawn_w7", "g7g8n", "knight"},
      {white, "pawn_w7", "g7g8b", "bishop"},
      {white, "pawn_w7", "g7g8r", "rook"},
      {{"a3", "h5", "a4", "h4", "a5", "h3", "b3", "hxg2", "c3"}, "pawn_b7", "g2h1q", "queen"},  // by capture
  };
  return promotions;
}

// Each piece, received with the prompt off, so played at once; a new game after them shows no
// stale promotion.
inline void PlayEachPromotion(BoardFixture& t) {
  for (const Promotion& c : Promotions()) {
    SCOPED_TRACE(c.text);
    StartNewGameFrom(t, c.prelude);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(t.PlayReceived(c.text));
    CChessFigure* pawn = t.Figure(c.pawn);
    EXPECT_EQ(pawn->GetNumber("promote"), 1.0f);
    EXPECT_EQ(pawn->GetString("promote_piece"), c.piece);
    EXPECT_EQ(t.board->Texts(), (std::vector<std::string>{"Pawn " + std::string(c.text, 4), "Promotion"}));
    ASSERT_TRUE(t.Rest());
    EXPECT_EQ(pawn->GetString("promoted"), c.piece);
    EXPECT_EQ(pawn->GetNumber("promote"), 0.0f);
    t.ExpectFiguresMatchEngine(c.text);
  }
  StartNewGame(t);
  ASSERT_TRUE(t.Rest());
  for (const char* name : {"pawn_w7", "pawn_b7"}) {
    CChessFigure* pawn = t.Figure(name);
    EXPECT_EQ(pawn->GetString("promoted"), "no") << name;
    EXPECT_EQ(pawn->GetString("promote_piece"), "") << name;
    EXPECT_EQ(pawn->GetNumber("promote"), 0.0f) << name;
  }
  t.ExpectFiguresMatchEngine("the new game");
}

// A game with a promoted pawn saved, a new game started, and the saved one loaded back onto the
// figures: hidden and placed again, not killed, and the pawn that stands for the second queen
// promoted by pawn_Promote.
inline void SaveAndLoadWithPromotion(BoardFixture& t) {
  StartNewGameFrom(t, {"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6", "gxh8=Q", "Ng8"});
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(CChessRecord::SavePgn("game.pgn", "arena", 2, 0.5f, 0.0f, 0.0f));

  StartNewGame(t);
  ASSERT_TRUE(t.Rest());
  t.ExpectFiguresMatchEngine("the new game");
  bool blackToMove = true;
  ASSERT_TRUE(CChessRecord::LoadPgnMoves("game.pgn", &blackToMove));
  EXPECT_FALSE(blackToMove);
  t.board->SyncFigures(t.scene.get());
  CChessFigure* promoted = dynamic_cast<CChessFigure*>(t.PromotedObject());
  ASSERT_NE(promoted, nullptr);
  EXPECT_EQ(promoted->GetKind(), kFigurePawn);
  EXPECT_EQ(promoted->GetString("promote_piece"), "queen");
  EXPECT_EQ(promoted->GetString("promoted"), "queen");
  EXPECT_EQ(promoted->GetSquareName(), "h8");
  EXPECT_EQ(t.CountEvents("pawn_Promote"), 1);
  EXPECT_EQ(t.CountEvents("tornado_Off"), 1);
  EXPECT_EQ(t.CountEvents("_Kill"), 0) << "a load hides the figures, it kills none";
  EXPECT_EQ(t.CountEvents("_Reanimate"), 28);
  EXPECT_TRUE(t.board->IsWhiteTurn());
  EXPECT_EQ(t.board->GetSelector()->GetAnnouncement(), -1);
  ASSERT_TRUE(t.Rest());
  for (int i = 0; i < 60; ++i) t.Frame();  // every figure has stood up again
  t.ExpectFiguresMatchEngine("the load");
}

// A new game, or a load, in the middle of a fight: every figure is back at rest where the
// engine's pieces stand, and nothing of the fight goes on.
inline void InterruptAFight(BoardFixture& t) {
  for (bool load : {false, true}) {
    SCOPED_TRACE(load ? "a load" : "a new game");
    StartNewGameFrom(t, {"e4", "d5"});
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(CChessRecord::SavePgn("game.pgn", "arena", 2, 0.5f, 0.0f, 0.0f));
    ASSERT_TRUE(t.PlayReceived("exd5"));
    for (int i = 0; i < 60; ++i) t.Frame();  // three seconds into the fight
    if (load) {
      bool blackToMove = true;
      ASSERT_TRUE(CChessRecord::LoadPgnMoves("game.pgn", &blackToMove));
      t.board->SyncFigures(t.scene.get());
    } else {
      StartNewGame(t);
    }
    ASSERT_TRUE(t.Rest());
    for (int i = 0; i < 60; ++i) t.Frame();  // risen, after a load
    t.ExpectFiguresMatchEngine(load ? "the load" : "the new game");
  }
}

// Two plies from a mate in one: the automatic battle ends with one result and one tornado.
inline void PlayAutomaticBattle(BoardFixture& t) {
  StartNewGameFrom(t, {"f3", "e5", "g4"});
  if (::testing::Test::HasFatalFailure()) return;
  t.board->SetGameMode(kModeBattle);
  t.board->SetBattleLevels(9, 0);
  ASSERT_TRUE(t.RunUntil([] { return CChessRecord::GetResult() != CChessRecord::kGameGoesOn; }, 3 * t.RestFrames()));
  ASSERT_TRUE(t.Rest());
  for (int i = 0; i < 100; ++i) t.Frame();  // well past the next battle second
  EXPECT_EQ(CChessRecord::GetResult(), CChessRecord::kBlackWon);
  EXPECT_EQ(CChessRecord::GetMoves().back().substr(0, 3), "Qh4");
  int results = 0;
  for (const BoardMessage& m : t.board->messages)
    if (m.result) {
      ++results;
      EXPECT_EQ(m.text, "Black wins!");
      EXPECT_EQ(m.seconds, 10.0f);
    }
  EXPECT_EQ(results, 1);
  EXPECT_EQ(t.board->Texts().front(), "Black to move");
  EXPECT_EQ(t.Events(), std::vector<std::string>{"tornado_Start 0"});
  EXPECT_GT(t.game->GetFadeOutCountdown(), 20.0f);
  t.ExpectFiguresMatchEngine("the mate");
}
