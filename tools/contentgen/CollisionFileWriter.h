#pragma once
// Writes .col collision files from the records the engine's two readers use.
#include <string>
#include <vector>

#include "physics/ConvexPrimitive.h"

namespace contentgen {

// The file's bytes; throws when a primitive's flags do not match its planes.
std::string EncodeCollisionFile(const std::vector<ConvexPrimitive>& primitives);
// A box as a primitive: its six faces with their normals pointing in, each one able to make contacts.
ConvexPrimitive BoxPrimitive(const CBoundingBox& box);

}  // namespace contentgen
