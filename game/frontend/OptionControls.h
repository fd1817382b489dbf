#pragma once
// The gamma and volume sliders that the in-game menu and the options window both hold, found by
// their names "GAMMA", "SOUNDVOLUME" and "MUSICVOLUME". Each window polls its own while shown; the
// two gamma sliders follow each other, and only the in-game menu puts the gamma on the display.
#include <optional>

class CGUISlider;
class CGUIWindow;
class qorScene;

CGUISlider* FindSlider(CGUIWindow* window, const char* name);
// The value becomes the applied one; false, with nothing changed, without the slider.
bool SetGammaSlider(CGUIWindow* window, float value, float& applied);
// The "GAMMA" slider's value once it no longer stands at the applied one.
std::optional<float> MovedGamma(CGUIWindow* window, float applied);
// The volumes as the script globals hold them.
void ShowVolumeSliders(qorScene* scene, CGUIWindow* window);
// Nothing unless both sliders are there.
void ApplyVolumeSliders(qorScene* scene, CGUIWindow* window);
