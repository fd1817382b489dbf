// Particle definitions (".psf"): the record as a source starts from it, then four frames of
// emission, motion and drawing of what it sets, with the initial burst.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "core/qorScene.h"
#include "render/CParticleSource.h"
#include "render/CTexture.h"

namespace {

constexpr size_t kMostDrawn = 500;

// A sprite of its own, so that every definition draws whatever sprite it names.
CTexture& Sprite() {
  static const uint32_t white = 0xFFFFFFFF;
  static CTexture sprite("sprite", 1, 1, 4, &white, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 1);
  return sprite;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: it would outlive the scratch folder its console may write into.
  static qorScene& scene = *new qorScene();
  // Definitions are cached by path for the whole run: every input needs a name of its own.
  static unsigned long inputs = 0;
  std::string name = "definition" + std::to_string(inputs++) + ".psf";
  std::string path = fuzz::WriteScratchFile(name.c_str(), data, size);
  CParticleSource source;
  bool started = source.Start(&scene, path);
  std::remove(path.c_str());
  if (!started) return 0;
  // The burst, after the sprite the definition names (found nowhere), then one that draws.
  source.InitialUpdate(&scene, nullptr);
  source.LoadSprite(&scene, &Sprite());
  for (int frame = 0; frame < 4; ++frame) {
    source.Emit(&scene, 0.05f);
    source.UpdateParticles(&scene, 0.05f);
    // The transparent queue's depth sort is quadratic in equal depths: drawing more would
    // measure the sort, not the definition.
    if (source.GetParticles().size() <= kMostDrawn) source.Render(nullptr, &scene);
    scene.ClearSortedTriangles();
  }
  return 0;
}
