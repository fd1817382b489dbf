#pragma once
// One convex solid of a collision file: the planes that bound it, which of them may make
// contacts, and its box.
#include <vector>

#include "core/CBoundingBox.h"
#include "physics/CollisionPlane.h"

struct ConvexPrimitive {
  std::vector<CollisionPlane> planes;
  std::vector<bool> flags;  // one per plane
  CBoundingBox box;
};
