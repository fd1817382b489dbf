#include "frontend/CChessBoardWindow.h"

#include <cmath>
#include <cstdint>

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "frontend/CCapturedWindow.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CTarvaneGUIFigure.h"
#include "frontend/GUIBuilder.h"
#include "frontend/GUITextures.h"
#include "frontend/WindowLookup.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessFigure.h"
#include "frontend/board/CChessSelector.h"
#include "gui/CGUIButton.h"
#include "gui/CGUIManager.h"
#include "gui/GUIDraw.h"

namespace {
constexpr D3DCOLOR kBoardColour = 0x96FFFFFF;
constexpr D3DCOLOR kZoomBoxColour = 0xC8735F18;
constexpr D3DCOLOR kCoordinateColour = 0xC8C8C8C8;
constexpr int32_t kLargeWindow = 320, kSmallWindow = 192;
constexpr int32_t kLargeBoard = 256, kSmallBoard = 128;
constexpr int32_t kLargeCell = 32, kSmallCell = 16;
constexpr int32_t kBoardInset = 32;
constexpr int32_t kScreenGap = 8;
constexpr int32_t kZoomBoxSize = 13;

int32_t viewportWidth(qorScene* scene) { return static_cast<int32_t>(scene->GetViewport().Width); }
int32_t viewportHeight(qorScene* scene) { return static_cast<int32_t>(scene->GetViewport().Height); }

// The cell of a coordinate along the board picture, counted from its start.
int Cell(int32_t cursor, int32_t start, int32_t length) {
  return static_cast<int>(static_cast<float>(cursor - start) / static_cast<float>(length) * 8.0f);
}
}  // namespace

CChessBoardWindow::CChessBoardWindow(qorScene* scene)
    : CGUIFrameWindow(scene, viewportWidth(scene) - 168, 8, kSmallWindow, kSmallWindow, "ChessBoard") {
  boardButton = m_controls.Add(this, new CGUIButton(kBoardInset, kBoardInset, kSmallBoard, kSmallBoard, "",
                                                    GameGUITexture(scene, "GUIBoard")));
  scene->LoadTexture(".\\Textures\\Board\\", "Board1", 1);
  highlight = m_controls.Add(this, new CGUIButton(kBoardInset, kBoardInset, kSmallCell, kSmallCell, "",
                                                  scene->FindTexture("Board1")));
  highlight->SetHidden();
  for (CGUIButton* picture : {boardButton, highlight}) {
    picture->colour = kBoardColour;
    picture->enabled = false;
  }
  m_icons.Create(scene, m_controls, this);
  zoomBox = AddPanel(m_controls, this, 161, 2, kZoomBoxSize, kZoomBoxSize, "ZOOM");
  zoomBox->unclipped = true;
  zoomBox->SetBackColor(kZoomBoxColour);
  zoomBox->SetOpaque(true);
  m_zoomItem = AddTextItem(m_controls, zoomBox, scene, 0, 0, kZoomBoxSize, kZoomBoxSize, "-", {12, 13, 8});
  m_zoomItem->unclipped = true;
  Resize(scene, true);
}

CChessBoard* CChessBoardWindow::LiveBoard() const { return board.Get(); }

void CChessBoardWindow::Resize(qorScene* scene, bool large) {
  zoomed = large;
  if (!large) {
    SetSize(kSmallWindow, kSmallWindow);
    boardButton->SetSize(kSmallBoard, kSmallBoard);
    zoomBox->SetPos(x + kSmallWindow - 32, y + 2);
    m_zoomItem->SetText("+");
    return;
  }
  SetSize(kLargeWindow, kLargeWindow);
  if (viewportWidth(scene) - kScreenGap < x + kLargeWindow) SetPos(viewportWidth(scene) - kLargeWindow - kScreenGap, y);
  if (viewportHeight(scene) - kScreenGap < y + kLargeWindow) SetPos(x, viewportHeight(scene) - kLargeWindow - kScreenGap);
  boardButton->SetSize(kLargeBoard, kLargeBoard);
  zoomBox->SetPos(x + kLargeWindow - 32, y + 2);
  m_zoomItem->SetText("-");
}

bool CChessBoardWindow::IsFromBlackSide(qorScene* scene) const {
  CChessBoard* live = LiveBoard();
  if (!live) return false;
  switch (live->GetGameMode()) {
    case kModeTwoPlayers: return !live->IsWhiteTurn();
    case kModePlayerBlack: return true;
    case kModeNetwork: return !IsHostingNetworkGame(scene);
    default: return false;
  }
}

POINT CChessBoardWindow::SquareCorner(int file, int rank, int cell, bool fromBlackSide) const {
  if (fromBlackSide) return {boardButton->x + (7 - file) * cell, boardButton->y + rank * cell};
  return {boardButton->x + file * cell, boardButton->y + (7 - rank) * cell};
}

bool CChessBoardWindow::SquareUnderCursor(qorScene* scene, int& file, int& rank) const {
  const POINT cursor = scene->GetGUIManager()->cursor;
  // A drop beside the board would otherwise count as one on its edge.
  if (!RectContains(boardButton->GetRect(), cursor.x, cursor.y)) return false;
  file = Cell(cursor.x, boardButton->x, boardButton->width);
  rank = 7 - Cell(cursor.y, boardButton->y, boardButton->height);
  if (IsFromBlackSide(scene)) {
    file = 7 - file;
    rank = 7 - rank;
  }
  return true;
}

bool CChessBoardWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  const bool click = event.code == kGUIEventClick || event.code == kGUIEventRightClick;
  if (click && event.source == boardButton) ClickSquare(scene, event.code);
  if (click && event.source == m_zoomItem) {
    Resize(scene, m_zoomItem->GetText() == "+");
    UpdateFigurePositions(scene);
  }
  if (event.code == kGUIEventFigureDropped && event.id == reinterpret_cast<intptr_t>(kFigureDropTag))
    DropIcon(scene, event.source);
  return CGUIWindow::OnEvent(scene, event);
}

void CChessBoardWindow::ClickSquare(qorScene* scene, int code) {
  CChessBoard* live = LiveBoard();
  CChessSelector* selector = live ? live->GetSelector() : nullptr;
  int file, rank;
  if (!selector || !SquareUnderCursor(scene, file, rank)) return;
  if (code == kGUIEventClick)
    selector->SelectFigure(scene, file, rank);
  else
    selector->MoveSelectedTo(scene, file, rank);
}

void CChessBoardWindow::DropIcon(qorScene* scene, CGUIObject* icon) {
  CChessBoard* live = LiveBoard();
  auto* figureIcon = dynamic_cast<CTarvaneGUIFigure*>(icon);
  CChessFigure* figure = figureIcon ? figureIcon->figure.Get() : nullptr;
  int file, rank;
  CChessSelector* selector = live ? live->GetSelector() : nullptr;
  if (selector && selector->PlayerMayMove(scene, figure) && SquareUnderCursor(scene, file, rank))
    selector->TryMove(scene, figure, file, rank);
  // A refused drop puts the icon back on its square.
  UpdateFigurePositions(scene);
}

void CChessBoardWindow::Update(qorScene* scene) {
  FollowFigures(scene);
  if (!visible) return;
  if (highlightTime > 0.0f) {
    highlightTime -= scene->GetDT();
    PlaceHighlight(scene);
  } else {
    highlight->Hide(scene);
  }
  CGUIFrameWindow::Update(scene);
}

void CChessBoardWindow::FollowFigures(qorScene* scene) {
  CChessBoard* live = LiveBoard();
  if (!m_placedAtRest && live && live->IsIdle(scene)) UpdateFigurePositions(scene);
}

void CChessBoardWindow::PlaceHighlight(qorScene* scene) {
  const int32_t cell = boardButton->width / 8;
  const POINT corner = SquareCorner(highlightFile, highlightRank, cell, IsFromBlackSide(scene));
  highlight->SetPos(corner.x, corner.y);
  highlight->SetSize(cell, cell);
  // Twice a second.
  if (static_cast<int64_t>(std::floor(4.0f * scene->GetElapsedTime())) % 2 == 1)
    highlight->Show(scene);
  else
    highlight->Hide(scene);
}

int32_t CChessBoardWindow::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  const int32_t drawn = CGUIFrameWindow::Render(device, scene, clip);
  if (drawn) DrawCoordinates(device, scene, clip);
  return drawn;
}

void CChessBoardWindow::DrawCoordinates(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) const {
  CConsole* console = scene->GetConsole();
  if (!console) return;
  const int32_t cell = boardButton->width / 8, bx = boardButton->x, by = boardButton->y;
  const bool fromBlackSide = IsFromBlackSide(scene);
  for (int i = 0; i < 8; ++i) {
    const int32_t place = fromBlackSide ? 7 - i : i;
    const char letter[2] = {static_cast<char>('a' + i), '\0'};
    const char digit[2] = {static_cast<char>('8' - i), '\0'};
    DrawGUIText(device, console->GetFontTexture(), console->GetGlyphTable(), bx + cell / 2 - 6 + place * cell,
                by + boardButton->height - 2, 12, 16, 10, letter, kCoordinateColour, clip);
    DrawGUIText(device, console->GetFontTexture(), console->GetGlyphTable(), bx - 14, by + cell / 2 - 8 + place * cell,
                12, 16, 10, digit, kCoordinateColour, clip);
  }
  device->SetTexture(0, nullptr);
}

void CChessBoardWindow::UpdateFigurePositions(qorScene* scene) {
  m_icons.Reset(scene);
  CChessBoard* live = LiveBoard();
  m_placedAtRest = !live || live->IsIdle(scene);
  if (live) {
    const int cell = zoomed ? kLargeCell : kSmallCell;
    const bool fromBlackSide = IsFromBlackSide(scene);
    for (int file = 0; file < 8; ++file)
      for (int rank = 0; rank < 8; ++rank) {
        CChessFigure* figure = live->GetFigureAt(file, rank);
        CTarvaneGUIFigure* icon = figure ? m_icons.Take(scene, live, figure, cell) : nullptr;
        if (!icon) continue;
        const POINT corner = SquareCorner(file, rank, cell, fromBlackSide);
        icon->SetPos(corner.x, corner.y);
        // A promoted pawn keeps its pawn's icon and shows the piece it became.
        if (figure->GetKind() == kFigurePawn)
          if (const int kind = figure->GetPromotedKind()) icon->texture = PieceIconTexture(scene, kind);
      }
  }
  if (capturedWindow) {
    capturedWindow->chessBoardWindow = this;
    capturedWindow->UpdateIcons(scene);
  }
}

void CChessBoardWindow::SetLastMoveHighlight(int file, int rank, float seconds) {
  highlightFile = file;
  highlightRank = rank;
  highlightTime = seconds;
}

void CChessBoardWindow::ForgetBoard(const CChessBoard* gone) {
  if (board == gone) board = nullptr;
  m_icons.ForgetBoard(gone);
}

void RefreshBoardWindow(qorScene* scene, CChessBoard* board) {
  if (auto* window = FindGameWindow<CChessBoardWindow>(scene, "ChessBoard")) {
    window->board = board;
    window->UpdateFigurePositions(scene);
  }
}
