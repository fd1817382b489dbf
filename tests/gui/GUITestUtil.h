/*
 * Gives tests a control whose answers are preset in plain fields and whose calls land in one list
 * of strings, in the order they came. The stub still hands left releases, moves and updates to
 * CGUIObject, so positions change and posted events are dispatched as for a real control. The
 * fixture supplies a black target of 128 x 128 pixels; a test draws on it, reads it back and
 * measures the result with InkBounds. RectNear then compares such a rectangle within a tolerance,
 * and the stream operator makes a failure readable.
 */
#pragma once
// Stand-ins for the GUI tests: a control that answers the manager's and the window's calls as
// told and writes each call into a shared log, and an off-screen device set up for 2D drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/D3D8Fixture.h"
#include "gui/CGUIManager.h"
#include "gui/CGUIObject.h"
#include "gui/GUIDraw.h"

// Calls as "name.Operation", in order, across every stub that shares the log.
using CallLog = std::vector<std::string>;

class StubControl : public CGUIObject {
 public:
  // The log is kept by reference and has to outlive the stub. The stub starts visible, so Render
  // draws without further setup.
  StubControl(CallLog& calls, const char* controlName, GUIRect rect = {}) : log(calls) {
    name = controlName;
    x = rect.x;
    y = rect.y;
    width = rect.width;
    height = rect.height;
    visible = true;
  }

  CGUIObject* HitLeftPress(int32_t, int32_t) override { return Record("HitLeftPress", leftPress); }
  CGUIObject* HitHover(int32_t, int32_t) override { return Record("HitHover", hover); }
  CGUIObject* HitRightPress(int32_t, int32_t) override { return Record("HitRightPress", rightPress); }
  bool OnLeftRelease(int32_t px, int32_t py) override {
    // The base does its own work first, but its answer is dropped: the preset field decides what
    // the caller hears.
    CGUIObject::OnLeftRelease(px, py);
    return Record("OnLeftRelease", leftReleaseNotTaken);
  }
  bool OnRightRelease(int32_t, int32_t) override { return Record("OnRightRelease", rightReleaseNotTaken); }
  void OnClick(int32_t, int32_t) override { Record("OnClick", 0); }
  void OnLeftDown(int32_t, int32_t) override { Record("OnLeftDown", 0); }
  void OnRightDown(int32_t, int32_t) override { Record("OnRightDown", 0); }
  void OnWheelUp(int32_t, int32_t) override { Record("OnWheelUp", 0); }
  void OnWheelDown(int32_t, int32_t) override { Record("OnWheelDown", 0); }
  void OnMouseMove(int32_t, int32_t) override { Record("OnMouseMove", 0); }
  void OnDragEnd() override { Record("OnDragEnd", 0); }
  void MoveBy(int32_t dx, int32_t dy) override {
    // Logged with its distances before the base moves the control: from (100, 100) to (10, 20)
    // reads "MoveBy(-90,-80)".
    log.push_back(name + ".MoveBy(" + std::to_string(dx) + "," + std::to_string(dy) + ")");
    CGUIObject::MoveBy(dx, dy);
  }
  void Update(qorScene* scene) override {
    Record("Update", 0);
    // Needed when a stub serves as the root, since the base's Update is what delivers posted
    // events to OnEvent.
    CGUIObject::Update(scene);
  }
  bool OnEvent(qorScene*, const GUIEvent& event) override {
    // Events go into their own list and not into the log, so a test that compares the whole log
    // doesn't see them.
    events.push_back(event);
    return false;
  }
  bool CanBringToFront() override { return bringToFront; }
  void SaveSettings(qorScene*) override { Record("SaveSettings", 0); }
  // A filled rectangle in `colour`, when visible.
  int32_t Render(IDirect3DDevice8* device, qorScene*, const GUIRect* clip) override;

  CGUIObject* leftPress = nullptr;
  CGUIObject* hover = nullptr;
  CGUIObject* rightPress = nullptr;
  bool leftReleaseNotTaken = true;
  bool rightReleaseNotTaken = true;
  bool bringToFront = true;
  D3DCOLOR colour = 0;
  std::vector<GUIEvent> events;
  CallLog& log;

 private:
  template <typename T>
  T Record(const char* operation, T answer) {
    log.push_back(name + "." + operation);
    return answer;
  }
};

inline int32_t StubControl::Render(IDirect3DDevice8* device, qorScene*, const GUIRect* clip) {
  // Recorded before the visibility test, so the log also shows a hidden stub being asked to draw.
  // The answer is 0 when hidden and 1 when drawn.
  Record("Render", 0);
  if (!visible) return 0;
  ::DrawRect(device, x, y, width, height, colour, clip, nullptr, 0.0f);
  return 1;
}

// A black back buffer of `kScreen` pixels square in the GUI's render states, point sampled.
class GUIDrawFixture : public D3D8Fixture {
 protected:
  static constexpr UINT kScreen = 128;

  void SetUp() override {
    CreateDevice(D3DFMT_A8R8G8B8, kScreen, kScreen);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    SetGUIRenderStates(device);
    SetStage0Filters(device, D3DTEXF_POINT);
  }

  D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, int px, int py) const {
    return pixels[static_cast<size_t>(py) * kScreen + static_cast<size_t>(px)];
  }
  // Alpha is ignored, and anything drawn in pure black counts as nothing drawn.
  static bool IsInk(D3DCOLOR colour) { return (colour & 0xFFFFFF) != 0; }

  // The smallest rectangle holding every non-black pixel; empty when there is none.
  GUIRect InkBounds(const std::vector<D3DCOLOR>& pixels) const {
    // The bounds start inside out, so the first inked pixel sets all four; right still at -1
    // afterwards means there was none.
    int left = kScreen, top = kScreen, right = -1, bottom = -1;
    for (int py = 0; py < static_cast<int>(kScreen); ++py) {
      for (int px = 0; px < static_cast<int>(kScreen); ++px) {
        if (!IsInk(At(pixels, px, py))) continue;
        left = std::min(left, px);
        right = std::max(right, px);
        top = std::min(top, py);
        bottom = std::max(bottom, py);
      }
    }
    if (right < 0) return {};
    // Both ends are inked pixels, hence the + 1: ink from column 10 to 12 is 3 wide.
    return {left, top, right - left + 1, bottom - top + 1};
  }
};

inline std::ostream& operator<<(std::ostream& out, const GUIRect& r) {
  return out << "{" << r.x << "," << r.y << "," << r.width << "," << r.height << "}";
}

// Each of the four numbers may be off by the tolerance itself, but no more; they are judged apart,
// not summed.
inline ::testing::AssertionResult RectNear(const GUIRect& actual, const GUIRect& expected, int tolerance) {
  if (std::abs(actual.x - expected.x) <= tolerance && std::abs(actual.y - expected.y) <= tolerance &&
      std::abs(actual.width - expected.width) <= tolerance && std::abs(actual.height - expected.height) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " vs expected " << expected;
}
