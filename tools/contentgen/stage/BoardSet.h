#pragma once
// The board and its figures set on an engine stage as the game sets them: the board's fixed
// geometry, each side's models, White facing +z and Black turned to face it.
#include <array>
#include <string>

#include "stage/EngineStage.h"

namespace contentgen {

// The middle of a square on the board's top: 64 squares of 100 units at x -800..0, z 0..800,
// a1 at x -800..-700, z 0..100. Files and ranks count from 0.
Vec3 SquareCentre(int file, int rank);

// The piece placement field of a FEN record.
extern const char kStartPosition[];

// The figures standing on the board, by square (rank * 8 + file); null where it is empty.
using PlacedFigures = std::array<CTemplateObject*, 64>;

// Places the figures of a FEN placement field; false when the field is malformed or a figure's
// model is missing.
bool PlacePosition(EngineStage& stage, const std::string& placement, PlacedFigures& figures);

// The sands arena, its backdrop, its sky and the board; false when one of them is missing.
bool PlaceArena(EngineStage& stage);

}  // namespace contentgen
