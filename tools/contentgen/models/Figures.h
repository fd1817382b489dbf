#pragma once
// The twelve chess figures, White's and Black's of each kind: distinct silhouettes that read
// from across the board, White in ivory, blue and gold, Black in black, crimson, purple and
// sickly green. Each stands in a 100-unit square on y = 0, facing +z.
#include <vector>

#include "models/Figure.h"

namespace contentgen {

struct FigureKind {
  const char* model;  // the model name, which is also its script prefix
  Figure (*build)();
};

// In the model table's order: pawn, skeleton, dwarf, golem, pegasus, werewolf, elf, vampire,
// queen, witch, king, necromancer.
const std::vector<FigureKind>& FigureKinds();

Figure BuildPawn();
Figure BuildSkeleton();
Figure BuildDwarf();
Figure BuildGolem();
Figure BuildPegasus();
Figure BuildWerewolf();
Figure BuildElf();
Figure BuildVampire();
Figure BuildQueen();
Figure BuildWitch();
Figure BuildKing();
Figure BuildNecromancer();

constexpr int kFigureAtlasSize = 512;
// The parts are modelled a little small; this brings them to a size that fills a square.
constexpr float kFigureScale = 1.2f;

}  // namespace contentgen
