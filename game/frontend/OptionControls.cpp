/*
 * Connects the option rows with the controls of a window, found by each row's widget name.
 * ShowOptions sets controls from the script globals, and ApplyOptions reads them back and passes
 * the values on. A row whose control the window lacks is passed over, so windows holding different
 * controls can share these functions.
 */
#include "frontend/OptionControls.h"

#include <cmath>

#include "core/qorScene.h"
#include "frontend/CGUISlider.h"
#include "frontend/GameOptions.h"
#include "gui/CGUIMenuItem.h"
#include "script/CScriptSystem.h"

namespace {
CGUIMenuItem* findCheckbox(CGUIWindow* window, const char* name) {
  // The cast also gives null for a control of another type, which then counts as missing.
  return dynamic_cast<CGUIMenuItem*>(window->FindByName(name));
}

// False without the control.
bool showValue(CGUIWindow* window, const GameOption& option, float value) {
  if (option.control == OptionControl::kCheckbox) {
    CGUIMenuItem* box = findCheckbox(window, option.widget);
    if (box) box->checked = std::trunc(value) != 0.0f;
    return box;
  }
  CGUISlider* slider = FindSlider(window, option.widget);
  if (slider) slider->SetValue(value);
  return slider;
}

std::optional<float> shownValue(CGUIWindow* window, const GameOption& option) {
  if (option.control == OptionControl::kCheckbox) {
    if (CGUIMenuItem* box = findCheckbox(window, option.widget)) return box->checked ? 1.0f : 0.0f;
  } else if (CGUISlider* slider = FindSlider(window, option.widget)) {
    return slider->GetValue();
  }
  return std::nullopt;
}
}  // namespace

CGUISlider* FindSlider(CGUIWindow* window, const char* name) {
  return dynamic_cast<CGUISlider*>(window->FindByName(name));
}

void ShowOptions(qorScene* scene, CGUIWindow* window) {
  CScriptSystem* scripts = scene->GetScriptSystem();
  for (const GameOption& option : kGameOptions)
    if (option.global) showValue(window, option, scripts->GetGlobalNumber(option.global));
}

void ApplyOptions(qorScene* scene, CGUIWindow* window) {
  for (const GameOption& option : kGameOptions) {
    const std::optional<float> value = shownValue(window, option);
    if (!value) continue;
    // Runs on each call, changed or not, so a follower must bear being given the same value again.
    // Only the write below waits for a difference.
    ApplyOption(scene, option, *value);
    // A click is one change, written at once; a slider moves through many until it is let go.
    if (option.key && option.control == OptionControl::kCheckbox && *value != ReadOption(*scene, option))
      WriteOption(*scene, option, *value);
  }
}

bool SetGammaSlider(CGUIWindow* window, float value, float& applied) {
  if (!showValue(window, option::kGamma, value)) return false;
  // Recording the value here keeps the next MovedGamma from taking this change for the player's.
  applied = value;
  return true;
}

std::optional<float> MovedGamma(CGUIWindow* window, float applied) {
  const std::optional<float> gamma = shownValue(window, option::kGamma);
  // An empty optional never equals a float, so a missing slider falls through and is returned as
  // empty. With 0.5 applied, a slider at 0.5 gives nothing and one at 0.75 gives 0.75.
  if (gamma == applied) return std::nullopt;
  return gamma;
}
