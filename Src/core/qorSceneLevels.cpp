// The scene's level map: creating, entering, leaving and unloading levels, and the level
// requests that run at the end of a frame.
#include <memory>

#include "core/CConsole.h"
#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "platform/FalseWarning.h"
#include "platform/FreeMemory.h"
#include "render/CMaterial.h"
#include "render/CPMTemplate.h"
#include "core/CScriptHost.h"
#include "core/ErrorReport.h"
#include "core/SceneLocks.h"
#include "effects/CWeather.h"
#include "effects/CWind.h"
#include "effects/qorWater.h"
#include "effects/tlSkyDome.h"
#include "core/qorScene.h"

namespace {

// The object count is read again on every pass, so the index stays in range even if a notice makes
// the list shorter.
void SwitchObjects(qorScene* scene, CLevel* level, bool entering) {
  // By index: an object's notice may apply the pending lists.
  for (size_t i = 0; i < level->GetObjectCount(); ++i) level->GetObjectAt(i)->OnSwitchLevel(scene, entering);
}

// Geometry names a level's materials by their place in its list: they stay while the level lives.
bool IsLevelMaterial(const CLevel& level, const CSceneObject* object) {
  for (size_t i = 0; i < level.GetNamedObjectCount(); ++i)
    if (level.GetNamedObjectAt(i) == object) return true;
  return false;
}

}  // namespace

// The map owns the level and the result is only borrowed. It stays valid until UnloadLevel erases
// the entry.
CLevel* qorScene::FindLevel(const std::string& name) const {
  auto found = m_levels.find(name);
  return found == m_levels.end() ? nullptr : found->second.get();
}

// Water and sky are held apart from the object list, so walking the list alone would leave their
// device objects behind.
void qorScene::ReleaseLevelObjects(CLevel* level) {
  for (const CLevel::ObjectEntry& entry : level->GetObjects()) entry.object->ReleaseDeviceObjects();
  if (level->GetWater()) level->GetWater()->ReleaseDeviceObjects();
  if (level->GetSky()) level->GetSky()->ReleaseDeviceObjects();
}

qorWater* qorScene::GetLevelWater() const { return m_level ? m_level->GetWater() : nullptr; }

CSceneObject* qorScene::GetLevelWaterObject() const { return GetLevelWater(); }

bool qorScene::IsCameraUnderWater() const {
  const qorWater* water = GetLevelWater();
  return water && water->IsUnderWater();
}

float qorScene::GetTime() const { return m_level ? m_level->GetTime() : 0.0f; }

// Builds a level that loads no geometry but goes through OnLevelLoaded like any other. A name
// already in the map counts as success and its level is left untouched.
bool qorScene::LoadEmptyLevel(const char* name) {
  // Held across both the lookup and the insertion, so two calls with one name cannot both create a
  // level.
  ScopedLock guard(GetSceneLock(SceneLock::kLevelCreation));
  if (FindLevel(name)) return true;
  CLevel* level = new CLevel(this, "", name);
  m_levels[name].reset(level);
  try {
    level->Clear();
    level->SetLoadResult(1);
    LogMessage(m_console, "Loading empty level [%s]", name);
    AddWindToLevel(this, level);
    LogMessage(m_console, "Initializing loaded objects");
    // The level gets a water object that is not drawn, so GetLevelWater returns an object rather
    // than null once this level is current.
    auto water = std::make_unique<qorWater>(0, 1);
    water->SetRenderable(false);
    level->SetWater(std::move(water));
    OnLevelLoaded(this, level);
    LogMessage(m_console, "Empty level [%s] successfully loaded", name);
    return true;
  } catch (const char* text) {
    DebugTrace("qorLib: %s\n", text);
  } catch (...) {
    DebugTrace("qorLib: General level loading error\n");
  }
  level->Clear();
  return false;
}

bool qorScene::InitialUpdate(qorScene* scene, CLevel* level) { return OnLevelLoaded(scene, level); }

// Pending objects are applied first, so that the copy of the object list taken below includes them
// and they get their InitialUpdate too.
bool qorScene::OnLevelLoaded(qorScene* scene, CLevel* level) {
  level->ProcessPendingObjects(scene);
  if (m_skyDomeEnabled) m_skyDome->InitialUpdate(scene, level);
  if (m_weather && m_weatherEnabled) m_weather->InitialUpdate(scene, level);
  if (level->GetSky()) level->GetSky()->InitialUpdate(scene, level);
  // The loop runs over a copy, because an InitialUpdate that changes the level's list would
  // otherwise invalidate the iteration.
  std::vector<CLevel::ObjectEntry> objects = level->GetObjects();
  for (const CLevel::ObjectEntry& entry : objects) entry.object->InitialUpdate(scene, level);
  // Every level load starts its weather afresh.
  m_weather = std::make_unique<CWeather>();
  m_weather->InitialUpdate(scene, level);
  if (level->GetWater()) level->GetWater()->InitialUpdate(scene, level);
  return true;
}

// A name that is not in the map reports kNotLoaded, so a caller cannot tell it from a level that
// exists in that state.
int32_t qorScene::GetLevelState(const char* name) const {
  CLevel* level = FindLevel(name);
  if (!level) return CLevel::kNotLoaded;
  ScopedLock guard(GetSceneLock(SceneLock::kLevelLoadState));
  return level->GetLoadState();
}

bool qorScene::WaitForLevel(const char* name) const {
  // Levels load on the main thread: a level in the map has nothing left to wait for.
  return FindLevel(name) != nullptr;
}

// Leaves the current level, enters the named one and rebuilds the device objects. A level found in
// one of the three refused states returns false before anything has changed. The result does not
// tell whether device objects were created: ProcessLevelRequests reads m_deviceObjectsValid for
// that.
bool qorScene::SwitchLevel(const char* name) {
  const char* key = name ? name : "";
  CLevel* level = FindLevel(key);
  // An unknown or null name is not refused. The level is then null, the current one is left, and
  // the scene goes on with no level.
  if (level) {
    switch (GetLevelState(key)) {
      case CLevel::kNotLoaded:
        LogMessage(m_console, "Level [%s] not loaded", key);
        return false;
      case CLevel::kLoading:
        LogMessage(m_console, "Level [%s] not yet loaded", key);
        return false;
      case CLevel::kLoadFailed:
        LogMessage(m_console, "Can't load level [%s]", key);
        return false;
    }
  }
  // Must come before m_level is reassigned, since LeaveCurrentLevel works on m_level.
  if (m_level) LeaveCurrentLevel();
  m_level = level;
  if (m_level) EnterLevel(m_level);
  ReleaseAll();
  m_console->Show(false);
  // When creation fails part of the way, the second ReleaseAll drops whatever was already made, so
  // no half-built set remains.
  if (!CreateDeviceObjectsAll()) ReleaseAll();
  if (m_level) {
    // Scripts and objects hear of the arrival only after the device objects were rebuilt, unlike
    // _InitialUpdate, which EnterLevel sends before that.
    CallLevelEvent(m_level, "_SwitchLevel", 1.0f);
    SwitchObjects(this, m_level, true);
  }
  return true;
}

// Queued additions and removals are applied first, so the leave notice reaches the objects that
// really belong to the level at this moment.
void qorScene::LeaveCurrentLevel() {
  m_level->ProcessPendingObjects(this);
  CallLevelEvent(m_level, "_SwitchLevel", 0.0f);
  SwitchObjects(this, m_level, false);
}

void qorScene::EnterLevel(CLevel* level) {
  if (m_game) {
    m_game->InitialUpdate(this, level);
    m_game->OnLevelStart(this);
    // Applies anything the game's start has queued, so the script event that follows finds it in
    // the level. The second call at the end does the same for what the script and the templates
    // queued.
    level->ProcessPendingObjects(this);
  }
  CallLevelEvent(level, "_InitialUpdate", std::nullopt);
  for (const auto& [name, modelTemplate] : m_templates) modelTemplate->InitialUpdate(this, level);
  level->ProcessPendingObjects(this);
}

// The event name is an underscore, the level's base name and the suffix: base name "city" with
// "_SwitchLevel" gives "_city_SwitchLevel". The number is 1 on arrival and 0 on leaving; without a
// number the event is called with no arguments.
void qorScene::CallLevelEvent(CLevel* level, const char* suffix, std::optional<float> number) {
  QOR_FALSE_WARNING_BEGIN("-Wrestrict")
  std::string name = "_" + level->GetBaseName() + suffix;
  QOR_FALSE_WARNING_END
  if (number) {
    GetScriptHost()->CallEvent(name.c_str(), {*number});
  } else {
    GetScriptHost()->CallEvent(name.c_str());
  }
}

bool qorScene::UnloadLevel(const char* name) {
  auto found = m_levels.find(name);
  if (found == m_levels.end()) return false;
  CLevel* level = found->second.get();
  // When the current level itself is unloaded, the value to restore is null, so m_level does not
  // point at a destroyed level after the erase.
  CLevel* previous = m_level == level ? nullptr : m_level;
  // The level is made current for the time of its cleanup, so code that asks the scene for its
  // level while objects are applied and released gets this one.
  m_level = level;
  level->ProcessPendingObjects(this);
  ReleaseLevelObjects(level);
  m_level = previous;
  m_levels.erase(found);
  ReturnFreeMemory();
  return true;
}

// Only queues the object. It joins the level's list when ProcessPendingObjects next runs.
bool qorScene::AddObjectToLevel(CSceneObject* object, CLevel* level, bool owned) {
  level->QueueObject(object, owned);
  return true;
}

// A named material is refused, because removing it would shift the places by which geometry refers
// to the materials after it. Other removals are queued, not done at once.
bool qorScene::RemoveObjectFromLevel(CSceneObject* object, CLevel* level, int32_t) {
  if (IsLevelMaterial(*level, object)) return false;
  return level->QueueRemoval(object);
}

// A later request replaces an earlier one that has not run yet. An empty name is still a request,
// since only a null pointer means that none is waiting.
void qorScene::RequestSwitchLevel(const char* name) {
  if (name) m_requestedSwitch = std::make_unique<std::string>(name);
}

void qorScene::RequestUnloadLevel(const char* name) {
  if (name) m_requestedUnload = std::make_unique<std::string>(name);
}

// The switch runs before the unload, so a frame that requests both can move to a new level and
// then drop the old one while it is no longer current.
bool qorScene::ProcessLevelRequests() {
  bool result = true;
  if (m_requestedSwitch) {
    // Lines the level's own start sends run at once; those that followed the request run after it.
    m_console->StopHoldingLines();
    SwitchLevel(m_requestedSwitch->c_str());
    result = m_deviceObjectsValid;
    // A switch that leaves no device objects is tried again after the next frame.
    if (result) m_requestedSwitch.reset();
    m_console->RunHeldLines(this);
  }
  if (m_requestedUnload) {
    // The unload request is dropped whatever the outcome, so an unknown name is not tried again.
    UnloadLevel(m_requestedUnload->c_str());
    m_requestedUnload.reset();
  }
  return result;
}
