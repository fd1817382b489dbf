#pragma once
// The sliders and check boxes of the game's options that the options window and the in-game
// menu hold, each named as its option's row says. Each window polls its own while shown; the
// two gamma sliders follow each other, and only the in-game menu puts the gamma on the display.
#include <optional>

class CGUISlider;
class CGUIWindow;
class qorScene;

CGUISlider* FindSlider(CGUIWindow* window, const char* name);
// Each control of the window whose option a global holds shows the global's value.
void ShowOptions(qorScene* scene, CGUIWindow* window);
// Each control of the window gives its value to its option's global and follower; a check box
// that changed is written to Config.ini at once.
void ApplyOptions(qorScene* scene, CGUIWindow* window);
// The value becomes the applied one; false, with nothing changed, without the slider.
bool SetGammaSlider(CGUIWindow* window, float value, float& applied);
// The gamma slider's value once it no longer stands at the applied one.
std::optional<float> MovedGamma(CGUIWindow* window, float applied);
