/*
 * Shows one line of text as separately moving letters. ShowMessage finds or creates the window and
 * hands the text to AddMessage, which picks a clear place and makes one letter per character. Each
 * Update of a running message first shifts the letters if the shown windows have changed, then
 * moves them and sets their alpha; Render only draws the state it finds. The stored layout must
 * stay the one the letters' targets were computed from, since later shifts are measured against
 * it.
 */
#include "gui/CMessageEngine.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "gui/CGUIManager.h"
#include "gui/GUIDraw.h"
#include "gui/MessagePlace.h"
#include "platform/crt/Rand.h"

namespace {
constexpr const char* kWindowName = "MessageEngine";
constexpr int32_t kEdgeRow = 16;
// Pixels per update gained each second: 6 at 33 ms a frame.
constexpr float kAcceleration = 6.0f * 1000.0f / 33.0f;
constexpr float kLeaveAt = 0.75f;
constexpr int32_t kLetterAdvance = 10;

int32_t viewportWidth(qorScene* scene) { return static_cast<int32_t>(scene->GetViewport().Width); }
int32_t viewportHeight(qorScene* scene) { return static_cast<int32_t>(scene->GetViewport().Height); }

// Off the centre by up to 511 pixels one way, or beyond the near edge by up to 512 the other.
float randomCoordinate(int32_t span) {
  const int32_t offset = crt::rand() % 1024 - 512;
  // For a span of 800, an offset of 100 gives 500 and one of -100 gives -500. Results fall in 401
  // to 911 or in -912 to -400, so no letter starts near the left or top edge.
  return static_cast<float>(offset > 0 ? offset + span / 2 : offset - span / 2);
}

// A control inside some window named like the message window is found before it and is no
// message window: the window list is asked too, so no second one is made beside it.
CMessageEngine* findMessageWindow(const CGUIManager& gui) {
  if (auto* found = gui.FindWindow<CMessageEngine>(kWindowName)) return found;
  for (CGUIObject* window : gui.GetWindows())
    if (auto* engine = dynamic_cast<CMessageEngine*>(window)) return engine;
  return nullptr;
}

// The top of the letters: on a screen 600 high, letters of 32 stand at 284 in the middle, 552 at
// the bottom and 16 at the top.
int32_t rowY(qorScene* scene, MessagePlacement placement, int32_t letterHeight) {
  switch (placement) {
    case kMessageMiddle: return viewportHeight(scene) / 2 - letterHeight / 2;
    case kMessageBottom: return viewportHeight(scene) - letterHeight - kEdgeRow;
    case kMessageTop: break;
  }
  return kEdgeRow;
}
}  // namespace

CMessageEngine::CMessageEngine(qorScene* scene)
    : CGUIWindow(0, 0, viewportWidth(scene), viewportHeight(scene), kWindowName) {
  SetBackColor(0);
  SetScrollBar(false);
  SetTitleBar(false);
  SetUseBackColor(false);
  SetOpaque(false);
  SetFlatBorder(false);
  SetScrollVertical(false);
  SetAutoLayout(false);
  SetSpacingX(0);
  SetSpacingY(0);
  // Drawn after every other window, whenever that was made or raised: no message hides behind one.
  underOverlay = false;
}

int32_t CMessageEngine::AddMessage(qorScene* scene, const char* message, int32_t in, int32_t out, float seconds,
                                   int32_t place, D3DCOLOR argb, int32_t letterW, int32_t letterH,
                                   int32_t letterAdvance) {
  text = message ? message : "";
  inEffect = in;
  outEffect = out;
  duration = seconds;
  placement = PlacementOf(place);
  colour = argb;
  letterWidth = letterW;
  letterHeight = letterH;
  advance = letterAdvance;
  elapsed = 0.0f;
  letters.clear();
  // An empty or null text still replaces the running message, and it counts as running for its
  // seconds although it has no letters.
  if (text.empty()) return 0;
  m_clearOf = ShownWindows(scene);
  // The window list and the layout are stored together as the starting point that FollowWindows
  // compares with and measures from.
  const Layout layout = m_layout = LayOut(scene, m_clearOf);
  const auto row = static_cast<float>(layout.top);
  int32_t left = layout.left;
  for (char character : text) {
    const float place = static_cast<float>(left);
    // The letters' accelerations differ by up to about twofold, so a line flying in arrives
    // scattered rather than all at once.
    const float speedFactor = static_cast<float>(crt::rand() % 128 + 128) / 255.0f;
    MessageLetter letter{character, place, row, place, row, 0.0f, 0.0f, colour, layout.letterWidth,
                         layout.letterHeight, 1.0f, speedFactor};
    if (inEffect == kFlyRandom) {
      letter.x = randomCoordinate(viewportWidth(scene));
      letter.y = randomCoordinate(viewportHeight(scene));
    }
    // Starts invisible, so that a draw before the first Update does not flash the full letter.
    if (inEffect == kFade) letter.alpha = 0.0f;
    letters.push_back(letter);
    left += layout.advance;
  }
  return static_cast<int32_t>(letters.size());
}

// Leaves itself out, because it spans the viewport and no place would be clear of it. The
// rectangles keep the manager's order, so a change of order alone also counts as a change in
// FollowWindows.
std::vector<GUIRect> CMessageEngine::ShownWindows(qorScene* scene) const {
  std::vector<GUIRect> windows;
  for (CGUIObject* window : scene->GetGUIManager()->GetWindows())
    if (window != this && window->visible && dynamic_cast<CGUIWindow*>(window)) windows.push_back(window->GetRect());
  return windows;
}

void CMessageEngine::FollowWindows(qorScene* scene) {
  std::vector<GUIRect> windows = ShownWindows(scene);
  if (windows == m_clearOf) return;
  m_clearOf = std::move(windows);
  const Layout next = LayOut(scene, m_clearOf);
  for (size_t i = 0; i < letters.size(); ++i) {
    const auto n = static_cast<int32_t>(i);
    // Each letter moves by the difference between its old and new place, so one in flight keeps
    // its distance to its target. From left 300 and advance 20 to left 320 and advance 16, letter
    // 0 moves 20 right, letter 5 stays and letter 10 moves 20 left.
    const auto dx = static_cast<float>(next.left + n * next.advance - (m_layout.left + n * m_layout.advance));
    const auto dy = static_cast<float>(next.top - m_layout.top);
    MessageLetter& letter = letters[i];
    letter.x += dx;
    letter.targetX += dx;
    letter.y += dy;
    letter.targetY += dy;
    letter.width = next.letterWidth;
    letter.height = next.letterHeight;
  }
  // Replaced only after the loop, which still needs the old layout for its differences.
  m_layout = next;
}

CMessageEngine::Layout CMessageEngine::LayOut(qorScene* scene, const std::vector<GUIRect>& windows) const {
  // Near its own place first, smaller if need be; then farther, where a small screen's windows
  // leave room only away from its edge.
  for (const bool farther : {false, true})
    for (int32_t tenths = 10; tenths >= 5; --tenths) {
      // At most twelve tries: six sizes near the row, then the same six farther off, so half size
      // near the row beats full size far away.
      Layout layout = Scaled(scene, tenths);
      if (const std::optional<GUIRect> clear = PlaceClearOfWindows(
              windows, LineOf(layout), placement, viewportWidth(scene), viewportHeight(scene), farther)) {
        layout.left = clear->x;
        layout.top = clear->y;
        return layout;
      }
    }
  return Scaled(scene, 10);
}

CMessageEngine::Layout CMessageEngine::Scaled(qorScene* scene, int32_t tenths) const {
  const int32_t width = letterWidth * tenths / 10, height = letterHeight * tenths / 10, step = advance * tenths / 10;
  // Centres the line by its advances: ten letters 20 apart on a screen 800 wide start at 400 - 100
  // = 300.
  const int32_t left = viewportWidth(scene) / 2 - static_cast<int32_t>(text.size()) * step / 2;
  return {left, rowY(scene, placement, height), width, height, step};
}

// Each letter casts its shadow a tenth of its size down and to the right.
GUIRect CMessageEngine::LineOf(const Layout& layout) const {
  const auto count = static_cast<int32_t>(text.size());
  // The last letter counts with its width instead of its advance: five letters 30 wide and 20
  // apart need 4 * 20 + 30 + 3 = 113 pixels, shadow included.
  return {layout.left, layout.top, (count - 1) * layout.advance + layout.letterWidth + layout.letterWidth / 10,
          layout.letterHeight + layout.letterHeight / 10};
}

void CMessageEngine::Update(qorScene* scene) {
  CGUIWindow::Update(scene);
  if (!IsRunning()) return;
  FollowWindows(scene);
  const float dt = scene->GetDT();
  // IsRunning has just established that duration is above 0, so the division holds.
  const float before = elapsed / duration;
  elapsed += dt;
  const float after = elapsed / duration;
  // True for the update whose step crosses the mark: in a message of 4 seconds, a step from 2.98
  // to 3.01 goes from 0.745 to 0.7525.
  const bool leaving = before <= kLeaveAt && kLeaveAt <= after;
  for (MessageLetter& letter : letters) {
    MoveLetter(letter, dt);
    letter.alpha = inEffect == kFade && elapsed < 1.0f ? elapsed : 1.0f;
    if (leaving && outEffect == kFlyRandom) {
      // The letter has already moved in this update, so it heads for the new target from the next
      // one on.
      letter.targetX = randomCoordinate(viewportWidth(scene));
      letter.targetY = randomCoordinate(viewportHeight(scene));
    } else if (leaving && outEffect == kFall) {
      // A full viewport height below its present place: on a screen 600 high, a letter at 284
      // falls to 884, past the bottom.
      letter.targetY = letter.y + static_cast<float>(viewportHeight(scene));
    }
    // Comes after the fade-in so that it wins where both apply. With 3 seconds in all, alpha is
    // 0.4 at 2.6.
    if (outEffect == kFade && elapsed >= duration - 1.0f) letter.alpha = duration - elapsed;
  }
}

// Speeds up steadily towards the target and stops dead on it.
void CMessageEngine::MoveLetter(MessageLetter& letter, float dt) const {
  // Speed is the last step's length plus a gain. At 33 ms and factor 1 the steps are 6, 12, 18, 24
  // and 30; a target 100 away then has 10 left, less than the next 36, and the letter lands on it.
  const float speed = std::hypot(letter.velocityX, letter.velocityY) + dt * letter.speedFactor * kAcceleration;
  const float dx = letter.targetX - letter.x, dy = letter.targetY - letter.y;
  const float distance = std::hypot(dx, dy);
  // A letter at rest on its target, with no time passed, has neither distance nor speed.
  if (distance <= speed) {
    letter.x = letter.targetX;
    letter.y = letter.targetY;
    // Keeps the final short step as velocity; the next update finds no distance left and sets it
    // to 0, so a letter that has rested leaves from a standstill.
    letter.velocityX = dx;
    letter.velocityY = dy;
    return;
  }
  letter.velocityX = dx / distance * speed;
  letter.velocityY = dy / distance * speed;
  letter.x += letter.velocityX;
  letter.y += letter.velocityY;
}

int32_t CMessageEngine::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  // The window's own content is drawn first, beneath the letters, and its result is returned
  // without counting them.
  const int32_t drawn = CGUIWindow::Render(device, scene, clip);
  CConsole* console = scene->GetConsole();
  if (!IsRunning() || !console) return drawn;
  for (const MessageLetter& letter : letters) DrawLetter(device, *console, letter, clip);
  return drawn;
}

void CMessageEngine::DrawLetter(IDirect3DDevice8* device, const CConsole& console, const MessageLetter& letter,
                                const GUIRect* clip) const {
  // Kept within 0 to 1 so that the product below fits the alpha byte. A colour alpha of 192 at 0.5
  // gives 96 for the letter and 48 for its shadow.
  const float alpha = std::clamp(letter.alpha, 0.0f, 1.0f);
  const auto a = static_cast<D3DCOLOR>(static_cast<float>(letter.colour >> 24) * alpha);
  const char glyph[2] = {letter.character, '\0'};
  const auto shadowX = static_cast<int32_t>(letter.x + static_cast<float>(letter.width / 10));
  const auto shadowY = static_cast<int32_t>(letter.y + static_cast<float>(letter.height / 10));
  DrawGUIText(device, console.GetFontTexture(), console.GetGlyphTable(), shadowX, shadowY, letter.width,
              letter.height, kLetterAdvance, glyph, (a / 2) << 24, clip);
  DrawGUIText(device, console.GetFontTexture(), console.GetGlyphTable(), static_cast<int32_t>(letter.x),
              static_cast<int32_t>(letter.y), letter.width, letter.height, kLetterAdvance, glyph,
              a << 24 | (letter.colour & 0xFFFFFF), clip);
}

void ShowMessage(qorScene* scene, bool onlyIfIdle, const char* text, int32_t inEffect, int32_t outEffect,
                 float seconds, int32_t placement, D3DCOLOR colour, int32_t letterWidth, int32_t letterHeight,
                 int32_t advance) {
  CGUIManager* gui = scene->GetGUIManager();
  CMessageEngine* window = findMessageWindow(*gui);
  if (!window) {
    window = new CMessageEngine(scene);
    gui->AddWindow(window);
  }
  // Shown before the idle test, so even a message that is then dropped brings a hidden window
  // back.
  if (!window->visible) window->Show(scene);
  if (onlyIfIdle && window->IsRunning()) return;
  window->AddMessage(scene, text, inEffect, outEffect, seconds, placement, colour, letterWidth, letterHeight,
                     advance);
}
