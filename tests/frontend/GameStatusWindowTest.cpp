// "Game Status": the clock texts for any time, the clocks by mode and turn, this machine's clock
// sent in a network game, and the move rows, which a rebuild deletes.
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "BoardScenarios.h"
#include "BoardWindowTestUtil.h"
#include "gui/CGUIManager.h"
#include "LoopbackSession.h"
#include "frontend/CGameStatusWindow.h"
#include "gui/CGUILabel.h"
#include "platform/win32/Timers.h"

namespace {

// The window's rows counted by what it owns.
class CountedStatusWindow : public CGameStatusWindow {
 public:
  using CGameStatusWindow::CGameStatusWindow;
  // Counts rows and labels together, so a rebuild that left its old rows behind would show as a
  // larger number even though the list itself looked right.
  size_t Owned() const { return m_controls.Count(); }
};

std::string Clock(float seconds) {
  char text[128];
  FormatClock(seconds, text, sizeof text);
  return text;
}

// The hours appear only from 3600 seconds on: 3725 is 1 x 3600 + 2 x 60 + 5, hence " 1:02:05".
// Fractions are cut, not rounded, so 59.9 stays "00:59". Negative times and NaN read as zero.
// Infinity and 1.0e30 both give 2777 x 3600 + 46 x 60 + 40, which is a ceiling of 10,000,000
// seconds.
TEST(FormatClock, AnyTimeGivesAText) {
  const struct {
    float seconds;
    const char* text;
  } cases[] = {{0.0f, "00:00"},
               {59.9f, "00:59"},
               {3599.0f, "59:59"},
               {3725.0f, " 1:02:05"},
               {36000.0f, " 10:00:00"},  // the hours' blank stands for a sign
               {3 * 86400.0f, " 72:00:00"},
               {-5.0f, "00:00"},
               {std::numeric_limits<float>::quiet_NaN(), "00:00"},
               {std::numeric_limits<float>::infinity(), " 2777:46:40"},
               {1.0e30f, " 2777:46:40"}};
  for (const auto& c : cases) EXPECT_EQ(Clock(c.seconds), c.text) << c.seconds;
  // Four bytes hold three characters and the terminator, so " 1:02:05" must come back cut to " 1:"
  // and still terminated.
  char small[4];
  FormatClock(3725.0f, small, sizeof small);
  EXPECT_STREQ(small, " 1:");
}

// The clocks run on the wall clock, which the test moves; the frames' own time stays the
// scene's, whatever the wall clock does.
class GameStatusWindowTest : public BoardWindowTest {
 public:
  // The manual clock goes in before the base class sets up, and TearDown brings the steady clock
  // back only after the base has finished, so one test never mixes readings of the two clocks.
  void SetUp() override {
    win32::UseManualClock();
    BoardWindowTest::SetUp();
    status = scene->GetGUIManager()->FindWindow<CGameStatusWindow>("Game Status");
    ASSERT_NE(status, nullptr);
    // The cast gives null both when the name is missing and when it belongs to something other
    // than a CGUIWindow. The assertion catches either, and a fatal failure in SetUp keeps the test
    // body from running.
    list = dynamic_cast<CGUIWindow*>(status->FindByName("MOVESLIST"));
    ASSERT_NE(list, nullptr);
  }
  // Each label's text of a row, in order.
  static std::vector<std::string> RowTexts(const CGUIObject* row) {
    // The row has to be a CGUIWindow with nothing but CGUILabel children, because neither cast is
    // checked. The texts follow the order of the children, which the tests compare as number,
    // White's move, Black's move.
    std::vector<std::string> texts;
    for (CGUIObject* child : dynamic_cast<const CGUIWindow*>(row)->children)
      texts.push_back(dynamic_cast<CGUILabel*>(child)->text);
    return texts;
  }
  void TearDown() override {
    BoardWindowTest::TearDown();
    win32::UseSteadyClock();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames that each take this long on the wall clock.
  void WallFrames(int n, double seconds) {
    for (int i = 0; i < n; ++i) {
      // AdvanceClock counts in microseconds, so 0.25 becomes 250000. The clock moves before the
      // frame, so that this frame is the one that sees the time pass.
      win32::AdvanceClock(static_cast<uint64_t>(seconds * 1e6));
      Frame();
    }
  }

  CGameStatusWindow* status = nullptr;
  CGUIWindow* list = nullptr;
};

// Four frames a second, as a slow renderer gives them, while the simulation's frame time stays
// capped: the clocks keep the wall clock's pace.
TEST_F(GameStatusWindowTest, TheClockOfTheSideToMoveRunsOnTheWallClockWhileTheGameWaitsForIt) {
  Frame();
  // The later checks compare differences from this reading, so whatever the first frame counted
  // does not matter. It has to be under a second, though, for the label to read "01:00" after
  // another minute.
  const float start = status->whiteTime;
  // 240 frames of 0.25 seconds make 60 seconds on the wall clock.
  WallFrames(240, 0.25);
  EXPECT_NEAR(status->whiteTime - start, 60.0f, 0.01f);
  EXPECT_EQ(status->blackTime, 0.0f);
  EXPECT_EQ(status->whiteClockLabel->text, "01:00");
  EXPECT_EQ(status->blackClockLabel->text, "00:00");

  // Five seconds pass on the wall clock during the pause, and none of them may be added, neither
  // now nor in the first frame after Resume.
  scene->Pause();
  WallFrames(20, 0.25);
  EXPECT_NEAR(status->whiteTime - start, 60.0f, 0.01f) << "not while paused";
  scene->Resume();
  WallFrames(1, 0.25);
  // The window in the background, where no frame runs: the player thinks all the same.
  win32::AdvanceClock(62000000);
  // A single frame takes in the whole 62 seconds: 60 before the pause, 0.25 after it and 62 here
  // give 122.25. A limit on the time one frame may add would fail here.
  Frame();
  EXPECT_NEAR(status->whiteTime - start, 122.25f, 0.01f);

  ASSERT_TRUE(PlayReceived("e4"));
  int walking = 0;
  // Each frame is a whole second long, so even one walking frame counted for Black would show
  // plainly. The limit of 500 ends the loop should the board never become idle.
  for (; !board->IsIdle(scene.get()) && walking < 500; ++walking) WallFrames(1, 1.0);
  EXPECT_GT(walking, 0);
  EXPECT_EQ(status->blackTime, 0.0f) << "not while the pawn walks";
  WallFrames(4, 0.25);
  EXPECT_NEAR(status->blackTime, 1.0f, 0.01f);
  EXPECT_NEAR(status->whiteTime - start, 122.25f, 0.01f);
}

TEST_F(GameStatusWindowTest, BothClocksStopWhenTheGameEndsAndRunAgainInTheNext) {
  Prelude({"f3", "e5", "g4", "Qh4"});  // mate
  // These frames let the end of the game take effect before the clocks are read. After that the
  // comparison is exact, since a stopped clock has nothing added to it at all.
  WallFrames(10, 0.05);
  const float white = status->whiteTime, black = status->blackTime;
  WallFrames(100, 0.05);
  // White is mated and is also the side to move, so this is the clock that would go on running if
  // only the turn were looked at.
  EXPECT_EQ(status->whiteTime, white) << "the mated side's clock stands";
  EXPECT_EQ(status->blackTime, black);
  board->ResetFigures();
  WallFrames(20, 0.05);
  EXPECT_GT(status->whiteTime, white);
}

TEST_F(GameStatusWindowTest, TheComputersClockRunsWhileItSearches) {
  board->SetGameModeOnly(kModePlayerWhite);
  ASSERT_TRUE(PlayThroughSelector("e4"));
  int searchingFrames = 0;
  // The limit is in real time, because the search needs real time to finish, while the game's
  // clocks follow the manual clock and advance only in WallFrames.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (CChessRecord::GetMoves().size() < 2 && std::chrono::steady_clock::now() < until) {
    const float before = status->blackTime;
    const bool searching = board->IsBusy();
    WallFrames(1, 0.05);
    // Only a frame with the search running both before and after it is judged. In a frame where
    // the search starts or ends, the clock may rightly stand for part of it.
    if (searching && board->IsBusy()) {
      ++searchingFrames;
      EXPECT_GT(status->blackTime, before);
      // The pause gives the search real time to work and leaves the manual clock alone, so it adds
      // nothing to Black's time.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  EXPECT_EQ(CChessRecord::GetMoves().size(), 2u) << "the computer replied";
  // Without this the test would pass even if no frame had ever met a running search and the check
  // in the loop had never been made.
  EXPECT_GT(searchingFrames, 0);
}

// Each machine runs only its own player's clock, whoever is to move, and sends it on at every
// whole second.
void expectOwnClockSent(GameStatusWindowTest& t, bool hosting) {
  CNetworkPeer& local = t.game->GetNetworkPeer();
  CNetworkPeer remote;
  OpenLoopbackSession(*t.scene, local, remote, hosting);
  // A fatal assertion leaves only the function it stands in, so a session that failed to open has
  // to be noticed here before the peers are used.
  if (::testing::Test::HasFatalFailure()) return;
  t.board->SetGameModeOnly(kModeNetwork);
  t.game->TakeNetworkSide();
  for (const bool whiteToMove : {true, false}) {
    SCOPED_TRACE(whiteToMove ? "White to move" : "Black to move");
    SetSideToMove(whiteToMove);
    t.Frame();  // the game on: from here its time counts
    // Both clocks start from exactly zero, so that quarter-second steps reach the whole seconds 1,
    // 2 and 3 in the 4th, 8th and 12th of the 13 frames.
    t.status->whiteTime = t.status->blackTime = 0.0f;
    float& mover = whiteToMove ? t.status->whiteTime : t.status->blackTime;
    // Each line is taken as it comes: a clock that waits is replaced by the next. Four frames
    // a second, each a quarter of a second of the player's time.
    std::vector<std::string> lines;
    for (int frame = 0; frame < 13; ++frame) {
      const float before = std::floor(mover);
      t.WallFrames(1, 0.25);
      // The wait for a line happens only when the clock has just passed a whole second. The clock
      // of the other machine's player never moves here, so that case does not wait at all.
      if (std::floor(mover) != before)
        for (const std::string& line : WaitForLines(remote, 1)) lines.push_back(line);
    }
    EXPECT_EQ(whiteToMove ? t.status->blackTime : t.status->whiteTime, 0.0f);
    // Collects whatever still arrives within 300 milliseconds, so that a line sent too often, or
    // sent for the wrong player, is counted as well.
    for (const std::string& more : LinesWithin(remote, std::chrono::milliseconds(300))) lines.push_back(more);
    if (whiteToMove != hosting) {
      EXPECT_EQ(mover, 0.0f) << "the other machine's clock";
      EXPECT_TRUE(lines.empty());
      continue;
    }
    EXPECT_NEAR(mover, 3.25f, 0.01f);
    ASSERT_EQ(lines.size(), 3u) << "one a whole second";
    const std::string prefix = whiteToMove ? "#WHITETIME " : "#DARKTIME ";
    for (size_t i = 0; i < lines.size(); ++i) {
      ASSERT_EQ(lines[i].rfind(prefix, 0), 0u) << lines[i];
      const float sent = std::stof(lines[i].substr(prefix.size()));
      EXPECT_GE(sent, static_cast<float>(i + 1));
      // A line carries the time after the frame that crossed the second, so it can be late by up
      // to one frame of 0.25. The remaining 0.01 allows for rounding.
      EXPECT_LT(sent, static_cast<float>(i + 1) + 0.26f);
    }
  }
  remote.Shutdown();
}

TEST_F(GameStatusWindowTest, TheJoiningMachineRunsAndSendsBlacksClock) { expectOwnClockSent(*this, false); }

TEST_F(GameStatusWindowTest, TheHostRunsAndSendsWhitesClock) { expectOwnClockSent(*this, true); }

TEST_F(GameStatusWindowTest, MoveRowsNumberThePairs) {
  Prelude({"e4", "e5", "Nf3"});
  ASSERT_EQ(list->children.size(), 2u);
  EXPECT_EQ(RowTexts(list->children[0]), (std::vector<std::string>{"  1.", "e4", "e5"}));
  EXPECT_EQ(RowTexts(list->children[1]), (std::vector<std::string>{"  2.", "Nf3"})) << "no label for Black's move";
  const auto* row = dynamic_cast<CGUIWindow*>(list->children[0]);
  // Places are measured from the row's own left edge, so the window may stand anywhere. The second
  // label spans 35 to 97 and the third begins at 90, so their rectangles overlap by seven pixels.
  const int32_t offsets[] = {0, 35, 90}, widths[] = {35, 62, 63};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(row->children[i]->x - row->x, offsets[i]);
    EXPECT_EQ(row->children[i]->width, widths[i]);
  }
  EXPECT_FALSE(list->scrollBar);
}

// Thirty move rows, more than the list shows.
const std::vector<const char*> kSixtyPlies = {
    "a3", "a6", "Nf3", "Nf6", "a4", "a5", "Ng1", "Ng8", "b3", "b6", "Nf3", "Nf6", "b4", "b5", "Ng1", "Ng8",
    "c3", "c6", "Nf3", "Nf6", "c4", "c5", "Ng1", "Ng8", "d3", "d6", "Nf3", "Nf6", "d4", "d5", "Ng1", "Ng8",
    "e3", "e6", "Nf3", "Nf6", "e4", "e5", "Ng1", "Ng8", "f3", "f6", "Nh3", "Nh6", "f4", "f5", "Ng1", "Ng8",
    "g3", "g6", "Nh3", "Nh6", "g4", "g5", "Ng1", "Ng8", "h3", "h6", "h4", "h5"};

TEST_F(GameStatusWindowTest, SixtyPliesScrollToTheNewestAndANewGameLeavesNoRow) {
  ASSERT_EQ(kSixtyPlies.size(), 60u);
  Prelude(kSixtyPlies);
  ASSERT_EQ(list->children.size(), 30u);
  EXPECT_EQ(RowTexts(list->children.back()), (std::vector<std::string>{" 30.", "h4", "h5"}));
  EXPECT_TRUE(list->scrollBar);
  status->Show(scene.get());
  // Drawing lays the rows out, so their places can be compared with the list's only after this
  // call.
  RenderGUI();
  const CGUIObject* newest = list->children.back();
  EXPECT_GE(newest->y, list->y);
  EXPECT_LE(newest->y + newest->height, list->y + list->height) << "the newest row in view";
  EXPECT_LT(list->children.front()->y, list->y) << "the first scrolled away";

  // A second window over the same move record, filled only by the explicit calls below. Its count
  // before the first call is the number of controls it owns without any rows.
  CountedStatusWindow counted(scene.get());
  const size_t bare = counted.Owned();
  counted.UpdateMovesList(scene.get());
  const size_t full = counted.Owned();
  EXPECT_EQ(full, bare + 30 + 90) << "a row and three labels a move pair";
  counted.UpdateMovesList(scene.get());
  EXPECT_EQ(counted.Owned(), full) << "a rebuild deletes the rows it drops";

  StartNewGame(*this);
  status->UpdateMovesList(scene.get());
  counted.UpdateMovesList(scene.get());
  EXPECT_TRUE(list->children.empty());
  EXPECT_FALSE(list->scrollBar);
  EXPECT_EQ(counted.Owned(), bare);
}

// The rows the list draws: shown and within its rectangle, which clips them.
std::vector<const CGUIObject*> drawnRows(const CGUIWindow& list) {
  // A row that is only partly inside counts as drawn, which lets the caller notice a cut row. One
  // that merely touches an edge of the list does not count.
  std::vector<const CGUIObject*> drawn;
  for (const CGUIObject* row : list.children)
    if (row->visible && row->y < list.y + list.height && row->y + row->height > list.y) drawn.push_back(row);
  return drawn;
}

TEST_F(GameStatusWindowTest, TheMoveListShowsWholeRowsOnlyTheNewestAmongThemAtEveryLength) {
  status->Show(scene.get());
  size_t played = 0;
  for (const size_t rows : {9u, 10u, 11u, 13u, 30u}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    // Prelude is given only the plies not yet played: 0 to 17 for nine rows, then 18 and 19 for
    // ten, and so on, so the list grows within one game.
    const std::vector<const char*> more(kSixtyPlies.begin() + played, kSixtyPlies.begin() + 2 * rows);
    Prelude(more);
    played = 2 * rows;
    ASSERT_EQ(list->children.size(), rows);
    // Zero means no wheel, so the list is first seen as the new moves left it, and then after each
    // of two turns back. Nine whole rows must show every time.
    for (const uint32_t wheel : {0u, uint32_t{kMouseWheelUp}, uint32_t{kMouseWheelUp}}) {
      if (wheel) MouseFrame(list->x + 40, list->y + 40, wheel);
      RenderGUI();
      const std::vector<const CGUIObject*> drawn = drawnRows(*list);
      ASSERT_FALSE(drawn.empty());
      if (!wheel) EXPECT_EQ(drawn.back(), list->children.back()) << "the newest in view";
      EXPECT_EQ(drawn.size(), std::min<size_t>(rows, 9)) << "as many as fit";
      for (const CGUIObject* row : drawn) {
        EXPECT_GE(row->y, list->y + list->marginTop) << RowTexts(row)[0];
        EXPECT_LE(row->y + row->height, list->y + list->height - list->marginBottom) << RowTexts(row)[0];
      }
    }
  }
}

TEST_F(GameStatusWindowTest, TheWheelOverTheWindowScrollsTheMovesAndLeavesTheCamera) {
  Prelude(kSixtyPlies);
  status->Show(scene.get());
  RenderGUI();
  const CGUIObject* first = list->children.front();
  const float distance = game->GetDistanceTarget();
  // The first point lies over the list, the second near the window's top left corner. The wheel
  // has to move the rows from both.
  for (const POINT over : {POINT{list->x + 40, list->y + 40}, POINT{status->x + 30, status->y + 10}}) {
    const int32_t before = first->y;
    MouseFrame(over.x, over.y, kMouseWheelUp);
    RenderGUI();
    const int32_t back = first->y;
    // Scrolling back moves the rows down the screen, so y grows. A row is about 17 pixels high,
    // and both directions are given two pixels of play.
    EXPECT_GE(back, before + 15) << "a row back";
    MouseFrame(over.x, over.y, kMouseWheelDown);
    RenderGUI();
    EXPECT_NEAR(first->y, back - 17, 2) << "a row on";
    EXPECT_EQ(game->GetDistanceTarget(), distance) << "the camera stays";
  }
  // Beside the windows the wheel is the camera's.
  const int32_t shown = first->y;
  const POINT beside{kWidth / 2, kHeight - 4};
  // The rest of the test means something only if no window lies under this point, so that is made
  // sure of first.
  ASSERT_EQ(scene->GetGUIManager()->WindowAt(beside.x, beside.y), nullptr);
  MouseFrame(beside.x, beside.y, kMouseWheelUp);
  RenderGUI();
  EXPECT_EQ(first->y, shown);
  // One turn of the wheel up takes 100 from the camera's target distance, while the rows stay
  // where they were.
  EXPECT_EQ(game->GetDistanceTarget(), distance - 100.0f);
}

}  // namespace
