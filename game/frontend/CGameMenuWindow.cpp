/*
 * Builds the in-game menu and carries the state of its controls to the scene, the options and the
 * board. The constructor adds the rows; later code finds them again by widget name or translated
 * caption. Show decides which rows the linked board permits, Update applies moved sliders and
 * boxes while the menu is visible, and OnEvent runs the buttons. An action that goes through hides
 * the menu, and Resume also lets the paused scene run on. The board link may be empty and is
 * tested before use.
 */
#include "frontend/CGameMenuWindow.h"

#include <cstring>
#include <optional>
#include <string>

#include "core/CComboMap.h"
#include "core/CConsole.h"
#include "core/qorScene.h"
#include "frontend/CGUISlider.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CLoadGameWindow.h"
#include "frontend/CSaveGameWindow.h"
#include "frontend/CTarvaneOptions.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/GUIBuilder.h"
#include "frontend/GameOptions.h"
#include "frontend/Localization.h"
#include "frontend/OptionControls.h"
#include "frontend/WindowLookup.h"
#include "frontend/board/CChessBoard.h"
#include "gui/CGUIMenuItem.h"
#include "gui/CMessageEngine.h"

namespace {
// The windows a check box shows or hides at once.
constexpr struct {
  const char* box;
  const char* window;
} kWindowBoxes[] = {{"SHOWBOARD", "ChessBoard"}, {"SHOWCAPTURED", "Captured"}, {"SHOWGAMESTATUS", "Game Status"}};

// In these two modes one side is the computer's; only they have a difficulty and a hint to offer.
bool withComputer(ChessGameMode mode) { return mode == kModePlayerWhite || mode == kModePlayerBlack; }
}  // namespace

// Half the window's size is taken from the middle of the viewport: 800 by 600 puts the corner at
// 250, 115. Show fits the height to the visible rows later.
CGameMenuWindow::CGameMenuWindow(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - 150,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - 185, 300, 370, "GameMenu") {
  SetCentredRows(this, 4, 4);
  AddLabel(m_controls, this, 0, 0, 275, 20, Translate("Options"), kTitleLook);
  AddSeparator(m_controls, this, scene, 160);
  // The row carries a name because UpdateVisibility shows or hides it by that name.
  AddSliderRow(scene, "DIFFICULTYWINDOW", Translate("Difficulty:"), option::kDifficulty.widget,
               option::kDifficulty.fallback);
  AddCheckboxRow(scene, option::kFastMovement.widget, Translate("Fast movement"), true);
  AddCheckboxRow(scene, "AUTOMATICCAMERA", Translate("Automatic camera"), ReadOption(*scene, option::kAutomaticCamera));
  AddCheckboxRow(scene, "SHOWBOARD", Translate("Show board"), ReadOption(*scene, option::kShowBoard));
  AddCheckboxRow(scene, "SHOWCAPTURED", Translate("Show captured"), ReadOption(*scene, option::kShowCaptured));
  AddCheckboxRow(scene, "SHOWGAMESTATUS", Translate("Show game status"), ReadOption(*scene, option::kShowGameStatus));
  AddSeparator(m_controls, this, scene, 100);
  AddSliderRow(scene, "", Translate("Gamma:"), option::kGamma.widget, ReadOption(*scene, option::kGamma));
  AddSeparator(m_controls, this, scene, 100);
  AddSliderRow(scene, "", Translate("Sound:"), option::kSoundVolume.widget, 0.5f);
  AddSliderRow(scene, "", Translate("Music:"), option::kMusicVolume.widget, 0.5f);
  AddSeparator(m_controls, this, scene, 100);
  // The captions of these items double as their names: UpdateVisibility and OnEvent look them up
  // with the same Translate calls, so a caption changed here must be changed there too.
  AddTextItem(m_controls, this, scene, 0, 0, 250, 20, Translate("Save Game"), {15, 18, 12});
  for (const char* item : {Translate("Load Game"), Translate("Main Menu"), Translate("Hint!"), Translate("Continue")})
    AddTextItem(m_controls, this, scene, 0, 0, 250, 20, item);
  SetGamma(scene, ReadOption(*scene, option::kGamma));
  // Passes on what the slider now holds, not the option as it was read.
  PassGammaToOptions(scene, FindSlider(this, option::kGamma.widget)->GetValue());
}

void CGameMenuWindow::PassGammaToOptions(qorScene* scene, float value) {
  if (auto* options = FindGameWindow<CTarvaneOptions>(scene, "CTarvaneOptions")) options->SetGamma(scene, value);
}

// The label's width is reckoned from the text, 10 pixels a byte and one byte to spare: "Show
// board" has 10 characters and gets 110.
void CGameMenuWindow::AddCheckboxRow(qorScene* scene, const char* box, const char* text, bool checked) {
  ::AddCheckboxRow(m_controls, this, scene, 230, box, checked, text, 10 * static_cast<int32_t>(std::strlen(text) + 1));
}

void CGameMenuWindow::AddSliderRow(qorScene* scene, const char* rowName, const char* text, const char* slider,
                                   float value) {
  ::AddSliderRow(m_controls, this, scene, {text, 200, slider, 120, value, 250, rowName});
}

// Since a missing box counts as ticked, the code that stores the automatic camera first checks
// that its box exists; otherwise its absence would be saved as a choice.
bool CGameMenuWindow::IsTicked(const char* box) {
  auto* item = dynamic_cast<CGUIMenuItem*>(FindByName(box));
  return !item || item->checked;
}

float CGameMenuWindow::GetDifficulty() {
  CGUISlider* slider = FindSlider(this, option::kDifficulty.widget);
  return slider ? slider->GetValue() : option::kDifficulty.fallback;
}

void CGameMenuWindow::SetDifficulty(float value) {
  if (CGUISlider* slider = FindSlider(this, option::kDifficulty.widget)) slider->SetValue(value);
}

void CGameMenuWindow::SetGamma(qorScene* scene, float value) {
  if (SetGammaSlider(this, value, appliedGamma)) scene->SetGamma(value);
}

void CGameMenuWindow::ForgetBoard(const CChessBoard* gone) {
  // Only the board linked now is dropped; word of an older one must not cut the link to its
  // successor.
  if (board == gone) board = nullptr;
}

void CGameMenuWindow::Show(qorScene* scene) {
  ShowOptions(scene, this);
  // Rows are shown or hidden before the layout, and the window is sized after it, so that
  // contentHeight stands for the rows that remain.
  UpdateVisibility(board.Get());
  LayoutChildren();
  SetSize(width, contentHeight + 32);
  CGUIFrameWindow::Show(scene);
}

// Without a live board nothing of the game can be offered.
void CGameMenuWindow::UpdateVisibility(CChessBoard* live) {
  const std::optional<ChessGameMode> mode = live ? std::optional(live->GetGameMode()) : std::nullopt;
  // An empty mode equals none of these, so without a board there is no saving.
  const bool saving = mode == kModePlayerWhite || mode == kModeTwoPlayers || mode == kModePlayerBlack;
  // An empty mode also differs from the network mode, so loading stays on offer without a board.
  const bool loading = mode != kModeNetwork;
  const bool hinting = mode && withComputer(*mode) && live->IsStill();
  const struct {
    const char* name;
    bool shown;
  } rows[] = {{Translate("Save Game"), saving},
              {Translate("Load Game"), loading},
              {"DIFFICULTYWINDOW", hinting},
              {Translate("Hint!"), hinting}};
  for (const auto& row : rows)
    if (CGUIObject* control = FindByName(row.name)) row.shown ? control->SetShown() : control->SetHidden();
}

void CGameMenuWindow::Update(qorScene* scene) {
  CGUIWindow::Update(scene);
  CComboMap* combos = scene->GetCombos();
  if (visible && combos && combos->ComboDown(CComboMap::kQueryReleased | '~')) {
    Resume(scene);
    // Clears the key states so that the release just used is not seen again by a later query.
    combos->ResetStates(CComboMap::kResetAll);
    return;
  }
  // A hidden menu applies nothing, so its old slider positions cannot override what was set
  // elsewhere meanwhile.
  if (!visible) return;
  if (const std::optional<float> gamma = MovedGamma(this, appliedGamma)) {
    PassGammaToOptions(scene, *gamma);
    SetGamma(scene, *gamma);
  }
  ApplyOptions(scene, this);
  // Written only when box and stored option differ, not on each frame.
  if (FindByName("AUTOMATICCAMERA") && IsTicked("AUTOMATICCAMERA") != ReadOption(*scene, option::kAutomaticCamera))
    WriteOption(*scene, option::kAutomaticCamera, IsTicked("AUTOMATICCAMERA"));
}

void CGameMenuWindow::Resume(qorScene* scene) {
  Hide(scene);
  scene->Resume();
}

// The window follows the box as it stands when the click is handled; nothing is inverted here.
void CGameMenuWindow::ToggleWindow(qorScene* scene, const char* box, const char* window) {
  ShowWindow(scene, window, IsTicked(box));
}

bool CGameMenuWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.code != kGUIEventClick) return CGUIWindow::OnEvent(scene, event);
  for (const auto& entry : kWindowBoxes)
    if (event.source == FindByName(entry.box)) ToggleWindow(scene, entry.box, entry.window);
  CChessBoard* live = board.Get();
  if (event.source == FindByName(Translate("Main Menu"))) {
    // The menu goes only if there is a window to take its place, and the scene is not resumed.
    if (GetGUI(scene)->FindWindow("EndGame")) {
      ShowInFront(scene, "EndGame");
      Hide(scene);
    }
  } else if (event.source == FindByName(Translate("Hint!")) && live) {
    AskForHint(scene, live);
  } else if (event.source == FindByName(Translate("Continue"))) {
    Resume(scene);
  } else if (event.source == FindByName(Translate("Save Game")) && live) {
    OpenSave(scene);
  } else if (event.source == FindByName(Translate("Load Game"))) {
    OpenLoad(scene);
  }
  return CGUIWindow::OnEvent(scene, event);
}

void CGameMenuWindow::AskForHint(qorScene* scene, CChessBoard* live) {
  ShowMessage(scene, false, Translate("Thinking on hint..."), 5, 5, 5.0f, 2, 0xFFFFFFFF, 24, 40, 20);
  live->RequestHint();
  Resume(scene);
}

void CGameMenuWindow::OpenSave(qorScene* scene) {
  auto* save = FindGameWindow<CSaveGameWindow>(scene, "SaveGame");
  if (!save) return;
  save->FillSlots(scene);
  ShowInFront(scene, "SaveGame");
  Hide(scene);
}

void CGameMenuWindow::OpenLoad(qorScene* scene) {
  auto* load = FindGameWindow<CLoadGameWindow>(scene, "LoadGame");
  if (!load) return;
  // Filled anew on each opening, so that games saved since the last one are listed.
  load->FillSlots(scene);
  // Cancel in the load window brings this menu back through the pointer; without it the player
  // would face a paused scene with no menu.
  load->returnWindow = this;
  ShowInFront(scene, "LoadGame");
  Hide(scene);
}

void CGameMenuWindow::SaveSettings(qorScene* scene) {
  if (FindByName("AUTOMATICCAMERA")) WriteOption(*scene, option::kAutomaticCamera, IsTicked("AUTOMATICCAMERA"));
  WriteOption(*scene, option::kShowBoard, IsBoardShown());
  WriteOption(*scene, option::kShowCaptured, IsCapturedShown());
  WriteOption(*scene, option::kShowGameStatus, IsGameStatusShown());
  // The slider's value is saved rather than appliedGamma, which starts at -1.
  if (CGUISlider* gamma = FindSlider(this, option::kGamma.widget))
    WriteOption(*scene, option::kGamma, gamma->GetValue());
}
