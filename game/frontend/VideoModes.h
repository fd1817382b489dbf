#pragma once
// The screen sizes the options window offers: five fixed sizes, each offered once when the
// display lists it, in the order the display first lists it.
#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"

class qorScene;

struct VideoMode {
  int32_t width, height;
  bool operator==(const VideoMode&) const = default;
};

std::vector<VideoMode> FilterVideoModes(const std::vector<D3DDISPLAYMODE>& displayModes);
// The display's modes through the scene's device; empty when it cannot give its Direct3D object.
std::vector<VideoMode> GetSupportedVideoModes(qorScene* scene);
