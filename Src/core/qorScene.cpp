// The scene's construction, engine start and shutdown, and its small accessors.
#include "core/qorScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/CAviWriter.h"
#include "core/CComboMap.h"
#include "core/CConsole.h"
#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/CSplashPicture.h"
#include "core/DynamicVertexBuffer.h"
#include "core/EngineSettings.h"
#include "render/CLightManager.h"
#include "render/CPMTemplate.h"
#include "script/CScriptSystem.h"
#include "render/CTexture.h"
#include "render/CVBManager.h"
#include "core/ConsoleCommand.h"
#include "render/MaterialParams.h"
#include "core/SceneLocks.h"
#include "editor/CDialogDatabase.h"
#include "editor/CStringTable.h"
#include "effects/CFlowerManager.h"
#include "effects/CWeather.h"
#include "effects/tlSkyDome.h"
#include "gui/CGUIManager.h"
#include "platform/crt/Rand.h"
#include "platform/dplay8/PeerSettings.h"
#include "platform/win32/Timers.h"
#include "render/qorShadowManager.h"

namespace {
// Set early in the constructor and cleared late in the destructor, so GetInstance can return a
// scene that is still being built or taken down.
qorScene* instance = nullptr;

// Handed to the network layer as a callback, so the settings are read at each call rather than
// once. A port setting of 0 selects the default port, and without a scene the result is empty.
net::PeerSettings peerSettings() {
  if (!instance) return {};
  const int32_t port = ReadSetting(*instance, setting::kNetPort);
  return {static_cast<uint16_t>(port == 0 ? net::kDefaultPort : port),
          ReadSetting(*instance, setting::kNetSearchAddress), ReadSetting(*instance, setting::kNetBindAddress)};
}
}  // namespace

// The order of the body matters: the console and the instance pointer come first, the settings
// file next, and Resume last because it uses the combo map.
qorScene::qorScene()
    : m_scriptSystem(std::make_unique<CScriptSystem>()),
      m_stringTable(std::make_unique<CStringTable>()), m_dialogs(std::make_unique<CDialogDatabase>()),
      m_guiManager(std::make_unique<CGUIManager>()), m_skyDome(std::make_unique<tlSkyDome>()) {
  {
    // The console pointer is set, read and cleared under this one lock, so GetConsole sees either
    // null or a fully constructed console.
    ScopedLock guard(GetSceneLock(SceneLock::kConsole));
    m_console = new CConsole;
  }
  m_instance = nullptr;
  m_window = nullptr;
  instance = this;
  net::SetPeerSettingsSource(&peerSettings);
  ReadSettingsFile("Config.ini");
  RegisterModelFactories();
  m_stringTable->Load("text.str");
  m_stringTable->SelectLanguage(1);
  // The dialogs are loaded with the string table, which is therefore filled and given its language
  // first.
  m_dialogs->Load("text.dlg", m_stringTable.get());
  m_mouseButtons = 0;
  LoadTexture(".\\Textures\\", "Sun", -1);
  m_combos = std::make_unique<CComboMap>();
  // The console gets a plain pointer, so the destructor must remove the listener before it deletes
  // the map.
  m_console->AddKeyListener(m_combos.get());
  crt::srand(GetTickCount());
  m_elapsedTime = 0.0f;
  LoadCausticTextures();
  m_scriptSystem->SetGlobalNumber("MBALPHA", 0.5f);
  m_vbManager = std::make_unique<CVBManager>();
  Resume();
}

// Fills the slots from "caust00" to "caust31". The texture map owns the textures; the array only
// borrows them.
void qorScene::LoadCausticTextures() {
  for (int i = 0; i < 32; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "caust%02d", i);
    LoadTexture(".\\Textures\\Caust\\", name, -1);
    m_caustics[i] = FindTexture(name);
  }
}

// Takes the scene down in dependency order: recording, level and device end first, then the
// levels, textures and templates go. The GUI and the game get their OnRemove while the console
// still exists, and the console is deleted after both the combo map and the game.
qorScene::~qorScene() {
  ToggleAviRecording(false);
  SwitchLevel(nullptr);
  ReleaseDevice();
  m_levels.clear();
  m_textures.clear();
  m_templates.clear();
  ClearMaterials();
  m_console->RemoveKeyListener(m_combos.get());
  // The windows store their settings first: the game then says whether that failed.
  m_guiManager->OnRemove(this);
  // There is no game if the run ended before Start, for instance when the window was closed during
  // the splash pictures.
  if (m_game) m_game->OnRemove(this);
  m_combos.reset();
  m_game.reset();
  net::SetPeerSettingsSource(nullptr);
  instance = nullptr;
  {
    ScopedLock guard(GetSceneLock(SceneLock::kConsole));
    delete m_console;
    m_console = nullptr;
  }
  m_deviceResources.clear();
}

qorScene* qorScene::GetInstance() { return instance; }

// The material script runs before the default material is ensured, so a "default" that the script
// made is kept. GetGame doesn't return the new game until CreateGame has returned.
void qorScene::Start() {
  ConsoleCommand run{{"run", "scripts\\Materials.lua"}, true};
  m_scriptSystem->OnCommand(this, kCommandConsole, &run);
  EnsureDefaultMaterial();
  m_game.reset(CreateGame(this));
}

// The lock covers the reading of the pointer, not what the caller then does with the console.
CConsole* qorScene::GetConsole() const {
  ScopedLock guard(GetSceneLock(SceneLock::kConsole));
  return m_console;
}

// The member takes the new game before the old one is deleted, so the old game's destructor
// already sees the new one through GetGame.
void qorScene::SetGame(std::unique_ptr<CGameplay> game) { m_game = std::move(game); }

void qorScene::DeleteGame() { m_game.reset(); }

void qorScene::SetWeather(std::unique_ptr<CWeather> weather) { m_weather = std::move(weather); }

void qorScene::Pause() {
  m_paused = true;
  if (m_level) m_level->FlagUpdateList();
}

// Leaving a pause also resets the key combos' states, and it needs the combo map to exist.
void qorScene::Resume() {
  m_paused = false;
  m_combos->ResetStates(CComboMap::kResetAll);
  if (m_level) m_level->FlagUpdateList();
}

void qorScene::SetGamma(float gamma) {
  // A gamma that is no number keeps the ramp; beyond these bounds every entry of the ramp is
  // at its end already, and within them the products below stay integers.
  if (!m_device || std::isnan(gamma)) return;
  gamma = std::clamp(gamma, -0.5f, 255.5f);
  // The step is the rise per ramp entry in 16-bit units. Gamma 0.5 gives 256, so entry 255 is
  // 65280; gamma 1 gives 384, and the entries from 171 on stop at 65535. At the upper bound the
  // largest product is 255 * 65536, well within an int.
  int step = static_cast<int>((gamma + 0.5f) * 256.0f);
  D3DGAMMARAMP ramp;
  for (int i = 0; i < 256; ++i) {
    WORD value = static_cast<WORD>(std::clamp(i * step, 0, 65535));
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = value;
  }
  m_device->SetGammaRamp(D3DSGR_CALIBRATE, &ramp);
}

// Only the low 16 bits of each number count: 3 and 5 give "Mtl-lmap#00030005", and so do 65539 and
// 5.
std::string qorScene::MakeLightmapMaterialName(uint32_t a, uint32_t b) {
  char name[24];
  std::snprintf(name, sizeof name, "Mtl-lmap#%08X", (a << 16) | (b & 0xFFFF));
  return name;
}

float qorScene::GetScriptGlobal(const char* name) const { return m_scriptSystem->GetGlobalNumber(name); }

// The script's number is read afresh on each call, but the result is what m_physicsGlobals makes
// of it, so it need not equal GetScriptGlobal's.
float qorScene::GetPhysicsGlobal(const char* name) {
  return m_physicsGlobals.Take(m_console, name, GetScriptGlobal(name));
}

CScriptHost* qorScene::GetScriptHost() const { return m_scriptSystem.get(); }

void qorScene::QueueOverlayItem(const ScreenOverlayItem& item) { m_guiManager->QueueOverlayItem(item); }

std::unique_ptr<CSplashPicture> qorScene::CreateSplashPicture(const char* file, D3DFORMAT format) {
  return m_guiManager->CreateSplashPicture(this, file, format);
}

void qorScene::DeleteAllWindows() { m_guiManager->DeleteAllWindows(); }

// Keeps the bare pointer for the report and takes no reference; names aren't checked for
// duplicates.
void qorScene::RegisterDeviceResource(const std::string& name, void* resource) {
  m_deviceResources.emplace_back(resource, name);
}
