#include "qorScene.h"

#include "CComboMap.h"
#include "CConsole.h"
#include "CGameplay.h"
#include "CLevel.h"

namespace {
qorScene* instance = nullptr;
}

qorScene::qorScene() : m_console(new CConsole) {
  instance = this;
  ReadSettingsFile("Config.ini");
  m_combos = std::make_unique<CComboMap>();
  m_console->AddKeyListener(m_combos.get());
}

qorScene::~qorScene() {
  SwitchLevel(nullptr);
  ReleaseAll();
  m_levels.clear();
  m_console->RemoveKeyListener(m_combos.get());
  if (m_game) m_game->OnRemove(this);
  m_combos.reset();
  m_game.reset();
  instance = nullptr;
  delete m_console;
}

qorScene* qorScene::GetInstance() { return instance; }

bool qorScene::ReleaseDeviceObjects() {
  if (m_game) m_game->ReleaseDeviceObjects();
  m_console->ReleaseDeviceObjects();
  return true;
}

bool qorScene::CreateDeviceObjects(IDirect3DDevice8* device, qorScene*) {
  ReleaseDeviceObjects();
  if (!device) return false;
  if (m_game) m_game->CreateDeviceObjects(device, this);
  m_console->CreateDeviceObjects(device, this);
  return true;
}

bool qorScene::Update(qorScene*) {
  if (m_level) {
    m_level->Update(this);
    m_level->ProcessPendingObjects(this);
    m_level->UpdateObjects(this);
  }
  m_elapsedTime += m_dt;
  return true;
}

int32_t qorScene::Render(IDirect3DDevice8*, qorScene*) { return 0; }

void qorScene::SetGame(std::unique_ptr<CGameplay> game) { m_game = std::move(game); }

void qorScene::DeleteGame() { m_game.reset(); }

void qorScene::Pause() {
  m_paused = true;
  if (m_level) m_level->FlagUpdateList();
}

void qorScene::Resume() {
  m_paused = false;
  m_combos->ResetStates(CComboMap::kResetAll);
  if (m_level) m_level->FlagUpdateList();
}

float qorScene::GetScriptGlobal(const char*) const { return 0.0f; }

bool qorScene::ToggleFreeFly() {
  m_freeFly = !m_freeFly;
  LogMessage(m_console, m_freeFly ? "Free fly enabled" : "Free fly disabled");
  return m_freeFly;
}
