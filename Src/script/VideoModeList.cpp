/*
 * Moves each fixed size from the candidates to the result at the first adapter mode that matches
 * it, in one pass.
 */
#include "script/VideoModeList.h"

#include <algorithm>

std::vector<VideoMode> SupportedVideoModes(const std::vector<D3DDISPLAYMODE>& adapterModes) {
  std::vector<VideoMode> candidates = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
  std::vector<VideoMode> supported;
  for (const D3DDISPLAYMODE& mode : adapterModes) {
    auto found = std::find_if(candidates.begin(), candidates.end(), [&](const VideoMode& candidate) {
      return candidate.width == mode.Width && candidate.height == mode.Height;
    });
    if (found == candidates.end()) continue;
    supported.push_back(*found);
    // With the size gone, a later mode that differs only in refresh rate or format finds no
    // candidate.
    candidates.erase(found);
  }
  return supported;
}
