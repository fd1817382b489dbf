#include "effects/CWind.h"

#include "core/qorScene.h"

bool AddWindToLevel(qorScene* scene, CLevel* level) {
  auto* wind = new CWind;
  wind->InitialUpdate(scene, level);
  return scene->AddObjectToLevel(wind, level, true);
}
