#include "frontend/GammaVolumeSliders.h"

#include "core/qorScene.h"
#include "frontend/CGUISlider.h"
#include "frontend/Volumes.h"
#include "script/CScriptSystem.h"

CGUISlider* FindSlider(CGUIWindow* window, const char* name) {
  return dynamic_cast<CGUISlider*>(window->FindByName(name));
}

bool SetGammaSlider(CGUIWindow* window, float value, float& applied) {
  CGUISlider* gamma = FindSlider(window, "GAMMA");
  if (!gamma) return false;
  gamma->SetValue(value);
  applied = value;
  return true;
}

std::optional<float> MovedGamma(CGUIWindow* window, float applied) {
  CGUISlider* gamma = FindSlider(window, "GAMMA");
  if (!gamma || gamma->GetValue() == applied) return std::nullopt;
  return gamma->GetValue();
}

void ShowVolumeSliders(qorScene* scene, CGUIWindow* window) {
  CScriptSystem* scripts = scene->GetScriptSystem();
  for (const char* name : {"MUSICVOLUME", "SOUNDVOLUME"})
    if (CGUISlider* slider = FindSlider(window, name)) slider->SetValue(scripts->GetGlobalNumber(name));
}

void ApplyVolumeSliders(qorScene* scene, CGUIWindow* window) {
  CGUISlider* sound = FindSlider(window, "SOUNDVOLUME");
  CGUISlider* music = FindSlider(window, "MUSICVOLUME");
  if (sound && music) ApplyVolumes(scene, sound->GetValue(), music->GetValue());
}
