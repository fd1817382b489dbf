#pragma once
// What scripts may make in the engine, beside Lua's own memory: objects, particle sources, the
// texts they keep on objects and in the settings, and material blocks. Each bound stands far
// above what the game's arenas and tutorial make, so that only a script that runs away meets it.
// A call past a bound makes nothing, and the first refusal of each kind in a level says so in
// one console line: a loop of refused calls must not flood the console.
#include <cstddef>

class qorScene;

// Objects in the current level, those waiting to join it included. A car counts as one,
// whatever parts it adds.
constexpr size_t kScriptLevelObjects = 20000;
// Particle sources alive in the game.
constexpr size_t kScriptParticleSources = 2000;
// Bytes of what every object's name and properties hold together.
constexpr size_t kScriptKeptTextBytes = size_t{64} << 20;
// Settings of the scene; and the longest text a script may give a setting's name or value, a
// key's name, or the name of a file to load (no file has a longer name).
constexpr size_t kScriptSettings = 4096;
constexpr size_t kScriptNameLength = 4096;
// Material blocks of the scene.
constexpr size_t kScriptMaterials = 4096;
// Cells of the floor grids of the current level: four grids of the largest size.
constexpr size_t kScriptGridCells = size_t{4} << 20;

enum class ScriptBound { kObjects, kParticleSources, kKeptText, kSettings, kNameLength, kMaterials, kGridCells };

// Whether the scripts may make that much more of the kind (objects, sources, settings and
// materials one by one, kept texts by their bytes, a setting's or key's text by its length, grid
// cells as the level's would be with the new grid); when not, the refusal is logged once for the
// level.
bool ScriptMayMake(qorScene* scene, ScriptBound bound, size_t adding = 1);
