// The DragTool under every window: the camera keys and drags move it, a click on the 3D board picks
// a square through the projection; and the fader's black over time, on pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "GameTestUtil.h"

#include "chess/CChessRecord.h"
#include "core/CComboMap.h"
#include "core/DeviceMatrix.h"
#include "core/TransparentQueue.h"
#include "gui/CGUIManager.h"
#include "gui/CGUIMenuItem.h"
#include "platform/win32/VirtualKeys.h"
#include "frontend/CDragTool.h"
#include "frontend/CFader.h"
#include "frontend/board/CChessSelector.h"
#include "platform/d3dx/D3DXMath.h"
#include "render/CParticleSource.h"

namespace {

// Counts the clicks it hears before it handles them.
class CountingDragTool : public CDragTool {
 public:
  bool OnEvent(qorScene* scene, const GUIEvent& event) override {
    // Only events the tool itself sent are counted. Any code other than the click's goes to
    // rightClicks, and the event is passed on to the base class either way.
    if (event.source == this) ++(event.code == kGUIEventClick ? clicks : rightClicks);
    return CDragTool::OnEvent(scene, event);
  }
  int clicks = 0, rightClicks = 0;
};

// Starts the game with a counting DragTool in place and can build a level with a chess board on
// flat ground. Tests then work the tool by keys, by the mouse, or by world points that Project
// turns into screen positions.
class DragToolTest : public GameTest {
 protected:
  void SetUp() override {
    // SetUp of the scene test is called, not the game test's, because the tool has to be among the
    // windows before StartGame looks for one.
    SceneTest::SetUp();
    MakeScene();
    MakeDevice(kWidth, kHeight);
    dragTool = new CountingDragTool;
    scene->GetGUIManager()->AddWindow(dragTool);  // the game keeps a DragTool it finds
    StartGame();
    // The menu and the logo are hidden so that the mouse reaches the tool beneath them.
    ShowWindow(scene.get(), "MainMenu", false);
    ShowWindow(scene.get(), "LOGO", false);
    scene->Resume();
  }
  // A level with a flat ground named "level" around the board and the board on it.
  void StartBoardLevel(const Vec3& origin = Vec3(0, 0, 0), float size = 100) {
    // The board runs from its origin eight squares toward -x and eight toward +z. The ground
    // reaches 200 to 300 units past it on each side, so a point just off the board still meets the
    // ground and is refused by the board's own bounds.
    const float left = origin.x - 8 * size - 200, right = origin.x + 300;
    const float front = origin.z - 300, back = origin.z + 8 * size + 200;
    WriteTwoSidedQuad("models\\ground", Vec3(left, origin.y, front), Vec3(right, origin.y, front),
                      Vec3(right, origin.y, back), Vec3(left, origin.y, back));
    char made[96];
    std::snprintf(made, sizeof made, "CreateChessBoard(%g, %g, %g, %g)\n", origin.x, origin.y, origin.z, size);
    WriteFile("scripts/pick.lua",
              std::string("local g = InsertObject(\"models\\\\ground\", 0, 0, 0)\nSetName(g, \"level\")\n") + made);
    ASSERT_TRUE(scene->LoadEmptyLevel("pick"));
    ASSERT_TRUE(scene->SwitchLevel("pick"));
    Frame();
    board = LevelBoard();
    ASSERT_NE(board, nullptr);
    // With two players the mouse may move either side and no computer answers.
    board->SetGameModeOnly(kModeTwoPlayers);
  }
  // Where a world point shows on the screen.
  POINT Project(const Vec3& point) {
    D3DXVECTOR3 world(point.x, point.y, point.z), screen;
    const D3DXMATRIX projection = ToD3DMatrix(scene->GetMatrix(qorScene::kMatrixProjection));
    const D3DXMATRIX view = ToD3DMatrix(scene->GetMatrix(qorScene::kMatrixView));
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The world matrix is the identity because the point is already in world space.
    D3DXVec3Project(&screen, &world, &scene->GetViewport(), &projection, &view, &identity);
    // Adding a half before the cast rounds to the nearest pixel.
    return {static_cast<LONG>(screen.x + 0.5f), static_cast<LONG>(screen.y + 0.5f)};
  }

  CountingDragTool* dragTool = nullptr;
  CChessBoard* board = nullptr;
};

TEST_F(DragToolTest, HeldCameraKeysMoveItInWholeSteps) {
  AddDefaultCombos(*scene->GetCombos());
  const float step = scene->GetDT() * 150.0f;  // 7.5 at the tests' frame time
  ASSERT_FLOAT_EQ(step, 7.5f);
  struct Case {
    int key;
    int32_t startX, startY, endX, endY;
  };
  // The new position is cut toward zero, not the step: from 10 a step of 7.5 gives 2.5 and so 2,
  // where a step cut to 7 would give 3. From -10 upward it is -2.5 and so -2.
  for (const Case& c : {Case{'W', 0, 0, 0, -7}, Case{'W', 0, 10, 0, 2}, Case{'S', 0, -10, 0, -2},
                        Case{'A', 0, 0, 7, 0}, Case{'D', 3, 0, -4, 0}, Case{VK_LEFT, -10, 0, -2, 0}}) {
    dragTool->x = c.startX;
    dragTool->y = c.startY;
    scene->GetCombos()->PressKey(c.key);
    dragTool->Update(scene.get());
    // The key is released before the next case, so that each case moves by its own key alone.
    scene->GetCombos()->ReleaseKey(c.key);
    EXPECT_EQ(dragTool->x, c.endX) << c.key;
    EXPECT_EQ(dragTool->y, c.endY) << c.key;
  }
  scene->Pause();
  scene->GetCombos()->PressKey('W');
  dragTool->y = 0;
  dragTool->Update(scene.get());
  EXPECT_EQ(dragTool->y, 0) << "not while paused";
}

// Sets the limit between a drag and a click: 6 pixels along x move the tool and give no click,
// while a press that strays 5 pixels on both axes still clicks once.
TEST_F(DragToolTest, ADragMovesItWithoutAClickAndAStillPressClicksOnce) {
  MoveMouse(400, 300);
  Frame();
  const int32_t x0 = dragTool->x, y0 = dragTool->y;
  Frame(kMouseLeftPressed | kMouseLeftHeld);
  MoveMouse(406, 300);
  Frame(kMouseLeftHeld);
  Frame(kMouseLeftReleased);
  // One more frame runs before the counts are read, so that a click delivered a frame late is seen
  // as well.
  Frame();
  EXPECT_EQ(dragTool->x, x0 + 6);
  EXPECT_EQ(dragTool->y, y0);
  EXPECT_EQ(dragTool->clicks, 0);

  Frame(kMouseLeftPressed | kMouseLeftHeld);
  MoveMouse(411, 305);
  Frame(kMouseLeftHeld);
  Frame(kMouseLeftReleased);
  Frame();
  EXPECT_EQ(dragTool->clicks, 1);
  Click(300, 200, true);
  Frame();
  EXPECT_EQ(dragTool->rightClicks, 1);
}

TEST_F(DragToolTest, AClickOnTheBoardPicksItsSquareThroughTheProjection) {
  StartBoardLevel();
  // The eye stands before White's side and above it, looking at the middle of the board.
  scene->LookAt(Vec3(-400, 900, -500), Vec3(-400, 0, 400), 0);
  ASSERT_TRUE(board->IsIdle(scene.get()));
  struct Case {
    Vec3 point;
    bool onBoard;
    int file = -1, rank = -1;
  };
  // With squares of 100 and the left edge at -800, the point (-350, 150) is 4.5 squares across and
  // 1.5 up, so file 4 and rank 1. The point (50, -50) lies half a square outside the corner and
  // still counts as h1; the last three are refused.
  for (const Case& c : {Case{{-350, 0, 150}, true, 4, 1}, Case{{-750, 0, 750}, true, 0, 7},
                        Case{{50, 0, -50}, true, 7, 0}, Case{{-850, 0, 400}, false}, Case{{-400, 0, 850}, false},
                        Case{{150, 0, 400}, false}}) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.z));
    // The point goes from the world to a pixel and PickSquare has to find the way back, so both
    // must use the same view and projection.
    const POINT screen = Project(c.point);
    int file = -1, rank = -1;
    EXPECT_EQ(CDragTool::PickSquare(scene.get(), *board, static_cast<float>(screen.x), static_cast<float>(screen.y), file, rank),
              c.onBoard);
    if (c.onBoard) {
      EXPECT_EQ(file, c.file);
      EXPECT_EQ(rank, c.rank);
    }
  }
  int file, rank;
  EXPECT_FALSE(CDragTool::PickSquare(scene.get(), *board, 400, 2, file, rank)) << "the sky meets nothing";
}

TEST_F(DragToolTest, APlayersMoveIsMadeWithTheMouseOnTheBoardAndAnIllegalOneIsRefused) {
  StartBoardLevel();
  scene->LookAt(Vec3(-400, 900, -500), Vec3(-400, 0, 400), 0);
  // The orbit camera would turn the view away between the clicks.
  game->GetDragTool()->x = 1256;
  // Clicks a square in three GUI updates: press, release, and one with no buttons. The view is set
  // again before each step, so that press and release aim at the same square. Only the GUI is
  // updated, not a whole frame.
  const auto clickSquare = [&](int file, int rank, bool right) {
    scene->LookAt(Vec3(-400, 900, -500), Vec3(-400, 0, 400), 0);
    // The centre of the square: file 4 and rank 1 give x = -350 and z = 150.
    const POINT at = Project(Vec3(-750.0f + 100.0f * file, 0.0f, 50.0f + 100.0f * rank));
    MoveMouse(at.x, at.y);
    scene->SetMouseButtons(right ? kMouseRightPressed | kMouseRightHeld : kMouseLeftPressed | kMouseLeftHeld);
    scene->GetGUIManager()->Update(scene.get());
    scene->LookAt(Vec3(-400, 900, -500), Vec3(-400, 0, 400), 0);
    scene->SetMouseButtons(right ? kMouseRightReleased : kMouseLeftReleased);
    scene->GetGUIManager()->Update(scene.get());
    scene->LookAt(Vec3(-400, 900, -500), Vec3(-400, 0, 400), 0);
    scene->SetMouseButtons(0);
    scene->GetGUIManager()->Update(scene.get());
  };
  clickSquare(4, 1, false);
  EXPECT_EQ(board->GetSelector()->GetSelectedFile(), 4);
  EXPECT_EQ(board->GetSelector()->GetSelectedRank(), 1);
  clickSquare(4, 4, true);  // e2e5 is no move
  // The refused move leaves the pawn selected, so the next right click plays e4 without selecting
  // it again.
  EXPECT_EQ(CChessRecord::GetMoves().size(), 0u);
  EXPECT_TRUE(board->IsWhiteTurn());
  clickSquare(4, 3, true);
  ASSERT_EQ(CChessRecord::GetMoves().size(), 1u);
  EXPECT_EQ(CChessRecord::GetMoves()[0], "e4");
  EXPECT_FALSE(board->IsWhiteTurn());
}

// A board a level script set elsewhere, higher and with smaller squares: its squares, the pick,
// the selector's marks and the camera's centre all stand where it stands.
TEST_F(DragToolTest, ABoardAwayFromTheOriginIsPickedMarkedAndWatchedWhereItStands) {
  // The origin, the height and the square size all differ from the other tests' board, so a place
  // that assumes the origin or squares of 100 shows up.
  constexpr float kX = 500, kY = 40, kZ = -300, kSize = 60;
  StartBoardLevel(Vec3(kX, kY, kZ), kSize);
  ASSERT_FALSE(HasFatalFailure());
  // The board spans eight squares toward -x and eight toward +z from its origin.
  auto squareCentre = [&](int file, int rank) {
    // File 4 and rank 1 give x = 500 - 480 + 4.5 * 60 = 290 and z = -300 + 1.5 * 60 = -210.
    return Vec3(kX - 8 * kSize + (file + 0.5f) * kSize, kY, kZ + (rank + 0.5f) * kSize);
  };
  const Vec3 middle(kX - 4 * kSize, kY, kZ + 4 * kSize);
  EXPECT_EQ(board->GetCentre(), middle);
  Vec3 scripted;
  board->GetVector("centre", scripted.x, scripted.y, scripted.z);
  EXPECT_EQ(scripted, middle) << "what the level scripts read";

  scene->LookAt(Vec3(middle.x, 700, middle.z - 500), middle, 0);
  for (const auto& [file, rank] : {std::pair{4, 1}, std::pair{0, 7}, std::pair{7, 0}, std::pair{2, 5}}) {
    SCOPED_TRACE(std::to_string(file) + "," + std::to_string(rank));
    const Vec3 centre = squareCentre(file, rank);
    EXPECT_EQ(board->SquareToWorld(file, rank), centre);
    int pickedFile = -1, pickedRank = -1;
    // An offset of 0.4 of a square on both axes stays short of the edge at 0.5, so the same square
    // must come back.
    ASSERT_TRUE(board->WorldToSquare(centre + Vec3(0.4f * kSize, 0, -0.4f * kSize), pickedFile, pickedRank));
    EXPECT_EQ(std::pair(pickedFile, pickedRank), std::pair(file, rank));
    const POINT screen = Project(centre);
    pickedFile = pickedRank = -1;
    ASSERT_TRUE(CDragTool::PickSquare(scene.get(), *board, static_cast<float>(screen.x), static_cast<float>(screen.y),
                                      pickedFile, pickedRank));
    EXPECT_EQ(std::pair(pickedFile, pickedRank), std::pair(file, rank)) << "through the projection";
  }
  int file, rank;
  EXPECT_FALSE(board->WorldToSquare(Vec3(kX - 9 * kSize, kY, kZ + kSize), file, rank)) << "beyond the a-file";
  EXPECT_FALSE(board->WorldToSquare(Vec3(kX - kSize, kY, kZ + 9 * kSize), file, rank)) << "beyond the eighth rank";
  EXPECT_FALSE(board->WorldToSquare(Vec3(kX - kSize, kY, kZ - 1.5f * kSize), file, rank)) << "before the first rank";

  // The knight on g1: its square carries the selection, its two targets the marks.
  ASSERT_TRUE(board->GetSelector()->SelectFigure(scene.get(), 6, 0));
  Frame();
  // The selection's particles stand 2 units above the centre of g1.
  EXPECT_EQ(board->GetSelector()->GetParticles(1)->GetPlacement().GetTranslation(), squareCentre(6, 0) + Vec3(0, 2, 0));
  // The queue is emptied first, so that the count below holds only what this Render adds.
  scene->ClearSortedTriangles();
  board->Render(scene->GetDevice(), scene.get());
  const TransparentQueue& queue = scene->GetSortedTriangles();
  ASSERT_EQ(queue.GetCount(), 4u) << "two targets, two triangles each";
  // The knight on g1 can go to f3 and h3; e2 is held by its own pawn.
  for (const auto& [targetFile, targetRank] : {std::pair{5, 2}, std::pair{7, 2}}) {
    const Vec3 target = squareCentre(targetFile, targetRank);
    bool covered = false;
    for (uint32_t i = 0; i < queue.GetCount(); ++i) {
      // Takes the bounding box of one triangle. Either half of a square cut along its diagonal has
      // the same box as the whole square, so one matching triangle is enough.
      float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
      for (int k = 0; k < 3; ++k) {
        const Vec3& p = queue.GetVertices(i)[k].position;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
      }
      // For f3 the centre is (350, -150), so the box must run from 320 to 380 in x and from -180
      // to -120 in z.
      covered |= minX == target.x - kSize / 2 && maxX == target.x + kSize / 2 && minZ == target.z - kSize / 2 &&
                 maxZ == target.z + kSize / 2;
    }
    EXPECT_TRUE(covered) << targetFile << "," << targetRank << " is marked over its whole square";
  }
  scene->ClearSortedTriangles();

  // Behind White, the camera settles as far from this board's middle as from any other.
  if (auto* automatic = dynamic_cast<CGUIMenuItem*>(scene->GetGUIManager()->FindWindow("AUTOMATICCAMERA")))
    automatic->checked = false;
  game->GetDragTool()->x = 1256;
  game->GetDragTool()->y = -209;
  // The camera moves toward its place over many updates, so it gets 300 of them before the eye is
  // measured.
  for (int i = 0; i < 300; ++i) game->Update(scene.get());
  // Measured from this board's middle, so the expected numbers do not depend on where the board
  // stands.
  const Vec3 eye = game->GetEye() - middle;
  EXPECT_NEAR(eye.x, 0.0f, 3.0f);
  EXPECT_NEAR(eye.y, 510.0f, 3.0f);
  EXPECT_NEAR(eye.z, -866.0f, 3.0f);
}

TEST_F(DragToolTest, TheFaderTurnsTheScreenBlackInTwoSecondsAndBackAgain) {
  CFader* fader = game->GetFader();
  ASSERT_NE(fader, nullptr);
  // Draws the GUI over a white screen and returns the blue byte of the pixel at (400, 300): 0xFF
  // where the fader draws nothing, 0 where it is fully black.
  auto centre = [&] {
    IDirect3DDevice8* device = scene->GetDevice();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    gui->Render(device, scene.get());
    device->EndScene();
    return BackBuffer()[300 * kWidth + 400] & 0xFF;
  };
  EXPECT_EQ(fader->alpha, 0.0f);
  EXPECT_EQ(centre(), 0xFFu) << "nothing drawn at 0";
  game->FadeOut();
  // 20 frames of 0.05 are one second, half of the two-second fade.
  Frames(20);
  EXPECT_NEAR(fader->alpha, 0.5f, 1e-4f);
  EXPECT_NEAR(static_cast<int>(centre()), 0x80, 2);
  // One frame more than the 20 still needed, so that rounding in the summed steps cannot leave
  // alpha just under 1.
  Frames(21);
  EXPECT_EQ(fader->alpha, 1.0f);
  EXPECT_TRUE(game->IsFaderBlack());
  EXPECT_EQ(centre(), 0u);
  game->FadeIn();
  // Half a second takes a quarter off: 1 - 0.25 = 0.75.
  Frames(10);
  EXPECT_NEAR(fader->alpha, 0.75f, 1e-4f) << "the fade goes on from where it stood";
  // The remaining 0.75 needs 30 frames; the ten beyond that show that alpha stops at 0.
  Frames(40);
  EXPECT_EQ(fader->alpha, 0.0f);
  // This sets full black at once, with no frame run in between.
  game->SetFaderBlack();
  EXPECT_TRUE(game->IsFaderBlack());
}

}  // namespace
