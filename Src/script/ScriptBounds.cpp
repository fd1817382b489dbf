/*
 * Decides whether scripts may make more of something and reports refusals sparingly. ScriptMayMake
 * asks HasRoom, which compares the live count plus the addition, or the addition alone, with the
 * bound's limit. A refusal then goes through g_logged, shared by all callers, so that logRefusal
 * runs once per kind until the level changes. Nothing is reserved: callers must ask before they
 * make the thing, and counts rise only when it exists.
 */
#include "script/ScriptBounds.h"

#include <cstdint>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/CSceneObject.h"
#include "core/qorScene.h"
#include "render/CParticleSource.h"

namespace {

// Must equal the number of ScriptBound values, since the enum value indexes g_logged; a new bound
// needs this raised as well.
constexpr size_t kBounds = 7;

// Where the last refusal of each kind was logged: the level's serial, 0 for no level.
struct Logged {
  // Tells "never logged" from "logged without a level", which would both read as level 0 and
  // silence the first refusal.
  bool once = false;
  uint64_t level = 0;
};
Logged g_logged[kBounds];

bool HasRoom(qorScene* scene, ScriptBound bound, size_t adding) {
  switch (bound) {
    case ScriptBound::kObjects: {
      const CLevel* level = scene->GetLevel();
      // The limit itself is allowed: with 19999 objects one more fits, and the next is refused.
      // Pending additions count, or a burst made before they join would slip past.
      return !level || level->GetObjectCount() + level->GetPendingAdditionCount() + adding <= kScriptLevelObjects;
    }
    case ScriptBound::kParticleSources:
      return CParticleSource::GetLiveCount() + adding <= kScriptParticleSources;
    case ScriptBound::kKeptText:
      return KeptText::GetTotal() + adding <= kScriptKeptTextBytes;
    case ScriptBound::kSettings:
      return scene->GetSettingCount() + adding <= kScriptSettings;
    case ScriptBound::kNameLength:
      return adding <= kScriptNameLength;
    case ScriptBound::kMaterials:
      return scene->GetMaterialCount() + adding <= kScriptMaterials;
    case ScriptBound::kGridCells:
      return adding <= kScriptGridCells;
  }
  return false;
}

void logRefusal(qorScene* scene, ScriptBound bound) {
  CConsole* console = scene->GetConsole();
  switch (bound) {
    case ScriptBound::kObjects:
      return LogMessage(console, "Scripts may make no more objects: a level holds %zu", kScriptLevelObjects);
    case ScriptBound::kParticleSources:
      return LogMessage(console, "Scripts may make no more particle sources: the game runs %zu",
                        kScriptParticleSources);
    case ScriptBound::kKeptText:
      // The shift turns bytes into megabytes, so the message says 64.
      return LogMessage(console, "Scripts may keep no more text on objects: they hold %zu MB",
                        kScriptKeptTextBytes >> 20);
    case ScriptBound::kSettings:
      return LogMessage(console, "Scripts may make no more settings: the scene holds %zu", kScriptSettings);
    case ScriptBound::kNameLength:
      return LogMessage(console, "Scripts may give a name, a file's, a setting's or a key's, of no more than %zu characters",
                        kScriptNameLength);
    case ScriptBound::kMaterials:
      return LogMessage(console, "Scripts may make no more materials: the scene holds %zu", kScriptMaterials);
    case ScriptBound::kGridCells:
      return LogMessage(console, "Scripts may make no more floor grid cells: a level holds %zu", kScriptGridCells);
  }
}

}  // namespace

bool ScriptMayMake(qorScene* scene, ScriptBound bound, size_t adding) {
  // Nothing more is always room: what is kept may be read and replaced however full the bound is.
  if (!scene || adding == 0 || HasRoom(scene, bound, adding)) return true;
  Logged& logged = g_logged[static_cast<size_t>(bound)];
  // A serial rather than the level's address, which a later level could reuse.
  const uint64_t level = scene->GetLevel() ? scene->GetLevel()->GetSerial() : 0;
  if (!logged.once || logged.level != level) {
    logged = {true, level};
    logRefusal(scene, bound);
  }
  return false;
}
