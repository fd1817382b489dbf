#pragma once
// The arenas contentgen builds, a product each: the level model the arena's script names
// "level", its backdrop and painted sky, their textures, the baked lightmap and the particle
// definitions the script inserts.
#include <string>
#include <vector>

#include "Image.h"
#include "Product.h"

namespace contentgen {

// The level names of the front end's arenas, in its table's order: each is built.
const std::vector<const char*>& BuiltArenas();

// The height the level's script stands the board's squares at: 0 but where the board must clear
// a sea; its floor lies 1 below. The island's board stands above the sea's crests and the depth
// the sea gains over the scenery, yet with its floor below the camera's centre at y 10, which
// a floor above would pull the camera in to.
float ArenaBoardHeight(const std::string& level);
constexpr float kOceanBoardHeight = 6;

// The arena's painted sky, a model of its own ("models\<level>_sky") that the level script hides
// once the scene's sky draws: a dome of `radius` about the board's middle, its rim at `baseY`.
void AddPaintedSky(FileList& out, const std::string& level, float radius, float baseY, const Image& texture);

// A small winged flyer for the scripts' flocks, "models\<name>", its beak along +z, its wings
// spread: the flock turns it to its heading.
void AddFlyer(FileList& out, const std::string& name, const Rgba& dark, const Rgba& light);

void MakeSands(FileList& out);
void MakeForest(FileList& out);
void MakeCemetery(FileList& out);
void MakeRuin(FileList& out);
void MakeMoria(FileList& out);
void MakeIceLava(FileList& out);
void MakeSkyIslands(FileList& out);
void MakeOcean(FileList& out);
void MakeCave(FileList& out);
void MakeDesert(FileList& out);

}  // namespace contentgen
