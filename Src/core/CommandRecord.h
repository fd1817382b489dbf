#pragma once
// The typed request that scene objects exchange through OnCommand with kCommandRecord. The
// type selects the request; its senders and receivers define what the fields carry.
#include <cstdint>

struct CommandRecord {
  int32_t type;
  float value[3];
  int32_t word[2];
};

// Asks the receiver to place itself at value (x, y, z); both words are 0.
constexpr int32_t kRecordPlaceAt = 7;
