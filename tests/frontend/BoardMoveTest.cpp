// Single moves on the figures: the special moves' parameters and messages, and the texts that
// must be refused.
#include <initializer_list>

#include "BoardTestUtil.h"
#include "chess/ChessEngine.h"
#include "frontend/CTarvanePromote.h"
#include "gui/CGUIManager.h"

namespace {

struct Param {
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
  std::vector<Param> params;
  std::vector<std::string> messages;
  std::vector<Param> afterScripts;
};

const SpecialMove kSpecialMoves[] = {
    {"white king side", {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5"}, "king_w", "e1g1", kFigureWalking,
     {{"rook_w1", "castling", nullptr, 1}, {"rook_w1", "castling_figure", "king_w"}, {"rook_w1", "mode", nullptr, 2}},
     {"King e1g1", "Castling"}, {}},
    {"white queen side", {"d4", "d5", "Nc3", "Nc6", "Bf4", "Bf5", "Qd2", "Qd7"}, "king_w", "e1c1", kFigureWalking,
     {{"rook_w0", "castling", nullptr, 1}, {"rook_w0", "castling_figure", "king_w"}}, {"King e1c1", "Castling"}, {}},
    {"black king side", {"e4", "e5", "Nf3", "Nf6", "Bc4", "Bc5", "d3"}, "king_b", "e8g8", kFigureWalking,
     {{"rook_b1", "castling", nullptr, 1}, {"rook_b1", "castling_figure", "king_b"}}, {"King e8g8", "Castling"}, {}},
    {"black queen side", {"d4", "d5", "c4", "Nc6", "Nc3", "Bf5", "Nf3", "Qd7", "e3"}, "king_b", "e8c8", kFigureWalking,
     {{"rook_b0", "castling", nullptr, 1}, {"rook_b0", "castling_figure", "king_b"}}, {"King e8c8", "Castling"}, {}},
    {"white en passant", {"e4", "a6", "e5", "d5"}, "pawn_w4", "e5d6", kFigureAttacking,
     {{"pawn_w4", "enpassant", nullptr, 1}, {"pawn_w4", "target_figure", "pawn_b3"}}, {"Pawn e5d6", "En Passant"},
     {{"pawn_b3", "mode", nullptr, 3}}},
    {"black en passant", {"a3", "e5", "a4", "e4", "d4"}, "pawn_b4", "e4d3", kFigureAttacking,
     {{"pawn_b4", "enpassant", nullptr, 1}, {"pawn_b4", "target_figure", "pawn_w3"}}, {"Pawn e4d3", "En Passant"},
     {{"pawn_w3", "mode", nullptr, 3}}},
    {"capture", {"e4", "d5"}, "pawn_w4", "e4d5", kFigureAttacking, {{"pawn_w4", "target_figure", "pawn_b3"}},
     {"Pawn e4d5"}, {{"pawn_b3", "mode", nullptr, 3}}},
};

const char* const kPromotionPrelude[] = {"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6"};

class BoardMoveTest : public BoardTest {
 protected:
  void ExpectParams(const std::vector<Param>& params, const std::string& name) {
    for (const Param& p : params) {
      CChessFigure* figure = Figure(p.figure);
      ASSERT_NE(figure, nullptr) << p.figure;
      if (p.text)
        EXPECT_EQ(figure->GetString(p.key), p.text) << name << ": " << p.figure << " " << p.key;
      else
        EXPECT_EQ(figure->GetNumber(p.key), p.number) << name << ": " << p.figure << " " << p.key;
    }
  }
  long LogCount(const std::string& line) {
    long n = 0;
    for (const std::string& l : scene->GetConsole()->GetLines()) n += l == line;
    return n;
  }
};

TEST_F(BoardMoveTest, SpecialMovesWriteTheirParametersAndMessages) {
  for (const SpecialMove& c : kSpecialMoves) {
    board->ResetFigures();
    for (const char* ply : c.prelude) {
      ASSERT_TRUE(PlayReceived(ply)) << c.name << " " << ply;
      ASSERT_TRUE(Rest()) << c.name;
    }
    board->messages.clear();
    CChessFigure* mover = Figure(c.mover);
    ASSERT_TRUE(board->MoveFigure(mover, c.text, true, nullptr)) << c.name;
    board->SetWhiteTurn(!board->IsWhiteTurn());
    EXPECT_EQ(mover->GetMode(), c.mode) << c.name;
    ExpectParams(c.params, c.name);
    EXPECT_EQ(board->Texts(), c.messages) << c.name;
    ASSERT_TRUE(Rest()) << c.name;
    ExpectParams(c.afterScripts, c.name);
    ExpectFiguresMatchEngine(c.name);
  }
}

TEST_F(BoardMoveTest, EachPromotionIsPlayedAtOnceWhenReceived) {
  for (const char* piece : {"queen", "knight", "bishop", "rook"}) {
    board->ResetFigures();
    for (const char* ply : kPromotionPrelude) {
      ASSERT_TRUE(PlayReceived(ply));
      ASSERT_TRUE(Rest());
    }
    board->messages.clear();
    const std::string text = std::string("g7g8") + (piece[0] == 'k' ? 'n' : piece[0]);
    ASSERT_TRUE(PlayReceived(text)) << piece;
    CChessFigure* pawn = Figure("pawn_w7");
    EXPECT_EQ(pawn->GetNumber("promote"), 1.0f) << piece;
    EXPECT_EQ(pawn->GetString("promote_piece"), piece);
    EXPECT_EQ(board->Texts(), (std::vector<std::string>{"Pawn g7g8", "Promotion"})) << piece;
    ASSERT_TRUE(Rest());
    EXPECT_EQ(pawn->GetString("promoted"), piece);
    ExpectFiguresMatchEngine(text);
  }
  // A new game shows no stale promotion.
  board->ResetFigures();
  CChessFigure* pawn = Figure("pawn_w7");
  EXPECT_EQ(pawn->GetString("promoted"), "no");
  EXPECT_EQ(pawn->GetString("promote_piece"), "");
  EXPECT_EQ(pawn->GetNumber("promote"), 0.0f);
}

TEST_F(BoardMoveTest, APlayersPromotionWaitsForThePromotionWindow) {
  auto* window = new CTarvanePromote();
  scene->GetGUIManager()->AddWindow(window);
  Prelude({"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6"});
  board->messages.clear();
  CChessFigure* pawn = Figure("pawn_w7");
  ASSERT_TRUE(board->GetSelector()->TryMove(scene.get(), board, pawn, 7, 7));
  EXPECT_TRUE(scene->IsPaused());
  EXPECT_TRUE(window->visible);
  EXPECT_EQ(window->figure, pawn);
  EXPECT_EQ(window->board, board);
  EXPECT_EQ(window->moveText, "g7h8");
  EXPECT_EQ(chess::MovePromotion(window->move.move), chess::kQueen);
  EXPECT_EQ(pawn->GetMode(), kFigureIdle);
  EXPECT_EQ(pawn->GetSquareName(), "g7");
  EXPECT_EQ(CChessRecord::GetMoves().size(), 8u);
  EXPECT_TRUE(board->messages.empty());
}

TEST_F(BoardMoveTest, TextsAreReadThroughTheParsedMove) {
  struct Case {
    const char* figure;
    const char* text;
    const char* square;  // where the figure goes; null: refused
  };
  const Case cases[] = {
      {"pawn_w4", "e4", "e4"},        // the target alone
      {"knight_w1", "Nf3", "f3"},     // SAN
      {"pawn_w3", "e2e4", nullptr},   // another figure's move
      {"pawn_w0", "Nf3", nullptr},    // SAN of another figure
      {"pawn_w4", "e2e5", nullptr},   // illegal
  };
  for (const Case& c : cases) {
    board->ResetFigures();
    board->messages.clear();
    CChessFigure* figure = Figure(c.figure);
    const std::string before = figure->GetSquareName();
    const long invalid = LogCount(std::string("Invalid move: ") + (std::string(c.text).size() == 2 ? before + c.text : c.text));
    const bool played = board->MoveFigure(figure, c.text, true, nullptr);
    EXPECT_EQ(played, c.square != nullptr) << c.text;
    if (c.square) {
      EXPECT_EQ(figure->GetSquareName(), c.square) << c.text;
      EXPECT_EQ(CChessRecord::GetMoves().size(), 1u) << c.text;
      EXPECT_EQ(board->messages.size(), 1u) << c.text;
    } else {
      EXPECT_EQ(figure->GetSquareName(), before) << c.text;
      EXPECT_EQ(figure->GetMode(), kFigureIdle) << c.text;
      EXPECT_TRUE(CChessRecord::GetMoves().empty()) << c.text;
      EXPECT_TRUE(board->messages.empty()) << c.text;
      EXPECT_EQ(LogCount(std::string("Invalid move: ") + c.text), invalid + 1) << c.text;
    }
    ASSERT_TRUE(Rest());
    ExpectFiguresMatchEngine(c.text);
  }
}

TEST_F(BoardMoveTest, AMissingComputerMoveIsLoggedAndIgnored) {
  board->PlayComputerMove(scene.get(), chess::MoveEntry{});
  EXPECT_EQ(LogCount("The computer found no move"), 1);
  ExpectFiguresMatchEngine("no move");
  EXPECT_EQ(game->GetFadeOutCountdown(), 0.0f);
}

TEST_F(BoardMoveTest, AComputerMoveFromAnEmptySquareEndsTheGame) {
  chess::MoveEntry move;
  ASSERT_TRUE(CChessRecord::ParseLegalMove("e2e4", move));
  board->GetFigureAt(4, 1)->SetRenderable(false);
  ClearEvents();
  board->PlayComputerMove(scene.get(), move);
  EXPECT_EQ(CountEvents("tornado_Off"), 1) << "the game returned to the menu";
}

}  // namespace
