#pragma once
// The window "ChessBoard": the game as a flat board of piece icons over the 3D scene, seen from
// the side of the player to move. A left click on a square selects, a right click moves the
// selected figure there, and an icon dropped on a square moves its figure, as on the 3D board.
// "-" and "+" switch between 32- and 16-pixel squares. The board keeps it current and marks the
// last move's target, which blinks for a while.
#include "frontend/BoardLinked.h"
#include "frontend/CGUIFrameWindow.h"
#include "frontend/FigureIconPools.h"
#include "frontend/board/LiveObject.h"

class CCapturedWindow;
class CChessBoard;
class CGUIButton;
class CGUITextItem;

class CChessBoardWindow : public CGUIFrameWindow, public BoardLinked {
 public:
  explicit CChessBoardWindow(qorScene* scene);

  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  // The icons follow a fight's outcome; only while shown, the last move's marker blinks its
  // time away.
  void Update(qorScene* scene) override;
  // The frame and the icons, then the file letters and rank digits round the board.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;

  // The icons follow the figures of the linked board, and the "Captured" window follows them.
  void UpdateFigurePositions(qorScene* scene);
  void SetLastMoveHighlight(int file, int rank, float seconds);
  void ForgetBoard(const CChessBoard* gone) override;

  // Rank 8 at the bottom and file h at the left, for the player who has Black now.
  bool IsFromBlackSide(qorScene* scene) const;
  // A square's top left corner on the screen for a cell size.
  POINT SquareCorner(int file, int rank, int cell, bool fromBlackSide) const;

  LiveObject<CChessBoard> board;
  CCapturedWindow* capturedWindow = nullptr;
  bool zoomed = true;
  float highlightTime = 0.0f;  // seconds the last move's marker has left
  int highlightFile = 0, highlightRank = 0;
  CGUIButton* highlight = nullptr;
  CGUIButton* boardButton = nullptr;
  CGUIWindow* zoomBox = nullptr;

 private:
  // The linked board while it lives.
  CChessBoard* LiveBoard() const;
  // 320 x 320 with 32-pixel squares, kept off the screen's right and bottom edges, or
  // 192 x 192 with 16-pixel squares.
  void Resize(qorScene* scene, bool large);
  // The square under the cursor; false when it lies off the board picture.
  bool SquareUnderCursor(qorScene* scene, int& file, int& rank) const;
  void ClickSquare(qorScene* scene, int code);
  void DropIcon(qorScene* scene, CGUIObject* icon);
  // A move places the icons as it starts, while a victim still stands on its square: once the
  // figures come to rest they are placed again, and the victim goes to "Captured".
  void FollowFigures(qorScene* scene);
  void PlaceHighlight(qorScene* scene);
  void DrawCoordinates(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) const;

  FigureIconPools m_icons;
  CGUITextItem* m_zoomItem = nullptr;
  bool m_placedAtRest = true;  // no figure was on its way when the icons were placed
};

// The board's window, when there is one, takes the board and shows its figures again.
void RefreshBoardWindow(qorScene* scene, CChessBoard* board);
