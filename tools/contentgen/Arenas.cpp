#include "Arenas.h"

#include "ArenaModel.h"
#include "ArenaShapes.h"
#include "Encoders.h"

namespace contentgen {

namespace {

struct Arena {
  const char* level;
  void (*make)(FileList& out);
};

const Arena kArenaMakers[] = {
    {"sands", MakeSands}, {"ruin", MakeRuin}, {"moria", MakeMoria}, {"icelava", MakeIceLava}, {"cave", MakeCave},
};

}  // namespace

const std::vector<const char*>& BuiltArenas() {
  static const std::vector<const char*> levels = [] {
    std::vector<const char*> names;
    for (const Arena& arena : kArenaMakers) names.push_back(arena.level);
    return names;
  }();
  return levels;
}

void AddPaintedSky(FileList& out, const std::string& level, float radius, float baseY, const Image& texture) {
  ArenaModel sky;
  sky.AddUnlit(SkyDomeMesh(radius, baseY), level + "_sky");
  out.push_back({"models\\" + level + "_sky.pm", sky.EncodeUnlit()});
  out.push_back({"Textures\\" + level + "_sky.png", EncodePng(texture)});
}

void AddArenas(std::vector<Product>& products) {
  for (const Arena& arena : kArenaMakers) products.push_back({std::string("arena ") + arena.level, arena.make});
}

}  // namespace contentgen
