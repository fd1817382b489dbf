#pragma once
// "CTarvaneOptions": the options of the main menu. Detail, effects and the volumes act at once;
// a video mode, full screen and the language take effect through a restart of the display,
// which Apply Changes requests. The gamma slider follows the in-game menu's, which applies it.
#include <cstdint>
#include <iterator>

#include "frontend/CGUIFrameWindow.h"

class CGUIBorder;
class CGUIScrollList;
class CGUISlider;
class CGUITextItem;

struct LanguageChoice {
  const char* name;  // in its own language, Windows-1252
  const char* file;
};
// The languages the game ships a file for, English first. The font sheet is Windows-1252, so
// only languages written in it can be offered.
inline constexpr LanguageChoice kShippedLanguages[] = {
    {"English", "Language\\English.txt"},
    {"Deutsch", "Language\\Deutch.txt"},
    {"Espa\xF1ol", "Language\\Spanish.txt"},
    {"Fran\xE7" "ais", "Language\\French.txt"},
    {"Italiano", "Language\\Italian.txt"},
};
inline constexpr int32_t kShippedLanguageCount = static_cast<int32_t>(std::size(kShippedLanguages));

class CTarvaneOptions : public CGUIFrameWindow {
 public:
  explicit CTarvaneOptions(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  // The menu key goes back; while shown, the controls act on the script globals, the mixer,
  // the music and the in-game menu's gamma.
  void Update(qorScene* scene) override;
  // The modes the display offers, and every control as the game stands now.
  void Show(qorScene* scene) override;
  void SaveSettings(qorScene* scene) override;
  // Moves the slider only: the in-game menu applies the gamma.
  void SetGamma(qorScene* scene, float value);

  float appliedGamma = -1.0f;
  CGUIBorder* videoModes = nullptr;
  CGUIScrollList* languages = nullptr;

 private:
  CGUITextItem* Box(const char* name);
  void FillVideoModes(qorScene* scene);
  // The language of the file the game reads at its start.
  void ShowLanguage();
  // The chosen language into the setting "Language", for the next start or restart.
  void StoreLanguage(qorScene* scene);
  CGUITextItem* FirstCheckedMode() const;
  void ApplyChanges(qorScene* scene);
  void Back(qorScene* scene);

  int32_t m_storedLanguage = -1;
  // The language of the file read when the game object, and this window, were made.
  int32_t m_runningLanguage = 0;
};
