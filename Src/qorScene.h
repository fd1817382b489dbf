#pragma once
// The one scene of the program: every subsystem reaches the console, the settings, the current
// level, the device and the managers through it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CSceneObject.h"
#include "PropertyMap.h"

class CComboMap;
class CConsole;
class CGameplay;

class qorScene : public CSceneObject {
 public:
  qorScene();
  ~qorScene() override;
  qorScene(const qorScene&) = delete;
  qorScene& operator=(const qorScene&) = delete;

  // Null before the scene is constructed and after it is destroyed.
  static qorScene* GetInstance();

  CConsole* GetConsole() const { return m_console; }
  // The key combo map, a key listener of the console for the scene's whole life.
  CComboMap* GetCombos() const { return m_combos.get(); }
  IDirect3DDevice8* GetDevice() const { return m_device; }

  bool ReleaseDeviceObjects() override;
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  bool Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  // Runs the level switch and unload requested during the frame.
  virtual bool ProcessLevelRequests();

  // Levels.
  bool LoadEmptyLevel(const char* name);
  // A null name, or one the level map does not hold, leaves no level current.
  bool SwitchLevel(const char* name);
  bool UnloadLevel(const char* name);
  // The scene's initial update: a level has just been loaded.
  bool OnLevelLoaded(qorScene* scene, CLevel* level);
  int32_t GetLevelState(const char* name) const;
  bool WaitForLevel(const char* name) const;
  bool AddObjectToLevel(CSceneObject* object, CLevel* level, bool owned);
  // Every caller passes mode 0.
  bool RemoveObjectFromLevel(CSceneObject* object, CLevel* level, int32_t mode);
  void RequestSwitchLevel(const char* name);
  void RequestUnloadLevel(const char* name);
  CLevel* GetLevel() const { return m_level; }
  CLevel* FindLevel(const std::string& name) const;
  const std::map<std::string, std::unique_ptr<CLevel>>& GetLevels() const { return m_levels; }
  // The current level's water, null without a level.
  CSceneObject* GetLevelWater() const;
  // The current level's time in seconds, 0 without a level.
  float GetTime() const;

  // The game object, owned by the scene.
  CGameplay* GetGame() const { return m_game.get(); }
  void SetGame(std::unique_ptr<CGameplay> game);
  void DeleteGame();

  float GetDT() const { return m_dt; }
  // Smooths a frame time so that single slow frames do not jolt animations.
  void SmoothDT(float frameTime) { m_dt += (frameTime - m_dt) * 0.125f; }
  float GetElapsedTime() const { return m_elapsedTime; }

  // The free-fly camera, toggled by the console word "fly".
  bool ToggleFreeFly();
  bool IsFreeFly() const { return m_freeFly; }
  // A locked frustum keeps culling for the view it had when it was locked.
  bool IsFrustumLocked() const { return m_frustumLocked; }
  void SetFrustumLocked(bool locked) { m_frustumLocked = locked; }

  bool IsPaused() const { return m_paused; }
  void Pause();
  void Resume();

  // A script global read as a number; a missing global, or no script host, reads 0.
  float GetScriptGlobal(const char* name) const;

  // Settings store: one flat map filled from every section of Config.ini at construction.
  // Values are text; readers convert them with the Parse* functions.
  bool ReadSettingsFile(const char* fileName);
  // Empty when the name is not in the store.
  std::string GetSetting(const std::string& name) const;
  // In memory only.
  void SetSetting(const std::string& name, const std::string& value);
  // One key into the file at once; the store is left as it is. Failures are not reported.
  void WriteSetting(const char* section, const char* name, const char* value);
  std::vector<std::string> GetSettingNames() const;

  // Device objects of the whole program.
  bool ReleaseAll();
  bool CreateDeviceObjectsAll();
  bool AreDeviceObjectsValid() const { return m_deviceObjectsValid; }

 private:
  void LeaveCurrentLevel();
  void EnterLevel(CLevel* level);
  // Raises a level script event ("_" + base name + suffix) when scripts run.
  void CallLevelEvent(CLevel* level, const char* suffix, std::optional<float> number);

  CConsole* m_console;
  std::unique_ptr<CComboMap> m_combos;
  bool m_freeFly = false;
  bool m_frustumLocked = false;
  IDirect3DDevice8* m_device = nullptr;
  bool m_deviceObjectsValid = false;
  bool m_paused = false;
  float m_dt = 0.05f;
  float m_elapsedTime = 0.0f;
  std::unique_ptr<std::string> m_requestedSwitch;
  std::unique_ptr<std::string> m_requestedUnload;
  CLevel* m_level = nullptr;
  std::map<std::string, std::unique_ptr<CLevel>> m_levels;
  std::unique_ptr<CGameplay> m_game;
  PropertyMap m_settings;
};
