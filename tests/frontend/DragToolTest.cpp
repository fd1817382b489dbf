// The DragTool under every window: the camera keys and drags move it, a click on the 3D board picks
// a square through the projection; and the fader's black over time, on pixels.
#include <gtest/gtest.h>

#include "GameTestUtil.h"

#include "chess/CChessRecord.h"
#include "core/CComboMap.h"
#include "core/DeviceMatrix.h"
#include "gui/CGUIManager.h"
#include "platform/win32/VirtualKeys.h"
#include "frontend/CDragTool.h"
#include "frontend/CFader.h"
#include "frontend/board/CChessSelector.h"
#include "platform/d3dx/D3DXMath.h"

namespace {

// Counts the clicks it hears before it handles them.
class CountingDragTool : public CDragTool {
 public:
  bool OnEvent(qorScene* scene, const GUIEvent& event) override {
    if (event.source == this) ++(event.code == kGUIEventClick ? clicks : rightClicks);
    return CDragTool::OnEvent(scene, event);
  }
  int clicks = 0, rightClicks = 0;
};

class DragToolTest : public GameTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    MakeScene();
    MakeDevice(kWidth, kHeight);
    dragTool = new CountingDragTool;
    scene->GetGUIManager()->AddWindow(dragTool);  // the game keeps a DragTool it finds
    StartGame();
    ShowWindow(scene.get(), "MainMenu", false);
    ShowWindow(scene.get(), "LOGO", false);
    scene->Resume();
  }
  // A level with a flat ground named "level" around the board and the board on it.
  void StartBoardLevel() {
    WriteTwoSidedQuad("models\\ground", Vec3(-1000, 0, -300), Vec3(300, 0, -300), Vec3(300, 0, 1000),
                      Vec3(-1000, 0, 1000));
    WriteFile("scripts/pick.lua",
              "local g = InsertObject(\"models\\\\ground\", 0, 0, 0)\nSetName(g, \"level\")\n"
              "CreateChessBoard(0, 0, 0, 100)\n");
    ASSERT_TRUE(scene->LoadEmptyLevel("pick"));
    ASSERT_TRUE(scene->SwitchLevel("pick"));
    Frame();
    board = LevelBoard();
    ASSERT_NE(board, nullptr);
    board->SetGameModeOnly(kModeTwoPlayers);
  }
  // Where a world point shows on the screen.
  POINT Project(const Vec3& point) {
    D3DXVECTOR3 world(point.x, point.y, point.z), screen;
    const D3DXMATRIX projection = ToD3DMatrix(scene->GetMatrix(qorScene::kMatrixProjection));
    const D3DXMATRIX view = ToD3DMatrix(scene->GetMatrix(qorScene::kMatrixView));
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXVec3Project(&screen, &world, &scene->GetViewport(), &projection, &view, &identity);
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
  for (const Case& c : {Case{'W', 0, 0, 0, -7}, Case{'W', 0, 10, 0, 2}, Case{'S', 0, -10, 0, -2},
                        Case{'A', 0, 0, 7, 0}, Case{'D', 3, 0, -4, 0}, Case{VK_LEFT, -10, 0, -2, 0}}) {
    dragTool->x = c.startX;
    dragTool->y = c.startY;
    scene->GetCombos()->PressKey(c.key);
    dragTool->Update(scene.get());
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

TEST_F(DragToolTest, ADragMovesItWithoutAClickAndAStillPressClicksOnce) {
  MoveMouse(400, 300);
  Frame();
  const int32_t x0 = dragTool->x, y0 = dragTool->y;
  Frame(kMouseLeftPressed | kMouseLeftHeld);
  MoveMouse(406, 300);
  Frame(kMouseLeftHeld);
  Frame(kMouseLeftReleased);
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
  scene->LookAt(Vec3(-400, 900, -500), Vec3(-400, 0, 400), 0);
  ASSERT_TRUE(board->IsIdle(scene.get()));
  struct Case {
    Vec3 point;
    bool onBoard;
    int file = -1, rank = -1;
  };
  for (const Case& c : {Case{{-350, 0, 150}, true, 4, 1}, Case{{-750, 0, 750}, true, 0, 7},
                        Case{{50, 0, -50}, true, 7, 0}, Case{{-850, 0, 400}, false}, Case{{-400, 0, 850}, false},
                        Case{{150, 0, 400}, false}}) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.z));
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
  const auto clickSquare = [&](int file, int rank, bool right) {
    scene->LookAt(Vec3(-400, 900, -500), Vec3(-400, 0, 400), 0);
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
  EXPECT_EQ(CChessRecord::GetMoves().size(), 0u);
  EXPECT_TRUE(board->IsWhiteTurn());
  clickSquare(4, 3, true);
  ASSERT_EQ(CChessRecord::GetMoves().size(), 1u);
  EXPECT_EQ(CChessRecord::GetMoves()[0], "e4");
  EXPECT_FALSE(board->IsWhiteTurn());
}

TEST_F(DragToolTest, TheFaderTurnsTheScreenBlackInTwoSecondsAndBackAgain) {
  CFader* fader = game->GetFader();
  ASSERT_NE(fader, nullptr);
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
  Frames(20);
  EXPECT_NEAR(fader->alpha, 0.5f, 1e-4f);
  EXPECT_NEAR(static_cast<int>(centre()), 0x80, 2);
  Frames(21);
  EXPECT_EQ(fader->alpha, 1.0f);
  EXPECT_TRUE(game->IsFaderBlack());
  EXPECT_EQ(centre(), 0u);
  game->FadeIn();
  Frames(10);
  EXPECT_NEAR(fader->alpha, 0.75f, 1e-4f) << "the fade goes on from where it stood";
  Frames(40);
  EXPECT_EQ(fader->alpha, 0.0f);
  game->SetFaderBlack();
  EXPECT_TRUE(game->IsFaderBlack());
}

}  // namespace
