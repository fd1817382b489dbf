#pragma once
// SDL's video and event subsystems, started once on first need. Without a usable video driver
// the stand-ins go on without SDL: windows exist but have no SDL window, and no input arrives.

// Starts SDL video when it has not been tried yet; true while it runs.
bool StartSdlVideo();
// True once StartSdlVideo has succeeded; never starts anything.
bool SdlVideoRunning();
// True for the drivers that show nothing to a player (offscreen, dummy).
bool SdlVideoIsHeadless();
