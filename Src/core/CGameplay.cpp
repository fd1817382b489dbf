/*
 * Runs the game's part of a level: scripts and teleport arrival on entry, queued actions on each
 * update. SetTargetTeleport leaves two pointers that a later OnLevelStart uses to place the
 * player. The device, render and object-creation hooks are neutral defaults for a derived game to
 * override.
 */
#include "core/CGameplay.h"

#include <cstring>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/CTeleport.h"
#include "core/StripPathAndExtension.h"
#include "platform/win32/Cursor.h"
#include "core/qorScene.h"

CGameplay::CGameplay() = default;

CGameplay::~CGameplay() = default;

bool CGameplay::ReleaseDeviceObjects() { return false; }

bool CGameplay::CreateDeviceObjects(IDirect3DDevice8*, qorScene*) { return false; }

bool CGameplay::InitialUpdate(qorScene*, CLevel*) { return true; }

bool CGameplay::Update(qorScene* scene) {
  if (!scene->GetLevel()) return false;
  RunLevelActions(scene);
  return true;
}

int32_t CGameplay::Render(IDirect3DDevice8*, qorScene*) { return 0; }

void CGameplay::CreateObject(qorScene*, const char*, CPMTemplate**, CSceneObject**) {}

bool CGameplay::WantsCursor() { return true; }

HCURSOR CGameplay::GetCursor() { return LoadCursorA(nullptr, IDC_ARROW); }

void CGameplay::SetTargetTeleport(CTeleport* teleport, CSceneObject* travelling) {
  m_targetTeleport = teleport;
  m_travelling = travelling;
}

void CGameplay::QueueLevelAction(std::unique_ptr<CLevelAction> action) { m_actions.push_back(std::move(action)); }

void CGameplay::RunLevelActions(qorScene* scene) {
  // Actions that answer true run again next frame; the first that is done ends this pass.
  // By index: an action may queue another.
  for (size_t i = 0; i < m_actions.size(); ++i) {
    // An action for another level stays queued until the scene is in that level.
    if (m_actions[i]->GetLevel() != scene->GetLevel()) continue;
    // Actions queued during Run are appended, so i still names this one afterwards, and a growing
    // vector moves only the pointers, not the running action.
    if (!m_actions[i]->Run(scene)) {
      m_actions.erase(m_actions.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

bool CGameplay::OnLevelStart(qorScene* scene) {
  CLevel* level = scene->GetLevel();
  if (!level) return false;
  // A level named "levels\town.x" gives "town", hence "town.lua" for the first entry and
  // "town_s.lua" for every entry.
  std::string base = StripPathAndExtension(level->GetName());
  // Comes before the player search, so that a player the script adds to the object list can be
  // found.
  if (!level->IsFirstStartDone()) {
    RunLevelScript(scene, base + ".lua");
    level->SetFirstStartDone();
  }
  for (const CLevel::ObjectEntry& entry : level->GetObjects()) {
    if (entry.object->AsPlayer()) {
      m_player = entry.object;
      break;
    }
  }
  // Arrival is only for a player that is not itself the object that travelled, and it comes before
  // the "_s" script.
  if (GetPlayer() && m_travelling && m_targetTeleport && GetPlayer() != m_travelling) ArriveAtTargetTeleport(scene, level);
  RunLevelScript(scene, base + "_s.lua");
  return true;
}

void CGameplay::RunLevelScript(qorScene* scene, const std::string& file) {
  std::string line = "run scripts\\" + file;
  scene->GetConsole()->Execute(line.c_str(), true, scene);
}

void CGameplay::ArriveAtTargetTeleport(qorScene* scene, CLevel* level) {
  // Handing the player over to the travelling object belongs to the game that set the target.
  const TeleportParams& target = m_targetTeleport->GetParams();
  CTeleport* arrival = nullptr;
  for (const CLevel::ObjectEntry& entry : level->GetObjects()) {
    // The kind check is what makes the cast below valid.
    if (entry.object->GetKind() != kKindTeleport) continue;
    auto* teleport = static_cast<CTeleport*>(entry.object);
    if (teleport->GetParams().ownNumber == target.targetNumber) {
      arrival = teleport;
      break;
    }
  }
  if (arrival) {
    arrival->Arrive(scene, GetPlayer());
  } else {
    // The name may fill its array without a terminator, so the length is bounded by the array
    // size.
    std::string levelName(target.levelName, strnlen(target.levelName, sizeof target.levelName));
    LogMessage(scene->GetConsole(), "WARNING: Target teleport %d could not be located in %s level",
               target.targetNumber, levelName.c_str());
  }
  // Cleared whether or not a match was found, so one target serves one arrival.
  m_targetTeleport = nullptr;
  m_travelling = nullptr;
}
