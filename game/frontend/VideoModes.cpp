/*
 * Builds the list of offered sizes from the modes of the default adapter. GetSupportedVideoModes
 * collects the modes and the back buffer's size, and FilterVideoModes reduces them to the fixed
 * candidates and adds the sizes that must not be absent.
 */
#include "frontend/VideoModes.h"

#include <algorithm>

#include "core/EngineSettings.h"
#include "core/qorScene.h"

namespace {
constexpr VideoMode kCandidates[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
constexpr VideoMode kGameDefault{setting::kScreenWidth.fallback, setting::kScreenHeight.fallback};
}

std::vector<VideoMode> FilterVideoModes(const std::vector<D3DDISPLAYMODE>& displayModes, VideoMode inUse) {
  std::vector<VideoMode> candidates(std::begin(kCandidates), std::end(kCandidates));
  std::vector<VideoMode> offered;
  for (const D3DDISPLAYMODE& mode : displayModes) {
    const VideoMode size{static_cast<int32_t>(mode.Width), static_cast<int32_t>(mode.Height)};
    auto found = std::find(candidates.begin(), candidates.end(), size);
    if (found == candidates.end()) continue;
    offered.push_back(size);
    // A display may list one size several times, for instance once per refresh rate; with the
    // candidate gone, the repeats are passed over.
    candidates.erase(found);
  }
  auto leadUnlisted = [&offered](VideoMode size) {
    if (size.width > 0 && size.height > 0 && std::find(offered.begin(), offered.end(), size) == offered.end())
      offered.insert(offered.begin(), size);
  };
  // Each call inserts at the front, so the size in use goes second to end up first. When both are
  // the same size, the second call finds it listed and adds nothing.
  leadUnlisted(kGameDefault);
  leadUnlisted(inUse);
  return offered;
}

VideoMode GetVideoModeInUse(const qorScene& scene) {
  const D3DPRESENT_PARAMETERS& params = scene.GetPresentParameters();
  return {static_cast<int32_t>(params.BackBufferWidth), static_cast<int32_t>(params.BackBufferHeight)};
}

std::vector<VideoMode> GetSupportedVideoModes(qorScene* scene) {
  IDirect3DDevice8* device = scene ? scene->GetDevice() : nullptr;
  IDirect3D8* d3d = nullptr;
  if (!device || FAILED(device->GetDirect3D(&d3d)) || !d3d) return {};
  std::vector<D3DDISPLAYMODE> modes(d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT));
  for (UINT i = 0; i < modes.size(); ++i) d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &modes[i]);
  // GetDirect3D added a reference to the object, which has to be given back here.
  d3d->Release();
  return FilterVideoModes(modes, GetVideoModeInUse(*scene));
}
