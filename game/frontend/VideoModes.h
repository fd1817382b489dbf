#pragma once
// The screen sizes the options window offers: five fixed sizes, each offered once when the
// display lists it, in the order the display first lists it, the size in use and the game's own
// default size, so that a window of a size the display has no mode of can always go back to it.
#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"

class qorScene;

struct VideoMode {
  int32_t width, height;
  bool operator==(const VideoMode&) const = default;
};

// The size in use, then the game's default, lead when the display lists no mode of their size (a
// window takes any size); a size of nothing adds nothing.
std::vector<VideoMode> FilterVideoModes(const std::vector<D3DDISPLAYMODE>& displayModes, VideoMode inUse);
// The size the game draws at now: its back buffer's.
VideoMode GetVideoModeInUse(const qorScene& scene);
// The display's modes through the scene's device; empty when it cannot give its Direct3D object.
std::vector<VideoMode> GetSupportedVideoModes(qorScene* scene);
