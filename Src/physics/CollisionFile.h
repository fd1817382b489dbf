#pragma once
// Reads .col collision files for both of their readers.
#include <string>
#include <vector>

#include "physics/ConvexPrimitive.h"

enum class CollisionFileRead { kRead, kMissing, kDamaged };

// Appends the file's primitives, in its model frame. A damaged file (a count or a size that the
// file cannot hold, a number that is none or lies beyond 10 km) appends nothing and is logged once.
CollisionFileRead ReadCollisionFile(const std::string& path, std::vector<ConvexPrimitive>& primitives);
