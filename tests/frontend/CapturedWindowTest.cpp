// "Captured": the icons of the figures taken, White's in the first row and Black's in the second,
// at the 2D board's icon size, the window as tall as its rows.
#include "BoardScenarios.h"
#include "BoardWindowTestUtil.h"
#include "frontend/CCapturedWindow.h"
#include "frontend/FigureIconPools.h"
#include "gui/CGUIManager.h"

namespace {

// Plays short move lists on the fixture's board and compares the two rows of the captured window
// with the figures each side has lost. The moves go to the board, UpdateFigurePositions on the
// board window brings the icons up to date, and RowKinds then reads a row back, checking each icon
// against its figure on the way. That refresh has to come between the moves and the reading. The
// tests cover the rows' contents, their size under the zoom, and a row that runs over into a
// second line.
class CapturedWindowTest : public BoardWindowTest {
 public:
  void SetUp() override {
    BoardWindowTest::SetUp();
    captured = scene->GetGUIManager()->FindWindow<CCapturedWindow>("Captured");
    ASSERT_NE(captured, nullptr);
    ASSERT_EQ(captured->chessBoardWindow, window) << "linked by the game";
  }
  // The kinds a row shows, checked against the figures the icons stand for.
  std::vector<int> RowKinds(const CGUIWindow& row, int side, int size) {
    std::vector<int> kinds;
    // Kinds are collected in the order of the row's children and hidden icons are skipped, so the
    // expected lists depend on order: {P, P, R} does not match {R, P, P}.
    for (CGUIObject* child : row.children) {
      auto* icon = dynamic_cast<CTarvaneGUIFigure*>(child);
      if (!icon || !icon->visible) continue;
      // The icon's id is the figure's address kept as an integer, the same link IconOf searches
      // by.
      auto* figure = reinterpret_cast<CChessFigure*>(icon->id);
      EXPECT_EQ(figure->GetMode(), kFigureKilled) << figure->GetName();
      EXPECT_EQ(figure->GetSide(), side) << figure->GetName();
      EXPECT_EQ(icon->texture, PieceIconTexture(scene.get(), figure->GetKind())) << figure->GetName();
      EXPECT_EQ(icon->colour, side == 0 ? kWhiteIconTint : kBlackIconTint) << figure->GetName();
      EXPECT_EQ(icon->width, size);
      EXPECT_EQ(icon->board, board);
      kinds.push_back(figure->GetKind());
    }
    return kinds;
  }

  CCapturedWindow* captured = nullptr;
};

TEST_F(CapturedWindowTest, EachSidesLossesFillItsRow) {
  constexpr int P = kFigurePawn, R = kFigureRook, Q = kFigureQueen;
  struct Case {
    const char* name;
    std::vector<const char*> moves;
    std::vector<int> white, black;
  };
  // In the promotion case White's h-pawn takes two pawns and the rook on g8, then falls there as a
  // queen. White's row still expects P, because the figure's own kind stays a pawn.
  const Case cases[] = {
      {"nothing taken", {"e4", "e5"}, {}, {}},
      {"a pawn taken", {"e4", "d5", "exd5"}, {}, {P}},
      {"en passant", {"e4", "a6", "e5", "d5", "exd6"}, {}, {P}},
      {"a promotion by capture, and its queen taken",
       {"h4", "g5", "hxg5", "h6", "gxh6", "Nf6", "h7", "Rg8", "hxg8=Q", "Nxg8"},
       {P},
       {P, P, R}},
      {"three pawns and a queen", {"e4", "d5", "d4", "dxe4", "c4", "Qxd4", "Nf3", "Qxc4", "Bxc4"}, {P, P, P}, {Q}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartNewGameFrom(*this, c.moves);
    window->UpdateFigurePositions(scene.get());
    EXPECT_EQ(RowKinds(*captured->whiteRow, 0, 32), c.white);
    EXPECT_EQ(RowKinds(*captured->blackRow, 1, 32), c.black);
    EXPECT_LT(captured->whiteRow->y, captured->blackRow->y);
    // The 32 pixels are what the window adds around its two rows, whatever their heights.
    EXPECT_EQ(captured->height, captured->whiteRow->height + captured->blackRow->height + 32);
  }
}

TEST_F(CapturedWindowTest, TheIconsTakeTheBoardsSizeAndTheWindowItsRows) {
  Prelude({"e4", "d5", "d4", "dxe4", "c4", "Qxd4", "Nf3", "Qxc4", "Bxc4"});
  window->UpdateFigurePositions(scene.get());
  const int tall = captured->height;
  // The board starts large, so one click on the zoom box makes it small and the icons go from 32
  // to 16 pixels.
  LeftClick(Centre(*window->zoomBox));
  ASSERT_FALSE(window->zoomed);
  EXPECT_EQ(RowKinds(*captured->whiteRow, 0, 16).size(), 3u);
  EXPECT_EQ(RowKinds(*captured->blackRow, 1, 16).size(), 1u);
  // Three icons and one icon each fill a single line, so both rows shrink by 32 - 16 = 16 and the
  // window by 32.
  EXPECT_EQ(tall - captured->height, 2 * 16) << "each row 16 pixels lower";
  StartNewGame(*this);
  window->UpdateFigurePositions(scene.get());
  EXPECT_TRUE(RowKinds(*captured->whiteRow, 0, 16).empty());
  EXPECT_TRUE(RowKinds(*captured->blackRow, 1, 16).empty());
  window->board = nullptr;
  window->UpdateFigurePositions(scene.get());
  // RowKinds passes over hidden icons, so the children are looked at directly here: without a
  // board the rows hold no icons at all.
  EXPECT_TRUE(captured->whiteRow->children.empty()) << "no board, empty rows";
}

// The large board's icons fit six to a row: the seventh loss starts the next row, where it is
// drawn like the others.
TEST_F(CapturedWindowTest, LossesBeyondARowGoOnInTheNextAndEveryIconIsDrawn) {
  // Black's queen takes on g2, h1, g1, h2, f1 and f3, which makes six, and the pawn's bxa6 is the
  // seventh. Black loses nothing.
  StartNewGameFrom(*this, {"a3", "e5", "b3", "Qg5", "c3", "Qxg2", "d3", "Qxh1", "e3", "Qxg1", "f3", "Qxh2", "a4",
                           "Qh1", "a5", "Qxf1", "Kd2", "Qxf3", "a6", "bxa6"});
  window->UpdateFigurePositions(scene.get());
  ASSERT_EQ(RowKinds(*captured->whiteRow, 0, 32).size(), 7u);
  EXPECT_EQ(captured->height, captured->whiteRow->height + captured->blackRow->height + 32);
  // The + 1 lets the rows touch: White's row may end exactly where Black's begins, but not overlap
  // it.
  EXPECT_LT(captured->whiteRow->y + captured->whiteRow->height, captured->blackRow->y + 1);
  captured->Show(scene.get());
  const std::vector<D3DCOLOR> pixels = RenderGUI();
  for (CGUIObject* icon : captured->whiteRow->children) {
    const auto* figure = reinterpret_cast<CChessFigure*>(icon->id);
    EXPECT_EQ(LookAt(pixels, Centre(*icon)), (SquareLook{figure->GetKind(), 0})) << figure->GetName();
  }
}

}  // namespace
