// Single moves on the figures: the special moves' parameters and messages, and the texts that
// must be refused.
#include "BoardScenarios.h"
#include "chess/ChessEngine.h"
#include "chess/Notation.h"
#include "frontend/CTarvanePromote.h"
#include "gui/CGUIManager.h"

namespace {

// Plays single moves on the figures and checks what each leaves behind in the figures, the move
// record, the board's messages and the console log. Moves come in as a text, as a received move,
// through the selector or from the computer, and each way has its own rules for refusing or
// waiting. Messages and events are cleared before the move under test, so that what is found
// afterwards belongs to that move.
class BoardMoveTest : public BoardTest {
 protected:
  // Counts whole lines equal to the text over all the console holds, so a test that may meet older
  // lines compares the counts before and after.
  long LogCount(const std::string& line) {
    long n = 0;
    for (const std::string& l : scene->GetConsole()->GetLines()) n += l == line;
    return n;
  }
};

TEST_F(BoardMoveTest, SpecialMovesWriteTheirParametersAndMessages) { PlaySpecialMoves(*this); }

TEST_F(BoardMoveTest, EachPromotionIsPlayedAtOnceWhenReceived) { PlayEachPromotion(*this); }

TEST_F(BoardMoveTest, APlayersPromotionWaitsForThePromotionWindow) {
  auto* window = scene->GetGUIManager()->FindWindow<CTarvanePromote>("PromoteWindow");
  ASSERT_NE(window, nullptr);
  Prelude({"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6"});
  board->messages.clear();
  CChessFigure* pawn = Figure("pawn_w7");
  // Column 7, row 7 is h8: the pawn has captured its way to g7 and now takes the rook.
  ASSERT_TRUE(board->GetSelector()->TryMove(scene.get(), pawn, 7, 7));
  EXPECT_TRUE(scene->IsPaused());
  EXPECT_TRUE(window->visible);
  EXPECT_EQ(window->figure, pawn);
  EXPECT_EQ(window->board, board);
  // The move carries a queen before the player has chosen. Until then the pawn stays on g7 and the
  // record keeps the prelude's eight plies.
  EXPECT_EQ(chess::MoveToText(window->move), "g7h8q");
  EXPECT_EQ(pawn->GetMode(), kFigureIdle);
  EXPECT_EQ(pawn->GetSquareName(), "g7");
  EXPECT_EQ(CChessRecord::GetMoves().size(), 8u);
  EXPECT_TRUE(board->messages.empty());
}

TEST_F(BoardMoveTest, APromotedPawnIsNamedAfterThePieceItBecame) {
  Prelude({"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6", "gxh8=Q", "Ng8"});
  board->messages.clear();
  ASSERT_TRUE(PlayReceived("Qxg8"));
  ASSERT_FALSE(board->messages.empty());
  // Only the first message is checked, as this capture also mates and can bring a result message
  // after it.
  EXPECT_EQ(board->messages.front().text, "Queen h8g8");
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
    // A target alone is looked up with the figure's square in front, "e2" + "e4". The refused
    // texts are all longer than two characters, so this count and the one after the move look for
    // the same line.
    const long invalid = LogCount(std::string("Invalid move: ") + (std::string(c.text).size() == 2 ? before + c.text : c.text));
    const bool played = board->MoveFigure(figure, c.text);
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
    // A played figure finishes its walk here, before the next case resets the board.
    ASSERT_TRUE(Rest());
    ExpectFiguresMatchEngine(c.text);
  }
}

TEST_F(BoardMoveTest, AMissingComputerMoveIsLoggedAndIgnored) {
  board->PlayComputerMove(scene.get(), chess::MoveEntry{});
  EXPECT_EQ(LogCount("The computer found no move"), 1);
  ExpectFiguresMatchEngine("no move");
  // A countdown still at zero shows that the missing move started no fade-out.
  EXPECT_EQ(game->GetFadeOutCountdown(), 0.0f);
}

TEST_F(BoardMoveTest, AComputerMoveFromAnEmptySquareEndsTheGame) {
  chess::MoveEntry move;
  ASSERT_TRUE(CChessRecord::ParseLegalMove("e2e4", move));
  // Column 4, row 1 is e2. Only the figure is hidden: the engine keeps its pawn there, so e2e4 is
  // legal for the engine while the board has no figure to move.
  board->GetFigureAt(4, 1)->SetRenderable(false);
  ClearEvents();
  board->PlayComputerMove(scene.get(), move);
  EXPECT_EQ(CountEvents("tornado_Off"), 1) << "the game returned to the menu";
}

}  // namespace
