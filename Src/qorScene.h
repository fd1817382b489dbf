#pragma once
// The one scene of the program: every subsystem reaches the console, the settings, the current
// level, the device and the managers through it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CCDPlayer.h"
#include "CFrustum.h"
#include "CObjectSensor.h"
#include "CSceneObject.h"
#include "CWindField.h"
#include "Matrix4.h"
#include "PropertyMap.h"
#include "TransparentQueue.h"

class CAviWriter;
class CComboMap;
class CConsole;
class CScriptSystem;
class CGameplay;
class DynamicVertexBuffer;

// The ground quad of a decal shadow: a footprint of width x depth units in its own frame,
// mapped onto one cell of its material's texture.
struct DecalQuad {
  int32_t width;
  int32_t depth;
  float cellU, cellV;
  float indexU, indexV;
  int16_t material;
  Matrix4 world;
};

// A scene object registered as a shadow receiver of the frame, with the matrix it drew with.
struct ShadowReceiver {
  CSceneObject* object;
  Matrix4 matrix;
};
class IDirect3DSurface8;

class qorScene : public CSceneObject {
 public:
  qorScene();
  ~qorScene() override;
  qorScene(const qorScene&) = delete;
  qorScene& operator=(const qorScene&) = delete;

  // Null before the scene is constructed and after it is destroyed.
  static qorScene* GetInstance();

  CConsole* GetConsole() const { return m_console; }
  // The Lua host, for the scene's whole life.
  CScriptSystem* GetScriptSystem() const { return m_scriptSystem.get(); }
  // The key combo map, a key listener of the console for the scene's whole life.
  CComboMap* GetCombos() const { return m_combos.get(); }
  IDirect3DDevice8* GetDevice() const { return m_device; }

  bool ReleaseDeviceObjects() override;
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  bool Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  // The scene's console words, while a level is current: "avi" toggles recording.
  bool OnCommand(qorScene* scene, int32_t id, void* data) override;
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

  bool IsSkyDomeEnabled() const { return m_skyDomeEnabled; }
  void EnableSkyDome(bool enabled) { m_skyDomeEnabled = enabled; }

  bool IsPaused() const { return m_paused; }
  void Pause();
  void Resume();

  // A script global read as a number; a missing global, or no script host, reads 0.
  float GetScriptGlobal(const char* name) const;

  CCDPlayer& GetCDAudio() { return m_cdAudio; }

  // AVI recording. Each start writes the next of "video01.avi", "video02.avi", ... in the
  // working directory; true in every case.
  bool ToggleAviRecording(bool on);
  bool IsRecording() const { return m_recording; }
  CAviWriter* GetAviWriter() const { return m_aviWriter.get(); }
  // While recording: the frame just rendered into the back buffer goes to the AVI file.
  void GrabAviFrame(IDirect3DDevice8* device);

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

  // Transforms: world, view, camera (the inverse of the view) and projection. Setting the view
  // or the projection refreshes the frustum unless it is locked.
  enum MatrixKind : int32_t { kMatrixWorld = 0, kMatrixView = 1, kMatrixCamera = 2, kMatrixProjection = 3 };
  void SetMatrix(int32_t kind, const Matrix4& matrix);
  const Matrix4& GetMatrix(int32_t kind) const;
  const Vec3& GetCameraPosition() const { return m_cameraPosition; }
  void ApplyTransforms(IDirect3DDevice8* device);

  // The nine dynamic vertex buffers, by vertex format; index 3 holds the transparent vertices.
  static constexpr int kDynamicBufferCount = 9;
  DynamicVertexBuffer* GetDynamicVB(int index) const { return m_dynamicVB[index].get(); }
  DWORD GetVertexBufferUsage() const;

  // The transparent-triangle queue: reserve room for all triangles, then allocate each, write
  // its three vertices and add it.
  void ReserveSortedVertices(uint32_t triangles);
  TransparentVertex* AllocSortedTriangle(int16_t material, int32_t kind, DWORD colour);
  TransparentVertex* AllocSortedTriangleTex(IDirect3DBaseTexture8* texture, int32_t kind, DWORD colour);
  uint32_t AddSortedTriangle();
  // Draws the queue back to front; the number of triangles drawn, or -1.
  int32_t DrawSortedTriangles(IDirect3DDevice8* device);
  // Empties the queue after a frame or a mirrored pass.
  void ClearSortedTriangles() { m_sortedTriangles.Clear(); }
  const TransparentQueue& GetSortedTriangles() const { return m_sortedTriangles; }
  void AddBillboard(const Vec3& position, float width, float height, IDirect3DBaseTexture8* texture, int32_t kind,
                    DWORD colour);
  void AddFlareQuads(const Vec3& position, float size, IDirect3DBaseTexture8* texture, int32_t kind, float u,
                     float v, DWORD colour);
  int32_t DrawDecal(const DecalQuad& decal);
  bool ApplyLevelMaterial(IDirect3DDevice8* device, int32_t index, int32_t mode, bool noBump, int32_t paint);

  // Objects of this frame's projection pass and shadow receivers, emptied as each frame starts.
  void AddProjector(CSceneObject* object) { m_projectors.push_back(object); }
  void AddShadowReceiver(CSceneObject* object, const Matrix4& matrix) { m_shadowReceivers.push_back({object, matrix}); }
  size_t GetShadowReceiverCount() const { return m_shadowReceivers.size(); }
  const std::vector<ShadowReceiver>& GetShadowReceivers() const { return m_shadowReceivers; }
  void ClearFrameLists();
  int32_t DrawProjectedReceivers(IDirect3DDevice8* device);

  // The frustum from view x projection, the camera position from the camera matrix.
  void UpdateFrustum();
  CFrustum* GetFrustum() { return &m_frustum; }

  // The frame update ages the wind field every frame and flips the sensor while a level is
  // current (their Update operations).
  CWindField* GetWindAffectors() { return &m_windField; }
  CObjectSensor* GetSensor() { return &m_sensor; }

  // Device objects of the whole program.
  bool ReleaseAll();
  bool CreateDeviceObjectsAll();
  bool AreDeviceObjectsValid() const { return m_deviceObjectsValid; }

 private:
  void LeaveCurrentLevel();
  void EnterLevel(CLevel* level);
  // Raises a level script event ("_" + base name + suffix) when scripts run.
  void CallLevelEvent(CLevel* level, const char* suffix, std::optional<float> number);
  void ReleaseAviSurface();

  void CreateDynamicBuffers(IDirect3DDevice8* device);
  void SetSortedBlendStates(IDirect3DDevice8* device, int32_t kind, int32_t group);
  void SetSortedStages(IDirect3DDevice8* device, int32_t kind, int32_t group, bool lighting);
  void BindSortedTexture(IDirect3DDevice8* device, const SortedTriangle& triangle);
  int32_t DrawSortedBatch(IDirect3DDevice8* device, uint32_t first, uint32_t size);
  void AddQuad(const Vec3 corners[4], const float uv[4][2], const Vec3& normal, IDirect3DBaseTexture8* texture,
               int16_t material, int32_t kind, DWORD colour, float u1, float v1);
  // The current level's named materials as the render queues draw them.
  bool IsAdditiveLevelMaterial(int32_t index) const;
  IDirect3DBaseTexture8* GetLevelMaterialTexture(int32_t index) const;
  void ApplyNamedMaterial(IDirect3DDevice8* device, int32_t index, int32_t mode, bool noBump, int32_t paint);

  // Made before the console and closed after it.
  std::unique_ptr<CScriptSystem> m_scriptSystem;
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
  Matrix4 m_matrices[4];
  Vec3 m_cameraPosition;
  std::unique_ptr<DynamicVertexBuffer> m_dynamicVB[kDynamicBufferCount];
  TransparentQueue m_sortedTriangles;
  std::vector<CSceneObject*> m_projectors;
  std::vector<ShadowReceiver> m_shadowReceivers;
  bool m_skyDomeEnabled = false;
  CCDPlayer m_cdAudio;
  std::unique_ptr<CAviWriter> m_aviWriter;
  IDirect3DSurface8* m_aviSurface = nullptr;  // 512 x 512, made at the first grab
  bool m_recording = false;
  int32_t m_aviFileCounter = 0;
  CFrustum m_frustum;
  CWindField m_windField;
  CObjectSensor m_sensor;
};
