#pragma once
// The window "Game Status": both players' clocks and the game's moves in standard notation,
// numbered by move pair, in a panel that scrolls to the newest. The clock of the side to move
// runs while the game waits for that side; in a network game each machine runs only its own
// player's clock and sends it to the other once a second.
#include <cmath>
#include <cstddef>

#include "core/CTimer.h"
#include "frontend/BoardLinked.h"
#include "frontend/CGUIFrameWindow.h"
#include "frontend/board/LiveObject.h"

class CChessBoard;
class CGUILabel;

class CGameStatusWindow : public CGUIFrameWindow, public BoardLinked {
 public:
  explicit CGameStatusWindow(qorScene* scene);

  // The clocks run and their labels follow, every frame.
  void Update(qorScene* scene) override;
  // The frame and its parts, then the title.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;
  // A wheel over the window scrolls the moves a row at a time.
  void OnWheelUp(int32_t px, int32_t py) override { ScrollMoves(px, py, -1); }
  void OnWheelDown(int32_t px, int32_t py) override { ScrollMoves(px, py, 1); }

  // The rows again from the game record; the rows it drops are deleted.
  void UpdateMovesList(qorScene* scene);
  // No board, no rows, both clocks at 0: until a board is linked again.
  void Clear();
  // One row of a move number and up to two moves; an empty text gets no label.
  void AddMoveRow(qorScene* scene, CGUIWindow* list, const char* number, const char* white, const char* black);
  void ForgetBoard(const CChessBoard* gone) override;

  LiveObject<CChessBoard> board;
  CGUILabel* blackClockLabel = nullptr;
  CGUILabel* whiteClockLabel = nullptr;
  float whiteTime = 0.0f, blackTime = 0.0f;  // seconds

 private:
  CGUILabel* AddClockPanel(int32_t width, const char* caption, int32_t clockWidth);
  void RunClocks(qorScene* scene);
  void ScrollMoves(int32_t px, int32_t py, int32_t rows);
  // The move list emptied; null without one.
  CGUIWindow* ClearMoves();
  // The clock that runs this frame, null when none does. In a network game it is only this
  // machine's player's, sent on at every whole second.
  float* RunningClock(qorScene* scene);
  void SendNetworkClock(qorScene* scene, bool white);

  CWallLap m_wallTime;
  bool m_gameWasOn = false;  // at the last frame
};

// Seconds longer than any game: a clock beyond it, saved or sent, was never played.
inline constexpr float kLongestClock = 1.0e7f;
inline bool IsClock(float seconds) { return std::isfinite(seconds) && seconds >= 0.0f && seconds <= kLongestClock; }

// "mm:ss", or " h:mm:ss" from an hour on; any value gives a text, negative and NaN as 0.
void FormatClock(float seconds, char* buffer, size_t size);
