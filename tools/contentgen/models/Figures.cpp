/*
 * Pairs each chess figure's model name with the function that builds it; listing them builds
 * nothing, and the table is made once, on first use.
 */
#include "models/Figures.h"

namespace contentgen {

const std::vector<FigureKind>& FigureKinds() {
  static const std::vector<FigureKind> kinds = {
      {"pawn", BuildPawn},   {"skeleton", BuildSkeleton}, {"dwarf", BuildDwarf},   {"golem", BuildGolem},
      {"pegasus", BuildPegasus}, {"werewolf", BuildWerewolf}, {"elf", BuildElf}, {"vampire", BuildVampire},
      {"queen", BuildQueen}, {"witch", BuildWitch},       {"king", BuildKing},     {"necromancer", BuildNecromancer},
  };
  return kinds;
}

}  // namespace contentgen
