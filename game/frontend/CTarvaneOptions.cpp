/*
 * Lets the player change detail, effects, gamma, volumes, language and display mode, in a window
 * that leads back to the main menu. Show fills the controls from the settings, and while the
 * window is visible Update carries slider, checkbox and language changes over each frame. Size and
 * fullscreen wait for ApplyChanges, which puts them in the settings in memory, has every window
 * save and then asks the application to restart. SaveSettings writes those values out from memory,
 * so they must be stored there first. Two language indexes are kept apart: the one the windows
 * were built with and the one last stored.
 */
#include "frontend/CTarvaneOptions.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "core/CApp.h"
#include "core/CComboMap.h"
#include "core/qorScene.h"
#include "frontend/CGUIBorder.h"
#include "frontend/CGUIScrollList.h"
#include "frontend/CGUISlider.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CGameMenuWindow.h"
#include "frontend/CSlotListWindow.h"
#include "frontend/GUIBuilder.h"
#include "frontend/GameOptions.h"
#include "frontend/Localization.h"
#include "frontend/OptionControls.h"
#include "frontend/VideoModes.h"
#include "frontend/WindowLookup.h"
#include "platform/crt/CrtString.h"

namespace {
// 24 more than the controls of the options need: the language row.
constexpr int32_t kWidth = 400, kHeight = 432;
constexpr TextLook kModeLook{12, 15, 10};

// The shipped language whose file it is; English for a file that is none of ours.
int32_t languageOf(const std::string& file) {
  for (int32_t i = 0; i < kShippedLanguageCount; ++i)
    if (crt::stricmp(file.c_str(), kShippedLanguages[i].file) == 0) return i;
  return 0;
}
}  // namespace

CTarvaneOptions::CTarvaneOptions(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - kWidth / 2,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - kHeight / 2, kWidth, kHeight,
                      "CTarvaneOptions") {
  SetCentredRows(this, 4, 4);
  AddLabel(m_controls, this, 0, 0, 275, 20, Translate("Options"), kTitleLook);
  AddSeparator(m_controls, this, scene, 160);
  AddSliderRow(m_controls, this, scene, {Translate("Characters Detail:"), 250, option::kDetail.widget, 200, 0.5f, 350});
  AddCheckboxRow(m_controls, this, scene, 200, option::kSpecialFX.widget, true, Translate("Graphics Effects"), 200);
  videoModes = m_controls.Add(this, new CGUIBorder(scene, 0, 0, 300, 109, "VIDEOMODES"));
  videoModes->SetBackColor(0);
  videoModes->SetTitleBar(false);
  videoModes->SetOpaque(true);
  SetCentredRows(videoModes, 4, 4);
  videoModes->SetScrollVertical(true);
  AddCheckboxRow(m_controls, this, scene, 200, "FS", true, Translate("Fullscreen"), 150);
  CGUIWindow* languageRow = AddPanel(m_controls, this, 0, 0, 350, 20);
  AddLabel(m_controls, languageRow, 0, 0, 200, 17, Translate("Language:"), kRowLabelLook);
  languages = m_controls.Add(languageRow, new CGUIScrollList(scene, 200, 0, 130, 18, "LANGUAGE"));
  // Added in the order of kShippedLanguages, so an item's position in the list is the language's
  // index there; languageOf and StoreLanguage rely on it.
  for (const LanguageChoice& language : kShippedLanguages) languages->AddItem(language.name);
  AddTextItem(m_controls, this, scene, 0, 0, 250, 25, Translate("Apply Changes"));
  AddSeparator(m_controls, this, scene, 200);
  AddSliderRow(m_controls, this, scene, {Translate("Gamma:"), 200, option::kGamma.widget, 200, 0.5f, 350});
  AddSeparator(m_controls, this, scene, 200);
  AddSliderRow(m_controls, this, scene, {Translate("Sound Volume:"), 200, option::kSoundVolume.widget, 200, 0.5f, 350});
  AddSliderRow(m_controls, this, scene, {Translate("Music Volume:"), 200, option::kMusicVolume.widget, 200, 0.5f, 350});
  AddSeparator(m_controls, this, scene, 200);
  const char* back = Translate("Back");
  // Fourteen pixels a byte with room for two more: "Back" gets 14 * 6 = 84. The translated text
  // also serves as the item's name, by which OnEvent finds it.
  AddTextItem(m_controls, this, scene, 0, 0, 14 * static_cast<int32_t>(std::strlen(back) + 2), 20, back);
  // Taken once, when the texts are made, and left alone afterwards: ApplyChanges compares the
  // selection with it to see whether a restart is needed.
  m_runningLanguage = languageOf(ChooseLocalizationFile());
}

CGUITextItem* CTarvaneOptions::Box(const char* name) { return dynamic_cast<CGUITextItem*>(FindByName(name)); }

void CTarvaneOptions::SetGamma(qorScene*, float value) { SetGammaSlider(this, value, appliedGamma); }

// Everything is read afresh, so a size or fullscreen tick that was not applied is gone when the
// window opens again. A language choice survives, because Update has stored it by then.
void CTarvaneOptions::Show(qorScene* scene) {
  FillVideoModes(scene);
  ShowOptions(scene, this);
  if (CGUITextItem* fullScreen = Box("FS")) fullScreen->checked = ReadOption(*scene, option::kFullScreenCheckbox);
  ShowLanguage();
  CGUIFrameWindow::Show(scene);
}

void CTarvaneOptions::FillVideoModes(qorScene* scene) {
  // The old items go first, or each Show would add the whole list once more.
  m_controls.DeleteChildren(videoModes);
  const VideoMode current = GetVideoModeInUse(*scene);
  for (const VideoMode& mode : GetSupportedVideoModes(scene)) {
    char text[32];
    // ApplyChanges reads the size back out of this text, so both formats must stay alike. Two ints
    // of up to 11 characters, the " x " and the terminator take 26 bytes at most.
    std::snprintf(text, sizeof text, "%d x %d", mode.width, mode.height);
    CGUITextItem* item = AddTextItem(m_controls, videoModes, scene, 0, 0, 290, 17, text, kModeLook);
    item->checkable = true;
    item->checked = mode == current;
    // Marks the item as a mode for OnEvent, which also checks the owner of the click's source.
    item->id = reinterpret_cast<intptr_t>(kLoadSlotTag);
  }
  videoModes->LayoutChildren();
}

void CTarvaneOptions::ShowLanguage() {
  // Stored and selected start out equal, so StoreLanguage writes nothing until the player picks
  // another language. Otherwise merely opening the window would set a language, and the registry's
  // would no longer decide.
  m_storedLanguage = languageOf(ChooseLocalizationFile());
  languages->SetSelected(m_storedLanguage);
}

void CTarvaneOptions::StoreLanguage(qorScene* scene) {
  const int32_t chosen = languages->GetSelected();
  // A negative index means that nothing is selected. The second test keeps the call made in each
  // visible frame from writing the setting again.
  if (chosen < 0 || chosen == m_storedLanguage) return;
  scene->SetSetting(option::kLanguage.key, kShippedLanguages[chosen].file);
  m_storedLanguage = chosen;
}

void CTarvaneOptions::Update(qorScene* scene) {
  CGUIFrameWindow::Update(scene);
  CComboMap* combos = scene->GetCombos();
  if (visible && combos && combos->ComboDown(CComboMap::kQueryReleased | '~')) {
    Back(scene);
    // Cleared so that a window updated later in the frame does not take the same key for itself.
    combos->ResetStates(CComboMap::kResetAll);
  }
  // Back may just have hidden the window, so visible is tested again here.
  if (!visible) return;
  if (const std::optional<float> gamma = MovedGamma(this, appliedGamma)) {
    appliedGamma = *gamma;
    // The in-game menu has a gamma control of its own, which is kept in step with this one.
    if (auto* menu = FindGameWindow<CGameMenuWindow>(scene, "GameMenu")) menu->SetGamma(scene, appliedGamma);
  }
  ApplyOptions(scene, this);
  StoreLanguage(scene);
}

bool CTarvaneOptions::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.code == kGUIEventClick) {
    if (visible && event.id == reinterpret_cast<intptr_t>(kLoadSlotTag) && m_controls.Owns(event.source)) {
      // The ticks work as a radio group: each is assigned, not toggled, so clicking the ticked
      // size leaves it ticked and the others end up clear.
      for (CGUIObject* child : videoModes->children)
        if (auto* item = dynamic_cast<CGUITextItem*>(child)) item->checked = item == event.source;
    } else if (visible && event.source == FindByName(Translate("Apply Changes"))) {
      ApplyChanges(scene);
    } else if (event.source == FindByName(Translate("Back"))) {
      Back(scene);
    }
  }
  return CGUIFrameWindow::OnEvent(scene, event);
}

CGUITextItem* CTarvaneOptions::FirstCheckedMode() const {
  for (CGUIObject* child : videoModes->children)
    if (auto* item = dynamic_cast<CGUITextItem*>(child); item && item->checked) return item;
  return nullptr;
}

void CTarvaneOptions::ApplyChanges(qorScene* scene) {
  // With no size ticked (the display gave no list) the size stays, and only a change of the other
  // choices asks for the restart.
  CGUITextItem* chosen = FirstCheckedMode();
  CGUITextItem* fullScreen = Box("FS");
  // Compared with the running language, not the stored one: Update has usually stored the new
  // choice already, and the difference would be missed. With a size ticked this test does not
  // matter, and the restart is asked for even when nothing changed.
  const bool otherChange = languages->GetSelected() != m_runningLanguage ||
                           (fullScreen && fullScreen->checked != ReadOption(*scene, option::kFullScreenCheckbox));
  if (!chosen && !otherChange) return;
  if (chosen) {
    // The present settings are the starting values, so a text that does not parse leaves the size
    // as it was; "800 x 600" gives 800 and 600.
    int width = ReadOption(*scene, option::kScreenWidth), height = ReadOption(*scene, option::kScreenHeight);
    std::sscanf(chosen->GetText().c_str(), "%d x %d", &width, &height);
    scene->SetSetting(option::kScreenWidth.key, std::to_string(width));
    scene->SetSetting(option::kScreenHeight.key, std::to_string(height));
  }
  if (fullScreen) scene->SetSetting(option::kFullScreen.key, fullScreen->checked ? "true" : "false");
  // Catches a language picked since the last Update, before the settings are saved.
  StoreLanguage(scene);
  // The restart builds every window again from the settings in memory: what the player changed
  // here and in the in-game menu goes there, and into Config.ini, first.
  GetGUI(scene)->BroadcastSaveSettings(scene);
  if (CApp* app = CApp::GetInstance()) app->RequestRestart();
}

// Undoes nothing: sliders, checkboxes and language were taken over as they changed.
void CTarvaneOptions::Back(qorScene* scene) {
  Hide(scene);
  ShowWindow(scene, "MainMenu", true);
}

void CTarvaneOptions::SaveSettings(qorScene* scene) {
  SaveOptions(scene);
  // As they stand in memory, where Apply Changes put them, each as it is read: a key that is not
  // set stays unwritten, and one the player garbled is written as the value the game used.
  if (IsOptionSet(*scene, option::kFullScreen.key))
    WriteOption(*scene, option::kFullScreen, ReadOption(*scene, option::kFullScreen));
  for (const IntSetting& size : {option::kScreenWidth, option::kScreenHeight})
    if (IsOptionSet(*scene, size.key)) WriteOption(*scene, size, ReadOption(*scene, size));
  // Unset, the registry's language decides at the next start too.
  if (IsOptionSet(*scene, option::kLanguage.key))
    WriteOption(*scene, option::kLanguage, ReadOption(*scene, option::kLanguage));
}
