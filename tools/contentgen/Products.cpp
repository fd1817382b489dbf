/*
 * Gathers the families' recipes by passing one empty list through them in turn, so the sequence of
 * calls here sets the products' order.
 */
#include "Product.h"

namespace contentgen {

std::vector<Product> AllProducts() {
  std::vector<Product> products;
  AddFontSheet(products);
  AddGuiSkin(products);
  AddSprites(products);
  AddPictures(products);
  AddMenuPicture(products);
  AddTutorialPictures(products);
  AddSounds(products);
  AddMusic(products);
  AddParticles(products);
  AddSky(products);
  AddModels(products);
  AddCars(products);
  AddArenas(products);
  AddWater(products);
  return products;
}

}  // namespace contentgen
