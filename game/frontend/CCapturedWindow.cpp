#include "frontend/CCapturedWindow.h"

#include "frontend/CChessBoardWindow.h"
#include "frontend/CTarvaneGUIFigure.h"
#include "frontend/DrawFrameTitle.h"
#include "frontend/GUIBuilder.h"
#include "frontend/Localization.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessFigure.h"

namespace {
constexpr int32_t kRowWidth = 224, kRowHeight = 20;
constexpr int32_t kTitleRoom = 32;

CGUIWindow* addRow(OwnedControls& owner, CGUIWindow* window) {
  CGUIWindow* row = AddPanel(owner, window, 0, 0, kRowWidth, kRowHeight);
  row->SetAutoLayout(true);
  row->SetSpacingX(4);
  row->SetSpacingY(4);
  return row;
}
}  // namespace

CCapturedWindow::CCapturedWindow(qorScene* scene) : CGUIFrameWindow(scene, 8, 8, 256, 32, "Captured") {
  SetAutoLayout(true);
  SetLayoutMode(kLayoutCentre, 255);
  SetMargins(16, 0, 16, 0);
  whiteRow = addRow(m_controls, this);
  blackRow = addRow(m_controls, this);
  m_icons.Create(scene, m_iconOwner, nullptr);
  for (CTarvaneGUIFigure* icon : m_icons.All()) icon->enabled = false;
}

CCapturedWindow::~CCapturedWindow() {
  whiteRow->ClearChildren();
  blackRow->ClearChildren();
}

void CCapturedWindow::UpdateIcons(qorScene* scene) {
  whiteRow->ClearChildren();
  blackRow->ClearChildren();
  m_icons.Reset(scene);
  CChessBoard* board = chessBoardWindow ? chessBoardWindow->board.Get() : nullptr;
  if (board) FillRows(scene, board, chessBoardWindow->zoomed ? 32 : 16);
  FitRows();
}

void CCapturedWindow::FillRows(qorScene* scene, CChessBoard* board, int iconSize) {
  for (int side = 0; side < 2; ++side)
    // A figure leaves its board's lists as it goes.
    for (CChessFigure* figure : board->GetSide(side).figures) {
      if (figure->GetMode() != kFigureKilled) continue;
      // The pools go by the figure's own kind: a promoted pawn that was taken shows as a pawn.
      if (CTarvaneGUIFigure* icon = m_icons.Take(scene, board, figure, iconSize))
        (side == 0 ? whiteRow : blackRow)->AddChild(icon);
    }
}

void CCapturedWindow::FitRows() {
  for (CGUIWindow* row : {whiteRow, blackRow}) {
    row->LayoutChildren();
    row->SetSize(row->width, row->contentHeight);
  }
  LayoutChildren();
  SetSize(width, contentHeight + kTitleRoom);
}

int32_t CCapturedWindow::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  const int32_t drawn = CGUIFrameWindow::Render(device, scene, clip);
  if (drawn) DrawFrameTitle(device, scene, *this, Translate("Captured"), clip);
  return drawn;
}

void CCapturedWindow::ForgetBoard(const CChessBoard* gone) { m_icons.ForgetBoard(gone); }
