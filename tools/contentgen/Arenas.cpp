/*
 * Ties the front end's arena table to the functions that build each arena, and writes the sky and
 * flyer models that makers can share. kArenas and kArenaMakers are matched by index alone:
 * AddArenas turns each pair into a product, and ArenaBoardHeight finds a level's row in one to
 * read the height in the other.
 */
#include "Arenas.h"

#include <algorithm>
#include <iterator>

#include "ArenaModel.h"
#include "ArenaShapes.h"
#include "Encoders.h"
#include "Noise.h"
#include "frontend/Arenas.h"
#include "mesh/Primitives.h"

namespace contentgen {

namespace {

struct ArenaMaker {
  void (*make)(FileList& out);
  float boardHeight = 0;
};

// A maker for each arena of the front end's table, in its order.
constexpr ArenaMaker kArenaMakers[] = {
    {MakeSands},   {MakeForest},     {MakeCemetery},                 {MakeRuin}, {MakeMoria},
    {MakeIceLava}, {MakeSkyIslands}, {MakeOcean, kOceanBoardHeight}, {MakeCave}, {MakeDesert},
};
// Checks the count only; a row moved in one table has to move in the other too.
static_assert(std::size(kArenaMakers) == kArenaCount, "every arena of the front end's table has its maker");

}  // namespace

const std::vector<const char*>& BuiltArenas() {
  static const std::vector<const char*> levels = [] {
    std::vector<const char*> names;
    for (const Arena& arena : kArenas) names.push_back(arena.level);
    return names;
  }();
  return levels;
}

// A level not in the table gets 0, the same as an arena with no height of its own.
float ArenaBoardHeight(const std::string& level) {
  for (int i = 0; i < kArenaCount; ++i)
    if (level == kArenas[i].level) return kArenaMakers[i].boardHeight;
  return 0;
}

void AddPaintedSky(FileList& out, const std::string& level, float radius, float baseY, const Image& texture) {
  ArenaModel sky;
  // The name given to the mesh must match the .png's below.
  sky.AddUnlit(SkyDomeMesh(radius, baseY), level + "_sky");
  out.push_back({"models\\" + level + "_sky.pm", sky.EncodeUnlit()});
  out.push_back({"Textures\\" + level + "_sky.png", EncodePng(texture)});
}

void AddFlyer(FileList& out, const std::string& name, const Rgba& dark, const Rgba& light) {
  Mesh body = Ellipsoid(Vec3(0, 0, 0), Vec3(4, 4, 11), 6, 4);
  for (float side : {-1.0f, 1.0f}) {
    // The min and max keep the box's low corner below its high one on either side: x runs -18..0
    // for the left wing, 0..18 for the right. The roll takes the sign of `side`, so both tips
    // rise.
    Mesh wing = Box(Vec3(std::min(0.0f, side * 18), -0.6f, -4), Vec3(std::max(0.0f, side * 18), 0.6f, 5));
    body.Append(Transformed(wing, Affine::RotationZ(side * 0.25f)));
  }
  ArenaModel flyer;
  flyer.AddUnlit(body, name);
  out.push_back({"models\\" + name + ".pm", flyer.EncodeUnlit()});
  Image texture(32, 32);
  texture.Shade([&](float x, float y, const Rgba&) { return Mix(dark, light, HashUnit(uint32_t(x), uint32_t(y), 481)); });
  out.push_back({"Textures\\" + name + ".png", EncodePng(texture)});
}

void AddArenas(std::vector<Product>& products) {
  for (int i = 0; i < kArenaCount; ++i)
    products.push_back({std::string("arena ") + kArenas[i].level, kArenaMakers[i].make});
}

}  // namespace contentgen
