#pragma once
#include "frontend/Localization.h"

// The ten arenas in the order the arena lists show them; a row's index is the arena's number, the
// one "#MAP" carries. Captions are translated for display, level names are used as they stand.
// Each arena also has its maker and ambience in contentgen, its level script and its caption in
// every language file.
struct Arena {
  const char* caption;
  const char* level;
};

inline constexpr int kArenaCount = 10;
inline constexpr Arena kArenas[kArenaCount] = {
    {Translatable("Desert"), "sands"},
    {Translatable("Forest"), "forest"},
    {Translatable("Cemetery"), "cemetary"},
    {Translatable("Ruins"), "ruin"},
    {Translatable("Blue Gorge"), "moria"},
    {Translatable("Ice and Lava"), "icelava"},
    {Translatable("Flying Islands"), "skyfly"},
    {Translatable("Ocean Island"), "ocean"},
    {Translatable("Treasure Cave"), "cave"},
    {Translatable("Desert 2"), "desert"},
};

// The game modes a new game offers, in mode order.
inline constexpr const char* kGameModeNames[4] = {Translatable("Single player"), Translatable("Automatic battle"),
                                                  Translatable("Turn-by-turn"),
                                                  Translatable("Single player (black)")};

// The arena whose level name this is, compared without case; -1 for none. A saved game names its
// arena this way, and nothing else may reach the level loader from a file.
int FindArenaByLevel(const char* level);
