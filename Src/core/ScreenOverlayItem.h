#pragma once
// A rectangle, a picture or a line of console-font text drawn over the screen for one frame.
#include <cstdint>
#include <string>
#include <utility>

struct ScreenOverlayItem {
  ScreenOverlayItem(std::string itemName, int32_t itemX, int32_t itemY, int32_t itemWidth, int32_t itemHeight,
                    uint32_t itemColour, float itemUScale, float itemVScale, int32_t itemBlendMode, float itemAngle)
      : x(itemX), y(itemY), width(itemWidth), height(itemHeight), colour(itemColour), uScale(itemUScale),
        vScale(itemVScale), name(std::move(itemName)), blendMode(itemBlendMode), angle(itemAngle) {}

  bool IsText() const { return !name.empty() && name[0] == '#'; }

  int32_t x, y, width, height;  // screen pixels
  // Set by whoever queues the item.
  int32_t clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
  uint32_t colour;
  float uScale, vScale;  // 1 spans the texture over the rectangle once, 0.5 twice
  // Empty: an untextured rectangle; "#" and a line of text; else a texture name.
  std::string name;
  int32_t blendMode;  // non-zero blends by alpha, 0 adds
  float angle;        // about the rectangle's centre, radians
};
