// The scene's frame update, the free-fly camera and the scene's own console words.
#include <ode/ode.h>

#include "core/CConsole.h"
#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "render/CLightManager.h"
#include "script/CScriptSystem.h"
#include "core/CSoundManager.h"
#include "core/ConsoleCommand.h"
#include "core/EngineSettings.h"
#include "effects/CFlowerManager.h"
#include "effects/CWeather.h"
#include "effects/qorWater.h"
#include "effects/tlSkyDome.h"
#include "gui/CGUIManager.h"
#include "platform/win32/KeyState.h"
#include "platform/win32/VirtualKeys.h"
#include "core/qorScene.h"
#include "render/qorShadowManager.h"

namespace {
constexpr int32_t kLevelPollInterval = 30;
constexpr float kFlySensitivity = 1.0f / 180.0f;

bool isHeld(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }
}  // namespace

bool qorScene::Update(qorScene*) {
  PollLevelStates();
  if (m_game) m_game->Update(this);
  m_windField.Update(this);
  m_guiManager->Update(this);
  m_scriptSystem->Update(this);
  if (m_freeFly) UpdateFreeFly();
  if (m_level) UpdateLevel();
  m_mouseButtons &= ~static_cast<uint32_t>(kMousePerFrameBits);
  CSoundManager* sound = CSoundManager::GetInstance();
  if (sound && sound->IsUpdatable()) sound->Update(this);
  m_elapsedTime += m_dt;
  return true;
}

void qorScene::PollLevelStates() {
  if (m_levelPollCountdown > 0) {
    --m_levelPollCountdown;
    return;
  }
  m_levelPollCountdown = kLevelPollInterval;
  for (const auto& [name, level] : m_levels) GetLevelState(name.c_str());
}

void qorScene::UpdateFreeFly() {
  if (!isHeld(VK_BACK) && (m_mouseButtons & kMouseRightHeld)) {
    m_flyYaw -= static_cast<float>(m_mouseDelta.x) * kFlySensitivity;
    m_flyPitch -= static_cast<float>(m_mouseDelta.y) * kFlySensitivity;
  }
  Matrix4 yaw, pitch;
  yaw.RotationY(m_flyYaw);
  pitch.RotationX(m_flyPitch);
  Matrix4 rotation = yaw * pitch;
  float speed = ReadSetting(*this, setting::kFlySpeed);
  // Any bit of Shift counts, not only the held bit.
  if (GetAsyncKeyState(VK_LSHIFT) || GetAsyncKeyState(VK_RSHIFT)) speed *= 10.0f;
  if (m_mouseButtons & kMouseMiddleHeld) m_flyPosition.y -= static_cast<float>(m_mouseDelta.y) * speed;
  if (isHeld(VK_UP)) {
    m_flyPosition -= rotation.GetColumn2() * speed;
  } else if (isHeld(VK_DOWN)) {
    m_flyPosition += rotation.GetColumn2() * speed;
  }
  if (isHeld(VK_LEFT)) {
    m_flyPosition += rotation.GetColumn0() * speed;
  } else if (isHeld(VK_RIGHT)) {
    m_flyPosition -= rotation.GetColumn0() * speed;
  }
  Matrix4 translation;
  translation.Translation(m_flyPosition);
  SetMatrix(kMatrixView, translation * rotation);
}

void qorScene::UpdateLevel() {
  if (m_shadowManager) m_shadowManager->Update(this);
  if (m_lightManager) m_lightManager->Update(this);
  if (qorWater* water = m_level->GetWater()) water->Update(this);
  UpdateSky();
  if (m_flowerManager) m_flowerManager->Update(this);
  m_sensor.Update(this);
  CallLevelEvent(m_level, "_Update", std::nullopt);
  m_level->Update(this);
  m_level->ProcessPendingObjects(this);
  m_level->UpdateObjects(this);
}

Vec3 qorScene::GetSunDirection() const { return m_skyDome->GetSunDirection(); }

void qorScene::UpdateSky() {
  if (CSceneObject* sky = m_level->GetSky()) {
    sky->Update(this);
    return;
  }
  if (m_skyDomeEnabled) m_skyDome->Update(this);
  if (m_weather && m_weatherEnabled) m_weather->Update(this);
  if (m_skyDomeEnabled && m_shadowManager) {
    m_shadowManager->SetLightDirection(-m_skyDome->GetSunDirection());
    D3DCOLORVALUE sun = m_skyDome->GetSunColor();
    m_shadowManager->SetLightColor(sun.r, sun.g, sun.b, sun.a);
  }
}

bool qorScene::ToggleFreeFly() {
  m_freeFly = !m_freeFly;
  if (!m_freeFly) {
    LogMessage(m_console, "Free fly disabled");
    return false;
  }
  m_flyPitch = m_flyYaw = 0.0f;
  m_flyPosition = -m_matrices[kMatrixCamera].GetTranslation();
  LogMessage(m_console, "Free fly enabled");
  return true;
}

bool qorScene::OnCommand(qorScene*, int32_t id, void* data) {
  if (id != kCommandConsole) return id != 0;
  if (!m_level || !data) return false;
  const ConsoleCommand& command = *static_cast<const ConsoleCommand*>(data);
  if (command.tokens.empty()) return false;
  if (command.tokens[0] == "tg") return ToggleGravity();
  if (command.tokens[0] == "avi") return ToggleAviRecording(!m_recording);
  return false;
}

bool qorScene::ToggleGravity() {
  bool on = ReadSetting(*this, setting::kGravity) != 0;
  SetSetting(setting::kGravity.key, on ? "0" : "1");
  if (on) {
    LogMessage(m_console, "Gravity OFF");
    dWorldSetGravity(m_level->GetWorld(), 0, 0, 0);
  } else {
    LogMessage(m_console, "Gravity ON");
    dWorldSetGravity(m_level->GetWorld(), 0, GetPhysicsGlobal("G_GRAVITY"), 0);
  }
  return false;
}
