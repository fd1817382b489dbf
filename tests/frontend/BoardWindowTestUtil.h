#pragma once
// The 2D board's icons found by the figure they show, and a board fixture under a 640 x 480
// off-screen device whose mouse is driven through the scene as the player drives it. The GUI
// textures are one-texel pictures: the board grey, each piece kind white at a grey level of its
// own, so that a pixel of an icon tells the piece by its level and the side by its tint.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../core/BackBufferPixels.h"
#include "BoardTestUtil.h"
#include "core/WriteTGA24.h"
#include "frontend/CChessBoardWindow.h"
#include "frontend/CTarvaneGUIFigure.h"
#include "gui/CGUIManager.h"

// The shown icon that stands for the figure, searched through the window's children.
inline CTarvaneGUIFigure* IconOf(const CGUIWindow& window, const CChessFigure* figure) {
  for (CGUIObject* child : window.children) {
    auto* icon = dynamic_cast<CTarvaneGUIFigure*>(child);
    if (icon && icon->visible && icon->id == reinterpret_cast<intptr_t>(figure)) return icon;
    if (auto* inner = dynamic_cast<CGUIWindow*>(child))
      if (CTarvaneGUIFigure* found = IconOf(*inner, figure)) return found;
  }
  return nullptr;
}

// What a pixel of the 2D board shows.
struct SquareLook {
  int kind;  // 0 for an empty square
  int side;
  bool operator==(const SquareLook&) const = default;
};

class BoardWindowTest : public BoardTest {
 public:
  static constexpr int kWidth = 640, kHeight = 480;
  // The grey level of each kind's picture, 1 pawn .. 6 king.
  static constexpr uint32_t kKindLevels[7] = {0, 130, 155, 180, 205, 230, 255};
  static constexpr uint32_t kBoardLevel = 0x80;

  void StartScripts() override {
    WritePicture("Textures/GUI/GUIBoard.tga", 0xFF000000 | kBoardLevel * 0x010101);
    WritePicture("Textures/Board/Board1.tga", 0xFFFFFFFF);
    const char* names[7] = {"", "GUIPawn", "GUIRook", "GUIKnight", "GUIBishop", "GUIQueen", "GUIKing"};
    for (int kind = 1; kind <= 6; ++kind)
      WritePicture(std::string("Textures/GUI/") + names[kind] + ".tga", 0xFF000000 | kKindLevels[kind] * 0x010101);
    ASSERT_TRUE(CreateOffscreenDevice(*scene, kWidth, kHeight));
    ASSERT_TRUE(scene->CreateDeviceObjectsAll());
    BoardTest::StartScripts();
  }
  // A test that lets the board go plays no figures after it.
  void PlayScripts() override {
    if (board) BoardTest::PlayScripts();
  }
  void SetUp() override {
    BoardTest::SetUp();
    window = scene->GetGUIManager()->FindWindow<CChessBoardWindow>("ChessBoard");
    ASSERT_NE(window, nullptr);
    window->Show(scene.get());
    window->board = board;
    window->UpdateFigurePositions(scene.get());
  }

  // One frame with the pointer at (px, py) and these button bits.
  void MouseFrame(int px, int py, uint32_t buttons) {
    scene->SetMousePos({px, py});
    scene->SetMouseButtons(buttons);
    Frame();
    scene->SetMouseButtons(0);
  }
  void LeftClick(POINT at) {
    MouseFrame(at.x, at.y, kMouseLeftPressed | kMouseLeftHeld);
    MouseFrame(at.x, at.y, kMouseLeftReleased);
  }
  void RightClick(POINT at) {
    MouseFrame(at.x, at.y, kMouseRightPressed | kMouseRightHeld);
    MouseFrame(at.x, at.y, kMouseRightReleased);
  }
  // Pressed at one point, carried in a few steps and let go at the other.
  void Drag(POINT from, POINT to) {
    MouseFrame(from.x, from.y, kMouseLeftPressed | kMouseLeftHeld);
    for (int step = 1; step <= 4; ++step)
      MouseFrame(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4, kMouseLeftHeld);
    MouseFrame(to.x, to.y, kMouseLeftReleased);
  }
  // The centre of a square on the 2D board as it is seen now.
  POINT SquareCentre(int file, int rank) {
    const int cell = window->boardButton->width / 8;
    const POINT corner = window->SquareCorner(file, rank, cell, window->IsFromBlackSide(scene.get()));
    return {corner.x + cell / 2, corner.y + cell / 2};
  }
  static POINT Centre(const CGUIObject& control) {
    return {control.x + control.width / 2, control.y + control.height / 2};
  }

  // One GUI frame drawn over black.
  std::vector<D3DCOLOR> RenderGUI() {
    IDirect3DDevice8* device = scene->GetDevice();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    scene->GetGUIManager()->Render(device, scene.get());
    device->EndScene();
    return BackBufferPixels(device);
  }
  // The piece a pixel shows: an icon is opaque, tinted blue for White and red for Black, at the
  // grey level of its kind; the board shows through everywhere else.
  static SquareLook LookOf(D3DCOLOR pixel) {
    const int red = static_cast<int>((pixel >> 16) & 0xFF), blue = static_cast<int>(pixel & 0xFF);
    if (std::abs(red - blue) < 40) return {0, 0};
    const int level = std::max(red, blue);
    int kind = 1;
    for (int k = 2; k <= 6; ++k)
      if (std::abs(level - static_cast<int>(kKindLevels[k])) < std::abs(level - static_cast<int>(kKindLevels[kind])))
        kind = k;
    return {kind, red > blue ? 1 : 0};
  }
  SquareLook LookAt(const std::vector<D3DCOLOR>& pixels, POINT at) const {
    return LookOf(pixels[static_cast<size_t>(at.y) * kWidth + static_cast<size_t>(at.x)]);
  }
  // The engine's position as the 2D board should show it.
  static SquareLook EngineLook(int file, int rank) {
    const int kind = ExpectedFigureKind(file, rank);
    return {kind, kind ? CChessRecord::GetPieceColour(file, rank) : 0};
  }

  CChessBoardWindow* window = nullptr;

 private:
  static void WritePicture(const std::string& path, uint32_t texel) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(WriteTGA32(path.c_str(), 1, 1, &texel), 1) << path;
  }
};
