#pragma once
// The colours of the flower meshes, given as (r, g, b) in 0..1 and stored as ARGB bytes, each
// channel truncated.
#include <cstdint>

#include "platform/d3d8/d3d8.h"

constexpr D3DCOLOR FlowerColour(float r, float g, float b) {
  auto byte = [](float value) { return static_cast<D3DCOLOR>(static_cast<int32_t>(value * 255.0f)) & 0xFF; };
  return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

namespace flower_colours {

constexpr D3DCOLOR kDarkGreen = FlowerColour(0.05f, 0.25f, 0.08f);
constexpr D3DCOLOR kLightGreen = FlowerColour(0.05f, 0.35f, 0.07f);
constexpr D3DCOLOR kCentreYellow = FlowerColour(0.75f, 0.70f, 0.10f);
constexpr D3DCOLOR kRimYellow = FlowerColour(0.70f, 0.60f, 0.05f);
constexpr D3DCOLOR kPetalWhite = FlowerColour(0.9f, 0.9f, 0.9f);
constexpr D3DCOLOR kPetalRim = FlowerColour(0.85f, 0.8f, 0.8f);

}  // namespace flower_colours
