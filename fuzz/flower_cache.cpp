// Flower caches (".gcf"): the reader, the bytes written again from what it read, which must read
// back the same, and the flower manager loading the file and drawing and swaying every cluster
// it holds.
#include <cstdlib>

#include "FuzzSupport.h"
#include "core/OffscreenDevice.h"
#include "core/qorScene.h"
#include "effects/CFlowerManager.h"
#include "effects/FlowerCacheFile.h"

namespace {

// Never destroyed: it would outlive the scratch folder its console may write into.
qorScene& Scene() {
  static qorScene& made = [] () -> qorScene& {
    fuzz::ScratchDirectory();
    auto* scene = new qorScene();
    if (!CreateOffscreenDevice(*scene, 32, 32)) std::abort();
    scene->SetFOVAndClipPlanes(90, 1, 20000);
    return *scene;
  }();
  return made;
}

bool same(const FlowerCache& a, const FlowerCache& b) {
  if (a.positions != b.positions || a.clusters.size() != b.clusters.size()) return false;
  for (size_t i = 0; i < a.clusters.size(); ++i)
    if (!(a.clusters[i].centre == b.clusters[i].centre) || a.clusters[i].lists != b.clusters[i].lists) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qorScene& scene = Scene();
  FlowerCache cache, again;
  std::string reason;
  const bool read = DecodeFlowerCache(data, size, cache, reason);
  if (read) {
    const std::string bytes = EncodeFlowerCache(cache);
    if (!DecodeFlowerCache(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), again, reason) ||
        !same(cache, again))
      std::abort();
  }
  fuzz::WriteScratchFile("level.gcf", data, size);
  CFlowerManager manager;
  if (manager.LoadCache("level.gcf") != read) std::abort();
  if (!read) return 0;
  IDirect3DDevice8* device = scene.GetDevice();
  manager.GetBlade().Create(device);
  manager.GetPlant().Create(device);
  // From the first cluster, facing along +z, so that some are near and some are behind.
  const Vec3 eye = cache.clusters.empty() ? Vec3() : cache.clusters[0].centre;
  scene.LookAt(eye, eye + Vec3(0, 0, 1), 0);
  for (int frame = 0; frame < 3; ++frame) {
    device->BeginScene();
    manager.Draw(device, &scene);
    device->EndScene();
    manager.Update(&scene);
  }
  return 0;
}
