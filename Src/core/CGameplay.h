#pragma once
// Base of the game object, through which the engine hands control to the game: it runs each
// level's start scripts, places the player at a target teleport, runs queued level actions and
// supplies the mouse cursor.
#include <memory>
#include <vector>

#include "core/CLevelAction.h"
#include "core/CSceneObject.h"
#include "core/ObjectHandle.h"
#include "platform/win32/WinTypes.h"

class CPMTemplate;
class CTeleport;

class CGameplay : public CSceneObject {
 public:
  CGameplay();
  ~CGameplay() override;

  bool ReleaseDeviceObjects() override;
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  bool Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;

  // Makes an object of the model for the traffic: its template and the object, or both left null,
  // as this base leaves them.
  virtual void CreateObject(qorScene* scene, const char* model, CPMTemplate** modelTemplate, CSceneObject** object);
  virtual bool WantsCursor();
  virtual HCURSOR GetCursor();
  // Runs the level's scripts and places the player; called on every entry to a level.
  virtual bool OnLevelStart(qorScene* scene);

  void RunLevelActions(qorScene* scene);
  void QueueLevelAction(std::unique_ptr<CLevelAction> action);
  size_t GetLevelActionCount() const { return m_actions.size(); }

  // The teleport the player left through and the object that went through it.
  void SetTargetTeleport(CTeleport* teleport, CSceneObject* travelling);
  // Null when there is none or it is gone.
  CSceneObject* GetPlayer() const { return m_player.Get(); }

 protected:
  void SetPlayer(CSceneObject* player) { m_player = player; }

 private:
  void RunLevelScript(qorScene* scene, const std::string& file);
  void ArriveAtTargetTeleport(qorScene* scene, CLevel* level);

  CTeleport* m_targetTeleport = nullptr;
  CSceneObject* m_travelling = nullptr;
  ObjectLink m_player;
  std::vector<std::unique_ptr<CLevelAction>> m_actions;
};

// The game's start hook, which the engine start calls: the program's game object for the scene,
// or null. The engine only declares it; each program that links the engine provides it.
CGameplay* CreateGame(qorScene* scene);
