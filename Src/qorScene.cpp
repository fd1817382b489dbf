#include "qorScene.h"

#include <cstring>

#include "CAviWriter.h"
#include "CComboMap.h"
#include "CConsole.h"
#include "CGameplay.h"
#include "CLevel.h"
#include "CScriptSystem.h"
#include "CSoundManager.h"
#include "ConsoleCommand.h"
#include "DynamicVertexBuffer.h"
#include "ParseValue.h"
#include "qorLibErrors.h"

namespace {
qorScene* instance = nullptr;
}

qorScene::qorScene() : m_scriptSystem(std::make_unique<CScriptSystem>()), m_console(new CConsole) {
  instance = this;
  ReadSettingsFile("Config.ini");
  m_combos = std::make_unique<CComboMap>();
  m_console->AddKeyListener(m_combos.get());
  m_scriptSystem->SetGlobalNumber("MBALPHA", 0.5f);
}

qorScene::~qorScene() {
  ToggleAviRecording(false);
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
  for (auto& buffer : m_dynamicVB) buffer.reset();
  m_sortedTriangles.Free();
  m_projectors = {};
  m_shadowReceivers = {};
  return true;
}

bool qorScene::CreateDeviceObjects(IDirect3DDevice8* device, qorScene*) {
  ReleaseDeviceObjects();
  if (!device) return false;
  CreateDynamicBuffers(device);
  if (m_game) m_game->CreateDeviceObjects(device, this);
  m_console->CreateDeviceObjects(device, this);
  return true;
}

void qorScene::CreateDynamicBuffers(IDirect3DDevice8* device) {
  static const struct {
    UINT stride;
    DWORD fvf;
  } kFormats[kDynamicBufferCount] = {
      {12, D3DFVF_XYZ},
      {24, D3DFVF_XYZ | D3DFVF_NORMAL},
      {32, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1},
      {40, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2},
      {24, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1},
      {24, D3DFVF_XYZ | D3DFVF_SPECULAR | D3DFVF_TEX1},
      {32, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2},
      {36, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1},
      {36, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_SPECULAR | D3DFVF_TEX1},
  };
  for (int i = 0; i < kDynamicBufferCount; ++i) {
    m_dynamicVB[i] = std::make_unique<DynamicVertexBuffer>(device, kFormats[i].fvf, kFormats[i].stride,
                                                           GetVertexBufferUsage(), 3072);
  }
}

DWORD qorScene::GetVertexBufferUsage() const {
  return ParseBool(GetSetting("DynamicVB"), true) ? D3DUSAGE_DYNAMIC : 0;
}

void qorScene::ApplyTransforms(IDirect3DDevice8* device) {
  const struct {
    D3DTRANSFORMSTATETYPE state;
    int32_t kind;
  } kTransforms[3] = {{D3DTS_WORLD, kMatrixWorld}, {D3DTS_VIEW, kMatrixView}, {D3DTS_PROJECTION, kMatrixProjection}};
  for (const auto& transform : kTransforms) {
    D3DMATRIX matrix;
    std::memcpy(&matrix, m_matrices[transform.kind].m, sizeof matrix);
    HRESULT result = device->SetTransform(transform.state, &matrix);
    if (FAILED(result)) throw qorLib::ErrorDXFail(static_cast<uint32_t>(result), ".\\Src\\qorScene", __LINE__);
  }
}

bool qorScene::Update(qorScene*) {
  if (m_level) {
    CallLevelEvent(m_level, "_Update", std::nullopt);
    m_level->Update(this);
    m_level->ProcessPendingObjects(this);
    m_level->UpdateObjects(this);
  }
  CSoundManager* sound = CSoundManager::GetInstance();
  if (sound && sound->IsUpdatable()) sound->Update(this);
  m_elapsedTime += m_dt;
  return true;
}

int32_t qorScene::Render(IDirect3DDevice8*, qorScene*) { return 0; }

void qorScene::SetMatrix(int32_t kind, const Matrix4& matrix) {
  if (kind < kMatrixWorld || kind > kMatrixProjection)
    throw qorLib::ErrorInvalidParam("Invalid matrix type", ".\\Src\\qorScene", __LINE__);
  m_matrices[kind] = matrix;
  if (kind == kMatrixView) {
    m_matrices[kMatrixCamera] = matrix;
    m_matrices[kMatrixCamera].Invert();
  }
  if ((kind == kMatrixView || kind == kMatrixProjection) && !m_frustumLocked) UpdateFrustum();
}

const Matrix4& qorScene::GetMatrix(int32_t kind) const {
  if (kind < kMatrixWorld || kind > kMatrixProjection)
    throw qorLib::ErrorInvalidParam("Invalid matrix type", ".\\Src\\qorScene", __LINE__);
  return m_matrices[kind];
}

void qorScene::UpdateFrustum() {
  m_frustum.FromMatrix(m_matrices[kMatrixView] * m_matrices[kMatrixProjection]);
  m_cameraPosition = m_matrices[kMatrixCamera].GetTranslation();
}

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

bool qorScene::OnCommand(qorScene*, int32_t id, void* data) {
  if (id != kCommandConsole) return id != 0;
  if (!m_level || !data) return false;
  const ConsoleCommand& command = *static_cast<const ConsoleCommand*>(data);
  if (!command.tokens.empty() && command.tokens[0] == "avi") return ToggleAviRecording(!m_recording);
  return false;
}

float qorScene::GetScriptGlobal(const char* name) const { return m_scriptSystem->GetGlobalNumber(name); }

bool qorScene::ToggleFreeFly() {
  m_freeFly = !m_freeFly;
  LogMessage(m_console, m_freeFly ? "Free fly enabled" : "Free fly disabled");
  return m_freeFly;
}
