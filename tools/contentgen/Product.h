#pragma once
// One unit of generated content: a named recipe that makes a set of files. Products are
// independent of each other, so they can be made in any order and in parallel, and one that is
// up to date is skipped as a whole. A product drawn by the engine is the exception: it reads the
// others' files, so it is made after them, alone, from inside the run directory.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace contentgen {

struct GeneratedFile {
  std::string path;  // Windows-style, relative to the run directory, as the engine names it
  std::string bytes;
};

using FileList = std::vector<GeneratedFile>;

struct Product {
  std::string name;
  std::function<void(FileList& out)> make;  // may throw: its product fails
  bool drawnByEngine = false;
};

// The figures' twelve creature kinds, each with its cry.
extern const char* const kCreatures[12];

// Every product of the game, in a fixed order.
std::vector<Product> AllProducts();

// The families (each a file of its own).
void AddFontSheet(std::vector<Product>& products);
void AddGuiSkin(std::vector<Product>& products);
void AddSprites(std::vector<Product>& products);
void AddPictures(std::vector<Product>& products);
void AddMenuPicture(std::vector<Product>& products);
void AddTutorialPictures(std::vector<Product>& products);
void AddSounds(std::vector<Product>& products);
void AddMusic(std::vector<Product>& products);
void AddParticles(std::vector<Product>& products);
void AddSky(std::vector<Product>& products);
void AddArenas(std::vector<Product>& products);
void AddModels(std::vector<Product>& products);
void AddCars(std::vector<Product>& products);
void AddWater(std::vector<Product>& products);

// The arena's ambience, a seamless loop, as a WAV file; an arena without one of its own is an
// error (it throws).
std::string ArenaAmbience(const std::string& level);

}  // namespace contentgen
