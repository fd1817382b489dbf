#pragma once
// The typed request that scene objects exchange through OnCommand with kCommandRecord. The
// type selects the request; its senders and receivers define what the fields carry.
#include <cstdint>

#include "core/Vec3.h"

struct CBoundingBox;

struct CommandRecord {
  int32_t type = 0;
  Vec3 position;
  float value = 0.0f;
  // Where the receiver writes its box (kRecordBodyBox); null otherwise.
  CBoundingBox* box = nullptr;
};

// Asks the receiver to place itself at the position; the value is the heading, 0.
constexpr int32_t kRecordPlaceAt = 7;
// Asks a physics object for its main body's box.
constexpr int32_t kRecordBodyBox = 15;
