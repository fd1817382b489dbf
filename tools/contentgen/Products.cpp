#include "Product.h"

namespace contentgen {

// Particle definitions join here as a family of their own once their record layout is shared
// with the engine's loader.
std::vector<Product> AllProducts() {
  std::vector<Product> products;
  AddFontSheet(products);
  AddGuiSkin(products);
  AddSprites(products);
  AddPictures(products);
  AddSounds(products);
  AddMusic(products);
  AddModels(products);
  return products;
}

}  // namespace contentgen
