// The message window: where the letters start and stand, how each effect moves and fades them
// over time (seeded rand), the letters on the device, and the window's place among the others.
#include <gtest/gtest.h>

#include <cmath>

#include "GUISceneTestUtil.h"
#include "gui/CGUIButton.h"
#include "gui/CMessageEngine.h"
#include "gui/MessagePlace.h"
#include "platform/crt/Rand.h"

namespace {

// Shows messages through ShowMessage and steps the resulting CMessageEngine window, checking
// letter positions, fades and drawn pixels. A message sets up its letters with a start, a target
// and a speed factor; Update then advances the elapsed time and moves or fades them, until
// IsRunning turns false. Tests choose the frame time and seed the random numbers, so times and
// paths repeat. One engine window is reused for successive messages, so a pointer from Show stays
// usable, but its letters belong to the latest text. PlaceClearOfWindows is tested alone and then
// through the engine, with windows that appear, hide or move.
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;

class MessageEngineTest : public GUISceneTest {
 protected:
  void SetUp() override {
    GUISceneTest::SetUp();
    crt::srand(42);
  }
  // The scene's frame time, exactly: one step of its smoothing.
  void SetFrameTime(float seconds) {
    // The smoothing takes an eighth of the difference, so eight times the wanted change is fed in.
    // From 0.01 to 0.05: 0.01 + 8 x 0.04 = 0.33, and 0.01 + 0.32 / 8 = 0.05.
    const float dt = scene->GetDT();
    scene->SmoothDT(dt + 8.0f * (seconds - dt));
  }
  CMessageEngine* Show(const char* text, int32_t in, int32_t out, float seconds, int32_t placement = 1,
                       bool onlyIfIdle = false) {
    // Glyphs of 20 x 30 set 24 apart, the numbers behind the pixel areas and positions below.
    ShowMessage(scene.get(), onlyIfIdle, text, in, out, seconds, placement, kWhite, 20, 30, 24);
    // Null when the first object of that name has another type.
    return gui->FindWindow<CMessageEngine>("MessageEngine");
  }
  // Updates at 0.05 s until the message has run `seconds` or has ended.
  void RunTo(CMessageEngine& engine, float seconds) {
    // The loop below stops 0.001 early because summed steps of 0.05 are not exact; without it a
    // sum just short of the time would run one step more. The time counts from the message's
    // start, not from this call.
    SetFrameTime(0.05f);
    while (engine.IsRunning() && engine.elapsed < seconds - 0.001f) engine.Update(scene.get());
  }
  // The brightest red in the area, where only the letters (white, over blue) bring any.
  static D3DCOLOR BrightestRed(const std::vector<D3DCOLOR>& pixels, GUIRect area) {
    D3DCOLOR best = 0;
    for (int py = area.y; py < area.y + area.height; ++py)
      for (int px = area.x; px < area.x + area.width; ++px) best = std::max(best, At(pixels, px, py) >> 16 & 0xFF);
    return best;
  }
};

TEST_F(MessageEngineTest, LettersStandCentredInTheirRow) {
  // On 480 rows a 30-high letter stands at 16, at (480 - 30) / 2 = 225 or at 480 - 30 - 16 = 434.
  // An unknown placement, 7, goes to the top.
  for (const auto& [placement, row] : std::vector<std::pair<int32_t, float>>{{0, 16}, {1, 225}, {2, 434}, {7, 16}}) {
    CMessageEngine* engine = Show("Check!", 0, 0, 3.0f, placement);
    ASSERT_EQ(engine->letters.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
      // Six letters take 144, so the first starts at 320 - 72 = 248.
      EXPECT_EQ(engine->letters[i].x, 320 - 6 * 24 / 2 + 24 * static_cast<float>(i)) << placement;
      EXPECT_EQ(engine->letters[i].targetY, row) << placement;
      EXPECT_EQ(engine->letters[i].y, row) << placement;
      EXPECT_GE(engine->letters[i].speedFactor, 128.0f / 255.0f);
      EXPECT_LE(engine->letters[i].speedFactor, 1.0f);
    }
  }
  EXPECT_EQ(gui->GetWindows().size(), 1u) << "one window serves every message";
}

TEST_F(MessageEngineTest, FlyingLettersStartBesideTheCentreOrBeyondTheNearEdge) {
  // Forty letters give eighty random starts, enough to meet both sides.
  CMessageEngine* engine = Show("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN", CMessageEngine::kFlyRandom, 0, 6.0f);
  bool sawLeft = false, sawRight = false;
  for (const MessageLetter& letter : engine->letters) {
    for (const auto& [position, half] : {std::pair{letter.x, 320.0f}, std::pair{letter.y, 240.0f}}) {
      // For x, a start on the right lies above 320 and up to 831, so it may be on the screen
      // already; one on the left lies from -832 to -320.
      const bool right = position > half && position <= half + 511;
      const bool left = position >= -half - 512 && position <= -half;
      EXPECT_TRUE(left || right) << position;
      (right ? sawRight : sawLeft) = true;
    }
  }
  EXPECT_TRUE(sawLeft && sawRight);
  // The message lasts 6 s and no effect leads the letters out, so at 4 s they must stand exactly
  // on their targets.
  RunTo(*engine, 4.0f);
  for (const MessageLetter& letter : engine->letters) {
    EXPECT_EQ(letter.x, letter.targetX) << "arrived and stopped dead";
    EXPECT_EQ(letter.y, letter.targetY);
  }
}

TEST_F(MessageEngineTest, FallingLettersLeaveAfterThreeQuartersOfTheirTime) {
  CMessageEngine* engine = Show("Mate", 0, CMessageEngine::kFall, 10.0f);
  // Three quarters of 10 s is 7.5 s. One step before that the target is still the row; one step
  // after, it is a screen height lower, 225 + 480 = 705.
  RunTo(*engine, 7.45f);
  EXPECT_EQ(engine->letters[0].y, 225.0f);
  EXPECT_EQ(engine->letters[0].targetY, 225.0f);
  RunTo(*engine, 7.55f);
  EXPECT_EQ(engine->letters[0].targetY, 225.0f + 480.0f);
  RunTo(*engine, 9.95f);
  EXPECT_TRUE(engine->IsRunning());
  for (const MessageLetter& letter : engine->letters) EXPECT_GT(letter.y, 480.0f) << "off the screen";
  RunTo(*engine, 10.05f);
  EXPECT_FALSE(engine->IsRunning());
}

TEST_F(MessageEngineTest, FadesInOverTheFirstSecondAndOutOverTheLastAndTheFadeOutWins) {
  struct Case {
    int32_t in, out;
    float duration, at, alpha;
  };
  // In the last case the fades overlap: at 0.8 s the fade in would give 0.8 and the fade out gives
  // 1.5 - 0.8 = 0.7, which is what must show.
  const Case cases[] = {{CMessageEngine::kFade, 0, 5.0f, 0.0f, 0.0f},   {CMessageEngine::kFade, 0, 5.0f, 0.5f, 0.5f},
                        {CMessageEngine::kFade, 0, 5.0f, 2.0f, 1.0f},   {0, CMessageEngine::kFade, 5.0f, 4.5f, 0.5f},
                        {CMessageEngine::kFade, CMessageEngine::kFade, 1.5f, 0.8f, 0.7f}};
  for (const Case& c : cases) {
    CMessageEngine* engine = Show("x", c.in, c.out, c.duration);
    // Time 0 is checked without an Update, so the letters must already start out transparent.
    if (c.at > 0) RunTo(*engine, c.at);
    EXPECT_NEAR(engine->letters[0].alpha, c.alpha, 1e-3) << c.in << "/" << c.out << " at " << c.at;
  }
}

TEST_F(MessageEngineTest, FlyingAwayPicksNewTargetsOnceAndAnEmptyTextRunsItsTime) {
  CMessageEngine* engine = Show("ab", 0, CMessageEngine::kFlyRandom, 4.0f);
  // Leaving starts at 3 s of 4. A target drawn anew in each frame would differ by 3.5 s.
  RunTo(*engine, 3.1f);
  const float targetX = engine->letters[0].targetX;
  EXPECT_NE(targetX, engine->letters[0].x);
  RunTo(*engine, 3.5f);
  EXPECT_EQ(engine->letters[0].targetX, targetX);

  // An empty text makes no letters, yet the message still takes its second.
  EXPECT_EQ(engine->AddMessage(scene.get(), "", 0, 0, 1.0f, 0, kWhite, 8, 8, 8), 0);
  EXPECT_TRUE(engine->IsRunning());
}

TEST_F(MessageEngineTest, ALetterRestingOnItsTargetWithNoTimePassingStaysANumber) {
  CMessageEngine* engine = Show("ok", 0, 0, 3.0f);
  SetFrameTime(0.0f);
  // Exactly zero matters here: distance and time are then both 0, and dividing one by the other
  // would give NaN, which a tiny remainder would hide.
  ASSERT_EQ(scene->GetDT(), 0.0f);
  engine->elapsed = 0.5f;
  engine->Update(scene.get());
  for (const MessageLetter& letter : engine->letters) {
    // This comparison fails for NaN as well, since NaN equals nothing.
    EXPECT_EQ(letter.x, letter.targetX);
    EXPECT_FALSE(std::isnan(letter.velocityX) || std::isnan(letter.y));
  }
}

TEST_F(MessageEngineTest, OnlyIfIdleDropsAMessageWhileAnotherRuns) {
  CMessageEngine* engine = Show("first", 0, 0, 1.0f);
  // The dropped message leaves the window in place, so the first text can still be read through
  // the same pointer.
  Show("second", 0, 0, 1.0f, 1, true);
  EXPECT_EQ(engine->text, "first");
  RunTo(*engine, 1.05f);
  Show("second", 0, 0, 1.0f, 1, true);
  EXPECT_EQ(engine->text, "second");
  // Without the flag a new message replaces a running one at once.
  Show("third", 0, 0, 1.0f);
  EXPECT_EQ(engine->text, "third");
}

TEST_F(MessageEngineTest, AControlNamedLikeTheWindowIsNotTakenForIt) {
  auto* window = new CGUIWindow(0, 0, 100, 100, "Menu");
  // The lookup ignores case and searches the children of windows, so this button matches the
  // message window's name.
  CGUIButton button(0, 0, 10, 10, "messageengine", nullptr);
  window->AddChild(&button);
  gui->AddWindow(window);
  EXPECT_EQ(Show("hello", 0, 0, 1.0f), nullptr) << "the button is found first, as a wrong type";
  Show("again", 0, 0, 1.0f);
  // The first call added the message window although the button hid it; the second must find that
  // one and not add a third.
  ASSERT_EQ(gui->GetWindows().size(), 2u);
  auto* engine = dynamic_cast<CMessageEngine*>(gui->GetWindows().back());
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->visible);
  EXPECT_EQ(engine->text, "again");
  // The button is a local, so the window lets go of it before it goes out of scope.
  window->ClearChildren();
}

TEST_F(MessageEngineTest, ClicksGoThroughToTheWindowsBelow) {
  StubControl* below = AddStub("below");
  below->leftPress = below;
  CMessageEngine* engine = Show("hello", 0, 0, 5.0f);
  // The message window comes after the stub in the list, so a click reaches the stub just because
  // the message lets it pass.
  ASSERT_EQ(gui->GetWindows().back(), engine);
  scene->SetMouseButtons(32 | 2);
  gui->Update(scene.get());
  EXPECT_EQ(gui->GetCaptured(), below);
  scene->SetMouseButtons(8);
  gui->Update(scene.get());
  EXPECT_EQ(Calls("below.OnLeftRelease"), 1);
}

TEST_F(MessageEngineTest, LettersAndTheirShadowsDrawWhileTheMessageRuns) {
  CMessageEngine* engine = Show("H", CMessageEngine::kFade, CMessageEngine::kFall, 4.0f);
  // A single letter starts half a step, 12, left of the centre.
  const int letterX = 320 - 12, row = 225;
  struct Case {
    float at;
    int top;          // where the letter's cell is
    D3DCOLOR lowest, highest;  // its brightest pixel's red, over a blue screen
  };
  // Fading in over the first second, whole until 3 s, then falling.
  const Case cases[] = {{0.25f, row, 0x30, 0x50}, {2.0f, row, 0xF0, 0xFF}, {3.1f, 230, 0xF0, 0xFF}};
  for (const Case& c : cases) {
    RunTo(*engine, c.at);
    const int top = static_cast<int>(engine->letters[0].y);
    if (c.top == row) {
      EXPECT_EQ(top, row) << c.at;
    } else {
      EXPECT_GT(top, c.top) << c.at;
    }
    // Keeps the pixel reads below on the screen: 30 rows of glyph and 4 more for the shadow.
    ASSERT_LT(top + 34, kHeight) << c.at;
    std::vector<D3DCOLOR> pixels = RenderGUI(0xFF0000FF);
    const D3DCOLOR red = BrightestRed(pixels, {letterX, top, 20, 30});
    EXPECT_TRUE(red >= c.lowest && red <= c.highest) << c.at << ": " << red;
    // The shadow darkens the blue background below and right of the glyph.
    int darkened = 0;
    // A shadow pixel has lost blue without gaining red, which tells it from the white glyph.
    for (int py = top; py < top + 34; ++py)
      for (int px = letterX; px < letterX + 24; ++px)
        if ((At(pixels, px, py) & 0xFF) < 0xF0 && (At(pixels, px, py) & 0xFF0000) < 0x100000) ++darkened;
    EXPECT_GT(darkened, 5) << c.at;
  }
  RunTo(*engine, 4.05f);
  std::vector<D3DCOLOR> pixels = RenderGUI(0xFF0000FF);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF0000FFu), static_cast<long>(pixels.size()))
      << "nothing once it ended";
}

TEST_F(MessageEngineTest, FlyingLettersDrawOnTheirWayAndAFadingOneDimsWithItsTime) {
  struct Case {
    int32_t in, out;
    float from;
    bool flying;  // drawn once on the screen and away from its place
    D3DCOLOR lowest, highest;
  };
  // The last case stops at 3.5 s of 4, half a second before the end, so alpha is 0.5 and red about
  // 0x80.
  const Case cases[] = {{CMessageEngine::kFlyRandom, 0, 0.0f, true, 0xF0, 0xFF},
                        {0, CMessageEngine::kFlyRandom, 3.0f, true, 0xF0, 0xFF},
                        {0, CMessageEngine::kFade, 3.5f, false, 0x70, 0x90}};
  for (const Case& c : cases) {
    CMessageEngine* engine = Show("H", c.in, c.out, 4.0f);
    RunTo(*engine, c.from);
    // A reference, so the lambdas below see the letter move with each Update. It holds until the
    // next message replaces the letters.
    const MessageLetter& letter = engine->letters[0];
    auto onScreen = [&] { return letter.x >= 0 && letter.y >= 0 && letter.x + 24 < kWidth && letter.y + 34 < kHeight; };
    auto awayFromPlace = [&] {
      // Both distances exceed the 20 x 30 cell, so the letter cannot overlap the place it is
      // heading for, which must show no red.
      return std::abs(letter.x - letter.targetX) > 30 || std::abs(letter.y - letter.targetY) > 40;
    };
    if (c.flying) {
      while (engine->IsRunning() && !(onScreen() && awayFromPlace())) engine->Update(scene.get());
      if (c.out) {
        ASSERT_GT(engine->elapsed, 3.0f) << "leaves only after three quarters";
      }
    }
    // Also catches a flight that never met both conditions: the loop above then ends with the
    // message.
    ASSERT_TRUE(engine->IsRunning()) << c.in << "/" << c.out;
    std::vector<D3DCOLOR> pixels = RenderGUI(0xFF0000FF);
    const int left = static_cast<int>(letter.x), top = static_cast<int>(letter.y);
    const D3DCOLOR red = BrightestRed(pixels, {left, top, 20, 30});
    EXPECT_TRUE(red >= c.lowest && red <= c.highest) << c.in << "/" << c.out << ": " << red;
    if (c.flying) {
      const GUIRect place{static_cast<int>(letter.targetX), static_cast<int>(letter.targetY), 20, 30};
      EXPECT_EQ(BrightestRed(pixels, place), 0u) << "nothing where it is heading";
    }
  }
}

// 800 x 600 with the windows of a game: "Game Status" at the lower left, the chat at the lower right.
TEST(MessagePlace, ALineClearsTheWindowsAlongItsRowThenAwayFromItsEdge) {
  const GUIRect status{8, 336, 200, 256}, chat{492, 442, 300, 150}, board{632, 8, 160, 160};
  const GUIRect bottom{140, 544, 526, 44}, middle{20, 260, 772, 88}, top{390, 16, 26, 44};
  // The status window ends at x = 208, so the line goes to 216 and keeps a gap of 8. With the chat
  // from x = 492 the 526-wide line no longer fits beside it and rises to 388, ending at 432 above
  // the chat's top of 442; it stays at 216 because the status window reaches that high too. The
  // 772-wide result line rises to 240 and ends at 328, 8 above 336.
  const struct {
    const char* what;
    std::vector<GUIRect> windows;
    GUIRect line;
    MessagePlacement placement;
    int32_t x, y;
  } cases[] = {
      {"nothing in the way", {}, bottom, kMessageBottom, 140, 544},
      {"clear already", {board}, bottom, kMessageBottom, 140, 544},
      {"along the row", {status}, bottom, kMessageBottom, 216, 544},
      {"no room in the row: up over the chat", {status, chat}, bottom, kMessageBottom, 216, 388},
      {"a result over the status window: up", {status, board}, middle, kMessageMiddle, 20, 240},
      {"at the top, between windows", {GUIRect{8, 8, 256, 32}, board}, top, kMessageTop, 390, 16},
  };
  for (const auto& c : cases) {
    const std::optional<GUIRect> placed = PlaceClearOfWindows(c.windows, c.line, c.placement, 800, 600);
    ASSERT_TRUE(placed) << c.what;
    EXPECT_EQ(placed->x, c.x) << c.what;
    EXPECT_EQ(placed->y, c.y) << c.what;
    EXPECT_EQ(placed->width, c.line.width) << c.what;
  }
  // When no place is free the result is an empty optional, not the original rectangle.
  EXPECT_FALSE(PlaceClearOfWindows({GUIRect{0, 0, 800, 600}}, bottom, kMessageBottom, 800, 600)) << "no room";
  EXPECT_FALSE(PlaceClearOfWindows({}, GUIRect{-100, 544, 1000, 44}, kMessageBottom, 800, 600))
      << "wider than the screen";
}

// A window made after the message, even one over its letters, stays behind them.
TEST_F(MessageEngineTest, TheLettersAreInFrontOfEveryWindow) {
  CMessageEngine* engine = Show("H", 0, 0, 5.0f);
  auto* cover = new CGUIWindow(0, 0, kWidth, kHeight, "cover");
  cover->SetTitleBar(false);
  // Blue without red, so the red measured below can come from the letter alone.
  cover->SetBackColor(0xFF0000FF);
  cover->visible = true;
  gui->AddWindow(cover);
  const int top = static_cast<int>(engine->letters[0].y), left = static_cast<int>(engine->letters[0].x);
  EXPECT_GT(BrightestRed(RenderGUI(0xFF000000), {left, top, 20, 30}), 0xF0u);
}

TEST_F(MessageEngineTest, AShownWindowMovesTheLettersAlongTheirRowAndAHiddenOneDoesNot) {
  auto* window = new CGUIWindow(0, 400, 300, 80, "beside");
  gui->AddWindow(window);
  // The letters span x 248..392 in the row at 434, which the window crosses up to x = 300. Once it
  // is shown they start at 300 + 8.
  for (const bool shown : {false, true}) {
    window->visible = shown;
    CMessageEngine* engine = Show("Check!", 0, 0, 3.0f, 2);
    EXPECT_EQ(engine->letters[0].x, shown ? 308.0f : 320.0f - 3 * 24) << shown;
    EXPECT_EQ(engine->letters[0].targetY, 434.0f);
  }
}

}  // namespace


namespace {

TEST_F(MessageEngineTest, AWindowShownHiddenOrMovedWhileTheMessageRunsPlacesTheLettersAgain) {
  CMessageEngine* engine = Show("Check!", 0, 0, 30.0f, 2);
  ASSERT_EQ(engine->letters[0].targetX, 320.0f - 3 * 24);
  ASSERT_EQ(engine->letters[0].targetY, 434.0f);
  auto* window = new CGUIWindow(0, 400, 300, 80, "later");
  gui->AddWindow(window);
  // The window of the third step fills the width, so the line can only rise: 338 plus 34 rows of
  // letter and shadow is 372, 8 above the window's top of 380.
  const struct {
    GUIRect place;
    bool shown;
    float x, y;  // the first letter's
  } steps[] = {
      {{0, 400, 300, 80}, true, 308.0f, 434.0f},   // along the row
      {{0, 400, 300, 80}, false, 248.0f, 434.0f},  // back
      {{0, 380, 640, 100}, true, 248.0f, 338.0f},  // across the row: up, clear of it
  };
  // Also sets the 0.05 s frame time that the single updates below run with.
  RunTo(*engine, 1.0f);
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.place.y) + (step.shown ? " shown" : " hidden"));
    window->SetPos(step.place.x, step.place.y);
    window->SetSize(step.place.width, step.place.height);
    window->visible = step.shown;
    engine->Update(scene.get());
    EXPECT_EQ(engine->letters[0].targetX, step.x);
    EXPECT_EQ(engine->letters[0].targetY, step.y);
    EXPECT_EQ(engine->letters[5].targetX - engine->letters[0].targetX, 5 * 24.0f) << "the letters keep their steps";
    // The update before gave the new targets; this one brings the letters onto them.
    engine->Update(scene.get());
    EXPECT_EQ(engine->letters[0].x, step.x) << "and stand there";
  }
}

}  // namespace
