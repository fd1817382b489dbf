#pragma once
// The window "Captured": an icon for every figure taken so far, White's losses in the first row
// and Black's in the second, each row as long as it needs to be and the window as tall as its
// rows. It shows the figures of the 2D board's board, at the 2D board's icon size.
#include "frontend/BoardLinked.h"
#include "frontend/CGUIFrameWindow.h"
#include "frontend/FigureIconPools.h"

class CChessBoardWindow;

class CCapturedWindow : public CGUIFrameWindow, public BoardLinked {
 public:
  explicit CCapturedWindow(qorScene* scene);
  // The rows let go of the icons, which are no children of theirs to keep.
  ~CCapturedWindow() override;

  // The frame and the rows, then the title.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;
  void UpdateIcons(qorScene* scene);
  void ForgetBoard(const CChessBoard* gone) override;

  CChessBoardWindow* chessBoardWindow = nullptr;
  CGUIWindow* whiteRow = nullptr;
  CGUIWindow* blackRow = nullptr;

 private:
  void FillRows(qorScene* scene, CChessBoard* board, int iconSize);
  // Each row as tall as its icons, then the window as tall as its rows.
  void FitRows();

  OwnedControls m_iconOwner;  // the icons change rows at every refresh
  FigureIconPools m_icons;
};
