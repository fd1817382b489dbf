#pragma once
// The screen-wide message: one short text at a time whose letters fly in, fall or fade, hold
// their places and leave in their own way once three quarters of its time have passed, each
// with a soft shadow. The window draws no frame and never takes the mouse.
#include <string>
#include <vector>

#include "gui/CGUIWindow.h"
#include "gui/MessagePlace.h"
#include "platform/d3d8/d3d8.h"

struct MessageLetter {
  char character;
  float x, y;  // top-left of the glyph cell
  float targetX, targetY;
  float velocityX, velocityY;  // the last step, pixels per update
  D3DCOLOR colour;
  int32_t width, height;
  float alpha;        // multiplies the colour's alpha
  float speedFactor;  // 128/255 to 1
};

class CMessageEngine : public CGUIWindow {
 public:
  // Effects of a message's letters.
  static constexpr int32_t kFlyRandom = 3;  // in from or away to random points
  static constexpr int32_t kFall = 4;       // out only
  static constexpr int32_t kFade = 5;       // over the first or the last second

  // Over the whole viewport, hidden until a message is shown.
  explicit CMessageEngine(qorScene* scene);
  ~CMessageEngine() override = default;

  void Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;
  CGUIObject* HitLeftPress(int32_t, int32_t) override { return nullptr; }
  CGUIObject* HitHover(int32_t, int32_t) override { return nullptr; }
  CGUIObject* HitRightPress(int32_t, int32_t) override { return nullptr; }
  bool OnLeftRelease(int32_t, int32_t) override { return true; }
  bool OnRightRelease(int32_t, int32_t) override { return true; }

  // Replaces the running message; the number of letters. Placement 0 top, 1 middle, 2 bottom;
  // a window shown there moves the letters along the row, or off the screen's edge, to clear it,
  // and where no place is clear at their size the letters are made smaller. A window shown,
  // moved or hidden while the message runs places the letters again.
  int32_t AddMessage(qorScene* scene, const char* message, int32_t in, int32_t out, float seconds, int32_t place,
                     D3DCOLOR argb, int32_t letterW, int32_t letterH, int32_t letterAdvance);
  bool IsRunning() const { return duration > 0.0f && elapsed < duration; }

  std::vector<MessageLetter> letters;
  std::string text;
  float elapsed = 0.0f;
  float duration = 0.0f;
  int32_t inEffect = 0, outEffect = 0;
  MessagePlacement placement = kMessageTop;
  D3DCOLOR colour = 0;
  int32_t letterWidth = 0, letterHeight = 0;
  int32_t advance = 0;

 private:
  struct Layout {
    int32_t left, top;
    int32_t letterWidth, letterHeight, advance;
  };
  // Where the letters stand and how large: on the row of the placement, clear of the windows
  // shown, in the largest size that finds room down to half the asked one, near the row before
  // farther from it; failing that, as asked.
  Layout LayOut(qorScene* scene, const std::vector<GUIRect>& windows) const;
  std::vector<GUIRect> ShownWindows(qorScene* scene) const;
  // The running letters moved, and sized, to where the windows shown now leave room.
  void FollowWindows(qorScene* scene);
  // The letters at tenths of the asked size, at the placement's own place.
  Layout Scaled(qorScene* scene, int32_t tenths) const;
  GUIRect LineOf(const Layout& layout) const;
  void MoveLetter(MessageLetter& letter, float dt) const;

  Layout m_layout{};
  std::vector<GUIRect> m_clearOf;  // the windows the letters were placed clear of
  void DrawLetter(IDirect3DDevice8* device, const CConsole& console, const MessageLetter& letter,
                  const GUIRect* clip) const;
};

// Finds the message window, or makes it, shows it and starts the message; with `onlyIfIdle` a
// message that finds another running is dropped.
void ShowMessage(qorScene* scene, bool onlyIfIdle, const char* text, int32_t inEffect, int32_t outEffect,
                 float seconds, int32_t placement, D3DCOLOR colour, int32_t letterWidth, int32_t letterHeight,
                 int32_t advance);
