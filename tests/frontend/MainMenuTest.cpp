// The main menu and what it opens: credits, quit and the new game, which starts a game in two
// stages across frames and gives up with a message when its arena never comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "GameTestUtil.h"
#include "chess/CChessRecord.h"
#include "core/CComboMap.h"
#include "frontend/Arenas.h"
#include "frontend/CFader.h"
#include "frontend/CGUIScrollList.h"
#include "frontend/CGUISlider.h"
#include "frontend/CMainMenuWindow.h"
#include "frontend/CNetworkWindows.h"
#include "frontend/CNewGameWindow.h"
#include "frontend/CTarvaneErrorMessage.h"
#include "frontend/Difficulty.h"
#include "gui/CGUILabel.h"
#include "frontend/CGUITextItem.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/VirtualKeys.h"

namespace {

// The captions are also the names by which the tests find the items in the menu.
constexpr const char* kItems[] = {"NEW GAME", "LOAD GAME", "NETWORK GAME", "OPTIONS", "TUTORIAL", "CREDITS", "EXIT"};

// Menu and NewGame look their window up on each call, so they stay usable after a test has deleted
// the windows and started the game again.
class MainMenuTest : public GameTest {
 protected:
  CGUIWindow* Menu() { return gui->FindWindow<CGUIWindow>("MainMenu"); }
  CNewGameWindow* NewGame() { return gui->FindWindow<CNewGameWindow>("NewGame"); }
  // NEW GAME, the choices, OK; true once the game runs with the board configured.
  bool StartFromMenu(int arena, int mode, float difficulty) {
    ClickOn("MainMenu", "NEW GAME");
    EXPECT_TRUE(Shown("NewGame"));
    // The choices are set on the controls directly. The arena has to be chosen before OK, whose
    // click fixes the level to load, while the mode is read from its list only when the board is
    // configured.
    dynamic_cast<CGUIScrollList*>(Control("NewGame", "LEVELSELECT"))->SetSelected(arena);
    dynamic_cast<CGUIScrollList*>(Control("NewGame", "GAMEMODE"))->SetSelected(mode);
    dynamic_cast<CGUISlider*>(Control("NewGame", "DIFFICULTY"))->SetValue(difficulty);
    ClickOn("NewGame", "OK");
    // IsStarting also turns false when the start is given up, so the board is what tells success
    // from failure.
    return FramesUntil([&] { return !NewGame()->IsStarting(); }, 200) && LevelBoard() != nullptr;
  }
  // The windows drawn over a black screen, as the back buffer holds them.
  std::vector<D3DCOLOR> RenderOnBlack() {
    IDirect3DDevice8* device = scene->GetDevice();
    // Only the colour is cleared, not the depth buffer, so the depth test is switched off below;
    // depths left by an earlier frame could otherwise hide parts of the windows.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    gui->Render(device, scene.get());
    device->EndScene();
    return BackBuffer();
  }
};

TEST_F(MainMenuTest, APlayersNameIsNoWindowsName) {
  // The host window lies under the main menu once the menu was raised: a name field that
  // answered to its text would stand for the menu wherever the game looks it up.
  CMainMenuWindow* menu = nullptr;
  // The menu is found by its type, since the lookup by name is the very thing that the text
  // "MainMenu" in the field might mislead.
  for (CGUIObject* window : gui->GetWindows())
    if (auto* found = dynamic_cast<CMainMenuWindow*>(window)) menu = found;
  ASSERT_NE(menu, nullptr);
  // Works on the pointer found above instead of using ClickOn, which takes the window's name. The
  // ASSERT inside leaves only the lambda; the checks after each call catch a click that did
  // nothing.
  auto clickMenu = [&](const char* item) {
    Frame();
    CGUIObject* control = menu->FindByName(item);
    ASSERT_NE(control, nullptr) << item;
    Click(control->x + control->width / 2, control->y + control->height / 2);
    Frame();
  };
  clickMenu("NETWORK GAME");
  ClickOn("NetworkGame", "Host");
  auto* host = gui->FindWindow<CHostGameWindow>("HostGame");
  ASSERT_TRUE(host && host->visible);
  Click(host->nameField->x + 5, host->nameField->y + 5);
  while (!host->nameField->GetText().empty()) host->nameField->OnKeyDown(VK_BACK, 1, 0, false);
  for (char c : std::string("MainMenu")) host->nameField->OnChar(c, 1);
  // Return confirms the field, and after the next frame the text is in the PlayerName setting.
  host->nameField->OnKeyDown(VK_RETURN, 1, 0, false);
  Frame();
  EXPECT_EQ(scene->GetSetting("PlayerName"), "MainMenu");
  ClickOn("HostGame", "Cancel");
  // From here on the field holds the menu's name. Cancel, OPTIONS and Back each have to hide or
  // show the real menu, which its own `visible` flag proves.
  ASSERT_TRUE(menu->visible);
  clickMenu("OPTIONS");
  ASSERT_FALSE(menu->visible);
  ClickOn("CTarvaneOptions", "Back");
  EXPECT_TRUE(menu->visible) << "back in the menu";
}

TEST_F(MainMenuTest, TheMenuStandsWhereItsSettingSaysWithEveryItem) {
  EXPECT_EQ(MainMenuPlace(800, 600, 2).x, 490);
  EXPECT_EQ(MainMenuPlace(800, 600, 2).y, 205);
  EXPECT_EQ(MainMenuPlace(800, 600, 0).x, 250);
  EXPECT_EQ(MainMenuPlace(800, 600, 7).y, 355);
  CGUIWindow* menu = Menu();
  // The menu of the fixture stands at the x that place 0 gave above and the y that place 7 gave.
  EXPECT_EQ(menu->x, 250);
  EXPECT_EQ(menu->y, 355);
  EXPECT_EQ(menu->height, 250);
  for (const char* item : kItems) {
    auto* label = dynamic_cast<CGUILabel*>(menu->FindByName(item));
    ASSERT_NE(label, nullptr) << item;
    EXPECT_TRUE(label->hoverHighlight) << item;
    EXPECT_EQ(label->width, 275);
  }
  EXPECT_NE(menu->FindByName("Drokhan v1.1"), nullptr) << "the title";
}

TEST_F(MainMenuTest, WithoutNetworkPlayTheMenuHasSixItems) {
  // The menu reads its settings when it is built, so the old windows go first, then the settings
  // change, and StartGame builds the menu anew. Window pointers taken before this would be
  // dangling.
  gui->DeleteAllWindows();
  scene->SetSetting("NoOnline", "true");
  scene->SetSetting("Position", "2");
  StartGame();
  CGUIWindow* menu = Menu();
  EXPECT_EQ(menu->FindByName("NETWORK GAME"), nullptr);
  // Twenty less than the 250 of the full menu: the missing item leaves no gap.
  EXPECT_EQ(menu->height, 230);
  EXPECT_EQ(menu->x, 490);
  EXPECT_EQ(menu->y, 205);
  int items = 0;
  // The comparison counts as 1 or 0, so the sum is the number of items found.
  for (const char* item : kItems) items += menu->FindByName(item) != nullptr;
  EXPECT_EQ(items, 6);
}

TEST_F(MainMenuTest, EachItemOpensItsWindowInTheMenusPlace) {
  const struct {
    const char* item;
    const char* window;
  } cases[] = {{"NEW GAME", "NewGame"},       {"NETWORK GAME", "NetworkGame"},    {"OPTIONS", "CTarvaneOptions"},
               {"TUTORIAL", "TutorialWindow"}, {"CREDITS", "CreditsWindow"}, {"EXIT", "Quit"},
               {"LOAD GAME", "LoadGame"}};
  Frame();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    ASSERT_TRUE(Shown("MainMenu"));
    ClickOn("MainMenu", c.item);
    EXPECT_TRUE(Shown(c.window));
    EXPECT_FALSE(Shown("MainMenu"));
    // The menu is brought back directly, not by the window's own button, so each pass starts alike
    // whatever that button does; the ASSERT at the head of the loop checks it.
    ShowWindow(scene.get(), c.window, false);
    ShowWindow(scene.get(), "MainMenu", true);
  }
}

TEST_F(MainMenuTest, TheHoveredItemTurnsRed) {
  // The logo is hidden so that its pixels cannot be counted as the item's.
  ShowWindow(scene.get(), "LOGO", false);
  CGUIObject* item = Control("MainMenu", "CREDITS");
  Frame();
  // Counts the strongly coloured pixels in the item's box of 275 by 16. 0xFFFF0000 counts as red
  // and 0xFFFFFFFF as white, while a dim edge such as 0xFF808080 counts as neither.
  auto redAt = [&](int x, int y) {
    const std::vector<D3DCOLOR> pixels = RenderOnBlack();
    int red = 0, white = 0;
    for (int py = y; py < y + 16; ++py)
      for (int px = x; px < x + 275; ++px) {
        // The back buffer is one run of rows, each kWidth pixels long.
        const D3DCOLOR c = pixels[static_cast<size_t>(py) * kWidth + static_cast<size_t>(px)];
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF;
        red += r > 0xC0 && g < 0x40;
        white += r > 0xC0 && g > 0xC0;
      }
    return std::make_pair(red, white);
  };
  // The mouse is first put away from the item, and a frame lets the highlight follow; without that
  // the count "before" could already be red.
  MoveMouse(10, 10);
  Frame();
  const auto [redBefore, whiteBefore] = redAt(item->x, item->y);
  EXPECT_EQ(redBefore, 0);
  EXPECT_GT(whiteBefore, 20);
  // The middle of the box, 137 being half of 275 and 8 half of 16.
  MoveMouse(item->x + 137, item->y + 8);
  Frame();
  const auto [redAfter, whiteAfter] = redAt(item->x, item->y);
  EXPECT_GT(redAfter, 20);
  // No white may remain: the whole caption changes colour, not a part of it.
  EXPECT_EQ(whiteAfter, 0);
}

TEST_F(MainMenuTest, TheCreditsCloseOnBackOrTheMenuKey) {
  AddDefaultCombos(*scene->GetCombos());
  auto* heading = dynamic_cast<CGUILabel*>(gui->FindWindow("Producer"));
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->width, 144);
  EXPECT_EQ(heading->height, 17);
  EXPECT_EQ(heading->glyphWidth, 13);
  EXPECT_EQ(heading->textColour, 0xFF64FF64u);
  auto* team = dynamic_cast<CGUILabel*>(gui->FindWindow("The Quenmar team"));
  ASSERT_NE(team, nullptr);
  // The name has 16 characters of 13 pixels each, and 30 more make 238.
  EXPECT_EQ(team->width, static_cast<int>(13 * 16 + 30));
  EXPECT_EQ(team->textColour, 0xFF64FFFFu);
  ClickOn("MainMenu", "CREDITS");
  ASSERT_TRUE(Shown("CreditsWindow"));
  // The first way out is the key; the second half of the test opens the window again and leaves by
  // the Back button.
  ReleaseEscape();
  Frame();
  EXPECT_FALSE(Shown("CreditsWindow"));
  EXPECT_TRUE(Shown("MainMenu"));
  ClickOn("MainMenu", "CREDITS");
  CGUIObject* back = gui->FindWindow<CGUIWindow>("CreditsWindow")->FindByName("Back");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width, 14 * 6);
  // The button is 84 wide, so its right edge ends 20 pixels before the screen's.
  EXPECT_EQ(back->x, kWidth - 84 - 20);
  Click(back->x + 5, back->y + 5);
  Frame();
  EXPECT_FALSE(Shown("CreditsWindow"));
  EXPECT_TRUE(Shown("MainMenu"));
}

TEST_F(MainMenuTest, QuitAsksAndYesEndsTheProgram) {
  ClickOn("MainMenu", "EXIT");
  ClickOn("Quit", "No");
  EXPECT_TRUE(Shown("MainMenu"));
  EXPECT_FALSE(Shown("Quit"));
  ClickOn("MainMenu", "EXIT");
  ClickOn("Quit", "Yes");
  EXPECT_FALSE(Shown("Quit"));
  // The queue is emptied to the end, and |= keeps the find when other messages come after it.
  // Removing the messages also keeps the quit from reaching a later test.
  MSG message;
  bool quit = false;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) quit |= message.message == WM_QUIT;
  EXPECT_TRUE(quit) << "the console's exit posts the quit";
}

// The slider runs against the level: 1 gives level 0 and 0 gives level 9. The values between fit
// (1 - value) * 9 cut to a whole number: 0.5 gives 4.5 and so 4, 0.12 gives 7.92 and so 7. Values
// beyond either end, infinities included, take the level of that end, and a NaN takes 4, the level
// of the middle position.
TEST(DifficultyLevels, EverySliderValueIsOneOfTheTenLevels) {
  const struct {
    float value;
    int level;
  } cases[] = {{0.5f, 4}, {1.0f, 0}, {0.12f, 7}, {0.0f, 9}, {-3.0f, 9}, {7.0f, 0},
               {std::numeric_limits<float>::quiet_NaN(), 4}, {std::numeric_limits<float>::infinity(), 0},
               {-std::numeric_limits<float>::infinity(), 9}};
  for (const auto& c : cases) EXPECT_EQ(DifficultyLevel(c.value), c.level) << c.value;
}

TEST_F(MainMenuTest, OKStartsTheChosenArenaWithTheModeAndLevelOfTheWindow) {
  // The level makes its board from this script; without one the start would be given up. Arena 7
  // of the list is "ocean", so the script must bear that name.
  WriteBoardScript("ocean");
  const struct {
    int mode;
    float difficulty;
    int level;
  } cases[] = {{kModePlayerWhite, 0.5f, 4}, {kModeBattle, 1.0f, 0}, {kModeTwoPlayers, 0.12f, 7},
               {kModePlayerBlack, 0.0f, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_TRUE(StartFromMenu(7, c.mode, c.difficulty));
    EXPECT_EQ(scene->GetLevel()->GetName(), "ocean");
    CChessBoard* board = LevelBoard();
    EXPECT_EQ(board->GetGameMode(), c.mode);
    // Each level adds 1000 to the noise in the computer's judgement, so level 0 plays without any
    // and level 9 with 9000.
    EXPECT_EQ(CChessRecord::GetStrength().evalNoise, 1000 * c.level);
    EXPECT_FALSE(Shown("LOGO"));
    EXPECT_FALSE(Shown("LoadingBanner"));
    EXPECT_TRUE(Shown("ChessBoard"));
    EXPECT_TRUE(Shown("Game Status"));
    EXPECT_FALSE(scene->IsPaused());
    EXPECT_TRUE(game->GetFader()->fadingIn);
    // Every pass goes back to the menu, so the later ones also show that a game can be started
    // after another one has ended.
    game->ReturnToMainMenu(scene.get());
    Frame();
    ASSERT_TRUE(Shown("MainMenu"));
  }
}

TEST_F(MainMenuTest, TheStartLoadsBehindABlackScreenThenConfiguresTheBoardAFrameAfterTheSwitch) {
  WriteBoardScript("sands");
  ClickOn("MainMenu", "NEW GAME");
  ClickOn("NewGame", "OK");
  CNewGameWindow* window = NewGame();
  // pendingLevel marks the first stage, with the level loaded and waiting for its switch;
  // boardPending marks the second. The first is cleared when the second is set, and the start is
  // over when neither remains.
  EXPECT_EQ(window->pendingLevel, "sands");
  EXPECT_FALSE(Shown("NewGame"));
  EXPECT_TRUE(Shown("LoadingBanner"));
  EXPECT_TRUE(game->IsFaderBlack());
  EXPECT_EQ(scene->GetLevelState("sands"), CLevel::kLoaded);
  // Half a second, then the switch.
  ASSERT_TRUE(FramesUntil([&] { return window->boardPending; }, 20));
  EXPECT_TRUE(window->pendingLevel.empty());
  EXPECT_EQ(scene->GetLevel()->GetName(), "sands") << "the switch ran at the end of that frame";
  EXPECT_FALSE(Shown("LOGO"));
  // The mode is read from the list only now.
  dynamic_cast<CGUIScrollList*>(Control("NewGame", "GAMEMODE"))->SetSelected(kModeTwoPlayers);
  // A single frame is enough for the second stage, since the level was switched at the end of the
  // frame before.
  Frame();
  EXPECT_FALSE(window->boardPending);
  EXPECT_EQ(LevelBoard()->GetGameMode(), kModeTwoPlayers);
  EXPECT_TRUE(LevelBoard()->IsWhiteTurn());
}

TEST_F(MainMenuTest, ASecondOKWhileTheStartLoadsIsIgnored) {
  WriteBoardScript("sands");
  ClickOn("MainMenu", "NEW GAME");
  // The button is fetched while the window is still open, because the first OK hides the window
  // and the second click needs the button's position.
  CGUIObject* ok = Control("NewGame", "OK");
  ClickOn("NewGame", "OK");
  CNewGameWindow* window = NewGame();
  window->SetShown();  // a second click, as if the window were still there
  Click(ok->x + 5, ok->y + 5);
  EXPECT_EQ(window->pendingLevel, "sands");
  EXPECT_EQ(Count("Loading empty level [sands]"), 1);
  window->SetHidden();
  // The count is taken again once the start is over, in case the second click had only put off
  // another load.
  ASSERT_TRUE(FramesUntil([&] { return !window->IsStarting(); }, 100));
  EXPECT_EQ(Count("Loading empty level [sands]"), 1);
}

TEST_F(MainMenuTest, WithBlackTheComputerMakesWhitesFirstMove) {
  WriteBoardScript("sands");
  ASSERT_TRUE(StartFromMenu(0, kModePlayerBlack, 0.0f));
  // The turn passes once the move is played on the figures.
  ASSERT_TRUE(WaitUntil([&] { return !LevelBoard()->IsWhiteTurn(); }, 30.0));
  // The player has not moved yet, so the single move on record is the computer's.
  EXPECT_EQ(CChessRecord::GetMoves().size(), 1u);
}

TEST_F(MainMenuTest, AnArenaWithoutItsBoardReturnsToTheMenuWithAMessage) {
  // "forest" has no script here: an empty level, and no board ever.
  ClickOn("MainMenu", "NEW GAME");
  dynamic_cast<CGUIScrollList*>(Control("NewGame", "LEVELSELECT"))->SetSelected(1);
  ClickOn("NewGame", "OK");
  ASSERT_TRUE(FramesUntil([&] { return Shown("MainMenu"); }, 400));
  EXPECT_TRUE(Shown("CTarvaneErrorMessage"));
  EXPECT_FALSE(Shown("LoadingBanner"));
  EXPECT_TRUE(Shown("LOGO"));
  EXPECT_EQ(Count("Arena [forest] could not be started: its level made no chess board"), 1);
  // The failed level is dropped only with a further frame, so its state is checked after this one.
  Frame();
  EXPECT_EQ(scene->GetLevel(), nullptr);
  EXPECT_EQ(scene->GetLevelState("forest"), CLevel::kNotLoaded);
  // The start had turned the screen black; without the fade the menu and its message would stay
  // hidden.
  EXPECT_TRUE(game->GetFader()->fadingIn);
  CGUIObject* ok = gui->FindWindow<CTarvaneErrorMessage>("CTarvaneErrorMessage")->button;
  Click(ok->x + 5, ok->y + 5);
  Frame();
  EXPECT_FALSE(Shown("CTarvaneErrorMessage"));
  EXPECT_TRUE(Shown("MainMenu"));
}

TEST_F(MainMenuTest, ALevelThatIsNeverReadyGivesUpAfterItsWait) {
  CNewGameWindow* window = NewGame();
  // Starts the level without the window's OK, so nothing else has set up the fader for this test.
  ASSERT_TRUE(window->StartLevel(scene.get(), 0, std::nullopt, 0));
  game->FadeIn();  // the screen never turns black: the start cannot go on
  // The wait divided by the length of a frame gives the number of frames, and 20 are added to
  // spare: a wait of 5 at 0.05 a frame would make about 120.
  const int frames = static_cast<int>(CNewGameWindow::kLevelWait / scene->GetDT()) + 20;
  ASSERT_TRUE(FramesUntil([&] { return !window->IsStarting(); }, frames));
  EXPECT_EQ(Count("Arena [sands] could not be started: its level was not ready in time"), 1);
  EXPECT_TRUE(Shown("MainMenu"));
  // An index outside the list is refused at once with false, on either side. The message names the
  // index, so the count below covers the call with 10 alone.
  EXPECT_FALSE(window->StartLevel(scene.get(), 10, std::nullopt, 0)) << "no arena 10";
  EXPECT_FALSE(window->StartLevel(scene.get(), -1, std::nullopt, 0));
  EXPECT_EQ(Count("No arena 10 to start"), 1);
}

TEST_F(MainMenuTest, TheArenaListHoldsTheTenArenasInOrder) {
  auto* list = dynamic_cast<CGUIScrollList*>(Control("NewGame", "LEVELSELECT"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), kArenaCount);
  // The order matters because the selected row's index is itself the arena's number; a row out of
  // place would start another arena than the one it names.
  for (int i = 0; i < kArenaCount; ++i) EXPECT_EQ(list->items[static_cast<size_t>(i)]->text, kArenas[i].caption);
  EXPECT_EQ(list->GetSelected(), 0);
  auto* modes = dynamic_cast<CGUIScrollList*>(Control("NewGame", "GAMEMODE"));
  // The rows of this list double as the mode constants in the same way, which is why tests pass a
  // kMode value to SetSelected.
  ASSERT_EQ(modes->GetCount(), 4);
  EXPECT_EQ(modes->items[3]->text, "Single player (black)");
  EXPECT_FLOAT_EQ(dynamic_cast<CGUISlider*>(Control("NewGame", "DIFFICULTY"))->GetValue(), 0.5f);
}

// The mode the up arrow reaches from the first is the black single-player one, drawn whole: a
// row too long for the list is set closer, never cut to its first words.
TEST_F(MainMenuTest, TheBlackSinglePlayerModeIsShownWholeInItsRow) {
  ShowWindow(scene.get(), "LOGO", false);
  ClickOn("MainMenu", "NEW GAME");
  auto* modes = dynamic_cast<CGUIScrollList*>(Control("NewGame", "GAMEMODE"));
  ASSERT_NE(modes, nullptr);
  // The list starts at row 0, so going up wraps round to the last row, 3.
  Click(modes->upArrow.x + 4, modes->upArrow.y + 3);
  ASSERT_EQ(modes->GetSelected(), 3);
  CGUILabel* row = modes->items[3].get();
  EXPECT_EQ(row->text, "Single player (black)");
  // The window is drawn with the row and again without it; pixels that differ between the two
  // pictures belong to the row's text.
  const std::vector<D3DCOLOR> shown = RenderOnBlack();
  row->SetHidden();
  const std::vector<D3DCOLOR> blank = RenderOnBlack();
  row->SetShown();
  // The row's text lies left of the border drawn before the arrows.
  const int rowRight = modes->x + modes->width - 18;
  // An empty span to begin with: if no pixel qualifies, `right` stays at -1 and the ASSERT after
  // the loop reports a row that was not drawn.
  int left = kWidth, right = -1;
  for (int py = modes->y; py < modes->y + modes->height; ++py)
    for (int px = modes->x; px < modes->x + modes->width; ++px) {
      const size_t at = static_cast<size_t>(py) * kWidth + static_cast<size_t>(px);
      // Of the changed pixels only those with a blue part of at least 0xA0 count, so faint edges
      // do not widen the span.
      if (shown[at] == blank[at] || (shown[at] & 0xFF) < 0xA0) continue;
      left = std::min(left, px);
      right = std::max(right, px);
    }
  ASSERT_GE(right, 0) << "the row is drawn";
  EXPECT_LT(right, rowRight) << "inside the row";
  const auto letters = static_cast<int>(row->text.size());
  // The caption has 21 characters, so 20 advances lie between the starts of its first and last
  // ones; at an advance of 9 the span has to reach 178. The 2 allows for blank columns within the
  // letters' cells.
  EXPECT_GE(right - left, (letters - 1) * row->advance - 2) << "from the first letter to the closing bracket";
}

}  // namespace
