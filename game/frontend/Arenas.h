#pragma once
// The ten arenas in the order the arena lists show them; a row's index is the arena's number, the
// one "#MAP" carries. Captions are translated for display, level names are used as they stand.
struct Arena {
  const char* caption;
  const char* level;
};

inline constexpr int kArenaCount = 10;
inline constexpr Arena kArenas[kArenaCount] = {
    {"Desert", "sands"},       {"Forest", "forest"},          {"Cemetery", "cemetary"},
    {"Ruins", "ruin"},         {"Blue Gorge", "moria"},       {"Ice and Lava", "icelava"},
    {"Flying Islands", "skyfly"}, {"Ocean Island", "ocean"}, {"Treasure Cave", "cave"},
    {"Desert 2", "desert"},
};

// The game modes a new game offers, in mode order.
inline constexpr const char* kGameModeNames[4] = {"Single player", "Automatic battle", "Turn-by-turn",
                                                  "Single player (black)"};

// The arena whose level name this is, compared without case; -1 for none. A saved game names its
// arena this way, and nothing else may reach the level loader from a file.
int FindArenaByLevel(const char* level);
