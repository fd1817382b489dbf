#pragma once
// The game status window's list of move rows: it shows whole rows only, as many as fit between
// its margins, and scrolls a row at a time, so no move is drawn cut at either edge. The rows
// above and below the view are hidden.
#include "frontend/CGUIBorder.h"

class CMovesList : public CGUIBorder {
 public:
  CMovesList(qorScene* scene, int32_t x, int32_t y, int32_t width, int32_t height, int32_t rowHeight);

  // The rows placed from the first the scroll bar's thumb picks; then the frame and the rows shown.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;

  void LayoutRows();
  // Towards the end for a positive count; within the rows there are.
  void ScrollRows(int32_t rows);
  void ScrollToEnd();
  // More rows than the view holds: the scroll bar is needed.
  bool Overflows() const { return LastFirstRow() > 0; }
  int32_t FirstShownRow() const;

 private:
  int32_t RowsInView() const;
  int32_t LastFirstRow() const;
  // Where the border's own bar lets the thumb run.
  int32_t TrackTop() const { return y + 4; }
  int32_t TrackLength() const { return height - 16; }

  int32_t m_rowHeight;
};
