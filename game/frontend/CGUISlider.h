#pragma once
// A horizontal slider: a track and an 8-pixel thumb that a press on the track jumps to and the
// mouse then drags. Its value is where the thumb stands, 0 at the left end and 1 at the right;
// owners poll GetValue. A value set reads back as it was set while the thumb stays where it put
// it: a pixel of the track spans several values, and a saved value must not lose a step.
#include <optional>

#include "gui/CGUIButton.h"
#include "gui/CGUIWindow.h"

class CGUISlider : public CGUIWindow {
 public:
  static constexpr int32_t kThumbWidth = 8;

  CGUISlider(qorScene* scene, int32_t x, int32_t y, int32_t width, int32_t height, const char* caption);
  ~CGUISlider() override;

  // The thumb back on the track, then the window's update.
  void Update(qorScene* scene) override;
  // A press on the slider takes the thumb there and hands it to the mouse.
  CGUIObject* HitLeftPress(int32_t px, int32_t py) override;

  // 0 for a slider too narrow to move its thumb.
  float GetValue() const;
  // Not clamped: the next update brings the thumb back on the track.
  void SetValue(float value);

  CGUIButton track;
  CGUIButton thumb;

 private:
  std::optional<float> m_setValue;
  int32_t m_setPlace = 0;  // the thumb's distance from the left end when the value was set
};
