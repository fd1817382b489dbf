// The 2D board: the position seen from the side that plays, moves by click and by drag that
// reach the figures and the engine, refused drops, the zoom, promoted pawns' pictures, the last
// move's marker, and a board that is missing or gone.
#include "BoardWindowTestUtil.h"
#include "frontend/CCapturedWindow.h"
#include "frontend/CGUITextItem.h"
#include "gui/CGUIManager.h"

namespace {

using ChessBoardWindowTest = BoardWindowTest;

// Compares all 64 squares of a rendered frame with the engine, first from White's side and then
// from Black's. The corner pixel is checked apart from that, because SquareCentre follows the
// window's own idea of the orientation and would agree with a view turned the wrong way.
TEST_F(ChessBoardWindowTest, ThePositionIsDrawnFromTheSideThatPlays) {
  auto expectEngineOnScreen = [&](const char* when) {
    const std::vector<D3DCOLOR> pixels = RenderGUI();
    for (int rank = 0; rank < 8; ++rank)
      for (int file = 0; file < 8; ++file)
        EXPECT_EQ(LookAt(pixels, SquareCentre(file, rank)), EngineLook(file, rank)) << SquareText(file, rank) << when;
    // 16 pixels in from the corner is the middle of the first 32-pixel square.
    return LookAt(pixels, {window->boardButton->x + 16, window->boardButton->y + 16});
  };
  EXPECT_EQ(expectEngineOnScreen(" at the start"), (SquareLook{kFigureRook, 1})) << "a8 at the top left";
  // Seven half-moves, so Black is to move and the two-player view turns round.
  Prelude({"e4", "d5", "exd5", "Qxd5", "Nc3", "Qxa2", "Rxa2"});
  window->UpdateFigurePositions(scene.get());
  ASSERT_TRUE(window->IsFromBlackSide(scene.get())) << "two players, Black to move";
  EXPECT_EQ(expectEngineOnScreen(" after the captures"), (SquareLook{kFigureRook, 0})) << "h1 at the top left";
}

// Plays e4 by a left click that selects and a right click that moves, then Nf6 by a drag. After
// each one the move list, the 3D figures and the engine must agree.
TEST_F(ChessBoardWindowTest, AClickAndADragPlayMovesOnTheFiguresAndInTheEngine) {
  LeftClick(SquareCentre(4, 1));
  EXPECT_EQ(board->GetSelector()->GetSelectedFigure(), Figure("pawn_w4"));
  // The pawn on e2 can go to e3 and e4.
  EXPECT_EQ(board->GetSelector()->GetTargets().size(), 2u);
  RightClick(SquareCentre(4, 3));
  ASSERT_TRUE(Rest());
  EXPECT_EQ(CChessRecord::GetMoves(), std::vector<std::string>{"e4"});
  ExpectFiguresMatchEngine("e4 by clicks");

  CChessFigure* knight = Figure("knight_b1");
  ASSERT_NE(IconOf(*window, knight), nullptr);
  Drag(SquareCentre(6, 7), SquareCentre(5, 5));
  ASSERT_TRUE(Rest());
  EXPECT_EQ(CChessRecord::GetMoves(), (std::vector<std::string>{"e4", "Nf6"}));
  ExpectFiguresMatchEngine("Nf6 by a drag");
  CTarvaneGUIFigure* icon = IconOf(*window, knight);
  ASSERT_NE(icon, nullptr);
  // SquareCentre is asked again after the move: it is now White's turn, the view has turned, and
  // f6 lies elsewhere on the screen than where the knight was dropped.
  EXPECT_EQ(Centre(*icon).x, SquareCentre(5, 5).x);
  EXPECT_EQ(Centre(*icon).y, SquareCentre(5, 5).y);
}

TEST_F(ChessBoardWindowTest, ACaptureShowsTheCapturerAndTheVictimOnceTheFightIsOver) {
  auto* captured = scene->GetGUIManager()->FindWindow<CCapturedWindow>("Captured");
  ASSERT_NE(captured, nullptr);
  Prelude({"e4", "d5", "Nc3"});
  window->UpdateFigurePositions(scene.get());
  Drag(SquareCentre(3, 4), SquareCentre(4, 3));  // dxe4
  // The engine has the capture as soon as the button is let go, while the picture is looked at
  // only after Rest.
  ASSERT_EQ(CChessRecord::GetMoves().size(), 4u);
  ASSERT_TRUE(Rest());
  EXPECT_EQ(LookAt(RenderGUI(), SquareCentre(4, 3)), (SquareLook{kFigurePawn, 1}));
  // The figures' names count files from 0: pawn_b3 is the pawn from d7 that captured, pawn_w4 the
  // one from e2 that was taken and now stands in White's captured row.
  EXPECT_NE(IconOf(*window, Figure("pawn_b3")), nullptr);
  EXPECT_NE(IconOf(*captured->whiteRow, Figure("pawn_w4")), nullptr);
}

TEST_F(ChessBoardWindowTest, ARefusedDropChangesNothing) {
  struct Case {
    const char* why;
    ChessGameMode mode;
    const char* figure;
    int toFile, toRank;
    int besideBoard;  // pixels left of the board picture, 0 for on it
  };
  // The cases share one board without a new game between them, which works because each must leave
  // the position as it was. They try e7 to e5 on White's turn, e2 to e5, and b1 to a3 let go 10
  // pixels left of the board.
  const Case cases[] = {
      {"the side not to move", kModePlayerWhite, "pawn_b4", 4, 4, 0},
      {"an illegal move", kModeTwoPlayers, "pawn_w4", 4, 4, 0},
      {"beside the board, level with a legal target", kModeTwoPlayers, "knight_w0", 0, 2, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    board->SetGameModeOnly(c.mode);
    CChessFigure* figure = Figure(c.figure);
    const POINT from = Centre(*IconOf(*window, figure));
    POINT to = SquareCentre(c.toFile, c.toRank);
    // Only x is moved off the board; y stays level with a3, a square the knight may go to, so a
    // drop judged by its height alone would be accepted.
    if (c.besideBoard) to.x = window->boardButton->x - c.besideBoard;
    Drag(from, to);
    ASSERT_TRUE(Rest());
    EXPECT_TRUE(CChessRecord::GetMoves().empty());
    EXPECT_TRUE(board->IsWhiteTurn());
    ExpectFiguresMatchEngine(c.why);
    CTarvaneGUIFigure* icon = IconOf(*window, figure);
    ASSERT_NE(icon, nullptr);
    // The drag carried the icon away, so finding it at its first position shows that it was put
    // back.
    EXPECT_EQ(Centre(*icon).x, from.x) << "back on its square";
    EXPECT_EQ(Centre(*icon).y, from.y) << "back on its square";
  }
}

// The icons follow the 3D board's rule: only the figures of the side this machine's player has
// to move can be picked up, against the computer and over the network as between two players.
TEST_F(ChessBoardWindowTest, OnlyTheIconsOfThePlayersSideToMoveArePickedUp) {
  struct Case {
    ChessGameMode mode;
    bool whiteToMove;
    bool whitePicked, blackPicked;
  };
  // Both pawns are tried in each case. At most one may be picked up, and neither when the side to
  // move is not played at this machine, as in a battle.
  const Case cases[] = {
      {kModePlayerWhite, true, true, false},  {kModePlayerWhite, false, false, false},
      {kModePlayerBlack, false, false, true}, {kModePlayerBlack, true, false, false},
      {kModeTwoPlayers, true, true, false},   {kModeTwoPlayers, false, false, true},
      {kModeNetwork, false, false, true},  // this machine joined: it plays Black
      {kModeNetwork, true, false, false},     {kModeBattle, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.whiteToMove ? " White to move" : " Black to move"));
    board->SetGameModeOnly(c.mode);
    SetSideToMove(c.whiteToMove);
    // The icons are placed again after the mode and the side to move change, so their positions
    // are read from the current view.
    window->UpdateFigurePositions(scene.get());
    for (const auto& [name, picked] : {std::pair{"pawn_w4", c.whitePicked}, std::pair{"pawn_b4", c.blackPicked}}) {
      CTarvaneGUIFigure* icon = IconOf(*window, Figure(name));
      ASSERT_NE(icon, nullptr) << name;
      const POINT at = Centre(*icon);
      // A press that is accepted returns the icon itself; one that is refused returns null, though
      // the point lies in the icon's middle.
      EXPECT_EQ(icon->HitLeftPress(at.x, at.y), picked ? icon : nullptr) << name;
    }
  }
}

TEST_F(ChessBoardWindowTest, SquaresArePickedAndSeenFromThePlayersSide) {
  struct Orientation {
    ChessGameMode mode;
    bool whiteToMove;
    bool fromBlackSide;
  };
  // Between two players the view follows the side to move. In the one-player and network cases it
  // is that of the player at this machine, and a battle is seen from White's side even with Black
  // to move.
  const Orientation orientations[] = {
      {kModePlayerWhite, true, false}, {kModePlayerWhite, false, false}, {kModeBattle, false, false},
      {kModeTwoPlayers, true, false},  {kModeTwoPlayers, false, true},   {kModePlayerBlack, true, true},
      {kModeNetwork, true, true},  // this machine joined: it plays Black
  };
  for (const Orientation& o : orientations) {
    board->SetGameModeOnly(o.mode);
    SetSideToMove(o.whiteToMove);
    EXPECT_EQ(window->IsFromBlackSide(scene.get()), o.fromBlackSide) << o.mode << " " << o.whiteToMove;
  }
  // One pixel into the sixth column and the top row.
  const POINT point{window->boardButton->x + 5 * 32 + 1, window->boardButton->y + 1};
  board->SetGameModeOnly(kModeTwoPlayers);
  // The same pixel means two squares. Column 5 of the top row is f8 from White's side; from
  // Black's side both axes turn, giving file 7 - 5 = 2 and rank 0, which is c1. The square is
  // selected even though the piece on it belongs to the side not to move.
  for (const bool white : {true, false}) {
    SetSideToMove(white);
    LeftClick(point);
    EXPECT_EQ(SquareText(board->GetSelector()->GetSelectedFile(), board->GetSelector()->GetSelectedRank()),
              white ? "f8" : "c1");
  }
}

// Shrinks the board, then grows it from two places. The window is 64 pixels larger than the board
// picture in either size: 256 + 64 = 320 and 128 + 64 = 192.
TEST_F(ChessBoardWindowTest, TheZoomSwitchesSizesAndKeepsTheLargeBoardOffTheEdges) {
  auto* zoom = dynamic_cast<CGUITextItem*>(window->zoomBox->children.at(0));
  ASSERT_NE(zoom, nullptr);
  CChessFigure* king = Figure("king_w");
  // The 328 is the large window's 320 pixels and a margin of 8.
  EXPECT_EQ(window->x, kWidth - 328) << "kept off the right edge from the start";
  EXPECT_EQ(window->width, 320);
  EXPECT_EQ(zoom->GetText(), "-");

  LeftClick(Centre(*zoom));
  EXPECT_FALSE(window->zoomed);
  EXPECT_EQ(window->width, 192);
  EXPECT_EQ(window->height, 192);
  EXPECT_EQ(window->boardButton->width, 128);
  EXPECT_EQ(IconOf(*window, king)->width, 16);
  EXPECT_EQ(zoom->GetText(), "+");
  // The zoom box keeps 32 pixels from the window's left corner to its right edge: 192 - 160 here,
  // and 320 - 288 when large.
  EXPECT_EQ(window->zoomBox->x, window->x + 160);

  struct Case {
    POINT at;      // where the small window stands
    POINT grown;   // where the large one ends up
  };
  // Grown at (420, 250) the window would reach past 640 and 480, so it is moved back to (312,
  // 152). At (20, 30) there is room and it stays.
  const Case cases[] = {{{420, 250}, {kWidth - 328, kHeight - 328}}, {{20, 30}, {20, 30}}};
  for (const Case& c : cases) {
    // The case before left the window large, and it has to be small again before it can grow.
    if (window->zoomed) LeftClick(Centre(*zoom));
    window->SetPos(c.at.x, c.at.y);
    LeftClick(Centre(*zoom));
    EXPECT_TRUE(window->zoomed);
    EXPECT_EQ(window->x, c.grown.x);
    EXPECT_EQ(window->y, c.grown.y);
    EXPECT_EQ(window->width, 320);
    EXPECT_EQ(window->boardButton->width, 256);
    EXPECT_EQ(window->zoomBox->x, window->x + 288);
    EXPECT_EQ(zoom->GetText(), "-");
    CTarvaneGUIFigure* icon = IconOf(*window, king);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    // The king stands on e1, four columns of 32 pixels from the left as White sees the board.
    EXPECT_EQ(icon->x, window->boardButton->x + 4 * 32);
  }
}

// One pawn goes through the cases in order, so each starts from the picture the last one left:
// "emperor" follows "rook" and must keep the rook's picture, while "no" brings the pawn back after
// the knight. The tint is Black's throughout.
TEST_F(ChessBoardWindowTest, APromotedPawnShowsThePieceItBecameInItsSidesTint) {
  CChessFigure* pawn = Figure("pawn_b3");
  struct Case {
    const char* promoted;
    const char* picture;
  };
  // A word that names no piece leaves the picture as it was.
  const Case cases[] = {{"queen", "GUIQueen"}, {"Knight", "GUIKnight"}, {"no", "GUIPawn"}, {"rook", "GUIRook"},
                        {"emperor", "GUIRook"},  {"", "GUIPawn"}};
  for (const Case& c : cases) {
    pawn->SetString("promoted", c.promoted);
    window->UpdateFigurePositions(scene.get());
    CTarvaneGUIFigure* icon = IconOf(*window, pawn);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->texture, scene->FindTexture(c.picture)) << c.promoted;
    EXPECT_EQ(icon->colour, kBlackIconTint) << c.promoted;
  }
}

TEST_F(ChessBoardWindowTest, TheLastMoveBlinksForFourSecondsWhileTheWindowIsShown) {
  ASSERT_TRUE(PlayThroughSelector("e4"));
  ASSERT_EQ(window->highlightTime, 4.0f);
  window->Hide(scene.get());
  // 100 frames of 0.05 are 5 seconds, longer than the marker's whole time, so a timer that ran
  // while hidden would have reached 0.
  for (int i = 0; i < 100; ++i) Frame();
  EXPECT_EQ(window->highlightTime, 4.0f) << "no time runs while hidden";
  EXPECT_FALSE(window->highlight->visible);

  // Two players at the machine: no computer's reply comes in to move the highlight on, however
  // slowly the frames run.
  ASSERT_EQ(board->GetGameMode(), kModeTwoPlayers);
  window->Show(scene.get());
  int shown = 0, frames = 0;
  // The frame limit ends the loop if the timer never runs down.
  while (window->highlightTime > 0.0f && frames < 200) {
    // The time is read before the frame, since the frame decides by it whether the marker shows.
    const float elapsed = scene->GetElapsedTime();
    Frame();
    ++frames;
    // The frame in which the timer runs out is left out of the blink checks.
    if (!(window->highlightTime > 0.0f)) break;
    // The marker changes every quarter of a second and shows in the odd quarters: at 0.30
    // floor(1.2) is 1 and it is visible, at 0.55 floor(2.2) is 2 and it is hidden.
    const bool odd = static_cast<int64_t>(std::floor(4.0f * elapsed)) % 2 == 1;
    EXPECT_EQ(window->highlight->visible, odd) << "at " << elapsed;
    shown += window->highlight->visible;
    EXPECT_EQ(Centre(*window->highlight).x, SquareCentre(4, 3).x);
    EXPECT_EQ(Centre(*window->highlight).y, SquareCentre(4, 3).y);
  }
  EXPECT_NEAR(frames, 80, 2) << "4 seconds of 0.05";
  // Five frames on and five off make about 40 visible frames out of 80; the bounds leave room for
  // where the blinking starts.
  EXPECT_GT(shown, 30);
  EXPECT_LT(shown, 50);
  Frame();
  EXPECT_FALSE(window->highlight->visible);
}

// Clears the window's board link and clicks on e2. No icon may show and the board's selection must
// not change.
TEST_F(ChessBoardWindowTest, WithoutABoardNothingIsShownOrPlayed) {
  window->board = nullptr;
  window->UpdateFigurePositions(scene.get());
  CGUIManager* gui = scene->GetGUIManager();
  // Icons may remain among the children as long as they are hidden.
  auto noneShown = [&] {
    for (CGUIObject* child : window->children)
      if (dynamic_cast<CTarvaneGUIFigure*>(child) && child->visible) return false;
    return true;
  };
  EXPECT_TRUE(noneShown());
  // The selection is put on a1 beforehand, so that a click that got through to e2 would show as
  // file 4.
  board->GetSelector()->SetSelectedSquare(0, 0);
  // The board links itself again at its next update; the press and the release come before.
  scene->SetMousePos(SquareCentre(4, 1));
  scene->SetMouseButtons(kMouseLeftPressed | kMouseLeftHeld);
  gui->Update(scene.get());
  scene->SetMouseButtons(kMouseLeftReleased);
  gui->Update(scene.get());
  EXPECT_EQ(board->GetSelector()->GetSelectedFile(), 0);
  EXPECT_TRUE(board->GetSelector()->GetTargets().empty());
  EXPECT_TRUE(noneShown());
}

// Removes the board from the level while the windows still hold icons, one of them in Black's
// captured row, and checks that the window's link and the icons' board and id are let go.
TEST_F(ChessBoardWindowTest, ABoardThatGoesLeavesNoIconPointingAtIt) {
  auto* captured = scene->GetGUIManager()->FindWindow<CCapturedWindow>("Captured");
  ASSERT_NE(captured, nullptr);
  Prelude({"e4", "d5", "exd5"});
  window->UpdateFigurePositions(scene.get());
  ASSERT_NE(IconOf(*captured, Figure("pawn_b3")), nullptr);
  // Kept only to compare addresses with; it is not followed once the board is gone.
  const CChessBoard* gone = board;
  scene->RemoveObjectFromLevel(board, scene->GetLevel(), 0);
  // The removal is carried out when the level processes its pending objects, so the windows are
  // looked at after this.
  scene->GetLevel()->ProcessPendingObjects(scene.get());
  // The fixture's PlayScripts tests this pointer and skips the figures when it is null.
  board = nullptr;
  EXPECT_EQ(window->board, nullptr);
  for (const CGUIWindow* view : {static_cast<CGUIWindow*>(window), captured->whiteRow, captured->blackRow})
    for (CGUIObject* child : view->children)
      if (auto* icon = dynamic_cast<CTarvaneGUIFigure*>(child)) {
        EXPECT_NE(icon->board, gone);
        EXPECT_EQ(icon->id, 0);
      }
  // A drag across the empty window must neither follow an old pointer nor add to the three moves
  // played.
  Drag(SquareCentre(4, 3), SquareCentre(4, 4));
  EXPECT_EQ(CChessRecord::GetMoves().size(), 3u);
}

}  // namespace
