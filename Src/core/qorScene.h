#pragma once
// The one scene of the program: every subsystem reaches the console, the settings, the current
// level, the device, the matrices and the managers through it.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/CCDPlayer.h"
#include "core/CFrustum.h"
#include "core/CObjectSensor.h"
#include "core/CSceneObject.h"
#include "core/CWindField.h"
#include "core/Matrix4.h"
#include "core/PhysicsGlobals.h"
#include "core/PhysicsStepBounds.h"
#include "core/PropertyMap.h"
#include "core/TransparentQueue.h"
#include "core/Vec3.h"
#include "platform/d3d8/d3d8.h"

class CAviWriter;
class CComboMap;
class CConsole;
class CDialogDatabase;
class CFlowerManager;
class CGameplay;
class CGUIManager;
class CLightManager;
class CMaterial;
class CPMTemplate;
class CScriptHost;
class CScriptSystem;
class CSplashPicture;
class CStringTable;
class CTexture;
class CVBManager;
class CWeather;
class DynamicVertexBuffer;
class ID3DXMesh;
class ID3DXRenderToSurface;
class qorShadowManager;
class qorWater;
class tlSkyDome;
struct MaterialParams;
struct ScreenOverlayItem;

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

// A creation callback of the model factories: a new object of a class chosen by model name.
using ModelFactoryCallback = CSceneObject* (*)();

// The scene's fog, applied when the device can fog by table.
struct FogParams {
  bool on = false;
  float start = 5.0f;
  float end = 20000.0f;
  float density = 1.0f;
  float red = 1.0f, green = 1.0f, blue = 1.0f;
};

// Bits of the mouse-button word. The per-frame bits are cleared after every scene update.
enum MouseButtonBits : uint32_t {
  kMouseRightHeld = 1,
  kMouseLeftHeld = 2,
  kMouseRightReleased = 4,
  kMouseLeftReleased = 8,
  kMouseRightPressed = 16,
  kMouseLeftPressed = 32,
  kMouseMiddleHeld = 64,
  kMouseMiddleReleased = 128,
  kMouseMiddlePressed = 256,
  kMouseWheelUp = 512,
  kMouseWheelDown = 1024,
  kMousePerFrameBits = kMouseRightReleased | kMouseLeftReleased | kMouseRightPressed | kMouseLeftPressed |
                       kMouseMiddleReleased | kMouseMiddlePressed | kMouseWheelUp | kMouseWheelDown,
};

class qorScene : public CSceneObject {
 public:
  // --- Construction, engine start and shutdown.
  qorScene();
  ~qorScene() override;
  qorScene(const qorScene&) = delete;
  qorScene& operator=(const qorScene&) = delete;

  // Null before the scene is constructed and after it is destroyed.
  static qorScene* GetInstance();
  // Runs the material script, makes sure the material "default" exists and creates the game.
  void Start();

  // --- The scene-object slots.
  bool ReleaseDeviceObjects() override;
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  // The frame update; true.
  bool Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  // The nearest hit among the current level's terrain and template objects.
  bool IntersectLine(HitInfo& hit, const Vec3& from, const Vec3& to) override;
  // The scene's console words, while a level is current: "tg" toggles gravity, "avi" recording.
  bool OnCommand(qorScene* scene, int32_t id, void* data) override;
  // Runs the level switch and unload requested during the frame.
  virtual bool ProcessLevelRequests();
  virtual bool ReservedSceneQuery() { return false; }

  // --- Members every subsystem reaches.
  CConsole* GetConsole() const;
  // The key combo map, a key listener of the console for the scene's whole life.
  CComboMap* GetCombos() const { return m_combos.get(); }
  CGUIManager* GetGUIManager() { return m_guiManager.get(); }
  // Through the GUI manager: an item drawn over the screen this frame, a splash picture of the
  // start (a picture file over the whole viewport, shown, with the GUI's render states set), and
  // every window deleted, as a restart does before the game's start builds them again.
  void QueueOverlayItem(const ScreenOverlayItem& item);
  std::unique_ptr<CSplashPicture> CreateSplashPicture(const char* file, D3DFORMAT format);
  void DeleteAllWindows();
  // The Lua host, for the scene's whole life.
  CScriptSystem* GetScriptSystem() const { return m_scriptSystem.get(); }
  // The same host, as the layers below the scripts raise its events.
  CScriptHost* GetScriptHost() const;
  CCDPlayer& GetCDAudio() { return m_cdAudio; }
  CFrustum* GetFrustum() { return &m_frustum; }
  // The frame update ages the wind field every frame and flips the sensor while a level is
  // current (their Update operations).
  CWindField* GetWindAffectors() { return &m_windField; }
  CObjectSensor* GetSensor() { return &m_sensor; }
  CStringTable* GetStringTable() const { return m_stringTable.get(); }
  CDialogDatabase* GetDialogDatabase() const { return m_dialogs.get(); }
  tlSkyDome* GetSkyDome() { return m_skyDome.get(); }
  // The sky dome's direction of the sun.
  Vec3 GetSunDirection() const;
  CWeather* GetWeather() const { return m_weather.get(); }
  // Replaces and deletes the previous weather.
  void SetWeather(std::unique_ptr<CWeather> weather);
  void EnableSkyDome(bool enabled) { m_skyDomeEnabled = enabled; }
  bool IsSkyDomeEnabled() const { return m_skyDomeEnabled; }
  void EnableWeather(bool enabled) { m_weatherEnabled = enabled; }
  bool IsWeatherEnabled() const { return m_weatherEnabled; }
  qorShadowManager* GetShadowManager() const { return m_shadowManager.get(); }
  CLightManager* GetLightManager() const { return m_lightManager.get(); }
  CFlowerManager* GetFlowerManager() const { return m_flowerManager.get(); }
  CVBManager* GetVBManager() const { return m_vbManager.get(); }
  // A caustic texture 0..31 of the texture map, null when it did not load.
  CTexture* GetCausticTexture(int index) const { return m_caustics[index]; }

  // --- The game object, owned by the scene.
  CGameplay* GetGame() const { return m_game.get(); }
  void SetGame(std::unique_ptr<CGameplay> game);
  void DeleteGame();

  // --- Window, mouse and time.
  void SetInstanceHandle(HINSTANCE instance) { m_instance = instance; }
  HINSTANCE GetInstanceHandle() const { return m_instance; }
  void SetWindowHandle(HWND window) { m_window = window; }
  HWND GetWindowHandle() const { return m_window; }
  uint32_t GetMouseButtons() const { return m_mouseButtons; }
  void SetMouseButtons(uint32_t buttons) { m_mouseButtons = buttons; }
  POINT GetMousePos() const { return m_mousePos; }
  void SetMousePos(POINT position) { m_mousePos = position; }
  POINT GetMouseDelta() const { return m_mouseDelta; }
  void SetMouseDelta(POINT delta) { m_mouseDelta = delta; }
  float GetDT() const { return m_dt; }
  // Smooths a frame time so that single slow frames do not jolt animations.
  void SmoothDT(float frameTime) { m_dt += (frameTime - m_dt) * 0.125f; }
  float GetElapsedTime() const { return m_elapsedTime; }
  bool IsPaused() const { return m_paused; }
  void Pause();
  void Resume();
  // The device's gamma ramp: 0.5 is the identity.
  void SetGamma(float gamma);
  // "Mtl-lmap#%08X" of (a << 16) | (b & 0xFFFF).
  static std::string MakeLightmapMaterialName(uint32_t a, uint32_t b);

  // --- Model factories.
  // Names compare without regard to case; a second registration replaces the callback.
  void RegisterModelFactory(const std::string& modelName, ModelFactoryCallback callback);
  // Null for an unregistered or null name.
  CSceneObject* CreateObjectByModel(const char* modelName);

  // --- Textures, templates and material parameters.
  bool LoadTexture(const std::string& directory, const std::string& name, int32_t mipLevels);
  // True the first time a data file is named as missing or damaged: the log names each once,
  // however often the game asks for it. Past kMaxDataFaults names a new one is not remembered
  // (a script may invent names without end) and is logged again each time.
  static constexpr size_t kMaxDataFaults = 4096;
  bool FirstDataFault(const std::string& file);
  size_t GetDataFaultCount() const { return m_dataFaults.size(); }
  // Templates keep their model for the game's life, and a script may name one file under endless
  // spellings: past this many no new template is loaded, and the log says so once.
  static constexpr size_t kMaxTemplates = 1024;
  // Enters the texture under its own name, replacing any entry of that name; the map owns it.
  bool RegisterTexture(CTexture* texture);
  CTexture* FindTexture(const std::string& name) const;
  CPMTemplate* LoadTemplate(const std::string& modelName, CLevel* level, int32_t unused, bool loadMaterials,
                            bool separateTransparentBatches);
  // Enters a loaded template under its model name unless the map already holds one of that
  // name, which stays; the map owns what it holds. Returns the template held under the name.
  CPMTemplate* RegisterTemplate(std::unique_ptr<CPMTemplate> modelTemplate);
  MaterialParams* FindMaterial(const std::string& name) const;
  MaterialParams* GetOrCreateMaterial(const std::string& name);
  size_t GetMaterialCount() const { return m_materials.size(); }
  size_t GetTemplateCount() const { return m_templates.size(); }
  void ResetMaterials();
  void ClearMaterials();
  // The block "default" with its start-up values, unless one exists.
  void EnsureDefaultMaterial();
  // False when the level already has a material of that name; the level then owns nothing new.
  bool InsertMaterial(CMaterial* material, CLevel* level, const std::string& name);
  // Every level material takes the block of its base texture's name again, or "default".
  void RelinkMaterials();

  // --- Objects by name.
  // "OpenAL" is the sound manager, "Water" the current level's water; else the current level's.
  CSceneObject* FindObject(const char* name) const;

  // --- Device resources, printed when a device reset fails.
  void RegisterDeviceResource(const std::string& name, void* resource);

  // --- Levels.
  bool LoadEmptyLevel(const char* name);
  // A null name, or one the level map does not hold, leaves no level current.
  bool SwitchLevel(const char* name);
  bool UnloadLevel(const char* name);
  // The scene's initial update: a level has just been loaded.
  bool OnLevelLoaded(qorScene* scene, CLevel* level);
  int32_t GetLevelState(const char* name) const;
  bool WaitForLevel(const char* name) const;
  bool AddObjectToLevel(CSceneObject* object, CLevel* level, bool owned);
  // Every caller passes mode 0. False for an object the level does not list, and for one of its
  // materials, which stay while the level lives.
  bool RemoveObjectFromLevel(CSceneObject* object, CLevel* level, int32_t mode);
  CLevel* GetLevel() const { return m_level; }
  CLevel* FindLevel(const std::string& name) const;
  const std::map<std::string, std::unique_ptr<CLevel>>& GetLevels() const { return m_levels; }
  // The current level's water, null without a level.
  qorWater* GetLevelWater() const;
  // The same water as a scene object.
  CSceneObject* GetLevelWaterObject() const;
  // The current level has water and the camera is below its surface.
  bool IsCameraUnderWater() const;
  // The current level's time in seconds, 0 without a level.
  float GetTime() const;

  // --- The frame update and the level requests.
  // Switch and unload run after the frame's rendering; a later request replaces an earlier one.
  void RequestSwitchLevel(const char* name);
  void RequestUnloadLevel(const char* name);
  // The free-fly camera, toggled by the console word "fly".
  bool ToggleFreeFly();
  bool IsFreeFly() const { return m_freeFly; }

  // --- The device and its objects.
  bool CreateDevice(IDirect3D8* d3d, const D3DPRESENT_PARAMETERS& params, UINT adapter, DWORD behaviour);
  void ReleaseDevice();
  IDirect3DDevice8* GetDevice() const { return m_device; }
  const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_presentParams; }
  const D3DDEVICE_CREATION_PARAMETERS& GetCreationParameters() const { return m_creationParams; }
  const D3DCAPS8& GetCaps() const { return m_caps; }
  const D3DVIEWPORT8& GetViewport() const { return m_viewport; }
  // Every device-dependent object of the program.
  bool ReleaseAll();
  // The per-level managers and every device object again.
  bool CreateDeviceObjectsAll();
  bool AreDeviceObjectsValid() const { return m_deviceObjectsValid; }
  void SetDefaultRenderStates();
  DWORD GetVertexBufferUsage() const;
  bool IsOptimizedForCompatibility() const;
  // The nine dynamic vertex buffers, by vertex format; index 3 holds the transparent vertices.
  static constexpr int kDynamicBufferCount = 9;
  DynamicVertexBuffer* GetDynamicVB(int index) const { return m_dynamicVB[index].get(); }
  // Render-to-surface helpers of TempRSWidth x TempRSHeight, with and without a depth buffer.
  ID3DXRenderToSurface* GetTempRenderTarget() const { return m_tempRenderTarget; }
  ID3DXRenderToSurface* GetTempTexture() const { return m_tempTexture; }

  // --- AVI recording. Each start writes the next of "video01.avi", "video02.avi", ... in the
  // working directory; true in every case.
  bool ToggleAviRecording(bool on);
  bool IsRecording() const { return m_recording; }
  CAviWriter* GetAviWriter() const { return m_aviWriter.get(); }
  // While recording: the frame just rendered into the back buffer goes to the AVI file.
  void GrabAviFrame(IDirect3DDevice8* device);

  // --- Render queues: the transparent-triangle queue (reserve room for all triangles, then
  // allocate each, write its three vertices and add it), billboards, flares, decals, and the
  // frame's projectors and shadow receivers.
  void ReserveSortedVertices(uint32_t triangles);
  TransparentVertex* AllocSortedTriangle(int16_t material, int32_t kind, DWORD colour);
  TransparentVertex* AllocSortedTriangleTex(CTexture* texture, int32_t kind, DWORD colour);
  uint32_t AddSortedTriangle();
  // Draws the queue back to front; the number of triangles drawn, or -1.
  int32_t DrawSortedTriangles(IDirect3DDevice8* device);
  // Empties the queue after a frame or a mirrored pass.
  void ClearSortedTriangles() { m_sortedTriangles.Clear(); }
  const TransparentQueue& GetSortedTriangles() const { return m_sortedTriangles; }
  void AddBillboard(const Vec3& position, float width, float height, CTexture* texture, int32_t kind,
                    DWORD colour);
  void AddFlareQuads(const Vec3& position, float size, CTexture* texture, int32_t kind, float u,
                     float v, DWORD colour);
  int32_t DrawDecal(const DecalQuad& decal);
  // Corners A, B, C, D as the two sorted triangles (D, A, C) and (C, A, B).
  void AddQuad(const Vec3 corners[4], const float uv[4][2], const Vec3& normal, CTexture* texture,
               int16_t material, int32_t kind, DWORD colour, float u1, float v1);
  bool ApplyLevelMaterial(IDirect3DDevice8* device, int32_t index, int32_t mode, bool noBump, int32_t paint);
  void AddProjector(CSceneObject* object) { m_projectors.push_back(object); }
  void AddShadowReceiver(CSceneObject* object, const Matrix4& matrix) { m_shadowReceivers.push_back({object, matrix}); }
  size_t GetShadowReceiverCount() const { return m_shadowReceivers.size(); }
  const std::vector<ShadowReceiver>& GetShadowReceivers() const { return m_shadowReceivers; }
  void ClearFrameLists();
  int32_t DrawProjectedReceivers(IDirect3DDevice8* device);

  // --- Frame rendering.
  // The primitive count of the frame.
  int32_t RenderFrame();
  uint32_t GetPassFlags() const { return m_passFlags; }
  void SetPassFlags(uint32_t flags) { m_passFlags = flags; }
  // Set by the water's off-screen pass while it renders the scene.
  void SetMirroredPass(bool on) { m_mirroredPass = on; }
  void SetReflectionPass(bool on) { m_reflectionPass = on; }
  void SetRefractionPass(bool on) { m_refractionPass = on; }
  bool IsMirroredPass() const { return m_mirroredPass; }
  bool IsReflectionPass() const { return m_reflectionPass; }
  bool IsRefractionPass() const { return m_refractionPass; }
  // Set by the water when it was drawn.
  void SetWaterSeen(bool seen) { m_waterSeen = seen; }
  // The post effect also carries the frames of a recording; that alone is no motion blur.
  bool IsMotionBlurOn() const { return m_motionBlur && m_postEffectTexture; }
  bool IsWaterReflectCity() const { return m_waterReflectCity; }
  bool AreStencilShadowsOn() const { return m_stencilShadows; }
  FogParams& GetFog() { return m_fog; }
  void SetBGColor(bool enabled, D3DCOLOR colour) {
    m_clearColourEnabled = enabled;
    m_clearColour = colour;
  }
  D3DCOLOR GetBGColor() const { return m_clearColour; }

  // --- Transforms: world, view, camera (the inverse of the view) and projection.
  enum MatrixKind : int32_t { kMatrixWorld = 0, kMatrixView = 1, kMatrixCamera = 2, kMatrixProjection = 3 };
  void SetMatrix(int32_t kind, const Matrix4& matrix);
  const Matrix4& GetMatrix(int32_t kind) const;
  const Vec3& GetCameraPosition() const { return m_cameraPosition; }
  // Both projections: the background's and the scene's, a hair further out. Values that give no
  // projection (a field of view outside 0..180 degrees, near <= 0, far <= near) keep the last one.
  void SetFOVAndClipPlanes(float fov, float nearPlane, float farPlane);
  float GetFOV() const { return m_fov; }
  float GetNearPlane() const { return m_near; }
  float GetFarPlane() const { return m_far; }
  void LookAt(const Vec3& eye, const Vec3& target, float roll);
  void ApplyTransforms(IDirect3DDevice8* device);
  // The frustum from view x projection, the camera position from the camera matrix.
  void UpdateFrustum();
  // A locked frustum keeps culling for the view it had when it was locked.
  bool IsFrustumLocked() const { return m_frustumLocked; }
  void SetFrustumLocked(bool locked) { m_frustumLocked = locked; }

  // --- Script globals: a missing global reads 0.
  float GetScriptGlobal(const char* name) const;
  // One that reaches the dynamics world, as the world holds it (PhysicsGlobals).
  float GetPhysicsGlobal(const char* name);
  // What the current level's physics step may cost, and what it cut.
  PhysicsStepBounds& GetPhysicsStepBounds() { return m_physicsStepBounds; }

  // --- Settings store: one flat map filled from every section of Config.ini at construction.
  // Values are text; readers convert them with the Parse* functions. A file that exists but
  // cannot be read says so in one log line, and the readers' defaults hold.
  bool ReadSettingsFile(const char* fileName);
  // Empty when the name is not in the store.
  std::string GetSetting(const std::string& name) const;
  // In memory only.
  void SetSetting(const std::string& name, const std::string& value);
  // One key into the file at once, and into the store as the file will hold it. Only a value
  // other than the one this copy read from the file or last wrote there is written, so another
  // copy of the game in the same folder keeps the changes it made to other keys. False when the
  // file could not be written, the first time with one line in the log.
  bool WriteSetting(const char* section, const char* name, const char* value);
  // True once, after the first write that failed: the player is told once.
  bool TakeUnstoredSettingsNotice();
  std::vector<std::string> GetSettingNames() const;
  size_t GetSettingCount() const { return m_settings.Size(); }
  bool HasSetting(const std::string& name) const { return m_settings.Find(name) != nullptr; }
  // Whether this bad text of the setting is new since the setting's last report: a value read
  // every frame logs its one line.
  bool IsNewSettingReport(const std::string& name, const std::string& text) const;

 private:
  // Construction steps.
  void RegisterModelFactories();
  void LoadCausticTextures();

  // Levels.
  void LeaveCurrentLevel();
  void EnterLevel(CLevel* level);
  // Raises a level script event ("_" + base name + suffix) when scripts run.
  void CallLevelEvent(CLevel* level, const char* suffix, std::optional<float> number);
  static void ReleaseLevelObjects(CLevel* level);
  void ReleaseAviSurface();

  // Render queues.
  void SetSortedBlendStates(IDirect3DDevice8* device, int32_t kind, int32_t group);
  void SetSortedStages(IDirect3DDevice8* device, int32_t kind, int32_t group, bool lighting);
  void BindSortedTexture(IDirect3DDevice8* device, const SortedTriangle& triangle, const MaterialParams* fallback);
  int32_t DrawSortedBatch(IDirect3DDevice8* device, uint32_t first, uint32_t size);
  // The current level's named materials as the render queues draw them.
  bool IsAdditiveLevelMaterial(int32_t index) const;
  CTexture* GetLevelMaterialTexture(int32_t index) const;
  // Null without a level, for index -1 (0xFFFF) and for an index the level does not hold.
  CMaterial* GetLevelMaterial(int32_t index) const;

  // The frame update.
  void PollLevelStates();
  void UpdateFreeFly();
  void UpdateLevel();
  void UpdateSky();
  bool ToggleGravity();

  // Device objects.
  void CreateLevelDeviceObjects();
  void CreateDepthStencil(IDirect3DDevice8* device);
  bool CreatePostEffect(IDirect3DDevice8* device);
  void CreateTempRenderTargets(IDirect3DDevice8* device);
  void CreateDynamicBuffers(IDirect3DDevice8* device);
  void ReleasePostEffect();
  bool ResetDevice();
  void ApplyDefaultRenderStates(IDirect3DDevice8* device);
  void SetTextureStageDefaults(IDirect3DDevice8* device);

  // Frame rendering.
  void RenderShadowsAndLights();
  // The frame's primitive count after the water's off-screen pass.
  int32_t RenderWaterOffscreen(int32_t count);
  void BeginFrameScene();
  int32_t RenderSceneAndOverlay();
  int32_t RenderDirect();
  void PreparePostEffectForRecording();
  int32_t RenderPostEffect();
  DWORD BlendFactor();
  void DrawRecordedQuad(DWORD factor);
  void SetPostEffectStates();
  void DrawPostEffectQuad();
  void ApplyFog(IDirect3DDevice8* device);
  int32_t RenderNormalPass(IDirect3DDevice8* device);
  // The current level's renderable objects, adding what they draw to the count.
  void RenderLevelObjects(IDirect3DDevice8* device, int32_t& count);
  int32_t RenderMirroredPass(IDirect3DDevice8* device, bool waterRefl);

  // Made before the console and closed after it.
  std::unique_ptr<CScriptSystem> m_scriptSystem;
  CConsole* m_console = nullptr;
  std::unique_ptr<CComboMap> m_combos;
  std::vector<std::pair<std::string, ModelFactoryCallback>> m_factories;
  bool m_paused = true;

  // Mouse and time.
  uint32_t m_mouseButtons = 0;
  POINT m_mousePos{0, 0};
  POINT m_mouseDelta{0, 0};
  float m_dt = 0.05f;
  float m_elapsedTime = 0.0f;

  // Level requests and the level map.
  std::unique_ptr<std::string> m_requestedSwitch;
  std::unique_ptr<std::string> m_requestedUnload;
  CLevel* m_level = nullptr;
  int32_t m_levelPollCountdown = 0;
  std::map<std::string, std::unique_ptr<CTexture>> m_textures;
  std::set<std::string> m_dataFaults;
  bool m_templatesFull = false;
  std::map<std::string, std::unique_ptr<CPMTemplate>> m_templates;
  std::map<std::string, std::unique_ptr<CLevel>> m_levels;

  // Transforms.
  Matrix4 m_matrices[4];
  Vec3 m_cameraPosition;
  Matrix4 m_backgroundProjection;
  Matrix4 m_sceneProjection;
  float m_fov = 60.0f;
  float m_near = 5.0f;
  float m_far = 20000.0f;
  bool m_frustumLocked = false;

  std::unique_ptr<DynamicVertexBuffer> m_dynamicVB[kDynamicBufferCount];
  CFrustum m_frustum;

  // Render queues of the frame.
  TransparentQueue m_sortedTriangles;
  std::vector<CSceneObject*> m_projectors;
  std::vector<ShadowReceiver> m_shadowReceivers;

  // AVI recording.
  std::unique_ptr<CAviWriter> m_aviWriter;
  IDirect3DSurface8* m_aviSurface = nullptr;  // 512 x 512, made at the first grab
  bool m_recording = false;
  int32_t m_aviFileCounter = 0;

  // Owned for the scene's life.
  std::unique_ptr<CStringTable> m_stringTable;
  std::unique_ptr<CDialogDatabase> m_dialogs;
  std::unique_ptr<CGUIManager> m_guiManager;
  CCDPlayer m_cdAudio;
  std::unique_ptr<CGameplay> m_game;
  CWindField m_windField;
  CObjectSensor m_sensor;
  PhysicsGlobals m_physicsGlobals;
  PhysicsStepBounds m_physicsStepBounds;
  std::unique_ptr<CVBManager> m_vbManager;
  std::unique_ptr<tlSkyDome> m_skyDome;
  bool m_skyDomeEnabled = false;
  std::unique_ptr<CWeather> m_weather;
  bool m_weatherEnabled = false;

  // Made anew with every creation of the device objects.
  std::unique_ptr<qorShadowManager> m_shadowManager;
  std::unique_ptr<CLightManager> m_lightManager;
  std::unique_ptr<CFlowerManager> m_flowerManager;

  // The device.
  IDirect3DDevice8* m_device = nullptr;
  D3DPRESENT_PARAMETERS m_presentParams{};
  D3DDEVICE_CREATION_PARAMETERS m_creationParams{};
  D3DCAPS8 m_caps{};
  D3DVIEWPORT8 m_viewport{0, 0, 0, 0, 0.0f, 1.0f};
  DWORD m_vertexShaders[2] = {0, 0};  // never made in this system

  // Render flags.
  bool m_deviceObjectsValid = false;
  bool m_mirroredPass = false;
  bool m_reflectionPass = false;
  bool m_refractionPass = false;
  bool m_waterReflectCity = false;
  bool m_motionBlur = true;
  bool m_stencilShadows = false;
  bool m_waterSeen = false;
  uint32_t m_passFlags = 0;

  // Post effect (motion blur), render-to-surface helpers and the unit sphere.
  IDirect3DTexture8* m_postEffectTexture = nullptr;
  ID3DXRenderToSurface* m_postEffectRTS = nullptr;
  IDirect3DVertexBuffer8* m_quadBuffer = nullptr;
  bool m_firstBlendFrame = true;
  ID3DXRenderToSurface* m_tempRenderTarget = nullptr;
  ID3DXRenderToSurface* m_tempTexture = nullptr;
  ID3DXMesh* m_sphereMesh = nullptr;
  CTexture* m_caustics[32] = {};

  // Free-fly camera.
  bool m_freeFly = false;
  float m_flyPitch = 0.0f;
  float m_flyYaw = 0.0f;
  Vec3 m_flyPosition;

  FogParams m_fog;
  bool m_clearColourEnabled = false;
  D3DCOLOR m_clearColour = 0;

  HINSTANCE m_instance = nullptr;
  HWND m_window = nullptr;

  std::map<std::string, std::unique_ptr<MaterialParams>> m_materials;
  std::vector<std::pair<void*, std::string>> m_deviceResources;
  PropertyMap m_settings;
  // What the file holds as this copy last read or wrote it.
  PropertyMap m_storedSettings;
  enum class UnstoredSettings { kNone, kUntold, kTold } m_unstoredSettings = UnstoredSettings::kNone;
  mutable PropertyMap m_reportedSettings;
};
