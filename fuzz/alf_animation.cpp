// Skinned animations (".alf") as the model template parses them, then every skin read at the
// last frame of track 0, as the skinning reads it.
#include "FuzzSupport.h"
#include "render/AlfFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<AlfAnimation> animation = ParseAlfAnimation(data, size);
  if (!animation) return 0;
  size_t last = animation->tracks[0].frames.size() - 1;
  volatile float sum = 0;
  for (const AlfSkin& skin : animation->skins) sum = sum + animation->tracks[skin.track].frames[last].m[0][3];
  return 0;
}
