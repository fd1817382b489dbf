#pragma once
// The car "models\taxi": its body with the helpers the car reads (wheel links, hinges, lights,
// exhaust, seats and exits), glass windows, its hinged parts and wheel, the collision file of
// its chassis and its textures.
#include "Product.h"

namespace contentgen {

// Every file of the taxi, by the path the engine asks for.
FileList TaxiFiles();

}  // namespace contentgen
