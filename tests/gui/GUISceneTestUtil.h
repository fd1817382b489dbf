#pragma once
// A scene with a 640 x 480 device around the GUI manager, and stub windows that it owns.
#include <algorithm>
#include <string>

#include "../core/SceneTestUtil.h"
#include "GUITestUtil.h"

class GUISceneTest : public SceneTest {
 protected:
  static constexpr int kWidth = 640, kHeight = 480;

  void SetUp() override {
    SceneTest::SetUp();
    MakeScene();
    MakeDevice(kWidth, kHeight);
    gui = scene->GetGUIManager();
    device = scene->GetDevice();
  }

  // A stub top-level window, by default over the whole screen.
  StubControl* AddStub(const char* stubName, GUIRect rect = {0, 0, kWidth, kHeight}) {
    auto* stub = new StubControl(log, stubName, rect);
    gui->AddWindow(stub);
    return stub;
  }
  long Calls(const std::string& call) const { return std::count(log.begin(), log.end(), call); }

  // One GUI render over a screen of `background`; the pixels.
  std::vector<D3DCOLOR> RenderGUI(D3DCOLOR background = 0xFF000000) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    gui->Render(device, scene.get());
    device->EndScene();
    return BackBuffer();
  }
  // A 32-bit TGA one texel high, the texels left to right (0xAARRGGBB).
  static std::string StripeTga(const std::vector<D3DCOLOR>& texels) {
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = static_cast<char>(texels.size());
    file[14] = 1;
    file[16] = 32;
    file[17] = 8;
    for (D3DCOLOR texel : texels) file.append(reinterpret_cast<const char*>(&texel), 4);
    return file;
  }
  static D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, int px, int py) {
    return pixels[static_cast<size_t>(py) * kWidth + static_cast<size_t>(px)];
  }

  CallLog log;  // outlives the scene, which deletes the stubs
  CGUIManager* gui = nullptr;
  IDirect3DDevice8* device = nullptr;
};
