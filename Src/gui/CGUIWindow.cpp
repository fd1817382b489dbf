/*
 * Runs a container whose children are kept in screen coordinates, so moving it moves the thumb and
 * the children by the same step. Render draws the frame, lays out the children and draws them
 * clipped to the area below the title bar. Presses, hovers and releases visit the children in the
 * reverse of the drawing order, so the one drawn on top answers first. The scroll position is held
 * as the thumb's place: ScrollBy moves the thumb, and the next layout turns that place into an
 * offset, using the contentHeight measured by the layout before.
 */
#include "gui/CGUIWindow.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kFrameRadius = 16.0f;
constexpr int32_t kFrameSegments = 32;
// The hover band reaches this far below the rounded title band.
constexpr int32_t kHoverBandExtra = 4;
}  // namespace

CGUIWindow::CGUIWindow(int32_t left, int32_t top, int32_t w, int32_t h, const char* caption) {
  scrollThumb.parent = this;
  // The window starts at the origin, so MoveBy places it and carries the thumb by the same amount.
  MoveBy(left, top);
  BuildFrameShape(w, h);
  CGUIObject::SetSize(w, h);
  name = caption ? caption : "";
}

void CGUIWindow::BuildFrameShape(int32_t newWidth, int32_t newHeight) {
  frameShape.BuildRoundedRect(newWidth, newHeight, kFrameRadius, kFrameSegments);
  frameShape.BuildVertices();
}

CGUIObject* CGUIWindow::FindByName(const char* searched) {
  for (CGUIObject* child : children) {
    if (CGUIObject* found = child->FindByName(searched)) return found;
  }
  return CGUIObject::FindByName(searched);
}

bool CGUIWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  // An index stays usable if a handler adds or clears children, where an iterator would not.
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i]->OnEvent(scene, event)) return true;
  }
  return false;
}

void CGUIWindow::Update(qorScene* scene) {
  // By index: a child's update may rebuild the list.
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i]->visible) children[i]->Update(scene);
  }
  // Last, so that events the children post during their updates are handled in the same pass when
  // this window is the root.
  DispatchEvents(scene);
}

void CGUIWindow::SetHidden() {
  scrollThumb.SetHidden();
  CGUIObject::SetHidden();
}

void CGUIWindow::Hide(qorScene* scene) {
  scrollThumb.Hide(scene);
  CGUIObject::Hide(scene);
}

void CGUIWindow::SetShown() {
  // Showing the window marks the thumb visible even with no scroll bar, which is why hit tests and
  // releases check scrollBar too.
  scrollThumb.SetShown();
  CGUIObject::SetShown();
}

void CGUIWindow::Show(qorScene* scene) {
  scrollThumb.Show(scene);
  CGUIObject::Show(scene);
}

int32_t CGUIWindow::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  if (!visible) return 0;
  DrawFrame(device, scene, clip);
  GUIRect client = GetRect();
  if (titleBar) {
    // A window at y 100 and 200 high leaves its children 118 to 300.
    client.y += kTitleBand;
    client.height -= kTitleBand;
  }
  ClipRectTo(client, clip);
  LayoutChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    CGUIObject* child = children[i];
    if (child->visible) child->Render(device, scene, child->unclipped ? nullptr : &client);
  }
  return 1;
}

void CGUIWindow::MoveBy(int32_t dx, int32_t dy) {
  scrollThumb.MoveBy(dx, dy);
  for (CGUIObject* child : children) child->MoveBy(dx, dy);
  CGUIObject::MoveBy(dx, dy);
}

void CGUIWindow::SetSize(int32_t newWidth, int32_t newHeight) {
  BuildFrameShape(newWidth, newHeight);
  CGUIObject::SetSize(newWidth, newHeight);
}

void CGUIWindow::SaveSettings(qorScene* scene) {
  for (CGUIObject* child : children) child->SaveSettings(scene);
}

// One walk serves the three hit tests, since a call through a member pointer still reaches the
// child's override. A point inside the window never yields null, so the search does not go on to
// windows beneath.
CGUIObject* CGUIWindow::HitTestBands(HitTest test, int32_t titleBand, int32_t px, int32_t py) {
  if (!visible || !RectContains(GetRect(), px, py)) return nullptr;
  if (titleBar && RectContains({x, y, width, titleBand}, px, py)) return this;
  if (scrollBar && scrollThumb.visible) {
    if (CGUIObject* hit = (scrollThumb.*test)(px, py)) return hit;
  }
  for (size_t i = children.size(); i-- > 0;) {
    if (CGUIObject* hit = (children[i]->*test)(px, py)) return hit;
  }
  return kGUIHitTaken;
}

CGUIObject* CGUIWindow::HitLeftPress(int32_t px, int32_t py) {
  return HitTestBands(&CGUIObject::HitLeftPress, kTitleBand, px, py);
}

CGUIObject* CGUIWindow::HitHover(int32_t px, int32_t py) {
  // By default the top 35 + 4 = 39 pixels answer hovers as the window itself, against 18 for
  // presses.
  return HitTestBands(&CGUIObject::HitHover, titleHeight + kHoverBandExtra, px, py);
}

CGUIObject* CGUIWindow::HitRightPress(int32_t px, int32_t py) {
  return HitTestBands(&CGUIObject::HitRightPress, kTitleBand, px, py);
}

bool CGUIWindow::ReleaseTo(Release release, int32_t code, int32_t px, int32_t py) {
  // True means not taken, so the caller goes on to its next control.
  if (!visible || !RectContains(GetRect(), px, py)) return true;
  // The thumb hears the release but its answer is ignored, so the children hear it as well.
  if (scrollBar && scrollThumb.visible) (scrollThumb.*release)(px, py);
  for (size_t i = children.size(); i-- > 0;) {
    // A child's handler may shrink the list, so the index is checked again before each use.
    if (i < children.size() && !(children[i]->*release)(px, py)) return false;
  }
  PostEvent(this, code, 0);
  return false;
}

bool CGUIWindow::OnLeftRelease(int32_t px, int32_t py) {
  return ReleaseTo(&CGUIObject::OnLeftRelease, kGUIEventClick, px, py);
}

bool CGUIWindow::OnRightRelease(int32_t px, int32_t py) {
  return ReleaseTo(&CGUIObject::OnRightRelease, kGUIEventRightClick, px, py);
}

bool CGUIWindow::IsSelfOrAncestor(const CGUIObject* control) const {
  for (const CGUIObject* up = this; up; up = up->parent) {
    if (up == control) return true;
  }
  return false;
}

void CGUIWindow::AddChild(CGUIObject* control) {
  // A cycle would send PostEvent round it for ever.
  if (!control || IsSelfOrAncestor(control)) return;
  control->parent = this;
  // A child built at (10, 30) in a window at (100, 50) lands at (110, 80). MoveBy also carries the
  // contents of a child that is itself a window.
  control->MoveBy(x, y);
  children.push_back(control);
}

void CGUIWindow::SetScrollBar(bool on) {
  scrollBar = on;
  scrollThumb.visible = on;
}

void CGUIWindow::ScrollBy(int32_t pixels) {
  const ScrollTrack track = GetScrollTrack();
  // Besides skipping views that cannot scroll, this keeps both divisors below above zero.
  if (!scrollBar || !scrollVertical || track.bottom <= track.top || track.overflow <= 0) return;
  const float length = static_cast<float>(track.bottom - track.top);
  const float share = std::clamp(static_cast<float>(scrollThumb.y - track.top) / length, 0.0f, 1.0f);
  // On a track from 100 to 300 with the thumb at 150 and an overflow of 400, scrolling by 40 takes
  // the share from 0.25 to 0.35 and the thumb to 170.
  const float moved = std::clamp(share + static_cast<float>(pixels) / static_cast<float>(track.overflow), 0.0f, 1.0f);
  const int32_t from = track.top + static_cast<int32_t>(std::lround(share * length));
  int32_t to = track.top + static_cast<int32_t>(std::lround(moved * length));
  // A long content moves less than a pixel of the track a step: a pixel at least.
  if (to == from && pixels != 0) to = std::clamp(from + (pixels > 0 ? 1 : -1), track.top, track.bottom);
  scrollThumb.SetPos(scrollThumb.x, to);
}

void CGUIWindow::SetAutoLayout(bool on) {
  autoLayout = on;
  // The mode is reset whichever way the layout is switched, so SetLayoutMode has to come after
  // this call.
  layoutMode = kLayoutFlow;
}

void CGUIWindow::SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  marginLeft = left;
  marginTop = top;
  marginRight = right;
  marginBottom = bottom;
}

CGUIWindow::ScrollTrack CGUIWindow::GetScrollTrack() const {
  const int32_t title = titleBar ? kTitleBand : 0;
  // With a title bar, y 100, height 200 and content 500, the track runs from 132 to 272 and the
  // overflow is 500 - 200 + 18 = 318.
  return {y + kScrollBarSize + title, y + height - 2 * kScrollBarSize, contentHeight - height + title};
}

int32_t CGUIWindow::ScrollOffset(int32_t usableHeight) const {
  int32_t offset = 0;
  if (scrollBar && scrollVertical) {
    const ScrollTrack track = GetScrollTrack();
    if (track.bottom > track.top && track.overflow > 0) {
      float share = static_cast<float>(scrollThumb.y - track.top) / static_cast<float>(track.bottom - track.top);
      // Half way down a track with an overflow of 318 gives -159. A thumb above its track would
      // give a positive offset, which is cut to 0.
      offset = std::min(static_cast<int32_t>(-share * static_cast<float>(track.overflow)), 0);
    }
  }
  // Both bounds come from the content height of the previous layout.
  return std::max(offset, std::min(usableHeight - contentHeight, 0));
}

void CGUIWindow::LayoutChildren() {
  if (!autoLayout) return;
  int32_t usableWidth = width - marginRight - marginLeft;
  int32_t usableHeight = height - marginBottom - marginTop;
  // With no room between the margins, the children and contentHeight stay as they were.
  if (usableWidth <= 0 || usableHeight <= 0) return;
  int32_t rowTop = marginTop + spacingY;
  if (titleBar) {
    rowTop += kTitleBand;
    usableHeight -= kTitleBand;
  }
  if (scrollBar && scrollVertical) usableWidth -= kScrollBarSize;

  const int32_t rowStart = marginLeft + spacingX;
  // ScrollOffset reads contentHeight, so it must run before the reset below.
  int32_t cursorY = rowTop + ScrollOffset(usableHeight);
  int32_t cursorX = rowStart;
  int32_t rowHeight = 0;
  contentHeight = spacingY;
  // Closing a row advances the cursor and contentHeight equally, but only the cursor started from
  // the scroll offset, so the measured height does not depend on scrolling.
  auto startRow = [&] {
    cursorY += rowHeight + spacingY;
    contentHeight += rowHeight + spacingY;
    cursorX = rowStart;
    rowHeight = spacingY;
  };
  for (size_t i = 0; i < children.size(); ++i) {
    CGUIObject* child = children[i];
    // Hidden children take no space, so the rest close up.
    if (!child->visible) continue;
    // A child that would stick out of a row already begun starts the next one; one wider than
    // the whole row still has a row of its own.
    if (cursorX > rowStart && cursorX + child->width > usableWidth) startRow();
    int32_t childX = x + cursorX;
    switch (layoutMode) {
      case kLayoutLeft: childX = x + marginLeft + spacingX; break;
      case kLayoutCentre: childX = x + width / 2 - child->width / 2; break;
      case kLayoutRight: childX = x + width - child->width - spacingX; break;
      default: break;
    }
    child->SetPos(childX, y + cursorY);
    cursorX += child->width + spacingX;
    rowHeight = std::max(rowHeight, child->height);
    // With a usable width of 200, spacing 5, no margins and children 90 wide, flow puts two in a
    // row at 5 and 100; the third would end at 285 and starts a new row. The other modes end the
    // row after each child.
    if (cursorX >= usableWidth || layoutMode != kLayoutFlow) startRow();
  }
  // Counts the row still open: one child 50 high with spacing 5 gives 5 + 5 + 50 = 60. If the last
  // child closed its row, rowHeight is just spacingY here.
  contentHeight += spacingY + rowHeight;
}
