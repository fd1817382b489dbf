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
int seventhRow(int colour) { return colour == kWhite ? 1 : 6; }
int SecondRow(int colour) { return colour == kWhite ? 6 : 1; }

constexpr Bitboard kFileA{0x0101010101010101ull}, kFileH{0x8080808080808080ull};

// The squares from which a pawn of the colour attacks a square of the set.
Bitboard pawnsAttacking(int colour, Bitboard targets) {
  const uint64_t notA = (targets & ~kFileA).bits, notH = (targets & ~kFileH).bits;
  return Bitboard{colour == kWhite ? notA << 7 | notH << 9 : notA >> 9 | notH >> 7};
}

// North, west, north-east and north-west lead to lower square numbers.
constexpr bool runsDownwards(int direction) {
  return direction == kNorth || direction == kWest || direction == kNorthEast || direction == kNorthWest;
}

// The moves of knights or kings: each piece's leaps onto the targets.
template <class Sink>
void addLeaps(Sink& out, Bitboard pieces, const Bitboard (&leaps)[64], Bitboard targets, MoveWord flags) {
  while (pieces) {
    Square from = PopLowestBit(pieces);
    out.Targets(from, leaps[from] & targets, flags);
  }
}

// The quiet moves of bishops, rooks or queens: line by line in direction order with the full
// mask, otherwise the reached squares of the mask in ascending order.
template <int kind, class Sink>
void addSliderMoves(Sink& out, Bitboard pieces, Bitboard occupied, Bitboard mask) {
  while (pieces) {
    Square from = PopLowestBit(pieces);
    const Bitboard reached = SliderAttacks(kind, from, occupied) & ~occupied;
    if (mask != kFullMask)
      out.Targets(from, reached & mask, 0);
    else
      out.template Lines<kind>(from, reached);
  }
}

// The captures of bishops, rooks or queens; a piece with no target on its lines needs no look-up.
template <int kind, class Sink>
void addSliderCaptures(Sink& out, Bitboard pieces, Bitboard targets, Bitboard occupied) {
  const Bitboard(&lines)[64] = kind == kBishop ? bishopLines : kind == kRook ? rookLines : queenLines;
  while (pieces) {
    Square from = PopLowestBit(pieces);
    if (lines[from] & targets) out.Targets(from, SliderAttacks(kind, from, occupied) & targets, kCaptureFlag);
  }
}

// The generators hand their moves to a sink: one move at a time, a piece's targets sharing
// flags, a slider's quiet moves with the full mask or a pawn's four promotions.

// Appends the moves to a list in generation order.
class MoveAppender {
 public:
  explicit MoveAppender(MoveList& list) : m_list(list) {}
  void Add(MoveWord move) { m_list.push_back({0, move}); }
  void Targets(Square from, Bitboard targets, MoveWord flags) {
    while (targets) Add(MakeMoveWord(from, PopLowestBit(targets), flags));
  }
  // Each line outwards from the piece.
  template <int kind>
  void Lines(Square from, Bitboard reached) {
    if constexpr (kind != kBishop) {
      Line<kNorth>(from, reached);
      Line<kSouth>(from, reached);
      Line<kWest>(from, reached);
      Line<kEast>(from, reached);
    }
    if constexpr (kind != kRook) {
      Line<kNorthEast>(from, reached);
      Line<kNorthWest>(from, reached);
      Line<kSouthEast>(from, reached);
      Line<kSouthWest>(from, reached);
    }
  }
  void Promotions(Square from, Square to, MoveWord flags) {
    for (int kind : kPromotionOrder) Add(MakeMoveWord(from, to, flags | PromotionFlag(kind)));
  }

 private:
  template <int direction>
  void Line(Square from, Bitboard reached) {
    Bitboard line = reached & rays[direction][from];
    if constexpr (runsDownwards(direction))
      while (line) Add(MakeMoveWord(from, PopHighestBit(line)));
    else
      while (line) Add(MakeMoveWord(from, PopLowestBit(line)));
  }

  MoveList& m_list;
};

// Counts the legal moves: all of a piece's targets at once when moving it cannot expose the
// king, one by one otherwise.
class LegalCounter {
 public:
  LegalCounter(const CChessPosition& position, const KingSafety& safety) : m_position(position), m_safety(safety) {}
  void Add(MoveWord move) { m_count += m_position.IsLegal(move, m_safety); }
  void Targets(Square from, Bitboard targets, MoveWord flags) {
    if (ExposesNothing(from)) {
      m_count += PopCount(targets);
      return;
    }
    while (targets) Add(MakeMoveWord(from, PopLowestBit(targets), flags));
  }
  template <int kind>
  void Lines(Square from, Bitboard reached) {
    Targets(from, reached, 0);
  }
  // The promoted kind changes nothing about the king.
  void Promotions(Square from, Square to, MoveWord flags) {
    m_count += 4 * m_position.IsLegal(MakeMoveWord(from, to, flags | PromotionFlag(kQueen)), m_safety);
  }
  uint64_t Count() const { return m_count; }

 private:
  // As IsLegal's quick case; en passant never comes through Targets.
  bool ExposesNothing(Square from) const {
    return !m_safety.inCheck && !m_safety.pinned.Has(from) && KindOf(m_position.board[from]) != kKing;
  }

  const CChessPosition& m_position;
  const KingSafety m_safety;
  uint64_t m_count = 0;
};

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

bool CChessPosition::FirstAttacker(Square square, int side, Bitboard& mask) const {
  return QueenAttacksSquare(square, side, mask) || RookAttacksSquare(square, side, mask) ||
         BishopAttacksSquare(square, side, mask) || KnightAttacksSquare(square, side, mask) ||
         PawnAttacksSquare(square, side, mask) || KingAttacksSquare(square, side, mask);
}

void CChessPosition::GenerateCaptures(MoveList& list, Bitboard mask) const {
  MoveAppender out(list);
  AddCaptures(out, mask);
}

void CChessPosition::GenerateCaptures(MoveList& list, Bitboard mask, Bitboard victims) const {
  MoveAppender out(list);
  AddCaptures(out, mask, victims);
}

void CChessPosition::GenerateQuietMoves(MoveList& list, Bitboard mask) const {
  MoveAppender out(list);
  AddQuietMoves(out, mask);
}

uint64_t CChessPosition::CountLegalMoves() const {
  Bitboard mask;
  const bool inCheck = IsSquareAttacked(kingSquare[sideToMove], 1 - sideToMove, mask);
  LegalCounter counter(*this, {inCheck, PinnedPieces()});
  AddCaptures(counter, mask);
  AddQuietMoves(counter, mask);
  return counter.Count();
}

template <class Sink>
void CChessPosition::AddCaptures(Sink& out, Bitboard mask, Bitboard victims) const {
  // The per-kind generators' work in one pass, in their order.
  const Bitboard* own = pieces[sideToMove];
  const Bitboard enemy = occupied[1 - sideToMove] & victims, targets = enemy & mask;
  AddPawnCaptures(out, mask, victims);
  addLeaps(out, own[kKnight], knightAttacks, targets, kCaptureFlag);
  addSliderCaptures<kBishop>(out, own[kBishop], targets, allOccupied);
  addSliderCaptures<kRook>(out, own[kRook], targets, allOccupied);
  addSliderCaptures<kQueen>(out, own[kQueen], targets, allOccupied);
  addLeaps(out, own[kKing], kingAttacks, enemy, kCaptureFlag);
}

template <class Sink>
void CChessPosition::AddQuietMoves(Sink& out, Bitboard mask) const {
  // The per-kind generators' work in one pass, in their order.
  const Bitboard* own = pieces[sideToMove];
  addLeaps(out, own[kKing], kingAttacks, ~allOccupied, 0);
  AddCastling(out);
  addSliderMoves<kQueen>(out, own[kQueen], allOccupied, mask);
  addSliderMoves<kRook>(out, own[kRook], allOccupied, mask);
  addSliderMoves<kBishop>(out, own[kBishop], allOccupied, mask);
  addLeaps(out, own[kKnight], knightAttacks, ~allOccupied & mask, 0);
  AddPawnMoves(out, mask);
}

void CChessPosition::GeneratePawnCaptures(MoveList& list, Bitboard mask) const {
  MoveAppender out(list);
  AddPawnCaptures(out, mask);
}

template <class Sink>
void CChessPosition::AddPawnCaptures(Sink& out, Bitboard mask, Bitboard victims) const {
  const int s = sideToMove;
  const Bitboard enemy = occupied[1 - s], wanted = enemy & victims;
  // Only the pawns with a victim in reach and those about to promote have anything to do.
  Bitboard pawns = pieces[s][kPawn] & kPawnRows & (pawnsAttacking(s, wanted) | Bitboard{0xFFull << 8 * seventhRow(s)});
  while (pawns) {
    Square from = PopLowestBit(pawns);
    bool seventh = RowOf(from) == seventhRow(s);
    Square push = from + Forward(s);
    if (mask != kFullMask && !(pawnAttacks[s][from] & mask) && !(seventh && mask.Has(push))) continue;
    // The capture towards the h-file lands on the higher square for either colour, and comes first.
    // A promotion gains its piece whatever it takes.
    Bitboard taken = pawnAttacks[s][from] & (seventh ? enemy : wanted);
    if (seventh) {
      if (board[push] == kEmpty) out.Promotions(from, push, 0);
      while (taken) out.Promotions(from, PopHighestBit(taken), kCaptureFlag);
    } else {
      while (taken) out.Add(MakeMoveWord(from, PopHighestBit(taken), kCaptureFlag));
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
      out.Add(MakeMoveWord(from, ep, kEnPassantFlag));
  }
}

void CChessPosition::GenerateKnightCaptures(MoveList& list, Bitboard mask) const {
  MoveAppender out(list);
  addLeaps(out, pieces[sideToMove][kKnight], knightAttacks, occupied[1 - sideToMove] & mask, kCaptureFlag);
}

void CChessPosition::GenerateBishopCaptures(MoveList& list, Bitboard mask) const {
  MoveAppender out(list);
  addSliderCaptures<kBishop>(out, pieces[sideToMove][kBishop], occupied[1 - sideToMove] & mask, allOccupied);
}

void CChessPosition::GenerateRookCaptures(MoveList& list, Bitboard mask) const {
  MoveAppender out(list);
  addSliderCaptures<kRook>(out, pieces[sideToMove][kRook], occupied[1 - sideToMove] & mask, allOccupied);
}

void CChessPosition::GenerateQueenCaptures(MoveList& list, Bitboard mask) const {
  MoveAppender out(list);
  addSliderCaptures<kQueen>(out, pieces[sideToMove][kQueen], occupied[1 - sideToMove] & mask, allOccupied);
}

void CChessPosition::GenerateKingCaptures(MoveList& list) const {
  MoveAppender out(list);
  addLeaps(out, pieces[sideToMove][kKing], kingAttacks, occupied[1 - sideToMove], kCaptureFlag);
}

void CChessPosition::GenerateKingMoves(MoveList& list) const {
  MoveAppender out(list);
  addLeaps(out, pieces[sideToMove][kKing], kingAttacks, ~allOccupied, 0);
  AddCastling(out);
}

template <class Sink>
void CChessPosition::AddCastling(Sink& out) const {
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
      out.Add(castle.word);
}

void CChessPosition::GenerateQueenMoves(MoveList& list, Bitboard mask) const {
  MoveAppender out(list);
  addSliderMoves<kQueen>(out, pieces[sideToMove][kQueen], allOccupied, mask);
}

void CChessPosition::GenerateRookMoves(MoveList& list, Bitboard mask) const {
  MoveAppender out(list);
  addSliderMoves<kRook>(out, pieces[sideToMove][kRook], allOccupied, mask);
}

void CChessPosition::GenerateBishopMoves(MoveList& list, Bitboard mask) const {
  MoveAppender out(list);
  addSliderMoves<kBishop>(out, pieces[sideToMove][kBishop], allOccupied, mask);
}

void CChessPosition::GenerateKnightMoves(MoveList& list, Bitboard mask) const {
  MoveAppender out(list);
  addLeaps(out, pieces[sideToMove][kKnight], knightAttacks, ~allOccupied & mask, 0);
}

void CChessPosition::GeneratePawnMoves(MoveList& list, Bitboard mask) const {
  MoveAppender out(list);
  AddPawnMoves(out, mask);
}

template <class Sink>
void CChessPosition::AddPawnMoves(Sink& out, Bitboard mask) const {
  const int s = sideToMove;
  // The pawns with the square ahead free; those on the seventh row promote among the captures.
  const uint64_t empty = (~allOccupied).bits;
  const Bitboard free{s == kWhite ? empty << 8 : empty >> 8};
  const Bitboard freeTwice{s == kWhite ? empty << 16 : empty >> 16};
  const Bitboard secondRow{0xFFull << 8 * SecondRow(s)};
  Bitboard pawns = pieces[s][kPawn] & kPawnRows & free & ~Bitboard{0xFFull << 8 * seventhRow(s)};
  const Bitboard doubles = pawns & secondRow & freeTwice;
  while (pawns) {
    Square from = PopLowestBit(pawns);
    Square single = from + Forward(s), twice = single + Forward(s);
    if (mask != kFullMask && !mask.Has(single) && !(secondRow.Has(from) && mask.Has(twice))) continue;
    out.Add(MakeMoveWord(from, single));
    if (doubles.Has(from)) out.Add(MakeMoveWord(from, twice, kDoubleStepFlag));
  }
}

void CChessPosition::GenerateQuietChecks(MoveList& list, Square enemyKing) const {
  const Bitboard* own = pieces[sideToMove];
  const Bitboard empty = ~allOccupied;
  MoveAppender out(list);
  for (int kind : {kQueen, kRook, kBishop}) {
    const Bitboard checking = SliderAttacks(kind, enemyKing, allOccupied) & empty;
    for (Bitboard sliders = own[kind]; sliders;) {
      Square from = PopLowestBit(sliders);
      out.Targets(from, SliderAttacks(kind, from, allOccupied) & checking, 0);
    }
  }
  addLeaps(out, own[kKnight], knightAttacks, knightAttacks[enemyKing] & empty, 0);
}

void CChessPosition::PiecesReaching(int kind, Square to, int side, MoveList& list) const {
  const MoveWord capture = board[to] != kEmpty ? kCaptureFlag : 0;
  Bitboard candidates =
      pieces[side][kind] & (kind == kKnight ? knightAttacks[to] : SliderAttacks(kind, to, allOccupied));
  MoveAppender out(list);
  while (candidates) out.Add(MakeMoveWord(PopLowestBit(candidates), to, capture));
}

}  // namespace chess
