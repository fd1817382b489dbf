// Move generation and attack tests of CChessPosition.
#include "chess/Bitboard.h"
#include "chess/CChessPosition.h"
#include "chess/SliderAttacks.h"

namespace chess {
namespace {

// A pawn on a back rank (only in an invalid loaded position) has nowhere to go.
constexpr Bitboard kPawnRows{0x00FFFFFFFFFFFF00ull};

constexpr int kPromotionOrder[4] = {kQueen, kRook, kBishop, kKnight};

int Forward(int colour) { return colour == kWhite ? -8 : 8; }
int SeventhRow(int colour) { return colour == kWhite ? 1 : 6; }
int SecondRow(int colour) { return colour == kWhite ? 6 : 1; }
// The capture steps towards the h-file and towards the a-file.
int TowardsH(int colour) { return colour == kWhite ? -7 : 9; }
int TowardsA(int colour) { return colour == kWhite ? -9 : 7; }

constexpr Bitboard kFileA{0x0101010101010101ull}, kFileH{0x8080808080808080ull};

// The squares from which a pawn of the colour attacks a square of the set.
Bitboard PawnsAttacking(int colour, Bitboard targets) {
  const uint64_t notA = (targets & ~kFileA).bits, notH = (targets & ~kFileH).bits;
  return Bitboard{colour == kWhite ? notA << 7 | notH << 9 : notA >> 9 | notH >> 7};
}

// North, west, north-east and north-west lead to lower square numbers.
constexpr bool RunsDownwards(int direction) {
  return direction == kNorth || direction == kWest || direction == kNorthEast || direction == kNorthWest;
}

void AddMove(MoveList& list, Square from, Square to, MoveWord flags = 0) {
  list.push_back({0, MakeMoveWord(from, to, flags)});
}

void AddTargets(MoveList& list, Square from, Bitboard targets, MoveWord flags) {
  while (targets) AddMove(list, from, PopLowestBit(targets), flags);
}

// The moves of knights or kings: each piece's leaps onto the targets.
void AddLeaps(MoveList& list, Bitboard pieces, const Bitboard (&leaps)[64], Bitboard targets, MoveWord flags) {
  while (pieces) {
    Square from = PopLowestBit(pieces);
    AddTargets(list, from, leaps[from] & targets, flags);
  }
}

void AddLeaperCaptures(MoveList& list, Bitboard pieces, const Bitboard (&leaps)[64], Bitboard targets) {
  AddLeaps(list, pieces, leaps, targets, kCaptureFlag);
}

void AddLeaperMoves(MoveList& list, Bitboard pieces, const Bitboard (&leaps)[64], Bitboard targets) {
  AddLeaps(list, pieces, leaps, targets, 0);
}

// One line of a slider's quiet moves, outwards from the piece.
template <int direction>
void AddLine(MoveList& list, Square from, Bitboard reached) {
  Bitboard line = reached & rays[direction][from];
  if constexpr (RunsDownwards(direction))
    while (line) AddMove(list, from, PopHighestBit(line));
  else
    while (line) AddMove(list, from, PopLowestBit(line));
}

// The quiet moves of bishops, rooks or queens: line by line in direction order with the full
// mask, otherwise the reached squares of the mask in ascending order.
template <int kind>
void AddSliderMoves(MoveList& list, Bitboard pieces, Bitboard occupied, Bitboard mask) {
  while (pieces) {
    Square from = PopLowestBit(pieces);
    const Bitboard reached = SliderAttacks(kind, from, occupied) & ~occupied;
    if (mask != kFullMask) {
      AddTargets(list, from, reached & mask, 0);
      continue;
    }
    if constexpr (kind != kBishop) {
      AddLine<kNorth>(list, from, reached);
      AddLine<kSouth>(list, from, reached);
      AddLine<kWest>(list, from, reached);
      AddLine<kEast>(list, from, reached);
    }
    if constexpr (kind != kRook) {
      AddLine<kNorthEast>(list, from, reached);
      AddLine<kNorthWest>(list, from, reached);
      AddLine<kSouthEast>(list, from, reached);
      AddLine<kSouthWest>(list, from, reached);
    }
  }
}

// The captures of bishops, rooks or queens; a piece with no target on its lines needs no look-up.
template <int kind>
void AddSliderCaptures(MoveList& list, Bitboard pieces, Bitboard targets, Bitboard occupied) {
  const Bitboard(&lines)[64] = kind == kBishop ? bishopLines : kind == kRook ? rookLines : queenLines;
  while (pieces) {
    Square from = PopLowestBit(pieces);
    if (lines[from] & targets) AddTargets(list, from, SliderAttacks(kind, from, occupied) & targets, kCaptureFlag);
  }
}

}  // namespace

bool CChessPosition::SliderAttacksSquare(int kind, Square square, int side, Bitboard& mask) const {
  const Bitboard attackers = pieces[side][kind] & SliderAttacks(kind, square, allOccupied);
  if (!attackers) return false;
  const Square from = LowestBitIndex(attackers);
  mask = setMask[from] | between[square][from];
  return true;
}

bool CChessPosition::QueenAttacksSquare(Square square, int side, Bitboard& mask) const {
  return SliderAttacksSquare(kQueen, square, side, mask);
}

bool CChessPosition::RookAttacksSquare(Square square, int side, Bitboard& mask) const {
  return SliderAttacksSquare(kRook, square, side, mask);
}

bool CChessPosition::BishopAttacksSquare(Square square, int side, Bitboard& mask) const {
  return SliderAttacksSquare(kBishop, square, side, mask);
}

bool CChessPosition::KnightAttacksSquare(Square square, int side, Bitboard& mask) const {
  Bitboard knights = pieces[side][kKnight] & knightAttacks[square];
  if (knights) mask = knights;
  return static_cast<bool>(knights);
}

bool CChessPosition::PawnAttacksSquare(Square square, int side, Bitboard& mask) const {
  // A pawn of `side` attacks the square from where an enemy pawn on the square would attack.
  Bitboard pawns = pieces[side][kPawn] & pawnAttacks[1 - side][square];
  if (pawns) mask = pawns;
  return static_cast<bool>(pawns);
}

bool CChessPosition::KingAttacksSquare(Square square, int side, Bitboard& mask) const {
  if (!(pieces[side][kKing] & kingAttacks[square])) return false;
  mask = pieces[side][kKing];
  return true;
}

bool CChessPosition::IsSquareAttacked(Square square, int side, Bitboard& mask) const {
  mask = kFullMask;
  // Most squares asked about are not attacked: one test of all attackers at once says so.
  if (!IsAttackedOn(square, side, allOccupied)) return false;
  return QueenAttacksSquare(square, side, mask) || RookAttacksSquare(square, side, mask) ||
         BishopAttacksSquare(square, side, mask) || KnightAttacksSquare(square, side, mask) ||
         PawnAttacksSquare(square, side, mask) || KingAttacksSquare(square, side, mask);
}

bool CChessPosition::IsAttackedOn(Square square, int side, Bitboard occupancy, Bitboard removed) const {
  const Bitboard* own = pieces[side];
  const Bitboard kept = ~removed;
  const Bitboard leapers =
      (knightAttacks[square] & own[kKnight]) | (pawnAttacks[1 - side][square] & own[kPawn]) | (kingAttacks[square] & own[kKing]);
  if (leapers & kept) return true;
  if (BishopAttacks(square, occupancy) & (own[kBishop] | own[kQueen]) & kept) return true;
  return static_cast<bool>(RookAttacks(square, occupancy) & (own[kRook] | own[kQueen]) & kept);
}

void CChessPosition::GenerateCaptures(MoveList& list, Bitboard mask) const {
  // The per-kind generators' work in one pass, in their order.
  const Bitboard* own = pieces[sideToMove];
  const Bitboard enemy = occupied[1 - sideToMove], targets = enemy & mask;
  GeneratePawnCaptures(list, mask);
  AddLeaperCaptures(list, own[kKnight], knightAttacks, targets);
  AddSliderCaptures<kBishop>(list, own[kBishop], targets, allOccupied);
  AddSliderCaptures<kRook>(list, own[kRook], targets, allOccupied);
  AddSliderCaptures<kQueen>(list, own[kQueen], targets, allOccupied);
  AddLeaperCaptures(list, own[kKing], kingAttacks, enemy);
}

void CChessPosition::GenerateQuietMoves(MoveList& list, Bitboard mask) const {
  // The per-kind generators' work in one pass, in their order.
  const Bitboard* own = pieces[sideToMove];
  GenerateKingMoves(list);
  AddSliderMoves<kQueen>(list, own[kQueen], allOccupied, mask);
  AddSliderMoves<kRook>(list, own[kRook], allOccupied, mask);
  AddSliderMoves<kBishop>(list, own[kBishop], allOccupied, mask);
  AddLeaperMoves(list, own[kKnight], knightAttacks, ~allOccupied & mask);
  GeneratePawnMoves(list, mask);
}

void CChessPosition::AppendPromotions(MoveList& list, Square from, Square to, MoveWord flags) const {
  for (int kind : kPromotionOrder) AddMove(list, from, to, flags | static_cast<MoveWord>(kind) << 16);
}

void CChessPosition::GeneratePawnCaptures(MoveList& list, Bitboard mask) const {
  const int s = sideToMove;
  const Bitboard enemy = occupied[1 - s];
  // Only the pawns with a victim in reach and those about to promote have anything to do.
  Bitboard pawns = pieces[s][kPawn] & kPawnRows & (PawnsAttacking(s, enemy) | Bitboard{0xFFull << 8 * SeventhRow(s)});
  while (pawns) {
    Square from = PopLowestBit(pawns);
    bool seventh = RowOf(from) == SeventhRow(s);
    Square push = from + Forward(s);
    if (mask != kFullMask && !(pawnAttacks[s][from] & mask) && !(seventh && mask.Has(push))) continue;
    if (seventh && board[push] == kEmpty) AppendPromotions(list, from, push, 0);
    for (int step : {TowardsH(s), TowardsA(s)}) {
      bool offBoard = step == TowardsH(s) ? FileOf(from) == 7 : FileOf(from) == 0;
      if (offBoard || !enemy.Has(from + step)) continue;
      if (seventh)
        AppendPromotions(list, from, from + step, kCaptureFlag);
      else
        AddMove(list, from, from + step, kCaptureFlag);
    }
  }
  if (epSquare == kNoSquare) return;
  // The capturing pawn stands one row behind the target, on a neighbouring file.
  struct Origin {
    int offset;
    int blockedFile;  // no origin on that side when the target is on this file
  };
  static constexpr Origin kWhiteOrigins[2] = {{9, 7}, {7, 0}};
  static constexpr Origin kBlackOrigins[2] = {{-9, 0}, {-7, 7}};
  const Square ep = epSquare;
  for (const Origin& origin : s == kWhite ? kWhiteOrigins : kBlackOrigins) {
    Square from = ep + origin.offset;
    if (FileOf(ep) != origin.blockedFile && from >= 0 && from < 64 && pieces[s][kPawn].Has(from))
      AddMove(list, from, ep, kEnPassantFlag);
  }
}

void CChessPosition::GenerateKnightCaptures(MoveList& list, Bitboard mask) const {
  AddLeaperCaptures(list, pieces[sideToMove][kKnight], knightAttacks, occupied[1 - sideToMove] & mask);
}

void CChessPosition::GenerateBishopCaptures(MoveList& list, Bitboard mask) const {
  AddSliderCaptures<kBishop>(list, pieces[sideToMove][kBishop], occupied[1 - sideToMove] & mask, allOccupied);
}

void CChessPosition::GenerateRookCaptures(MoveList& list, Bitboard mask) const {
  AddSliderCaptures<kRook>(list, pieces[sideToMove][kRook], occupied[1 - sideToMove] & mask, allOccupied);
}

void CChessPosition::GenerateQueenCaptures(MoveList& list, Bitboard mask) const {
  AddSliderCaptures<kQueen>(list, pieces[sideToMove][kQueen], occupied[1 - sideToMove] & mask, allOccupied);
}

void CChessPosition::GenerateKingCaptures(MoveList& list) const {
  AddLeaperCaptures(list, pieces[sideToMove][kKing], kingAttacks, occupied[1 - sideToMove]);
}

void CChessPosition::GenerateKingMoves(MoveList& list) const {
  AddLeaperMoves(list, pieces[sideToMove][kKing], kingAttacks, ~allOccupied);
  GenerateCastling(list);
}

void CChessPosition::GenerateCastling(MoveList& list) const {
  // Only the rook's presence and the empty squares are tested; attacks are the legality test's.
  struct Castle {
    uint8_t right;
    Square rook;
    Bitboard empty;  // the squares between king and rook
    MoveWord word;
  };
  static constexpr Castle kWhiteCastles[2] = {{kWhiteKingSide, 63, Bitboard{0x6000000000000000ull}, kWhiteKingCastle},
                                              {kWhiteQueenSide, 56, Bitboard{0x0E00000000000000ull}, kWhiteQueenCastle}};
  static constexpr Castle kBlackCastles[2] = {{kBlackKingSide, 7, Bitboard{0x60ull}, kBlackKingCastle},
                                              {kBlackQueenSide, 0, Bitboard{0x0Eull}, kBlackQueenCastle}};
  const int s = sideToMove;
  if (!(castling & (s == kWhite ? kWhiteKingSide | kWhiteQueenSide : kBlackKingSide | kBlackQueenSide))) return;
  if (board[s == kWhite ? 60 : 4] != MakePiece(kKing, s)) return;
  for (const Castle& castle : s == kWhite ? kWhiteCastles : kBlackCastles)
    if ((castling & castle.right) && board[castle.rook] == MakePiece(kRook, s) && !(allOccupied & castle.empty))
      list.push_back({0, castle.word});
}

void CChessPosition::GenerateQueenMoves(MoveList& list, Bitboard mask) const {
  AddSliderMoves<kQueen>(list, pieces[sideToMove][kQueen], allOccupied, mask);
}

void CChessPosition::GenerateRookMoves(MoveList& list, Bitboard mask) const {
  AddSliderMoves<kRook>(list, pieces[sideToMove][kRook], allOccupied, mask);
}

void CChessPosition::GenerateBishopMoves(MoveList& list, Bitboard mask) const {
  AddSliderMoves<kBishop>(list, pieces[sideToMove][kBishop], allOccupied, mask);
}

void CChessPosition::GenerateKnightMoves(MoveList& list, Bitboard mask) const {
  AddLeaperMoves(list, pieces[sideToMove][kKnight], knightAttacks, ~allOccupied & mask);
}

void CChessPosition::GeneratePawnMoves(MoveList& list, Bitboard mask) const {
  const int s = sideToMove;
  // The pawns with the square ahead free; those on the seventh row promote among the captures.
  const uint64_t empty = (~allOccupied).bits;
  const Bitboard free{s == kWhite ? empty << 8 : empty >> 8};
  const Bitboard freeTwice{s == kWhite ? empty << 16 : empty >> 16};
  const Bitboard secondRow{0xFFull << 8 * SecondRow(s)};
  Bitboard pawns = pieces[s][kPawn] & kPawnRows & free & ~Bitboard{0xFFull << 8 * SeventhRow(s)};
  const Bitboard doubles = pawns & secondRow & freeTwice;
  while (pawns) {
    Square from = PopLowestBit(pawns);
    Square single = from + Forward(s), twice = single + Forward(s);
    if (mask != kFullMask && !mask.Has(single) && !(secondRow.Has(from) && mask.Has(twice))) continue;
    AddMove(list, from, single);
    if (doubles.Has(from)) AddMove(list, from, twice, kDoubleStepFlag);
  }
}

void CChessPosition::GenerateSliderChecks(int kind, MoveList& list, Square enemyKing) const {
  Bitboard sliders = pieces[sideToMove][kind];
  while (sliders) {
    Square from = PopLowestBit(sliders);
    const Bitboard checking = SliderAttacks(kind, enemyKing, allOccupied);
    AddTargets(list, from, SliderAttacks(kind, from, allOccupied) & checking & ~allOccupied, 0);
  }
}

void CChessPosition::GenerateQuietChecks(MoveList& list, Square enemyKing) const {
  GenerateSliderChecks(kQueen, list, enemyKing);
  GenerateSliderChecks(kRook, list, enemyKing);
  GenerateSliderChecks(kBishop, list, enemyKing);
  Bitboard knights = pieces[sideToMove][kKnight];
  while (knights) {
    Square from = PopLowestBit(knights);
    AddTargets(list, from, knightAttacks[from] & knightAttacks[enemyKing] & ~allOccupied, 0);
  }
}

void CChessPosition::PiecesReaching(int kind, Square to, int side, MoveList& list) const {
  const MoveWord capture = board[to] != kEmpty ? kCaptureFlag : 0;
  Bitboard candidates =
      pieces[side][kind] & (kind == kKnight ? knightAttacks[to] : SliderAttacks(kind, to, allOccupied));
  while (candidates) AddMove(list, PopLowestBit(candidates), to, capture);
}

}  // namespace chess
