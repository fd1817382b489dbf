#pragma once
// The screen sizes the game offers, as far as the adapter supports them.
#include <vector>

#include "platform/d3d8/d3d8.h"

struct VideoMode {
  UINT width;
  UINT height;
};

// 640 x 480, 800 x 600, 1024 x 768, 1280 x 1024 and 1600 x 1200, each once, in the order the
// adapter lists them; sizes it lists at several refresh rates or formats count once.
std::vector<VideoMode> SupportedVideoModes(const std::vector<D3DDISPLAYMODE>& adapterModes);
