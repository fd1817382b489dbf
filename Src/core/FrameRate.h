#pragma once
// The rate the frame loop is paced to. A recording takes every rendered frame, so it plays at it.
#include <cstdint>

constexpr int32_t kFramesPerSecond = 30;
