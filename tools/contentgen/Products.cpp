#include "Product.h"

namespace contentgen {

// Models and animations join here as families of their own once their record layouts are
// shared with the engine's loaders.
std::vector<Product> AllProducts() {
  std::vector<Product> products;
  AddFontSheet(products);
  AddGuiSkin(products);
  AddSprites(products);
  AddPictures(products);
  AddSounds(products);
  AddMusic(products);
  AddParticles(products);
  AddArenas(products);
  return products;
}

}  // namespace contentgen
