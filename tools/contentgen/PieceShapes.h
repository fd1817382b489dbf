#pragma once
// The six chess figures as silhouettes on a 32-unit grid, standing on y = 29.5: the icons draw
// them at that size, the pictures larger.
#include "Image.h"

namespace contentgen {

Distance PawnShape();
Distance RookShape();
Distance KnightShape();
Distance BishopShape();
Distance QueenShape();
Distance KingShape();

// The shape scaled by `scale` with its grid origin moved to (x, y).
Distance Scaled(Distance shape, float scale, float x, float y);

}  // namespace contentgen
