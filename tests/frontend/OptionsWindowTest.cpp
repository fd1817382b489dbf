// The options window: the modes the display offers, each control on its global, the mixer and
// Config.ini, the language, the gamma shared with the in-game menu, the way back, and Apply
// through a real display restart keeping everything the player changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "../core/SoundTestUtil.h"
#include "GameTestUtil.h"
#include "core/CApp.h"
#include "core/CComboMap.h"
#include "core/CVolumeMixer.h"
#include "frontend/CGUIBorder.h"
#include "frontend/CGUIScrollList.h"
#include "frontend/CGUISlider.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CGameMenuWindow.h"
#include "frontend/CTarvaneOptions.h"
#include "frontend/Localization.h"
#include "frontend/VideoModes.h"
#include "gui/CGUIManager.h"
#include "gui/CMessageEngine.h"
#include "platform/mixer/Mixer.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/Timers.h"
#include "script/CScriptSystem.h"

namespace {

namespace fs = std::filesystem;

// French's place in the language row.
const int32_t kFrench = [] {
  // Finds the row by its file name, not a fixed index, because the tests below select it by number
  // and count arrow clicks from the top row to reach it.
  for (int32_t i = 0; i < kShippedLanguageCount; ++i)
    if (std::string_view(kShippedLanguages[i].file) == "Language\\French.txt") return i;
  return -1;
}();

// Each case feeds FilterVideoModes a display list and a size in use. In the first, 800 x 600
// appears twice with different refresh rates and formats and is offered once, and 1152 x 864 is
// dropped. 1920 x 1080 is also dropped in the third case, yet kept in the sixth, where it is the
// size in use.
TEST(VideoModes, FiveSizesAtMostEachOnceInTheOrderTheDisplayFirstListsThemTheSizeInUseAndTheDefault) {
  const struct {
    std::vector<D3DDISPLAYMODE> display;
    // {0, 0} stands for no size in use: such cases offer no entry for it.
    VideoMode inUse;
    std::vector<VideoMode> offered;
  } cases[] = {
      {{{800, 600, 60, D3DFMT_X8R8G8B8}, {1152, 864, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_X8R8G8B8},
        {800, 600, 75, D3DFMT_R5G6B5}},
       {640, 480},
       {{800, 600}, {640, 480}}},
      // The game's own size leads when the display has no such mode, so a window can go back to it.
      {{{1600, 1200, 60, D3DFMT_X8R8G8B8}, {1280, 1024, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}},
       {0, 0},
       {{800, 600}, {1600, 1200}, {1280, 1024}, {1024, 768}}},
      {{{1920, 1080, 60, D3DFMT_X8R8G8B8}, {600, 800, 60, D3DFMT_X8R8G8B8}}, {0, 0}, {{800, 600}}},
      {{}, {0, 0}, {{800, 600}}},
      // The size in use leads when the display has no such mode.
      {{{1280, 1024, 60, D3DFMT_X8R8G8B8}}, {800, 600}, {{800, 600}, {1280, 1024}}},
      {{{1920, 1080, 60, D3DFMT_X8R8G8B8}}, {1920, 1080}, {{1920, 1080}, {800, 600}}},
      // A display of one mode, a window of 640 x 480 chosen: the default is still there.
      {{{1024, 768, 60, D3DFMT_X8R8G8B8}}, {640, 480}, {{640, 480}, {800, 600}, {1024, 768}}},
  };
  // Whole vectors are compared, so a size too many, a repeated one or a changed order fails the
  // case.
  for (const auto& c : cases) EXPECT_EQ(FilterVideoModes(c.display, c.inUse), c.offered);
}

// The helpers look windows and controls up by name on every call and keep no pointers, because
// reopening the options replaces the mode items.
class OptionsWindowTest : public GameTest {
 protected:
  CTarvaneOptions* Options() { return gui->FindWindow<CTarvaneOptions>("CTarvaneOptions"); }
  // The main menu must be showing, so a test that opens the window twice goes Back in between. The
  // ASSERT leaves this helper, not the test that called it.
  void Open() {
    ClickOn("MainMenu", "OPTIONS");
    ASSERT_TRUE(Shown("CTarvaneOptions"));
  }
  CGUISlider* Slider(const char* window, const char* name) { return dynamic_cast<CGUISlider*>(Control(window, name)); }
  CGUITextItem* Item(const char* window, const char* name) { return dynamic_cast<CGUITextItem*>(Control(window, name)); }
  // Texts in list order. Every child of the mode list is taken to be a text item.
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    for (CGUIObject* child : Options()->videoModes->children) items.push_back(dynamic_cast<CGUITextItem*>(child)->GetText());
    return items;
  }
  // Collects every ticked item instead of stopping at the first, so comparing with a one-element
  // vector also proves that no second item is ticked.
  std::vector<std::string> CheckedModes() {
    std::vector<std::string> checked;
    for (CGUIObject* child : Options()->videoModes->children)
      if (auto* item = dynamic_cast<CGUITextItem*>(child); item && item->checked) checked.push_back(item->GetText());
    return checked;
  }
  // Tests of this fixture look at what the click stores in the settings; OptionsRestartTest
  // carries out the restart.
  void ApplyChanges() { ClickOn("CTarvaneOptions", "Apply Changes"); }
};

TEST_F(OptionsWindowTest, OpeningListsTheDisplaysModesAndTicksTheSizeInUseOnly) {
  // Asked for, not yet in use.
  scene->SetSetting("ScreenWidth", "1024");
  // The settings now say 1024 x 768 while the device still runs at 800 x 600. The tick expected
  // below is on 800 x 600, so it must come from the device and not from the settings.
  scene->SetSetting("ScreenHeight", "768");
  Open();
  // Without modes of its own the off-screen display offers these four.
  EXPECT_EQ(Items(), (std::vector<std::string>{"640 x 480", "800 x 600", "1024 x 768", "1280 x 1024"}));
  EXPECT_EQ(CheckedModes(), std::vector<std::string>{"800 x 600"});
  EXPECT_FALSE(Item("CTarvaneOptions", "FS")->checked) << "no FullScreen setting: a window, as the display starts";

  // Counted while four mode items exist. The second opening lists five, so the total may grow by
  // exactly one; if the first four stayed owned, it would grow by five.
  const size_t owned = Options()->OwnedControlCount();
  ClickOn("CTarvaneOptions", "Back");
  MakeDevice(1000, 700);  // a window of a size no mode of the display has
  Open();
  // The unlisted size in use goes to the front, and the display's own four follow in their usual
  // order.
  EXPECT_EQ(Items(), (std::vector<std::string>{"1000 x 700", "640 x 480", "800 x 600", "1024 x 768", "1280 x 1024"}));
  EXPECT_EQ(CheckedModes(), std::vector<std::string>{"1000 x 700"});
  EXPECT_EQ(Options()->OwnedControlCount(), owned + 1) << "the old mode items are deleted";
}

TEST_F(OptionsWindowTest, ModeItemsActAsARadioListAndApplyStoresTheModeInMemory) {
  Open();
  // Two different modes are clicked before the first check, so the second click must have cleared
  // the first tick. Clicking 1280 x 1024 again then shows that a cleared item can be chosen once
  // more.
  ClickOn("CTarvaneOptions", "1280 x 1024");
  ClickOn("CTarvaneOptions", "640 x 480");
  EXPECT_EQ(CheckedModes(), std::vector<std::string>{"640 x 480"});
  ClickOn("CTarvaneOptions", "1280 x 1024");
  // With no FullScreen setting the box starts unticked, so a single click turns it on and "true"
  // is stored.
  ClickOn("CTarvaneOptions", "FS");
  ApplyChanges();
  EXPECT_EQ(scene->GetSetting("ScreenWidth"), "1280");
  EXPECT_EQ(scene->GetSetting("ScreenHeight"), "1024");
  EXPECT_EQ(scene->GetSetting("FullScreen"), "true");
}

TEST_F(OptionsWindowTest, EachControlActsAtOnceAndIsWrittenAtShutdown) {
  // The file starts with its section and no keys, so any key found in it at the end was written by
  // the save.
  WriteFile("Config.ini", "[OPTIONS]\n");
  Open();
  Slider("CTarvaneOptions", "DETAIL")->SetValue(0.3f);
  Slider("CTarvaneOptions", "SOUNDVOLUME")->SetValue(0.25f);
  Slider("CTarvaneOptions", "MUSICVOLUME")->SetValue(0.0f);
  // The box starts ticked, so one click takes the global to 0.
  ClickOn("CTarvaneOptions", "SPECIALFX");
  // The sliders move in whole pixels.
  CScriptSystem* scripts = scene->GetScriptSystem();
  // The values are read back because whole-pixel movement may not land on exactly 0.3 or 0.25. The
  // lines expected in the file are built from these: a detail of 0.304 would be sought as
  // "Detail=0.30", one of 0.307 as "Detail=0.31".
  const float detail = scripts->GetGlobalNumber("DETAIL"), sound = scripts->GetGlobalNumber("SOUNDVOLUME");
  EXPECT_NEAR(detail, 0.3f, 0.01f);
  EXPECT_NEAR(sound, 0.25f, 0.01f);
  // Compared exactly, unlike the two above: zero is the end of the slider's range, so no pixel
  // rounding comes in.
  EXPECT_EQ(scripts->GetGlobalNumber("MUSICVOLUME"), 0.0f);
  EXPECT_EQ(scripts->GetGlobalNumber("SPECIALFX"), 0.0f);
  // The sound slider drives the mixer's speaker gain and the music slider its CD gain, both before
  // anything is saved.
  EXPECT_NEAR(mixer::SpeakerGain(), sound, 0.01f);
  EXPECT_NEAR(mixer::CDGain(), 0.0f, 0.01f);
  gui->BroadcastSaveSettings(scene.get());
  const std::string written = ReadFile("Config.ini");
  char detailLine[32], soundLine[32];
  std::snprintf(detailLine, sizeof detailLine, "Detail=%.2f", detail);
  std::snprintf(soundLine, sizeof soundLine, "SoundVolume=%.2f", sound);
  // FastMovement is sought by its key alone, since this test never sets a value for it.
  for (const char* line : std::initializer_list<const char*>{detailLine, soundLine, "MusicVolume=0.00", "SpecialFX=false", "FastMovement="})
    EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;
  EXPECT_EQ(written.find("Language="), std::string::npos) << "unset, the registry chooses the next start's language";
}

TEST_F(OptionsWindowTest, SettingsThatAreNoNumbersAreBoundedAndWrittenBackSoThatTheyReadAgain) {
  // A Config.ini of binary junk: no key the game knows.
  WriteFile("Config.ini", std::string("\x7f" "ELF\x02\x01\x01\0\xff\xfe=\x01\n\0\0[\x80", 18));
  // The two bad values take different paths. "nan" gives nothing to bound, so the default 0.8 is
  // used; "1e999" is too large for a floating-point number but still has a direction, so it
  // becomes the upper bound, 1.
  scene->SetSetting("SoundVolume", "nan");
  scene->SetSetting("MusicVolume", "1e999");
  StartGame();  // a game object made again takes the settings
  CScriptSystem* scripts = scene->GetScriptSystem();
  EXPECT_EQ(scripts->GetGlobalNumber("SOUNDVOLUME"), 0.8f);
  EXPECT_EQ(scripts->GetGlobalNumber("MUSICVOLUME"), 1.0f);
  // A count of one requires the message to be there and not to be repeated.
  EXPECT_EQ(Count("Settings: SoundVolume \"nan\" is no number, using 0.8"), 1);
  EXPECT_EQ(Count("Settings: MusicVolume \"1e999\" is out of range, using 1"), 1);
  Open();
  // Only the music is moved. The sound volume is left alone, so the 0.80 written for it has to be
  // the replacement for "nan".
  Slider("CTarvaneOptions", "MUSICVOLUME")->SetValue(0.99f);
  Frame();
  ClickOn("CTarvaneOptions", "Back");
  gui->BroadcastSaveSettings(scene.get());
  const std::string written = ReadFile("Config.ini");
  // The line break at the end belongs to the text sought, so a value with more digits, such as
  // 0.805, would not match.
  for (const char* line : {"SoundVolume=0.80\n", "MusicVolume=0.99\n"})
    EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;
  // A key followed directly by a line break is a setting that was never given a value; it must be
  // left out of the file rather than written empty.
  for (const char* line : {"nan", "inf", "ScreenWidth=\n", "ScreenHeight=\n", "FullScreen=\n"})
    EXPECT_EQ(written.find(line), std::string::npos) << line << " in\n" << written;
}

TEST_F(OptionsWindowTest, TheLanguageListShowsTheFileInUseAndStoresTheChoice) {
  // Differs from the shipped name "Language\\French.txt" in case only.
  scene->SetSetting("Language", "language\\FRENCH.TXT");
  Open();
  auto* languages = Options()->languages;
  ASSERT_EQ(languages->GetCount(), static_cast<int32_t>(std::size(kShippedLanguages)));
  EXPECT_EQ(languages->GetSelected(), kFrench) << "compared without case";
  // Gives the window a frame in which it could replace the setting with its own spelling of the
  // same file; the next check shows that it does not.
  Frame();
  EXPECT_EQ(scene->GetSetting("Language"), "language\\FRENCH.TXT") << "left as it was until the player chooses";
  // A real choice stores the name exactly as the shipped table spells it.
  languages->SetSelected(0);
  Frame();
  EXPECT_EQ(scene->GetSetting("Language"), kShippedLanguages[0].file);
}

TEST_F(OptionsWindowTest, EitherGammaSliderMovesTheOtherAndOnlyTheGameMenuAppliesIt) {
  auto* menu = gui->FindWindow<CGameMenuWindow>("GameMenu");
  ASSERT_NE(menu, nullptr);
  Open();
  // The game menu has not been shown yet at this point, and its slider and applied value must
  // follow all the same.
  Slider("CTarvaneOptions", "GAMMA")->SetValue(0.8f);
  Frame();
  EXPECT_NEAR(Slider("GameMenu", "GAMMA")->GetValue(), 0.8f, 0.01f);
  EXPECT_NEAR(menu->appliedGamma, 0.8f, 0.01f);
  // The roles are swapped for the way back. 0.2 is far from the 0.8 both windows hold by now, so a
  // value left over from the first half cannot pass.
  Options()->Hide(scene.get());
  menu->Show(scene.get());
  Slider("GameMenu", "GAMMA")->SetValue(0.2f);
  Frame();
  EXPECT_NEAR(Slider("CTarvaneOptions", "GAMMA")->GetValue(), 0.2f, 0.01f);
  EXPECT_NEAR(Options()->appliedGamma, 0.2f, 0.01f);
}

TEST_F(OptionsWindowTest, BackAndTheMenuKeyReturnToTheMainMenu) {
  // The Escape step below needs the default combos. The Back button does not: other tests click it
  // without them.
  AddDefaultCombos(*scene->GetCombos());
  Open();
  ClickOn("CTarvaneOptions", "Back");
  EXPECT_FALSE(Shown("CTarvaneOptions"));
  EXPECT_TRUE(Shown("MainMenu"));
  Open();
  ReleaseEscape();
  Frame();
  EXPECT_FALSE(Shown("CTarvaneOptions"));
  EXPECT_TRUE(Shown("MainMenu"));
}

// What OpenAL renders: the music slider silences the music at once.
class OptionsMusicTest : public sound_test::LoopbackSound {};

TEST_F(OptionsMusicTest, TheMusicSliderAtZeroSilencesTheMusic) {
  WriteFile("CD/0.ogg", sound_test::OggBytes(11025, 2, sound_test::Tone(11025, 2.0f, 2)));
  // Both volumes start at full, so the silence measured at the end has to come from the slider.
  scene->SetSetting("MusicVolume", "1");
  scene->SetSetting("SoundVolume", "1");
  // The game is made after the track and the settings are in place, so that it starts with both.
  scene->SetGame(std::unique_ptr<CGameplay>(CreateGame(scene.get())));
  CTarvaneGame* game = GetTarvaneGame(scene.get());
  for (int i = 0; i < 25; ++i) game->Update(scene.get());
  ASSERT_NE(manager->FindSound("CDMUSIC0"), nullptr);
  // The first 0.3 s are rendered and thrown away, so the level is measured once the music is under
  // way.
  Render(0.3f);
  EXPECT_GT(sound_test::Rms(Render(0.2f)), 0.01f) << "heard";
  auto* options = scene->GetGUIManager()->FindWindow<CTarvaneOptions>("CTarvaneOptions");
  options->Show(scene.get());
  // The slider is set directly, and the single window update after it must be enough to reach the
  // playing source.
  dynamic_cast<CGUISlider*>(options->FindByName("MUSICVOLUME"))->SetValue(0.0f);
  options->Update(scene.get());
  EXPECT_EQ(SourceFloat("CDMUSIC0", AL_GAIN), 0.0f);
  // Drops 0.1 s so that sound rendered around the change is not measured. The limit for silence,
  // 0.0001, is a hundredth of the 0.01 that counts as heard.
  Render(0.1f);
  EXPECT_LT(sound_test::Rms(Render(0.2f)), 1e-4f) << "silent";
}

// The whole application: Apply Changes restarts the display, which deletes and builds every
// window again.
class OptionsRestartTest : public InTempDirectory {
 protected:
  // The base class goes first: the Language directory and Config.ini have relative paths and must
  // land in the temporary directory. The clock is switched and the files are written before
  // StartApp, which reads them.
  void SetUp() override {
    InTempDirectory::SetUp();
    win32::UseManualClock();
    fs::create_directories("Language");
    fs::copy_file(fs::path(QOR_DATA_DIR) / "Language" / "French.txt", "Language/French.txt");
    WriteFile("Config.ini", "[OPTIONS]\nFullScreen=false\nScreenWidth=800\nScreenHeight=600\nMusicVolume=0.60\n");
    StartApp();
  }
  // As the program starts: the display and the game from Config.ini.
  void StartApp() {
    // Also called by tests that want another Config.ini. They destroy the window and reset app
    // first, then write the file, then call this.
    app = std::make_unique<CApp>();
    ASSERT_TRUE(app->OpenDisplay(nullptr));
    app->GetScene().Start();
  }
  void TearDown() override {
    // The loaded language is not held by the app object, so resetting app would leave a test's
    // French in place for the next one.
    LoadLocalization(nullptr);
    // The window is closed while its CApp still exists; the tests that start a second app keep the
    // same order.
    app->DestroyWindow();
    app.reset();
    // A started game turns the process's volumes to its settings'.
    CVolumeMixer::GetInstance().RestoreAll();
    win32::UseSteadyClock();
    InTempDirectory::TearDown();
  }
  // The reference remains usable across Restart, but not across app.reset(), which destroys the
  // CApp.
  qorScene& Scene() { return app->GetScene(); }
  template <typename T>
  T* Find(const char* window, const char* name) {
    // Null when the window or the control is missing, or when the control is not a T. Call it
    // again after a restart, since the controls found before are deleted with their windows.
    CGUIObject* found = Scene().GetGUIManager()->FindWindow(window);
    return found ? dynamic_cast<T*>(found->FindByName(name)) : nullptr;
  }
  // Hands the click event straight to the window, with no mouse and no layout, so the control need
  // not have been drawn. ClickThroughGUI takes the full path.
  void Click(CGUIWindow* window, CGUIObject* source) {
    ASSERT_NE(source, nullptr);
    window->OnEvent(&Scene(), {source, kGUIEventClick, source->id});
  }
  // The GUI drawn, which lays it out.
  void DrawGUI() {
    qorScene& scene = Scene();
    IDirect3DDevice8* device = scene.GetDevice();
    device->BeginScene();
    scene.GetGUIManager()->Render(device, &scene);
    device->EndScene();
  }
  // A press and a release on the control, laid out, through the GUI manager; then the update
  // that hands its windows their events.
  void ClickThroughGUI(CGUIObject* control) {
    ASSERT_NE(control, nullptr);
    qorScene& scene = Scene();
    CGUIManager* gui = scene.GetGUIManager();
    // Drawing sets the control's position and size, so it has to come before its centre is worked
    // out. For a control at x = 100 and 51 wide the click lands at 125.
    DrawGUI();
    const POINT at{control->x + control->width / 2, control->y + control->height / 2}, from = scene.GetMousePos();
    scene.SetMousePos(at);
    scene.SetMouseDelta({at.x - from.x, at.y - from.y});
    // One update for each state: pressed and held, released, then no button. The movement is
    // cleared after the first update, so the later ones see a mouse at rest.
    for (uint32_t buttons : {uint32_t{kMouseLeftPressed | kMouseLeftHeld}, uint32_t{kMouseLeftReleased}, 0u}) {
      scene.SetMouseButtons(buttons);
      gui->Update(&scene);
      scene.SetMouseDelta({0, 0});
    }
  }
  std::unique_ptr<CApp> app;
};

TEST_F(OptionsRestartTest, ApplyKeepsEveryChangedSettingAcrossTheRestartAndWritesThemAll) {
  qorScene& scene = Scene();
  auto* options = scene.GetGUIManager()->FindWindow<CTarvaneOptions>("CTarvaneOptions");
  auto* menu = scene.GetGUIManager()->FindWindow<CGameMenuWindow>("GameMenu");
  ASSERT_TRUE(options && menu);
  options->Show(&scene);
  Find<CGUISlider>("CTarvaneOptions", "MUSICVOLUME")->SetValue(0.2f);
  Find<CGUISlider>("CTarvaneOptions", "DETAIL")->SetValue(0.7f);
  Find<CGUITextItem>("CTarvaneOptions", "SPECIALFX")->checked = false;
  Find<CGUITextItem>("CTarvaneOptions", "FS")->checked = false;
  options->languages->SetSelected(kFrench);
  // The ticks and the language row were set on the controls directly, without click events; this
  // update lets the window take them over.
  options->Update(&scene);
  menu->Show(&scene);
  Find<CGUITextItem>("GameMenu", "SHOWBOARD")->checked = false;
  Find<CGUITextItem>("GameMenu", "AUTOMATICCAMERA")->checked = false;
  Find<CGUISlider>("GameMenu", "GAMMA")->SetValue(0.8f);
  menu->Update(&scene);
  menu->Hide(&scene);
  Click(options, Find<CGUITextItem>("CTarvaneOptions", "1024 x 768"));
  Click(options, Find<CGUITextItem>("CTarvaneOptions", "Apply Changes"));
  // Apply Changes only asks for the restart. The test then carries it out by calling Restart
  // itself.
  ASSERT_TRUE(app->IsRestartRequested());

  // From here on options and menu point to deleted windows, so everything below is looked up
  // afresh.
  ASSERT_TRUE(app->Restart());
  EXPECT_EQ(scene.GetViewport().Width, 1024u);
  EXPECT_TRUE(app->IsWindowed());
  auto* rebuilt = scene.GetGUIManager()->FindWindow<CTarvaneOptions>("CTarvaneOptions");
  ASSERT_NE(rebuilt, nullptr);
  rebuilt->Show(&scene);
  EXPECT_NEAR(Find<CGUISlider>("CTarvaneOptions", "MUSICVOLUME")->GetValue(), 0.2f, 0.01f);
  EXPECT_NEAR(Find<CGUISlider>("CTarvaneOptions", "DETAIL")->GetValue(), 0.7f, 0.01f);
  EXPECT_FALSE(Find<CGUITextItem>("CTarvaneOptions", "SPECIALFX")->checked);
  EXPECT_FALSE(Find<CGUITextItem>("CTarvaneOptions", "FS")->checked);
  EXPECT_EQ(rebuilt->languages->GetSelected(), kFrench);
  EXPECT_FALSE(Find<CGUITextItem>("GameMenu", "SHOWBOARD")->checked);
  EXPECT_FALSE(Find<CGUITextItem>("GameMenu", "AUTOMATICCAMERA")->checked);
  EXPECT_NEAR(Find<CGUISlider>("GameMenu", "GAMMA")->GetValue(), 0.8f, 0.01f);
  // The button is found by its French text, which it can bear only if the windows were built after
  // the language was loaded.
  EXPECT_NE(scene.GetGUIManager()->FindWindow("MainMenu")->FindByName("NOUVELLE PARTIE"), nullptr)
      << "the game came back in the language chosen";

  // This test never broadcasts a save, so the file must have been written on the way through Apply
  // Changes and the restart.
  const std::string written = ReadFile("Config.ini");
  for (const char* line : {"ScreenWidth=1024", "ScreenHeight=768", "FullScreen=false", "MusicVolume=0.20", "Detail=0.70",
                           "SpecialFX=false", "ShowBoard=false", "AutomaticCamera=false", "Gamma=0.80",
                           "Language=Language\\French.txt"})
    EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;
}

// At a few frames a second a click's down and up come between two updates: the slider it lands
// on moves there all the same.
TEST_F(OptionsRestartTest, AClickShorterThanAFrameMovesTheSliderItLandsOn) {
  qorScene& scene = Scene();
  ClickThroughGUI(Find<CGUIObject>("MainMenu", "OPTIONS"));
  auto* music = Find<CGUISlider>("CTarvaneOptions", "MUSICVOLUME");
  ASSERT_NE(music, nullptr);
  // Starts at zero, so a value near 0.75 can only come from the click. The GUI is then drawn to
  // lay the slider out, as its position is read next.
  music->SetValue(0.0f);
  DrawGUI();
  scene.SetMousePos({music->x + music->width * 3 / 4, music->y + music->height / 2});
  // Both messages reach the window before the single update below. By then the button is up again,
  // so a slider that looked only at whether it is held would miss the click.
  SendMessage(app->GetWindow(), WM_LBUTTONDOWN, 0, 0);
  SendMessage(app->GetWindow(), WM_LBUTTONUP, 0, 0);
  scene.Update(&scene);
  EXPECT_NEAR(music->GetValue(), 0.75f, 0.05f);
}

// Whether the start or a restart meets a mode the display refuses, the game comes up in the last
// mode that worked and says so over the menu, in the player's language.
TEST_F(OptionsRestartTest, AModeTheDisplayRefusesIsToldOverTheMenuAtTheStartAndAtARestart) {
  // Shared by both halves of the test; it looks everything up again because the app in between is
  // a new one.
  auto expectTold = [&](const char* when) {
    CGUIManager* gui = Scene().GetGUIManager();
    auto* message = gui->FindWindow<CMessageEngine>("MessageEngine");
    CGUIObject* menu = gui->FindWindow("MainMenu");
    ASSERT_TRUE(message && menu && menu->visible) << when;
    EXPECT_EQ(Scene().GetViewport().Width, 800u) << when;
    EXPECT_TRUE(message->IsRunning()) << when;
    // \xE9 is the accented e in Latin-1. The literal is split after it because the c of "cran" is
    // a hex digit too and would be read as part of the escape.
    EXPECT_EQ(message->text, "L'\xE9" "cran a refus\xE9" " ce mode.") << when;
    // The letters are placed one by one, so each one's rectangle is tested against the menu's.
    for (const MessageLetter& letter : message->letters) {
      GUIRect overlap;
      EXPECT_FALSE(IntersectRectangles(
          overlap, {static_cast<int32_t>(letter.x), static_cast<int32_t>(letter.y), letter.width, letter.height},
          menu->GetRect()))
          << when << ": a letter over the menu";
    }
  };
  const std::pair<const char*, const char*> refused[] = {
      {"FullScreen", "true"}, {"ScreenWidth", "1111"}, {"ScreenHeight", "777"}, {"Language", "Language\\French.txt"}};
  for (const auto& [key, value] : refused) Scene().SetSetting(key, value);
  // Restart succeeds although the mode is refused: the game falls back to the 800-wide mode it had
  // before.
  ASSERT_TRUE(app->Restart());
  expectTold("at a restart");

  // Second half: a new app meets the same settings in Config.ini, with no earlier mode of its own
  // to return to. The expected width is still 800.
  app->DestroyWindow();
  app.reset();
  WriteFile("Config.ini", "[OPTIONS]\nFullScreen=true\nScreenWidth=1111\nScreenHeight=777\nLanguage=Language\\French.txt\n");
  StartApp();
  expectTold("at the start");
}

// A window of a size the display lists no mode of: the options tick it, and after Apply Changes
// (a new language here) the rebuilt options tick it again.
TEST_F(OptionsRestartTest, TheSizeInUseIsTickedThoughTheDisplayListsNoSuchModeAndAfterApply) {
  // The app made by SetUp is replaced, since the odd size has to come from Config.ini at the
  // start.
  app->DestroyWindow();
  app.reset();
  WriteFile("Config.ini", "[OPTIONS]\nFullScreen=false\nScreenWidth=1000\nScreenHeight=700\n");
  StartApp();
  qorScene& scene = Scene();
  ASSERT_EQ(scene.GetViewport().Width, 1000u);
  // Opens the options through the main menu and finds the window on every call, so it works both
  // before and after the restart.
  auto tickedModes = [&] {
    ClickThroughGUI(Find<CGUIObject>("MainMenu", "OPTIONS"));
    auto* options = scene.GetGUIManager()->FindWindow<CTarvaneOptions>("CTarvaneOptions");
    std::vector<std::string> ticked;
    for (CGUIObject* child : options->videoModes->children)
      if (auto* item = dynamic_cast<CGUITextItem*>(child); item && item->checked) ticked.push_back(item->GetText());
    return ticked;
  };
  EXPECT_EQ(tickedModes(), std::vector<std::string>{"1000 x 700"});
  auto* options = scene.GetGUIManager()->FindWindow<CTarvaneOptions>("CTarvaneOptions");
  // One click moves the selection down one row, so kFrench clicks from row 0 reach French; with
  // French in row 2 that would be two. The ASSERT below confirms the starting row as well.
  for (int32_t i = 0; i < kFrench; ++i) ClickThroughGUI(&options->languages->downArrow);
  ASSERT_EQ(options->languages->GetSelected(), kFrench);
  ClickThroughGUI(Find<CGUITextItem>("CTarvaneOptions", "Apply Changes"));
  ASSERT_TRUE(app->IsRestartRequested());
  ASSERT_TRUE(app->Restart());
  EXPECT_NE(scene.GetGUIManager()->FindWindow("MainMenu")->FindByName("NOUVELLE PARTIE"), nullptr);
  EXPECT_EQ(scene.GetViewport().Width, 1000u);
  EXPECT_EQ(tickedModes(), std::vector<std::string>{"1000 x 700"});
}

}  // namespace
