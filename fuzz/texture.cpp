// Texture files as the engine's textures load them: the file found by its name, then made into a
// device texture at its first bind, as a model's material or the console's font sheet asks.
#include <string>

#include "FuzzSupport.h"
#include "core/OffscreenDevice.h"
#include "core/qorScene.h"
#include "render/CTexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: it would outlive the scratch folder its console may write into.
  static qorScene& scene = *new qorScene();
  static const bool device = CreateOffscreenDevice(scene, 16, 16);
  if (!device) return 0;
  fuzz::WriteScratchFile("sheet.png", data, size);
  for (int32_t mipLevels : {1, -1}) {
    CTexture texture(fuzz::ScratchDirectory() + "/", "sheet", mipLevels);
    texture.Bind(scene.GetDevice(), 0);
  }
  scene.GetDevice()->SetTexture(0, nullptr);
  return 0;
}
