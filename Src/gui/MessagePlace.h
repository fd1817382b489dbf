#pragma once
// Where a message's line goes among the windows on the screen: at its own place when no window
// stands there, else as near it as the windows leave room, first along its row, then away from
// the edge of the screen it belongs to.
#include <cstdint>
#include <optional>
#include <vector>

#include "gui/GUIRect.h"

// The row a message stands on, as ShowMessage numbers it.
enum MessagePlacement : int32_t { kMessageTop = 0, kMessageMiddle = 1, kMessageBottom = 2 };
// Any number that is neither the middle nor the bottom is the top.
constexpr MessagePlacement PlacementOf(int32_t place) {
  return place == kMessageMiddle ? kMessageMiddle : place == kMessageBottom ? kMessageBottom : kMessageTop;
}

// `line` is where the message would stand at `placement`; the
// answer is where it goes, or nothing when the windows leave it no room within half the screen
// (a quarter for the middle), or anywhere on it when `farther` is set, or it is wider than the
// screen.
std::optional<GUIRect> PlaceClearOfWindows(const std::vector<GUIRect>& windows, const GUIRect& line, MessagePlacement placement,
                            int32_t screenWidth, int32_t screenHeight, bool farther = false);
