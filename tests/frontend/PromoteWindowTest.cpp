// "PromoteWindow" reached from the 2D board: each piece for either side, played on the figures,
// in the engine and on the 2D board; one line to the peer in a network game; a click beside the
// pieces changes nothing, and a board that went leaves nothing to play.
#include "BoardScenarios.h"
#include "BoardWindowTestUtil.h"
#include "gui/CGUIManager.h"
#include "LoopbackSession.h"
#include "chess/ChessEngine.h"
#include "chess/Notation.h"
#include "frontend/CTarvanePromote.h"

namespace {

// Bits 16 to 18 of a move word hold the promotion piece: a knight, code 2, gives 0x20000.
constexpr chess::MoveWord kPromotionBits = 0x7u << 16;

class PromoteWindowTest : public BoardWindowTest {
 public:
  // The base class must run first, as it sets up the scene in which the window is looked up.
  void SetUp() override {
    BoardWindowTest::SetUp();
    promote = scene->GetGUIManager()->FindWindow<CTarvanePromote>("PromoteWindow");
    ASSERT_NE(promote, nullptr);
  }
  // The pawn on its square dragged to the promotion square on the 2D board.
  void DragToPromotion(int fromFile, int fromRank, int toFile, int toRank) {
    // Files and ranks count from zero, so (6, 6) to (6, 7) is g7 to g8.
    Drag(SquareCentre(fromFile, fromRank), SquareCentre(toFile, toRank));
  }
  // Where the player sees it: the window lays its pieces out when drawn.
  void ClickPiece(const char* name) {
    RenderGUI();
    CGUIObject* button = promote->FindByName(name);
    ASSERT_NE(button, nullptr) << name;
    LeftClick(Centre(*button));
  }

  // Belongs to the GUI manager; the fixture merely points to it.
  CTarvanePromote* promote = nullptr;
};

TEST_F(PromoteWindowTest, EachPieceIsPlayedForEitherSide) {
  // Eight half-moves that bring White's h-pawn to g7 and clear g8, as the knight leaves for f6.
  // White is to move.
  const std::vector<const char*> white = {"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6"};
  // Nine half-moves, so Black is to move, with a pawn on g2 that can take the rook on h1.
  const std::vector<const char*> black = {"a3", "h5", "a4", "h4", "a5", "h3", "b3", "hxg2", "c3"};
  struct Piece {
    const char* button;
    char letter;
    int code, kind;
  };
  // Each piece in its four forms: the button's name, the letter in the move text, the code in the
  // move word and the kind shown by the figures.
  const Piece pieces[] = {{"QUEENPROMOTE", 'q', 5, kFigureQueen},
                          {"KNIGHTPROMOTE", 'n', 2, kFigureKnight},
                          {"ROOKPROMOTE", 'r', 4, kFigureRook},
                          {"BISHOPPROMOTE", 'b', 3, kFigureBishop}};
  for (const bool whitePromotes : {true, false})
    for (const Piece& piece : pieces) {
      SCOPED_TRACE(std::string(whitePromotes ? "White " : "Black ") + piece.button);
      // Every one of the eight rounds starts a new game, so no promotion builds on the one before.
      StartNewGameFrom(*this, whitePromotes ? white : black);
      window->UpdateFigurePositions(scene.get());
      const char* from = whitePromotes ? "g7" : "g2";
      const char* to = whitePromotes ? "g8" : "h1";
      CChessFigure* pawn = board->GetFigureOnSquare(from);
      ASSERT_NE(pawn, nullptr);
      DragToPromotion(from[0] - 'a', from[1] - '1', to[0] - 'a', to[1] - '1');
      ASSERT_TRUE(promote->visible);
      ASSERT_TRUE(scene->IsPaused());
      // Kept from before the choice, to show afterwards that choosing a piece changes the
      // promotion bits and leaves the squares alone.
      const chess::MoveWord parsed = promote->move.move;

      ClickPiece(piece.button);
      EXPECT_FALSE(promote->visible);
      EXPECT_FALSE(scene->IsPaused());
      // The engine's last move is read from its undo stack. For White and a queen the text is
      // "g7g8q".
      EXPECT_EQ(chess::MoveToText({0, chess::gamePosition.undoStack.back().move}), std::string(from) + to + piece.letter)
          << "the move the engine made";
      EXPECT_EQ((promote->move.move & kPromotionBits) >> 16, static_cast<chess::MoveWord>(piece.code));
      // Bits 24 and up are masked out of the expected value only, so they must be clear in the
      // move after the choice.
      EXPECT_EQ(promote->move.move & ~kPromotionBits, parsed & ~kPromotionBits & 0x00FFFFFFu);
      EXPECT_EQ(pawn->GetSquareName(), to);
      const POINT square = SquareCentre(to[0] - 'a', to[1] - '1');
      const SquareLook promoted{piece.kind, whitePromotes ? 0 : 1};
      // Black's promotion takes a rook, which stands on the square until the fight is over.
      if (whitePromotes) {
        EXPECT_EQ(LookAt(RenderGUI(), square), promoted) << "the 2D board shows the piece at once";
      }
      // The figures have to finish moving before the board, the engine and the 2D view can be
      // compared.
      ASSERT_TRUE(Rest());
      EXPECT_EQ(LookAt(RenderGUI(), square), promoted);
      EXPECT_EQ(CChessRecord::GetPieceKind(to[0] - 'a', to[1] - '1'), chess::MovePromotion(promote->move.move));
      EXPECT_EQ(pawn->GetPromotedKind(), piece.kind);
      ExpectFiguresMatchEngine(piece.button);
    }
}

TEST_F(PromoteWindowTest, ANetworkGameSendsThePromotionOnce) {
  CNetworkPeer joiner;
  OpenLoopbackSession(*scene, game->GetNetworkPeer(), joiner, true);
  // An ASSERT that fails inside the helper leaves only the helper, so the test has to stop here
  // itself.
  if (HasFatalFailure()) return;
  Prelude({"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6"});
  // The opening moves are played before the game becomes a network game, so they are not among the
  // lines the joiner is expected to get.
  board->SetGameModeOnly(kModeNetwork);
  game->TakeNetworkSide();
  window->UpdateFigurePositions(scene.get());
  DragToPromotion(6, 6, 6, 7);
  ASSERT_TRUE(promote->visible);
  ClickPiece("KNIGHTPROMOTE");
  ASSERT_TRUE(Rest());
  std::vector<std::string> moves;
  // Listens for a full second instead of stopping at the first line, so a promotion sent twice
  // would show up. Clock lines are left out, as they may arrive at any time.
  for (const std::string& line : LinesWithin(joiner, std::chrono::milliseconds(1000)))
    if (line.rfind("#WHITETIME", 0) != 0 && line.rfind("#DARKTIME", 0) != 0) moves.push_back(line);
  EXPECT_EQ(moves, std::vector<std::string>{"#g7g8n"});
  joiner.Shutdown();
}

TEST_F(PromoteWindowTest, AClickBesideThePiecesChangesNothing) {
  Prelude({"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6"});
  window->UpdateFigurePositions(scene.get());
  DragToPromotion(6, 6, 6, 7);
  ASSERT_TRUE(promote->visible);
  const chess::MoveWord pending = promote->move.move;
  CGUIObject* label = promote->children.at(0);
  // One point on the label and one 8 pixels in from the lower left corner: both inside the window,
  // neither on a piece.
  for (const POINT at : {Centre(*label), POINT{promote->x + 8, promote->y + promote->height - 8}}) {
    LeftClick(at);
    EXPECT_TRUE(promote->visible);
    EXPECT_TRUE(scene->IsPaused());
    EXPECT_EQ(promote->move.move, pending);
    // The eight half-moves of the prelude and no ninth.
    EXPECT_EQ(CChessRecord::GetMoves().size(), 8u);
  }
}

TEST_F(PromoteWindowTest, ABoardThatWentLeavesNothingToPlay) {
  Prelude({"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6"});
  window->UpdateFigurePositions(scene.get());
  DragToPromotion(6, 6, 6, 7);
  ASSERT_TRUE(promote->visible);
  // The removal is only queued here; the next line carries it out. The fixture's own pointer is
  // then cleared, since the board is gone.
  scene->RemoveObjectFromLevel(board, scene->GetLevel(), 0);
  scene->GetLevel()->ProcessPendingObjects(scene.get());
  board = nullptr;
  // The window's pointer to the board must have become null by itself, as nothing in the test
  // resets it.
  EXPECT_EQ(promote->board, nullptr);
  // The click still closes the window and ends the pause, so the player is not left stuck, but no
  // move is recorded.
  ClickPiece("QUEENPROMOTE");
  EXPECT_FALSE(promote->visible);
  EXPECT_FALSE(scene->IsPaused());
  EXPECT_EQ(CChessRecord::GetMoves().size(), 8u);
}

}  // namespace
