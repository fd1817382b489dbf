#include "render/CLightManager.h"

#include "core/CConsole.h"
#include "core/qorScene.h"

bool CLightManager::ReleaseDeviceObjects() {
  m_next = 0;
  return true;
}

bool CLightManager::CreateDeviceObjects(IDirect3DDevice8*, qorScene* scene) {
  if (!ReleaseDeviceObjects()) return false;
  return scene->GetLevel() != nullptr;
}

int32_t CLightManager::AllocateLight() {
  if (m_next < 0) return -1;
  m_allocated = static_cast<uint32_t>(m_next) + 1;
  return m_next++;
}

void CLightManager::FinishAllocation(qorScene* scene) {
  m_next = -1;
  CConsole* console = scene->GetConsole();
  LogMessage(console, "Light manager successfully initialized");
  if (m_allocated == 0) {
    LogMessage(console, "There is no lights were allocated by objects");
  } else if (m_allocated == 1) {
    LogMessage(console, "There is [%u] light were allocated by objects", m_allocated);
  } else {
    LogMessage(console, "There are [%u] lights were allocated by objects", m_allocated);
  }
}
