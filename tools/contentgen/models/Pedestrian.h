#pragma once
// The pedestrian that scripts get from the model "models\blackguy_with_bat": a man in a hooded
// jacket carrying a bat, with the character's animations made from the figures' cycles.
#include <string>
#include <vector>

#include "models/Figure.h"

namespace contentgen {

Figure BuildBlackguyWithBat();

// The character's clips: its name, the figures' cycle it is sampled from, frames and looping.
struct PedestrianClip {
  const char* name;
  const char* cycle;
  int frames;
  bool loops;
};
std::vector<PedestrianClip> PedestrianClips(const Figure& figure);

}  // namespace contentgen
