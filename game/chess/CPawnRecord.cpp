#include "chess/CPawnRecord.h"

#include <cstdlib>

#include "chess/Bitboard.h"
#include "chess/CTransTable.h"
#include "chess/PieceSquareTables.h"

namespace chess {
namespace {

constexpr uint32_t highWord(uint64_t key) { return static_cast<uint32_t>(key >> 32); }

int squareColour(Square s) { return (RowOf(s) + FileOf(s)) % 2; }  // 0 light, 1 dark

constexpr Bitboard Squares(std::initializer_list<Square> squares) {
  Bitboard set;
  for (Square s : squares) set |= Bitboard{1ull << s};
  return set;
}

constexpr Bitboard kBlackOutpostCandidates = Squares({11, 12, 18, 19, 20, 21, 25, 26, 27, 28, 29, 30, 34, 35, 36, 37});
constexpr Bitboard kWhiteOutpostCandidates = Squares({26, 27, 28, 29, 33, 34, 35, 36, 37, 38, 42, 43, 44, 45, 51, 52});

}  // namespace

void CPawnRecord::Analyse(const CChessPosition& position) {
  *this = CPawnRecord{};
  for (uint8_t& row : blackRear) row = 7;
  key = highWord(position.hashKey);
  const Bitboard white = position.pieces[kWhite][kPawn], black = position.pieces[kBlack][kPawn];

  for (Bitboard pawns = white; pawns;) {
    Square s = PopLowestBit(pawns);
    pawnScore += PieceSquareValue(kPawnTable, kWhite, s);
    uint8_t& rear = whiteRear[FileOf(s) + 1];
    if (RowOf(s) > rear) rear = static_cast<uint8_t>(RowOf(s));
    ++whiteOnColour[squareColour(s)];
    whitePawnAttacks |= pawnAttacks[kWhite][s];
  }
  for (Bitboard pawns = black; pawns;) {
    Square s = PopLowestBit(pawns);
    pawnScore -= PieceSquareValue(kPawnTable, kBlack, s);
    uint8_t& rear = blackRear[FileOf(s) + 1];
    if (RowOf(s) < rear) rear = static_cast<uint8_t>(RowOf(s));
    ++blackOnColour[squareColour(s)];
    blackPawnAttacks |= pawnAttacks[kBlack][s];
  }

  for (Bitboard pawns = white; pawns;) {
    Square s = PopLowestBit(pawns);
    const int t = RowOf(s), f = FileOf(s) + 1;
    if (t != whiteRear[f]) {
      whiteDoubled |= setMask[s];
      pawnScore -= 8;
    }
    if (whiteRear[f - 1] == 0 && whiteRear[f + 1] == 0) {
      whiteIsolated |= setMask[s];
      pawnScore -= 3;
    } else if (whiteRear[f - 1] < t && whiteRear[f + 1] < t) {
      whiteBackward |= setMask[s];
      pawnScore -= 5;
    }
    if (blackRear[f - 1] >= t && blackRear[f] >= t && blackRear[f + 1] >= t) whitePassed |= setMask[s];
  }
  for (Bitboard pawns = black; pawns;) {
    Square s = PopLowestBit(pawns);
    const int u = RowOf(s), f = FileOf(s) + 1;
    if (u != blackRear[f]) {
      blackDoubled |= setMask[s];
      pawnScore += 8;
    }
    if (blackRear[f - 1] == 7 && blackRear[f + 1] == 7) {
      blackIsolated |= setMask[s];
      pawnScore += 3;
    } else if (blackRear[f - 1] > u && blackRear[f + 1] > u) {
      blackBackward |= setMask[s];
      pawnScore += 5;
    }
    if (whiteRear[f - 1] <= u && whiteRear[f] <= u && whiteRear[f + 1] <= u) blackPassed |= setMask[s];
  }

  // Squares no enemy pawn can ever attack, held by one of ours.
  for (Bitboard squares = kBlackOutpostCandidates & blackPawnAttacks & ~position.occupied[kWhite]; squares;) {
    Square s = PopLowestBit(squares);
    if (adjacentSouthSpan[s] & white) continue;
    blackOutposts |= setMask[s];
    pawnScore -= 5;
  }
  for (Bitboard squares = kWhiteOutpostCandidates & whitePawnAttacks & ~position.occupied[kBlack]; squares;) {
    Square s = PopLowestBit(squares);
    if (adjacentNorthSpan[s] & black) continue;
    whiteOutposts |= setMask[s];
    pawnScore += 5;
  }

  for (int file = 0; file < 8; ++file) {
    if (whiteRear[file + 1] == 0) noWhitePawnFiles |= fileMask[file];
    if (blackRear[file + 1] == 7) noBlackPawnFiles |= fileMask[file];
  }

  constexpr Bitboard kUpperHalf{0xFFFFFFFFull}, kLowerHalf{0xFFFFFFFF00000000ull};
  pawnScore += 10 * PopCount(whitePassed & kUpperHalf & whitePawnAttacks);
  pawnScore -= 10 * PopCount(blackPassed & kLowerHalf & blackPawnAttacks);
}

const CPawnRecord& FetchPawnRecord(const CChessPosition& position) {
  const uint32_t pawnKey = highWord(position.hashKey);
  CPawnRecord& record = transTable.pawnCache[CTransTable::PawnIndex(position.hashKey)];
  if (pawnKey == 0 || record.key != pawnKey) record.Analyse(position);
  return record;
}

namespace {

// A file's shelter by the row of the king's own rearmost pawn on it, and by the enemy's.
constexpr int kWhiteOwnShelter[8] = {-25, -20, -20, -20, -20, -10, 0, -20};
constexpr int kWhiteEnemyShelter[8] = {0, 0, 0, 0, -5, -10, 0, -15};
constexpr int kBlackOwnShelter[8] = {-20, 0, -10, -20, -20, -20, -20, -25};
constexpr int kBlackEnemyShelter[8] = {-15, 0, -10, -5, 0, 0, 0, 0};

}  // namespace

int ShelterFileWhite(int file, const CPawnRecord& record) {
  return kWhiteOwnShelter[record.whiteRear[file + 1]] + kWhiteEnemyShelter[record.blackRear[file + 1]];
}

int ShelterFileBlack(int file, const CPawnRecord& record) {
  return kBlackOwnShelter[record.blackRear[file + 1]] + kBlackEnemyShelter[record.whiteRear[file + 1]];
}

namespace {

// Shelter of a king on its own colour's files: the three files of a wing, or open central files.
template <int (*ShelterFile)(int, const CPawnRecord&)>
int kingShelter(Square king, const CPawnRecord& record, bool fianchettoCovered) {
  const int file = FileOf(king);
  if (file <= 2) return ShelterFile(0, record) + ShelterFile(1, record) + ShelterFile(2, record);
  if (file >= 5) return ShelterFile(5, record) / 2 + ShelterFile(6, record) + ShelterFile(7, record) +
                        (fianchettoCovered ? 0 : -10);
  int score = 0;
  for (int f = 2; f <= 5; ++f)
    if (record.whiteRear[f + 1] == 0 && record.blackRear[f + 1] == 7) score -= 10;
  return score;
}

// The pawn in front of the king's corner, or a bishop on one of the squares around it.
bool FianchettoCovered(const CChessPosition& position, int colour, Square pawn, Bitboard bishopSquares) {
  return position.pieces[colour][kPawn].Has(pawn) || (position.pieces[colour][kBishop] & bishopSquares);
}

}  // namespace

int KingShelterWhite(const CChessPosition& position, Square king, const CPawnRecord& record) {
  constexpr Bitboard kBishopSquares = Squares({61, 54, 63, 45, 47});
  const bool covered = FianchettoCovered(position, kWhite, 54, kBishopSquares);
  return kingShelter<ShelterFileWhite>(king, record, covered);
}

int KingShelterBlack(const CChessPosition& position, Square king, const CPawnRecord& record) {
  constexpr Bitboard kBishopSquares = Squares({5, 14, 7, 21, 23});
  const bool covered = FianchettoCovered(position, kBlack, 14, kBishopSquares);
  return kingShelter<ShelterFileBlack>(king, record, covered);
}

int PawnRaceWhite(const CChessPosition& position, const CPawnRecord& record) {
  int fastest = 0;
  for (Bitboard passers = record.whitePassed; passers;) {
    Square p = PopLowestBit(passers);
    // With black to move the king gets a tempo: it needs to catch the pawn a row further back.
    Square region = position.sideToMove == kBlack ? p + 8 : p;
    if (region > 63 || pawnSquare[kWhite][region].Has(position.kingSquare[kBlack])) continue;
    int distance = RowOf(p) + PopCount(northSpan[p] & position.occupied[kWhite]);
    if (fastest == 0 || distance < fastest) fastest = distance;
  }
  return fastest;
}

int PawnRaceBlack(const CChessPosition& position, const CPawnRecord& record) {
  int fastest = 0;
  for (Bitboard passers = record.blackPassed; passers;) {
    Square p = PopLowestBit(passers);
    Square region = position.sideToMove == kWhite ? p - 8 : p;
    if (region < 0 || pawnSquare[kBlack][region].Has(position.kingSquare[kWhite])) continue;
    int distance = 7 - RowOf(p) + PopCount(southSpan[p] & position.occupied[kBlack]);
    if (fastest == 0 || distance < fastest) fastest = distance;
  }
  return fastest;
}

namespace {

// The king-and-pawn rules for the side with the pawn, in that side's view: rows are counted
// from its promotion rank, so the same code serves both colours on a mirrored board.
struct KpkView {
  Square pawn, attacker, defender;  // mirrored so that the pawn runs towards row 0
  bool attackerToMove;
};

int kpkResult(const KpkView& v, int d, int win, Bitboard pawnRegion) {
  if (!pawnRegion.Has(v.defender)) return win;
  if (FileOf(v.pawn) == 0 || FileOf(v.pawn) == 7) {
    if (FileOf(v.defender) == FileOf(v.pawn)) return v.defender < v.pawn ? 0 : d;
  }
  int result = d;
  if (v.defender == v.pawn - 8 && RowOf(v.pawn) != 1) result = 0;
  const bool attackerInFront = RowOf(v.attacker) < RowOf(v.pawn);
  if ((RowOf(v.attacker) == 1 || RowOf(v.attacker) == 2) && attackerInFront &&
      SquareDistance(v.attacker, v.pawn) <= SquareDistance(v.defender, v.pawn))
    result = win;
  if (v.defender == v.attacker - 16) {
    if (!v.attackerToMove && attackerInFront) return win;
    if (v.attackerToMove && !attackerInFront) result = 0;
  }
  return result;
}

}  // namespace

int EvaluateKpk(const CChessPosition& position) {
  const bool whitePawn = position.pieces[kWhite][kPawn] != Bitboard{};
  const int pawnColour = whitePawn ? kWhite : kBlack;
  const Square pawn = LowestBitIndex(position.pieces[pawnColour][kPawn]);
  const int flip = whitePawn ? 0 : 56;  // mirror black's pawn onto white's board
  KpkView view{pawn ^ flip, position.kingSquare[pawnColour] ^ flip, position.kingSquare[1 - pawnColour] ^ flip,
               position.sideToMove == pawnColour};
  const int row = RowOf(pawn);
  int white;
  if (whitePawn)
    white = kpkResult(view, 107 - row, 107 - row + 300, pawnSquare[kWhite][pawn]);
  else
    white = -kpkResult(view, 100 + row, 400 + row, pawnSquare[kWhite][view.pawn]);
  return position.sideToMove == kWhite ? white : -white;
}

bool IsDrawishMaterial(const CChessPosition& position) {
  const Bitboard wp = position.pieces[kWhite][kPawn], bp = position.pieces[kBlack][kPawn];
  const Bitboard wb = position.pieces[kWhite][kBishop], bb = position.pieces[kBlack][kBishop];
  const Square wk = position.kingSquare[kWhite], bk = position.kingSquare[kBlack];
  auto in = [](Square k, std::initializer_list<Square> squares) {
    for (Square s : squares)
      if (k == s) return true;
    return false;
  };
  return ((wp & fileMask[0]) && (wb & kDarkSquares) && in(bk, {0, 1, 8, 9})) ||
         ((wp & fileMask[7]) && (wb & kLightSquares) && in(bk, {6, 7, 14, 15})) ||
         ((bp & fileMask[0]) && (bb & kLightSquares) && in(wk, {56, 57, 48, 49})) ||
         ((bp & fileMask[7]) && (bb & kDarkSquares) && in(wk, {62, 63, 54, 55}));
}

}  // namespace chess
