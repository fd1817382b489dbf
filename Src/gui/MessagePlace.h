#pragma once
// Where a message's line goes among the windows on the screen: at its own place when no window
// stands there, else as near it as the windows leave room, first along its row, then away from
// the edge of the screen it belongs to.
#include <cstdint>
#include <optional>
#include <vector>

#include "gui/GUIRect.h"

// `line` is where the message would stand at `placement` (1 middle, 2 bottom, any other top); the
// answer is where it goes, or nothing when the windows leave it no room within half the screen
// (a quarter for the middle), or anywhere on it when `farther` is set, or it is wider than the
// screen.
std::optional<GUIRect> PlaceClearOfWindows(const std::vector<GUIRect>& windows, const GUIRect& line, int32_t placement,
                            int32_t screenWidth, int32_t screenHeight, bool farther = false);
