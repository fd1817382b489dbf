#pragma once
// SDL's video and event subsystems, started once on first need. Without a usable video driver
// the stand-ins go on without SDL: windows exist but have no SDL window, and no input arrives.
#include <string>

// Starts SDL video when it has not been tried yet; true while it runs.
bool StartSdlVideo();
// True once StartSdlVideo has succeeded; never starts anything.
bool SdlVideoRunning();
// True for the drivers that show nothing to a player (offscreen, dummy).
bool SdlVideoIsHeadless();
// Why SDL video could not start; empty unless it failed.
const std::string& SdlVideoFailure();
// True when SDL video runs with a display, or on the headless driver that SDL_VIDEODRIVER names:
// when no display answers, SDL falls back to a headless driver on its own.
bool SdlVideoHasDisplay();
