#pragma once
// The pawn structure of a position, analysed once per pawn configuration and cached by the pawn
// half of the hash key, and the endgame knowledge built on pawns.
#include <cstdint>

#include "chess/CChessPosition.h"

namespace chess {

struct CPawnRecord {
  void Analyse(const CChessPosition& position);

  uint32_t key = 0;  // the high word of the hash key; 0 marks an empty record
  // Per file with a sentinel on each side (index 1..8 = a..h): the row of the rearmost pawn,
  // 0 for a file without white pawns, 7 for a file without black pawns.
  uint8_t whiteRear[10] = {};
  uint8_t blackRear[10] = {};
  Bitboard whitePassed, blackPassed;
  Bitboard whiteDoubled, blackDoubled;
  Bitboard whiteIsolated, blackIsolated;
  Bitboard whiteBackward, blackBackward;
  Bitboard whitePawnAttacks, blackPawnAttacks;
  Bitboard blackOutposts, whiteOutposts;
  Bitboard noWhitePawnFiles, noBlackPawnFiles;
  uint8_t whiteOnColour[2] = {};  // pawns on light, on dark squares
  uint8_t blackOnColour[2] = {};
  int16_t pawnScore = 0;  // white's view
};

// The cached record of the position's pawns, analysed again when another structure took its slot.
const CPawnRecord& FetchPawnRecord(const CChessPosition& position);

int ShelterFileWhite(int file, const CPawnRecord& record);
int ShelterFileBlack(int file, const CPawnRecord& record);
int KingShelterWhite(const CChessPosition& position, Square king, const CPawnRecord& record);
int KingShelterBlack(const CChessPosition& position, Square king, const CPawnRecord& record);

// Moves to promote of the fastest passed pawn the defending king cannot catch; 0 for none.
int PawnRaceWhite(const CChessPosition& position, const CPawnRecord& record);
int PawnRaceBlack(const CChessPosition& position, const CPawnRecord& record);

// A single pawn and two kings, from the side to move's view.
int EvaluateKpk(const CChessPosition& position);
// Bishop and rook pawn against a king in the corner the bishop cannot drive it from.
bool IsDrawishMaterial(const CChessPosition& position);

}  // namespace chess
