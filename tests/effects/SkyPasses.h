#pragma once
// Updates the scene's sky until its worker has handed `passes` passes over; false after a
// minute, which a pass takes only on a machine far busier than its processors.
#include <chrono>
#include <cstdint>
#include <thread>

#include "core/qorScene.h"
#include "effects/tlSkyDome.h"

inline bool WaitForSkyPasses(qorScene& scene, uint32_t passes) {
  tlSkyDome* sky = scene.GetSkyDome();
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (sky->GetPassCount() < passes) {
    if (std::chrono::steady_clock::now() > until) return false;
    sky->Update(&scene);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}
