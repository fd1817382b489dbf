/*
 * Places the move rows by where the scroll bar's thumb stands. No first row is stored: ScrollRows
 * and ScrollToEnd only move the thumb, and LayoutRows reads the row back from it at each Render,
 * so dragging and scrolling by rows cannot disagree.
 */
#include "frontend/CMovesList.h"

#include <algorithm>
#include <cmath>

CMovesList::CMovesList(qorScene* scene, int32_t left, int32_t top, int32_t w, int32_t h, int32_t rowHeight)
    : CGUIBorder(scene, left, top, w, h, "MOVESLIST"), m_rowHeight(std::max(rowHeight, 1)) {}

int32_t CMovesList::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  LayoutRows();
  return CGUIBorder::Render(device, scene, clip);
}

// Integer division drops a row that fits only in part: 105 between the margins at 20 a row gives
// 5. At least 1, even in a list too low for a row.
int32_t CMovesList::RowsInView() const {
  return std::max((height - marginTop - marginBottom) / m_rowHeight, 1);
}

int32_t CMovesList::LastFirstRow() const {
  return std::max(static_cast<int32_t>(children.size()) - RowsInView(), 0);
}

// The thumb's share of its track, rounded to a row: 34 along a track of 100 with 10 as the last
// first row gives 3.
int32_t CMovesList::FirstShownRow() const {
  if (!scrollBar || TrackLength() <= 0) return 0;
  const float share =
      std::clamp(static_cast<float>(scrollThumb.y - TrackTop()) / static_cast<float>(TrackLength()), 0.0f, 1.0f);
  return static_cast<int32_t>(std::lround(share * static_cast<float>(LastFirstRow())));
}

void CMovesList::LayoutRows() {
  const int32_t first = FirstShownRow(), shown = RowsInView();
  for (size_t i = 0; i < children.size(); ++i) {
    const int32_t place = static_cast<int32_t>(i) - first;
    children[i]->SetPos(x + marginLeft, y + marginTop + place * m_rowHeight);
    children[i]->visible = place >= 0 && place < shown;
  }
  contentHeight = static_cast<int32_t>(children.size()) * m_rowHeight;
}

void CMovesList::ScrollRows(int32_t rows) {
  const int32_t last = LastFirstRow();
  if (!scrollBar || last == 0) return;
  const int32_t first = std::clamp(FirstShownRow() + rows, 0, last);
  scrollThumb.SetPos(scrollThumb.x, TrackTop() + static_cast<int32_t>(std::lround(static_cast<float>(first) *
                                                                                   static_cast<float>(TrackLength()) /
                                                                                   static_cast<float>(last))));
}

void CMovesList::ScrollToEnd() { scrollThumb.SetPos(scrollThumb.x, TrackTop() + TrackLength()); }
