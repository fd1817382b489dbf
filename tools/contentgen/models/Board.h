#pragma once
// The chess board where the board object expects it: 64 squares of 100 units over x -800..0
// and z 0..800 with their top at y = 0 (a1, at x -800..-700 and z 0..100, dark), inside a
// raised frame on a plinth. Real geometry, so that clicks and the camera's ray find it.
#include "Image.h"
#include "mesh/Mesh.h"

namespace contentgen {

struct BoardModel {
  Mesh mesh;
  Image texture{1, 1};
};

BoardModel BuildBoard();

// Square centres and edges, for the tests and the pictures.
constexpr float kBoardSquare = 100, kBoardLeft = -800, kBoardNear = 0;

}  // namespace contentgen
