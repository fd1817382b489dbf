#pragma once
// A scene in a fresh working directory under the manual clock, with a headless device on demand,
// and readers of its log.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/CConsole.h"
#include "core/CVolumeMixer.h"
#include "BackBufferPixels.h"
#include "TempDirectory.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "platform/win32/Timers.h"
#include "core/qorScene.h"

class SceneTest : public InTempDirectory {
 protected:
  void SetUp() override {
    InTempDirectory::SetUp();
    win32::UseManualClock();
  }
  void TearDown() override {
    scene.reset();
    // A started game turns the process's volumes to its settings'.
    CVolumeMixer::GetInstance().RestoreAll();
    win32::UseSteadyClock();
    InTempDirectory::TearDown();
  }

  void MakeScene() { scene = std::make_unique<qorScene>(); }
  // A windowless device of the given size with every device object made.
  void MakeDevice(UINT width = 640, UINT height = 480) {
    ASSERT_TRUE(CreateOffscreenDevice(*scene, width, height));
    ASSERT_TRUE(scene->CreateDeviceObjectsAll());
  }

  // An empty level switched in, a device of the size and the camera at (0, 0, -100) looking at
  // the origin with a 60-degree view.
  void MakeArena(UINT width, UINT height) {
    MakeScene();
    ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
    ASSERT_TRUE(scene->SwitchLevel("arena"));
    MakeDevice(width, height);
    scene->SetFOVAndClipPlanes(60, 1, 1000);
    scene->LookAt(Vec3(0, 0, -100), Vec3(0, 0, 0), 0);
  }

  // The log lines, oldest first.
  std::vector<std::string> Log() const {
    const auto& lines = scene->GetConsole()->GetLines();
    if (lines.empty()) return {};
    return std::vector<std::string>(lines.rbegin(), lines.rend() - 1);
  }
  long Count(const std::string& line) const {
    std::vector<std::string> log = Log();
    return std::count(log.begin(), log.end(), line);
  }

  // The frame last presented: presenting again brings it back into the back buffer.
  std::vector<D3DCOLOR> ShownFrame() {
    scene->GetDevice()->Present(nullptr, nullptr, nullptr, nullptr);
    return BackBuffer();
  }
  std::vector<D3DCOLOR> BackBuffer() { return BackBufferPixels(scene->GetDevice()); }

  std::unique_ptr<qorScene> scene;
};
