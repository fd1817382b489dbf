/*
 * Fills the geometry tables, mostly by walking nextSquare from each square until it gives -1.
 * Square 0 is file 0 on rank 8, and a step north lowers the index by 8. fillAttackTables clears
 * the pair table, then builds leaper, line and pawn masks square by square, and the slider tables
 * last. The arrays are shared globals, so InitAttackTables must have returned before anything
 * reads them.
 */
#include "chess/Bitboard.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "chess/SliderAttacks.h"

namespace chess {

Bitboard setMask[64];
Bitboard clearMask[64];
Bitboard knightAttacks[64];
Bitboard kingAttacks[64];
Bitboard bishopLines[64];
Bitboard rookLines[64];
Bitboard queenLines[64];
Bitboard between[64][64];
Bitboard rays[kDirectionCount][64];
Bitboard northSpan[64];
Bitboard southSpan[64];
Bitboard adjacentNorthSpan[64];
Bitboard adjacentSouthSpan[64];
Bitboard pawnAttacks[2][64];
Bitboard pawnSquare[2][64];
Bitboard fileMask[8];

namespace {

constexpr Bitboard bit(Square s) { return Bitboard{1ull << s}; }

// Every square reached from s by repeating one step of (file, row).
Bitboard Ray(Square s, int direction) {
  Bitboard ray;
  for (int t = nextSquare[direction][s]; t >= 0; t = nextSquare[direction][t]) ray |= bit(t);
  return ray;
}

Bitboard leaps(Square s, const int (*steps)[2], int count) {
  Bitboard set;
  for (int i = 0; i < count; ++i) {
    // File and row are tested apart, so a step off the last file is dropped and does not wrap to
    // the next row.
    int file = FileOf(s) + steps[i][0], row = RowOf(s) + steps[i][1];
    if (file >= 0 && file < 8 && row >= 0 && row < 8) set |= bit(MakeSquare(file, row));
  }
  return set;
}

void initLines(Square s) {
  for (int d = 0; d < kDirectionCount; ++d) rays[d][s] = Ray(s, d);
  bishopLines[s] = rookLines[s] = Bitboard{};
  // Both loops rely on the order of Direction: the four straight directions first, then the four
  // diagonals.
  for (int d = kNorth; d <= kEast; ++d) rookLines[s] |= rays[d][s];
  for (int d = kNorthEast; d <= kSouthWest; ++d) bishopLines[s] |= rays[d][s];
  queenLines[s] = rookLines[s] | bishopLines[s];
  for (int d = 0; d < kDirectionCount; ++d) {
    Bitboard passed;
    for (int t = nextSquare[d][s]; t >= 0; t = nextSquare[d][t]) {
      // Stored before t joins the set, so both ends stay out: going east from 0, between[0][1] is
      // empty and between[0][3] holds 1 and 2.
      between[s][t] = passed;
      passed |= bit(t);
    }
  }
}

void initPawnMasks(Square s) {
  int file = FileOf(s), row = RowOf(s);
  northSpan[s] = Ray(s, kNorth);
  southSpan[s] = Ray(s, kSouth);
  adjacentNorthSpan[s] = adjacentSouthSpan[s] = Bitboard{};
  for (int side : {kWest, kEast}) {
    int neighbour = nextSquare[side][s];
    if (neighbour < 0) continue;
    // Ray leaves out its start, so the square beside s is in neither span.
    adjacentNorthSpan[s] |= Ray(neighbour, kNorth);
    adjacentSouthSpan[s] |= Ray(neighbour, kSouth);
  }
  pawnAttacks[kWhite][s] = pawnAttacks[kBlack][s] = Bitboard{};
  for (int d : {kNorthEast, kNorthWest})
    if (nextSquare[d][s] >= 0) pawnAttacks[kWhite][s] |= bit(nextSquare[d][s]);
  for (int d : {kSouthEast, kSouthWest})
    if (nextSquare[d][s] >= 0) pawnAttacks[kBlack][s] |= bit(nextSquare[d][s]);

  // The double step from the second rank makes that pawn as fast as one a rank further.
  int whiteRowLimit = row == 6 ? 5 : row;
  int blackRowLimit = row == 1 ? 2 : row;
  pawnSquare[kWhite][s] = pawnSquare[kBlack][s] = Bitboard{};
  // White promotes on row 0, so a pawn on row 3, file 4 has three steps to go and gets rows 0 to
  // 3, files 1 to 7. Black has 7 - row steps instead.
  for (Square t = 0; t < 64; ++t) {
    int fileGap = std::abs(FileOf(t) - file);
    if (RowOf(t) <= whiteRowLimit && fileGap <= row) pawnSquare[kWhite][s] |= bit(t);
    if (RowOf(t) >= blackRowLimit && fileGap <= 7 - row) pawnSquare[kBlack][s] |= bit(t);
  }
}

void fillAttackTables() {
  static constexpr int kKnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2},
                                             {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  static constexpr int kKingSteps[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1},
                                           {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
  for (Square s = 0; s < 64; ++s) {
    setMask[s] = bit(s);
    clearMask[s] = ~bit(s);
    for (Square t = 0; t < 64; ++t) between[s][t] = Bitboard{};
  }
  for (Square s = 0; s < 64; ++s) {
    knightAttacks[s] = leaps(s, kKnightSteps, 8);
    kingAttacks[s] = leaps(s, kKingSteps, 8);
    initLines(s);
    initPawnMasks(s);
  }
  // Ray excludes the top square, so it is added separately.
  for (int file = 0; file < 8; ++file) fileMask[file] = bit(file) | Ray(file, kSouth);
  InitSliderAttacks();
}

}  // namespace

// Once a process: a saved game may be checked before any board starts the engine, and a later
// start must not rewrite the tables under a running search.
void InitAttackTables() {
  static std::once_flag once;
  // A caller arriving during the fill waits for it to finish.
  std::call_once(once, fillAttackTables);
}

}  // namespace chess
