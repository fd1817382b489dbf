// Full-screen pictures (the splash and menu backgrounds) as the GUI shows them: decoded, cut into
// tiles, the tiles made into textures and drawn.
#include "FuzzSupport.h"
#include "core/OffscreenDevice.h"
#include "core/qorScene.h"
#include "gui/GUIPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: it would outlive the scratch folder its console may write into.
  static qorScene& scene = *new qorScene();
  static const bool device = CreateOffscreenDevice(scene, 16, 16);
  if (!device) return 0;
  fuzz::WriteScratchFile("picture.jpg", data, size);
  IDirect3DDevice8* d3d = scene.GetDevice();
  for (D3DFORMAT format : {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8}) {
    GUIPicture picture("picture.jpg", format);
    picture.SetPos(0, 0);
    picture.SetSize(16, 16);
    if (!picture.Initialize(d3d, &scene)) continue;
    d3d->BeginScene();
    picture.Render(d3d, &scene, nullptr);
    d3d->EndScene();
  }
  return 0;
}
