#pragma once
// What the game's own writes leave behind when the game is killed in the middle of one: the
// temporaries of the settings, the registry store, saved games, editor maps and flower caches,
// and an earlier build's ".part" of a saved game. Removed at each start; no other file is touched.
void RemoveLeftoverFiles();
