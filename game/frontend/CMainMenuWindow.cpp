/*
 * Builds the main menu as a column of labels from one table and opens the window paired with the
 * label that is clicked. The table's untranslated texts tie the parts together: the constructor
 * shows their translations, OnEvent finds the labels again by the same translations, and Open
 * compares the untranslated text. Loading a game takes its own path, because that window needs its
 * list and its way back set before it shows.
 */
#include "frontend/CMainMenuWindow.h"

#include <cstring>

#include "core/ObjectSound.h"
#include "core/qorScene.h"
#include "frontend/CLoadGameWindow.h"
#include "frontend/GUIBuilder.h"
#include "frontend/GameOptions.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"
#include "gui/CGUILabel.h"
#include "gui/CGUIManager.h"

namespace {
constexpr const char* kPageTurn = "sounds\\menu\\pageturn1.wav";
constexpr TextLook kItemLook{12, 15, 11};

// Each item and the window it opens in the menu's place.
constexpr struct {
  const char* item;
  const char* window;
} kItems[] = {{Translatable("NEW GAME"), "NewGame"},      {Translatable("LOAD GAME"), "LoadGame"},
              {Translatable("NETWORK GAME"), "NetworkGame"}, {Translatable("OPTIONS"), "CTarvaneOptions"},
              {Translatable("TUTORIAL"), "TutorialWindow"},  {Translatable("CREDITS"), "CreditsWindow"},
              {Translatable("EXIT"), "Quit"}};

bool noOnline(qorScene* scene) { return ReadOption(*scene, option::kNoOnline); }
}  // namespace

// The result is the window's top left corner: 150 and 125 are half of its 300 by 250 size, so the
// shares of the viewport place its centre. On 1024 by 768, position 2 gives 669, 297 and any other
// value 362, 489.
POINT MainMenuPlace(int32_t viewportWidth, int32_t viewportHeight, int32_t position) {
  const float w = static_cast<float>(viewportWidth), h = static_cast<float>(viewportHeight);
  if (position == 2) return {static_cast<LONG>(0.8f * w - 150.0f), static_cast<LONG>(0.55f * h - 125.0f)};
  return {static_cast<LONG>(0.5f * w - 150.0f), static_cast<LONG>(0.8f * h - 125.0f)};
}

CMainMenuWindow::CMainMenuWindow(qorScene* scene)
    : CGUIFrameWindow(scene, 0, 0, 300, noOnline(scene) ? 230 : 250, "MainMenu") {
  const D3DVIEWPORT8& viewport = scene->GetViewport();
  const POINT place = MainMenuPlace(static_cast<int32_t>(viewport.Width), static_cast<int32_t>(viewport.Height),
                                    ReadOption(*scene, option::kPosition));
  MoveBy(place.x, place.y);
  SetCentredRows(this, 4, 4);
  AddLabel(m_controls, this, 0, 0, 275, 20, Translate("Drokhan v1.1"), kTitleLook);
  AddSeparator(m_controls, this, scene, 160);
  AddLabel(m_controls, this, 0, 0, 275, 30, Translate("Main Menu"), {12, 15, 10});
  const bool offline = noOnline(scene);
  for (const auto& entry : kItems) {
    // The window was made 20 lower for this case, since one row fewer is added.
    if (offline && std::strcmp(entry.item, "NETWORK GAME") == 0) continue;
    AddLabel(m_controls, this, 0, 0, 275, 16, Translate(entry.item), kItemLook)->SetHoverHighlight(true);
  }
}

bool CMainMenuWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.code == kGUIEventClick)
    for (const auto& entry : kItems) {
      CGUIObject* item = FindByName(Translate(entry.item));
      // An item left out offline is not found; without the null test, a click with no source would
      // match it.
      if (!item || event.source != item) continue;
      PlayObjectSound(scene, kPageTurn, kPageTurn, scene->GetCameraPosition(), 0, 0, 0);
      Open(scene, entry.item);
      break;
    }
  return CGUIWindow::OnEvent(scene, event);
}

void CMainMenuWindow::Open(qorScene* scene, const char* item) {
  if (std::strcmp(item, "LOAD GAME") == 0) {
    auto* load = FindGameWindow<CLoadGameWindow>(scene, "LoadGame");
    // Tested before anything is hidden, so the menu stays up when there is no such window.
    if (!load) return;
    scene->GetGUIManager()->BringToFront(load);
    load->FillSlots(scene);
    load->returnWindow = this;
    load->Show(scene);
    Hide(scene);
    return;
  }
  Hide(scene);
  for (const auto& entry : kItems)
    if (std::strcmp(entry.item, item) == 0) ShowWindow(scene, entry.window, true);
}
