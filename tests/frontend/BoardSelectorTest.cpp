// Who may select and move in which mode, the turn and check messages, the hint, and the legal
// targets drawn on the board.
#include <cmath>
#include <filesystem>
#include <initializer_list>

#include "../core/BackBufferPixels.h"
#include "BoardWindowTestUtil.h"
#include "gui/CGUIManager.h"
#include "render/CParticleSource.h"
#include "core/WriteTGA24.h"
#include "platform/d3d8/D3D8Extensions.h"

namespace {

class BoardSelectorTest : public BoardTest {
 protected:
  CChessSelector& Selector() { return *board->GetSelector(); }
  // The announcement the selector makes now for the side to move.
  std::vector<BoardMessage> Announce(bool white) {
    SetSideToMove(white);
    // After an update the announcement holds 0 for White or 1 for Black. -1 matches neither, so
    // the next Update announces the turn again even if that side was already announced.
    Selector().SetAnnouncement(-1);
    board->messages.clear();
    Selector().Update(scene.get());
    return board->messages;
  }
};

TEST_F(BoardSelectorTest, WhoMaySelectByModeAndTurn) {
  struct Case {
    ChessGameMode mode;
    bool white;
    bool allowed;
  };
  const Case cases[] = {{kModePlayerWhite, true, true},  {kModePlayerWhite, false, false}, {kModeBattle, true, false},
                        {kModeBattle, false, false},     {kModeTwoPlayers, true, true},    {kModeTwoPlayers, false, true},
                        {kModePlayerBlack, true, false}, {kModePlayerBlack, false, true},  {kModeNetwork, true, false},
                        {kModeNetwork, false, true}};
  for (const Case& c : cases) {
    board->SetGameModeOnly(kModeTwoPlayers);
    // Playing a3 hands the turn to Black. It is played in two-player mode, and the mode under test
    // is set once the figures are at rest.
    if (!c.white) Prelude({"a3"});
    board->SetGameModeOnly(c.mode);
    const int rank = c.white ? 1 : 6;
    EXPECT_EQ(Selector().SelectFigure(scene.get(), 4, rank), c.allowed) << c.mode << " " << c.white;
    // The e-pawn on its first square has two targets, one step and two steps ahead. A refused
    // selection must leave the list empty, not merely return false.
    EXPECT_EQ(Selector().GetTargets().size(), c.allowed ? 2u : 0u) << c.mode << " " << c.white;
    EXPECT_EQ(Selector().TryMove(scene.get(), board->GetFigureAt(4, rank), 4, c.white ? 3 : 4), c.allowed)
        << c.mode << " " << c.white;
    // An allowed TryMove has changed the position. The next case counts on the e-pawns being at
    // home and on White to move, without which a3 would not be legal.
    board->ResetFigures();
  }
}

TEST_F(BoardSelectorTest, SelectionsThatListNothing) {
  board->SetGameModeOnly(kModePlayerWhite);
  // A black figure while White is to move: selected, no targets.
  EXPECT_TRUE(Selector().SelectFigure(scene.get(), 4, 6));
  // A true result says that the figure was selected, not that it can move. Callers have to look at
  // the targets as well.
  EXPECT_EQ(Selector().GetSelectedFigure(), Figure("pawn_b4"));
  EXPECT_TRUE(Selector().GetTargets().empty());
  // Off the board: the targets go, the selected square stays.
  ASSERT_TRUE(Selector().SelectFigure(scene.get(), 4, 1));
  ASSERT_EQ(Selector().GetTargets().size(), 2u);
  // Files run from 0 to 7, so 8 is the first one off the board.
  EXPECT_FALSE(Selector().SelectFigure(scene.get(), 8, 1));
  EXPECT_TRUE(Selector().GetTargets().empty());
  EXPECT_EQ(Selector().GetSelectedFile(), 4);
  EXPECT_EQ(Selector().GetSelectedRank(), 1);
  // A figure still walking: refused.
  Figure("pawn_w0")->SetMode(kFigureWalking);
  EXPECT_FALSE(Selector().SelectFigure(scene.get(), 4, 1));
}

TEST_F(BoardSelectorTest, TurnMessagesByModeAndCheck) {
  struct Case {
    ChessGameMode mode;
    bool white;
    bool check;
    const char* text;
    float seconds;
  };
  // The seconds go with the mode and the colour to move, not with the text: "Your turn" lasts 30
  // for White in kModePlayerWhite but 5 for Black in kModePlayerBlack.
  const Case cases[] = {
      {kModePlayerWhite, true, false, "Your turn", 30},          {kModePlayerWhite, false, false, "Computer turn", 5},
      {kModePlayerBlack, true, false, "Computer turn", 30},      {kModePlayerBlack, false, false, "Your turn", 5},
      {kModeTwoPlayers, true, false, "Player 1 (white) turn", 5}, {kModeTwoPlayers, false, false, "Player 2 (dark) turn", 5},
      {kModeNetwork, true, false, "Opponent turn", 5},           {kModeNetwork, false, false, "Your turn", 30},
      {kModePlayerWhite, true, true, "You are in check!", 30},   {kModePlayerWhite, false, true, "Computer in check!", 5},
      {kModePlayerBlack, true, true, "Computer in check!", 30},  {kModePlayerBlack, false, true, "You are in check!", 5},
      {kModeTwoPlayers, true, true, "Player 1 in check!", 5},    {kModeTwoPlayers, false, true, "Player 2 in check!", 5},
      {kModeNetwork, true, true, "Opponent in check!", 5},       {kModeNetwork, false, true, "You are in check!", 30},
  };
  for (const Case& c : cases) {
    board->ResetFigures();
    board->SetGameModeOnly(kModeTwoPlayers);
    // Each line of moves ends with the checked side to move, so Announce keeps the turn where it
    // is. After d4 the diagonal from b4 to e1 is open for Black's bishop; after d6 the one from b5
    // to e8 is open for White's.
    if (c.check) {
      if (c.white)
        Prelude({"d4", "e6", "a3", "Bb4+"});
      else
        Prelude({"e4", "d6", "Bb5+"});
    }
    board->SetGameModeOnly(c.mode);
    const std::vector<BoardMessage> shown = Announce(c.white);
    ASSERT_EQ(shown.size(), 1u) << c.text;
    EXPECT_EQ(shown[0].text, c.text) << c.mode << " " << c.white << " " << c.check;
    EXPECT_EQ(shown[0].seconds, c.seconds) << c.text;
    EXPECT_EQ(Selector().GetAnnouncement(), c.white ? 0 : 1);
  }
  board->ResetFigures();
  board->SetGameModeOnly(kModeBattle);
  EXPECT_TRUE(Announce(true).empty());
}

TEST_F(BoardSelectorTest, TheMatingMoveIsFollowedByTheResult) {
  board->SetGameModeOnly(kModeTwoPlayers);
  for (const char* ply : {"f3", "e5", "g4"}) {
    ASSERT_TRUE(PlayThroughSelector(ply)) << ply;
    ASSERT_TRUE(Rest());
  }
  // These frames let messages still due from g4 come out before the recordings are emptied. The
  // list checked below then holds what Qh4 caused, in order: the move, the check, the result.
  for (int i = 0; i < 5; ++i) Frame();
  board->messages.clear();
  ClearEvents();
  ASSERT_TRUE(PlayThroughSelector("Qh4"));
  for (int i = 0; i < 20; ++i) Frame();
  ASSERT_EQ(board->Texts(), (std::vector<std::string>{"Queen d8h4", "Player 1 in check!", "Black wins!"}));
  EXPECT_TRUE(board->messages[2].result);
  EXPECT_EQ(Events(), std::vector<std::string>{"tornado_Start 0"});
}

TEST_F(BoardSelectorTest, AHintSelectsItsMoveAndPlaysNothing) {
  board->SetGameModeOnly(kModePlayerWhite);
  CChessRecord::SetDifficulty(9);
  board->RequestHint();
  board->messages.clear();
  // Frames that pass while the board is busy searching do not use up RunUntil's allowance, so a
  // slow search is bounded by wall time alone. Messages other than the hint may arrive first,
  // hence the test of the last one's prefix.
  ASSERT_TRUE(RunUntil([this] { return !board->messages.empty() && board->messages.back().text.rfind("Hint: ", 0) == 0; }));
  EXPECT_TRUE(CChessRecord::GetMoves().empty());
  // "Hint: " is 6 characters long, which leaves the coordinates. For "e2e4", the file is 'e' - 'a'
  // = 4 and the rank '2' - '1' = 1.
  const std::string move = board->messages.back().text.substr(6);
  ASSERT_EQ(move.size(), 4u);
  EXPECT_EQ(Selector().GetSelectedFile(), move[0] - 'a');
  EXPECT_EQ(Selector().GetSelectedRank(), move[1] - '1');
  // A negative index would mean no current target, so this has to hold before the list is indexed
  // with it.
  ASSERT_GE(Selector().GetCurrentTarget(), 0);
  const auto target = Selector().GetTargets()[Selector().GetCurrentTarget()];
  EXPECT_EQ(target, std::make_pair(move[2] - 'a', move[3] - '1'));
  ExpectFiguresMatchEngine("the hint");
  EXPECT_TRUE(board->IsWhiteTurn());
}

TEST_F(BoardSelectorTest, AMoveCountsWithoutTheBoardWindowAndRefreshesIt) {
  board->SetGameModeOnly(kModeTwoPlayers);
  auto* window = scene->GetGUIManager()->FindWindow<CChessBoardWindow>("ChessBoard");
  ASSERT_NE(window, nullptr);
  window->name = "elsewhere";  // the board finds no board window
  EXPECT_TRUE(PlayThroughSelector("e4"));
  // The name is put back before e5, whose move has to find the window again and bring it up to
  // date, including what it missed of e4.
  window->name = "ChessBoard";
  ASSERT_TRUE(Rest());
  EXPECT_TRUE(PlayThroughSelector("e5"));
  EXPECT_EQ(window->board, board);
  CTarvaneGUIFigure* icon = IconOf(*window, Figure("pawn_b4"));
  ASSERT_NE(icon, nullptr) << "the icons were placed again";
  const POINT e5 = window->SquareCorner(4, 4, 32, window->IsFromBlackSide(scene.get()));
  // No frame runs between the move and these checks, so they read what TryMove itself left in the
  // window.
  EXPECT_EQ(icon->x, e5.x);
  EXPECT_EQ(icon->y, e5.y);
  EXPECT_EQ(window->highlightFile, 4);
  EXPECT_EQ(window->highlightRank, 4);
  EXPECT_EQ(window->highlightTime, 4.0f);
  EXPECT_EQ(Selector().GetSelectedRank(), 4) << "the target becomes the selected square";
}

TEST_F(BoardSelectorTest, TheSelectionParticlesStandOnTheSelectedSquare) {
  CParticleSource* optional = Selector().GetParticles(0);
  CParticleSource* steady = Selector().GetParticles(1);
  ASSERT_NE(optional, nullptr);
  ASSERT_NE(steady, nullptr);
  EXPECT_EQ(scene->FindObject("FX_OPTIONAL_0"), optional);
  EXPECT_EQ(optional->GetOwnerLevel(), scene->GetLevel());
  EXPECT_EQ(steady->GetOwnerLevel(), scene->GetLevel());
  board->SetGameModeOnly(kModeTwoPlayers);
  ASSERT_TRUE(Selector().SelectFigure(scene.get(), 4, 1));
  Frame();
  for (CParticleSource* source : {optional, steady}) {
    const Matrix4& placed = source->GetPlacement();
    // Squares are 100 wide and the board lies at negative x: x = (file - 7.5) * 100 and z = (rank
    // + 0.5) * 100. For e2, file 4 and rank 1, that gives -350 and 150, with the particles 2 above
    // the square.
    EXPECT_EQ(placed.GetTranslation(), Vec3(-350, 2, 150));
    // Turned about the vertical axis by twice the level's time.
    EXPECT_NEAR(placed.m[0][0], std::cos(2.0f * scene->GetTime()), 1e-5);
    EXPECT_NEAR(placed.m[1][1], 1.0f, 1e-6);
  }
}

// Looking straight down on the board: world x -800..0 and z 0..800 fill the back buffer.
class BoardRenderTest : public BoardSelectorTest {
 protected:
  void SetUp() override {
    BoardSelectorTest::SetUp();
    ASSERT_TRUE(CreateOffscreenDevice(*scene, 64, 64));
    ASSERT_TRUE(scene->CreateDeviceObjectsAll());
    LookStraightDown();
  }
  // The board seen from above, one 8-pixel cell a square; the game's camera moves it each frame.
  void LookStraightDown() {
    // Points are row vectors, so screen x = x / 400 + 1 takes -800..0 to -1..1, and screen y = z /
    // 400 - 1 takes 0..800 to -1..1. World height drops out, and everything lands at depth 0.5.
    Matrix4 view;
    view.m[0][0] = 1.0f / 400.0f;
    view.m[1][1] = 0.0f;
    view.m[2][1] = 1.0f / 400.0f;
    view.m[2][2] = 0.0f;
    view.m[3][0] = 1.0f;
    view.m[3][1] = -1.0f;
    view.m[3][2] = 0.5f;
    scene->SetMatrix(qorScene::kMatrixView, view);
    scene->SetMatrix(qorScene::kMatrixProjection, Matrix4());
  }
  // The colour at the centre of a square.
  D3DCOLOR SquareColour(const std::vector<D3DCOLOR>& pixels, int file, int rank) {
    // Pixel rows run down from the top while ranks run up, hence the 63 minus. For e2 the row is
    // 63 - 12 = 51 and the column 36. The mask drops alpha, so colours compare as plain RGB.
    return pixels[(63 - (rank * 8 + 4)) * 64 + file * 8 + 4] & 0xFFFFFF;
  }
  std::vector<D3DCOLOR> Draw() {
    LookStraightDown();
    IDirect3DDevice8* device = scene->GetDevice();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    board->Render(device, scene.get());
    // Rendering the board just queues its transparent triangles; this call draws them. The queue
    // is then emptied so that a second Draw does not show the first one's markers again.
    scene->DrawSortedTriangles(device);
    scene->ClearSortedTriangles();
    device->EndScene();
    return BackBufferPixels(device);
  }
};

TEST_F(BoardRenderTest, LegalTargetsAreDrawnAndTheCurrentOneBlinks) {
  board->SetGameModeOnly(kModeTwoPlayers);
  // The knight's targets are f3 and h3, as its own pawn stands on e2.
  ASSERT_TRUE(Selector().SelectFigure(scene.get(), 6, 0));  // the knight on g1
  Selector().SetCurrentTargetSquare(5, 2);
  ASSERT_EQ(Selector().GetCurrentTarget(), 0) << "f3 is listed first";
  std::vector<D3DCOLOR> shown = Draw();
  EXPECT_EQ(SquareColour(shown, 5, 2), 0xFFFFFFu);
  EXPECT_EQ(SquareColour(shown, 7, 2), 0xFFFFFFu);
  EXPECT_EQ(SquareColour(shown, 6, 2), 0u) << "g3 is no target";
  EXPECT_EQ(SquareColour(shown, 6, 0), 0u);
  // Half a second on, the current target is drawn half transparent.
  for (int i = 0; i < 10; ++i) scene->Update(scene.get());
  shown = Draw();
  // White at half alpha over the black background gives about 0x80.
  EXPECT_NEAR(static_cast<int>(SquareColour(shown, 5, 2) & 0xFF), 0x80, 3);
  EXPECT_EQ(SquareColour(shown, 7, 2), 0xFFFFFFu);
}

TEST_F(BoardRenderTest, EveryFigureButTheSelectedOneCastsItsShadowSquare) {
  // An all-white texture leaves the shadow's own colour and alpha to decide the pixel.
  const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  std::filesystem::create_directories("Textures/Sprite");
  ASSERT_EQ(WriteTGA32("Textures/Sprite/Shadow.tga", 2, 2, white), 1);
  for (int side = 0; side < 2; ++side)
    for (CChessFigure* figure : board->GetSide(side).figures) figure->InitialUpdate(scene.get(), scene->GetLevel());
  board->SetGameModeOnly(kModeTwoPlayers);
  ASSERT_TRUE(Selector().SelectFigure(scene.get(), 4, 1));
  // Dropping the targets keeps the selected square, which the check on e2 below depends on.
  Selector().ClearTargets();
  IDirect3DDevice8* device = scene->GetDevice();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device->BeginScene();
  for (int side = 0; side < 2; ++side)
    for (CChessFigure* figure : board->GetSide(side).figures) figure->Render(device, scene.get());
  scene->DrawSortedTriangles(device);
  device->EndScene();
  const std::vector<D3DCOLOR> shown = BackBufferPixels(device);
  ASSERT_EQ(shown.size(), 64u * 64u);
  // 0x32 at alpha 0xC8 over black: blue under White, red under Black.
  EXPECT_NEAR(static_cast<int>(SquareColour(shown, 3, 1) & 0xFF), 0x27, 3);
  EXPECT_EQ(SquareColour(shown, 3, 1) & 0xFFFF00, 0u);
  EXPECT_NEAR(static_cast<int>(SquareColour(shown, 4, 6) >> 16), 0x27, 3);
  EXPECT_EQ(SquareColour(shown, 4, 1), 0u) << "the selected square";
  EXPECT_EQ(SquareColour(shown, 4, 3), 0u) << "an empty square";
}

// The targets, the selection's particles and the figures' shadows stand 2 above the squares,
// on a board on the floor as on one raised above a sea; only their height follows the board.
TEST_F(BoardRenderTest, MarkersAndShadowsStandJustAboveTheSquaresWhereverTheBoardStands) {
  const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  std::filesystem::create_directories("Textures/Sprite");
  ASSERT_EQ(WriteTGA32("Textures/Sprite/Shadow.tga", 2, 2, white), 1);
  IDirect3DDevice8* device = scene->GetDevice();
  for (float height : {0.0f, 6.0f}) {
    CChessBoard* raised = board;
    if (height != 0.0f) {
      // The second board goes through the same steps as the fixture's own. Both read the one
      // engine position, which stays at the start because no move is made here.
      raised = new RecordingBoard(Vec3(0, height, 0), 100.0f);
      raised->Init(scene.get(), scene->GetLevel());
      scene->AddObjectToLevel(raised, scene->GetLevel(), true);
      scene->GetLevel()->ProcessPendingObjects(scene.get());
    }
    EXPECT_EQ(raised->GetOrigin().y, height);
    raised->SetGameModeOnly(kModeTwoPlayers);
    ASSERT_TRUE(raised->GetSelector()->SelectFigure(scene.get(), 6, 0));  // the knight on g1
    Frame();
    EXPECT_EQ(raised->GetSelector()->GetParticles(1)->GetPlacement().GetTranslation(), Vec3(-150, height + 2, 50));
    CChessFigure* pawn = raised->GetFigureAt(4, 1);
    pawn->InitialUpdate(scene.get(), scene->GetLevel());
    EXPECT_EQ(pawn->GetWorldMatrix().GetTranslation().y, height) << "the figures stand on the squares";
    // Emptied first, so that the count below covers just the two Render calls that follow. The
    // triangles are inspected in the queue and not drawn.
    scene->ClearSortedTriangles();
    raised->Render(device, scene.get());
    pawn->Render(device, scene.get());
    const TransparentQueue& queue = scene->GetSortedTriangles();
    EXPECT_EQ(queue.GetCount(), 6u) << "two targets and one shadow, two triangles each";
    for (uint32_t i = 0; i < queue.GetCount(); ++i)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(queue.GetVertices(i)[k].position.y, height + 2) << height;
    scene->ClearSortedTriangles();
  }
}

}  // namespace
