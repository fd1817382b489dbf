#pragma once
// The sky dome's shape: radius 500, 64 segments round, rings of pi / 64 from the zenith to one a
// little below the horizon (34 rings, 2,176 vertices). Its positions are also the directions the
// dome's colours are computed for.
#include "render/CSphereMesh.h"

inline CSphereMesh SkyDomeMesh() {
  CSphereMesh sphere;
  sphere.SetRadius(500.0f);
  sphere.SetTessellation(64, 64, 0, 33);
  return sphere;
}
