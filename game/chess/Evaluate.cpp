#include "chess/Evaluate.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "chess/Bitboard.h"
#include "chess/CPawnRecord.h"
#include "chess/CTransTable.h"
#include "chess/ChessEngine.h"
#include "chess/PieceSquareTables.h"
#include "chess/SliderAttacks.h"
#include "chess/Zobrist.h"

namespace chess {
namespace {

constexpr int kLazyMargin = 550;
constexpr int kPassedBonus[6] = {20, 40, 60, 80, 100, 120};  // by rank 2..7 from the pawn's side

constexpr Bitboard rowMask(int first, int last) {
  Bitboard set;
  for (int row = first; row <= last; ++row) set |= Bitboard{0xFFull << (8 * row)};
  return set;
}

constexpr Bitboard fileRange(int first, int last) {
  Bitboard set;
  for (int file = first; file <= last; ++file) set |= Bitboard{0x0101010101010101ull << file};
  return set;
}

// Bit f set for each file f that holds a square of the set.
constexpr unsigned filesOf(Bitboard set) {
  uint64_t folded = set.bits;
  folded |= folded >> 32;
  folded |= folded >> 16;
  folded |= folded >> 8;
  return static_cast<unsigned>(folded & 0xFF);
}

constexpr Bitboard kQueenSideFiles = fileRange(0, 3);
constexpr Bitboard kKingSideFiles = fileRange(4, 7);

// Bare material that cannot win: a lone minor piece, two knights, minor against minor, rook
// against rook, rook against minor.
bool isDrawnSignature(uint64_t key) {
  static constexpr uint64_t kDrawn[] = {0x10,      0x100,     0x1000000, 0x10000000, 0x20,
                                        0x2000000, 0x10000010, 0x1000100, 0x1000010, 0x100001000,
                                        0x100000100, 0x10001000};
  return std::find(std::begin(kDrawn), std::end(kDrawn), key) != std::end(kDrawn);
}

int Count(const CChessPosition& p, int colour, int kind) { return p.pieceCount[colour][kind]; }

// Squares on the three lines in front of the king until each is stopped. Own rooks, queens and
// kings and the enemy's pieces let a line pass; the rest end it.
template <int side>
int openLinesInFront(const CChessPosition& p, Square king) {
  constexpr int kRays[3] = {side == kWhite ? kNorth : kSouth, side == kWhite ? kNorthEast : kSouthEast,
                            side == kWhite ? kNorthWest : kSouthWest};
  const Bitboard* own = p.pieces[side];
  const Bitboard stops = own[kPawn] | own[kKnight] | own[kBishop] | p.pieces[1 - side][kPawn];
  int count = 0;
  for (int d : kRays) {
    const Bitboard ray = rays[d][king];
    count += PopCount(ray);
    Bitboard stopped = ray & stops;
    if (!stopped) continue;
    // White's lines run towards lower squares, black's towards higher ones.
    const Square first = side == kWhite ? PopHighestBit(stopped) : LowestBitIndex(stopped);
    count -= PopCount(rays[d][first]) + 1;
  }
  return count;
}

// Inline in the evaluation, which asks it for each queen and both kings.
inline int pinScoreOf(const CChessPosition& p, Square square) {
  const PieceCode target = p.board[square];
  if (target == kEmpty) return 0;
  const int c = ColourOf(target), e = 1 - c;
  int score = 0;
  for (Bitboard pinners = (p.pieces[e][kBishop] & bishopLines[square]) | (p.pieces[e][kRook] & rookLines[square]);
       pinners;) {
    const Square pinner = PopLowestBit(pinners);
    const Bitboard inBetween = between[square][pinner] & p.allOccupied;
    if (PopCount(inBetween) != 1) continue;
    const PieceCode pinned = p.board[LowestBitIndex(inBetween)];
    if (ColourOf(pinned) != c || KindOf(pinned) == kPawn) continue;
    score += KindOf(p.board[pinner]) < KindOf(pinned) ? 50 : 10;
  }
  return score;
}

// The positional terms. Each side's code takes its colour as a template argument, so that it
// reads its own and the enemy's sets without asking which colour it is.
class Evaluation {
 public:
  Evaluation(const CChessPosition& position, const CPawnRecord& pawns) : p(position), pawns(pawns) {
    for (int c : {kWhite, kBlack}) {
      phase[c] = std::min(32, 3 * (Count(p, c, kKnight) + Count(p, c, kBishop)) + 5 * Count(p, c, kRook) +
                                  10 * Count(p, c, kQueen));
      weak[c] = p.NonPawnMaterial(c) < 1200;
      uint8_t castled = c == kWhite ? kWhiteCastledKing | kWhiteCastledQueen : kBlackCastledKing | kBlackCastledQueen;
      uncastledEarly[c] = p.plyCount <= 20 && !(p.castling & castled);
      kingZone[c] = kingAttacks[p.kingSquare[c]];
    }
  }

  // The positional part from white's view.
  int Positional() {
    int o = pawns.pawnScore;
    o += PassedPawns<kWhite>() - PassedPawns<kBlack>();
    o += PassedPairs();
    o += PawnAttacksOnPieces();
    o += PawnDuos<kWhite>() + PawnDuos<kBlack>();
    o += WeakPawnsOnHalfOpenFiles();
    o += Kings();
    o += Knights<kWhite>() - Knights<kBlack>();
    o += Outposts();
    o += Bishops<kWhite>() - Bishops<kBlack>();
    o += TrappedBishops();
    o += Rooks<kWhite>() - Rooks<kBlack>();
    o += RookPatterns();
    o += Queens<kWhite>() - Queens<kBlack>();
    o += SeventhRank(kWhite) - SeventhRank(kBlack);
    if (Count(p, kWhite, kQueen) && Count(p, kWhite, kKnight)) o += 12;
    if (Count(p, kBlack, kQueen) && Count(p, kBlack, kKnight)) o -= 12;
    return o + Final();
  }

 private:
  static int Sign(int colour) { return colour == kWhite ? 1 : -1; }
  Bitboard Pieces(int c, int kind) const { return p.pieces[c][kind]; }
  Bitboard Officers(int c) const { return p.occupied[c] & ~p.pieces[c][kPawn]; }
  // The squares behind and ahead of a square from the colour's view.
  template <int c>
  static Bitboard Behind(Square s) {
    return c == kWhite ? southSpan[s] : northSpan[s];
  }
  template <int c>
  static Bitboard Ahead(Square s) {
    return c == kWhite ? northSpan[s] : southSpan[s];
  }
  // The colour's seventh and eighth ranks.
  template <int c>
  static constexpr Bitboard kLastRows = c == kWhite ? rowMask(0, 1) : rowMask(6, 7);

  // Bonus of one colour's passed pawns, in that colour's favour.
  template <int c>
  int PassedPawns() {
    constexpr int e = 1 - c;
    const Bitboard passers = c == kWhite ? pawns.whitePassed : pawns.blackPassed;
    if (!passers) return 0;
    int total = 0;
    // The most advanced passer: the first from the a-file on the row nearest promotion.
    const int leadRow = RowOf(c == kWhite ? LowestBitIndex(passers) : 63 - std::countl_zero(passers.bits));
    const Square leader = LowestBitIndex(passers & rowMask(leadRow, leadRow));
    const bool doubled = p.NonPawnMaterial(e) == 0;
    for (Bitboard set = passers; set;) {
      Square s = PopLowestBit(set);
      int rank = c == kWhite ? 8 - RowOf(s) : RowOf(s) + 1;
      int u = kPassedBonus[std::clamp(rank - 2, 0, 5)] * (32 - phase[e]) / 32;
      if (weak[c] && (Behind<c>(s) & Pieces(e, kRook))) u -= 10;
      if (weak[e] && (Behind<c>(s) & Pieces(c, kRook))) u += 10;
      if (p.occupied[e].Has(c == kWhite ? s - 8 : s + 8))
        u -= 60;
      else if (Ahead<c>(s) & p.occupied[e])
        u -= 30;
      total += doubled ? 2 * u : u;
    }
    const Square promotion = c == kWhite ? FileOf(leader) : 56 + FileOf(leader);
    if (weak[c]) total += 5 * SquareDistance(p.kingSquare[e], promotion);
    if (weak[e]) total += 21 - 3 * SquareDistance(p.kingSquare[c], leader);
    return total;
  }
  // Two connected passers about to promote: the first pair of neighbouring files from the a-file.
  int PassedPairs() const {
    int o = 0;
    struct Side {
      int colour;
      Bitboard passers, pawnRows, blockRows;
    } sides[2] = {{kWhite, pawns.whitePassed, rowMask(1, 2), rowMask(0, 2)},
                  {kBlack, pawns.blackPassed, rowMask(5, 6), rowMask(5, 7)}};
    for (const Side& side : sides) {
      const unsigned files = filesOf(side.passers & side.pawnRows);
      const unsigned pairs = files & files >> 1;
      if (!pairs) continue;
      const int file = std::countr_zero(pairs);
      bool blocked(p.occupied[1 - side.colour] & (fileMask[file] | fileMask[file + 1]) & side.blockRows);
      o += Sign(side.colour) * (blocked ? 250 : 370);
    }
    return o;
  }

  int PawnAttacksOnPieces() const {
    return 10 * PopCount(Officers(kBlack) & pawns.whitePawnAttacks) -
           10 * PopCount(Officers(kWhite) & pawns.blackPawnAttacks);
  }

  // In the colour's favour.
  template <int c>
  int PawnDuos() const {
    if (weak[1 - c]) return 0;
    // Files c-f, ranks 3-6, with the partner on the file to the left also within c-f.
    constexpr Bitboard kRightOfPartner = fileRange(3, 5) & rowMask(2, 5);
    // A centre pawn on its home square with its way blocked: the blocker seen from behind.
    constexpr Bitboard kHome = fileRange(2, 5) & rowMask(c == kWhite ? 6 : 1, c == kWhite ? 6 : 1);
    const Bitboard own = Pieces(c, kPawn);
    const uint64_t blockers = (p.occupied[1 - c] | Pieces(c, kBishop)).bits;
    const Bitboard blocked{c == kWhite ? blockers << 8 : blockers >> 8};
    return Sign(c) * (10 * PopCount(own & kRightOfPartner & Bitboard{own.bits << 1}) - 25 * PopCount(own & kHome & blocked));
  }

  int WeakPawnsOnHalfOpenFiles() const {
    int o = 0;
    if (Count(p, kBlack, kRook)) {
      Bitboard open = pawns.noBlackPawnFiles;
      o -= 10 * PopCount(pawns.whiteBackward & open) + 12 * PopCount(pawns.whiteIsolated & open) +
           8 * PopCount(pawns.whiteDoubled & open);
    }
    if (Count(p, kWhite, kRook)) {
      Bitboard open = pawns.noWhitePawnFiles;
      o += 10 * PopCount(pawns.blackBackward & open) + 12 * PopCount(pawns.blackIsolated & open) +
           8 * PopCount(pawns.blackDoubled & open);
    }
    return o;
  }

  int Kings() {
    const Bitboard allPawns = Pieces(kWhite, kPawn) | Pieces(kBlack, kPawn);
    int endTable = kKingEndTable;
    if (allPawns && !(allPawns & kKingSideFiles)) endTable = kKingEndQueenSideTable;
    if (allPawns && !(allPawns & kQueenSideFiles)) endTable = kKingEndKingSideTable;
    return King<kWhite>(endTable) - King<kBlack>(endTable);
  }

  // The end-game table's value in the colour's favour; in the middle game the king's safety.
  template <int c>
  int King(int endTable) {
    const Square king = p.kingSquare[c];
    if (weak[1 - c]) return PieceSquareValue(endTable, c, king);
    const int shelter = c == kWhite ? KingShelterWhite(p, king, pawns) : KingShelterBlack(p, king, pawns);
    kingSafety[c] += PieceSquareValue(kKingMiddleTable, c, king) - 3 * openLinesInFront<c>(p, king) + shelter;
    constexpr uint8_t kCastled = c == kWhite ? kWhiteCastledKing | kWhiteCastledQueen : kBlackCastledKing | kBlackCastledQueen;
    constexpr uint8_t kKingSide = c == kWhite ? kWhiteKingSide : kBlackKingSide;
    constexpr uint8_t kQueenSide = c == kWhite ? kWhiteQueenSide : kBlackQueenSide;
    if (!(p.castling & kCastled) && p.plyCount < 40) {
      kingSafety[c] += (p.castling & kKingSide) ? -5 : -35;
      if (!(p.castling & kQueenSide)) kingSafety[c] -= 20;
    }
    return 0;
  }

  // What the squares one piece reaches press on the enemy king; the pieces they attack are
  // gathered per kind by Attacks.
  template <int c>
  void Reach(Bitboard reached) {
    kingSafety[1 - c] -= 3 * PopCount(reached & kingZone[1 - c]);
  }

  // The enemy pieces that the squares reached by one kind of piece attack.
  template <int c>
  void Attacks(Bitboard reached, Bitboard heavyTargets, Bitboard minorTargets) {
    heavyAttacked[c] |= reached & heavyTargets;
    minorAttacked[c] |= reached & minorTargets;
  }

  // Each line runs through empty squares and the own pieces that move the same way.
  template <int c, int kind>
  Bitboard SliderEval(Square s, Bitboard passable) {
    const Bitboard reached = SliderAttacks(kind, s, p.allOccupied & ~passable);
    mobility[c] += PopCount(reached);
    Reach<c>(reached);
    return reached;
  }

  // The per-piece helpers: they count mobility and king pressure and return the squares reached.
  template <int c>
  Bitboard KnightEval(Square s) {
    const Bitboard reached = knightAttacks[s];
    Reach<c>(reached);
    mobility[c] += PopCount(reached & ~p.allOccupied);
    return reached;
  }
  template <int c>
  Bitboard BishopEval(Square s) {
    return SliderEval<c, kBishop>(s, Pieces(c, kBishop));
  }
  template <int c>
  Bitboard RookEval(Square s) {
    return SliderEval<c, kRook>(s, Pieces(c, kRook));
  }
  template <int c>
  Bitboard QueenEval(Square s) {
    return SliderEval<c, kQueen>(s, Pieces(c, kQueen) | Pieces(c, kRook) | Pieces(c, kBishop));
  }

  // The knights' table values.
  template <int c>
  int Knights() {
    constexpr int e = 1 - c;
    const int16_t* table = pieceSquare[kKnightTable][c];
    Bitboard reachedByAll;
    int o = 0;
    for (Bitboard set = Pieces(c, kKnight); set;) {
      Square s = PopLowestBit(set);
      o += table[s];
      reachedByAll |= KnightEval<c>(s);
    }
    Attacks<c>(reachedByAll, Pieces(e, kRook) | Pieces(e, kQueen), Pieces(e, kKnight) | Pieces(e, kBishop));
    return o;
  }

  int Outposts() const {
    return 10 * PopCount(Officers(kWhite) & pawns.whiteOutposts) - 10 * PopCount(Officers(kBlack) & pawns.blackOutposts);
  }

  // The bishops' table values, the pair, and a single bishop hemmed in by its own pawns.
  template <int c>
  int Bishops() {
    constexpr int e = 1 - c;
    const int16_t* table = pieceSquare[kBishopTable][c];
    const Bitboard bishops = Pieces(c, kBishop);
    Bitboard reachedByAll;
    int o = 0;
    for (Bitboard set = bishops; set;) {
      Square s = PopLowestBit(set);
      o += table[s];
      reachedByAll |= BishopEval<c>(s);
    }
    Attacks<c>(reachedByAll, Pieces(e, kRook) | Pieces(e, kQueen), Pieces(e, kKnight) | Pieces(e, kBishop));
    const int count = Count(p, c, kBishop);
    if (count >= 2) {
      o += 20;
    } else if (count == 1) {
      const uint8_t* onColour = c == kWhite ? pawns.whiteOnColour : pawns.blackOnColour;
      Square bishop = LowestBitIndex(bishops);
      o -= 5 * onColour[(RowOf(bishop) + FileOf(bishop)) % 2];
    }
    return o;
  }

  bool Has(int c, int kind, Square s) const { return Pieces(c, kind).Has(s); }

  // Bishops shut in by a pawn chain on the enemy's wing.
  int TrappedBishops() const {
    constexpr Bitboard kWhiteTraps{1ull << 15 | 1ull << 14 | 1ull << 23 | 1ull << 8 | 1ull << 9 | 1ull << 16};
    constexpr Bitboard kBlackTraps{1ull << 55 | 1ull << 54 | 1ull << 47 | 1ull << 48 | 1ull << 49 | 1ull << 40};
    if (!(Pieces(kWhite, kBishop) & kWhiteTraps) && !(Pieces(kBlack, kBishop) & kBlackTraps)) return 0;
    int o = 0;
    const int w = kWhite, b = kBlack;
    if ((Has(w, kBishop, 15) && Has(b, kPawn, 22)) ||
        ((Has(w, kBishop, 14) || Has(w, kBishop, 23)) && Has(b, kPawn, 21) && Has(b, kPawn, 30)) ||
        (Has(w, kBishop, 8) && Has(b, kPawn, 17)) ||
        ((Has(w, kBishop, 9) || Has(w, kBishop, 16)) && Has(b, kPawn, 25) && Has(b, kPawn, 18)))
      o -= 150;
    if ((Has(b, kBishop, 55) && Has(w, kPawn, 46)) ||
        ((Has(b, kBishop, 54) || Has(b, kBishop, 47)) && Has(w, kPawn, 45) && Has(w, kPawn, 38)) ||
        (Has(b, kBishop, 48) && Has(w, kPawn, 41)) ||
        ((Has(b, kBishop, 49) || Has(b, kBishop, 40)) && Has(w, kPawn, 33) && Has(w, kPawn, 42)))
      o += 150;
    return o;
  }

  // In the colour's favour.
  template <int c>
  int Rooks() {
    constexpr int e = 1 - c;
    const Bitboard ownFree = c == kWhite ? pawns.noWhitePawnFiles : pawns.noBlackPawnFiles;
    const Bitboard enemyFree = c == kWhite ? pawns.noBlackPawnFiles : pawns.noWhitePawnFiles;
    const int16_t* table = pieceSquare[kRookTable][c];
    const Bitboard rooks = Pieces(c, kRook), ownPawns = Pieces(c, kPawn);
    const Square enemyKing = p.kingSquare[e];
    const bool kingOnLastRows = kLastRows<c>.Has(enemyKing);
    Bitboard reachedByAll;
    int total = 0;
    for (Bitboard set = rooks; set;) {
      Square s = PopLowestBit(set);
      total += table[s];
      reachedByAll |= RookEval<c>(s);
      if (ownFree.Has(s)) {
        int d = std::abs(FileOf(s) - FileOf(enemyKing));
        bool open = enemyFree.Has(s);
        total += open ? 10 : 8;
        kingSafety[e] += open ? 2 * d - 14 : (2 * d - 14) / 2;
      }
      if (kingOnLastRows && kLastRows<c>.Has(s)) ++seventhRooks[c];
      // In front of its own pawn.
      if (RowOf(s) >= 2 && RowOf(s) <= 5 && (Behind<c>(s) & ownPawns)) total -= 30;
    }
    Attacks<c>(reachedByAll, Pieces(e, kQueen), Pieces(e, kKnight) | Pieces(e, kBishop) | Pieces(e, kRook));
    return total;
  }

  int RookPatterns() const {
    const int w = kWhite, b = kBlack;
    int o = 0;
    auto pawnOn = [&](int c, Square x, Square y) { return Has(c, kPawn, x) || Has(c, kPawn, y); };
    auto kingOn = [&](int c, Square x, Square y) { return p.kingSquare[c] == x || p.kingSquare[c] == y; };
    if ((Has(w, kRook, 62) || Has(w, kRook, 63)) && kingOn(w, 61, 62) && pawnOn(w, 54, 46) && pawnOn(w, 55, 47))
      o -= 75;
    if ((Has(b, kRook, 6) || Has(b, kRook, 7)) && kingOn(b, 5, 6) && pawnOn(b, 14, 22) && pawnOn(b, 15, 23)) o += 75;
    constexpr Bitboard kB7ToG7 = fileRange(1, 6) & rowMask(1, 1);
    constexpr Bitboard kB2ToG2 = fileRange(1, 6) & rowMask(6, 6);
    if ((Pieces(w, kRook) & rowMask(1, 1)) && RowOf(p.kingSquare[b]) == 0 && !(p.occupied[b] & kB7ToG7)) o += 50;
    if ((Pieces(b, kRook) & rowMask(6, 6)) && RowOf(p.kingSquare[w]) == 7 && !(p.occupied[w] & kB2ToG2)) o -= 50;
    if (Count(p, w, kRook) && Count(p, w, kBishop)) o += 12;
    if (Count(p, b, kRook) && Count(p, b, kBishop)) o -= 12;
    return o;
  }

  // In the colour's favour.
  template <int c>
  int Queens() {
    constexpr int e = 1 - c;
    constexpr Square kHome = c == kWhite ? 59 : 3;
    const int16_t* table = pieceSquare[kQueenTable][c];
    const Square enemyKing = p.kingSquare[e];
    Bitboard reachedByAll;
    int total = 0;
    for (Bitboard set = Pieces(c, kQueen); set;) {
      Square s = PopLowestBit(set);
      total += table[s];
      const int n = SquareDistance(s, enemyKing);
      if (!uncastledEarly[c]) {
        reachedByAll |= QueenEval<c>(s);
        total += 35 - 5 * n;
      } else if (s != kHome) {
        total -= 30;  // an early queen sortie
      }
      if (kingSafety[e] < -35) total += n <= 2 ? 50 : n == 3 ? 25 : 0;
      total -= pinScoreOf(p, s);
      if (kLastRows<c>.Has(s)) ++seventhQueens[c];
    }
    Attacks<c>(reachedByAll, Bitboard{}, Pieces(e, kKnight) | Pieces(e, kBishop) | Pieces(e, kRook) | Pieces(e, kQueen));
    return total;
  }

  int SeventhRank(int c) const {
    const int rooks = seventhRooks[c];
    const bool queen = seventhQueens[c] > 0;
    if (rooks == 1) return queen ? 100 : 50;
    if (rooks == 2 || rooks == 3) return queen ? 50 : 30;
    return 0;
  }

  int Final() const {
    auto attacked = [](Bitboard set, int each, int many) {
      int n = PopCount(set);
      return each * n + (n >= 2 ? many : 0);
    };
    return kingSafety[kWhite] * phase[kBlack] / 32 - kingSafety[kBlack] * phase[kWhite] / 32 +
           (mobility[kWhite] - mobility[kBlack]) * 24 / 16 + attacked(heavyAttacked[kWhite], 10, 75) -
           attacked(heavyAttacked[kBlack], 10, 75) + 5 * PopCount(minorAttacked[kWhite]) -
           5 * PopCount(minorAttacked[kBlack]) + pinScoreOf(p, p.kingSquare[kBlack]) - pinScoreOf(p, p.kingSquare[kWhite]);
  }

  const CChessPosition& p;
  const CPawnRecord& pawns;
  int phase[2];
  bool weak[2];
  bool uncastledEarly[2];
  Bitboard kingZone[2];
  int mobility[2] = {};
  int kingSafety[2] = {};
  Bitboard heavyAttacked[2];
  Bitboard minorAttacked[2];
  int seventhRooks[2] = {};
  int seventhQueens[2] = {};
};

int piecesBesidesKings(const CChessPosition& p) {
  return PopCount(p.allOccupied & ~(p.pieces[kWhite][kKing] | p.pieces[kBlack][kKing]));
}

// Known results with little material; false when the evaluation must go on.
bool smallMaterial(const CChessPosition& p, int& score) {
  if (piecesBesidesKings(p) >= 3) return false;
  const uint64_t key = p.materialKey;
  score = 0;
  if (key == 0) return true;
  if (key == 0x1 || key == 0x100000) {
    score = EvaluateKpk(p);
    return true;
  }
  if (key == 0x101 || key == 0x10100000) return IsDrawishMaterial(p);
  return isDrawnSignature(key);
}

// Material with the corrections for unbalanced trades, white's view.
int materialBalance(const CChessPosition& p) {
  int s = p.material[kWhite] - p.material[kBlack];
  int heavy[2], minor[2];
  for (int c : {kWhite, kBlack}) {
    heavy[c] = Count(p, c, kRook) + Count(p, c, kQueen);
    minor[c] = Count(p, c, kKnight) + Count(p, c, kBishop);
  }
  const int w = kWhite, b = kBlack;
  if (heavy[w] == 0 && minor[w] == 0 && Count(p, w, kPawn) < Count(p, b, kPawn)) s -= 60;
  if (heavy[b] == 0 && minor[b] == 0 && Count(p, b, kPawn) < Count(p, w, kPawn)) s += 60;
  if (piecesBesidesKings(p) > 7) {
    if (heavy[w] == heavy[b] && minor[w] < minor[b]) s -= 120;
    if (heavy[w] == heavy[b] && minor[w] > minor[b]) s += 120;
    if (heavy[w] >= heavy[b] && Count(p, w, kQueen) < Count(p, b, kQueen)) s -= 120;
    if (heavy[b] >= heavy[w] && Count(p, b, kQueen) < Count(p, w, kQueen)) s += 120;
    if (heavy[w] == heavy[b] + 1 && minor[w] == minor[b] - 2) s -= 120;
    if (heavy[b] == heavy[w] + 1 && minor[b] == minor[w] - 2) s += 120;
  }
  return s;
}

bool oppositeBishops(const CChessPosition& p) {
  for (int c : {kWhite, kBlack})
    if (Count(p, c, kRook) || Count(p, c, kQueen) || Count(p, c, kKnight) || Count(p, c, kBishop) != 1) return false;
  return static_cast<bool>(p.pieces[kWhite][kBishop] & kLightSquares) !=
         static_cast<bool>(p.pieces[kBlack][kBishop] & kLightSquares);
}

// An unstoppable passer when the other side has nothing but pawns; false to go on.
bool pawnRace(const CChessPosition& p, const CPawnRecord& pawns, int s, int& score) {
  const int white = p.NonPawnMaterial(kBlack) == 0 ? PawnRaceWhite(p, pawns) : 0;
  const int black = p.NonPawnMaterial(kWhite) == 0 ? PawnRaceBlack(p, pawns) : 0;
  int favoured;
  if (white > 0 && black == 0) {
    favoured = kWhite;
  } else if (black > 0 && white == 0) {
    favoured = kBlack;
  } else if (white > 0 && black > 0 && std::abs(white - black) >= 2) {
    favoured = white < black ? kWhite : kBlack;  // two moves ahead wins the race outright
  } else {
    return false;
  }
  int whiteView = favoured == kWhite ? s + 150 : s - 150;
  score = p.sideToMove == kWhite ? whiteView : -whiteView;
  return true;
}

}  // namespace

int KingOpenLines(const CChessPosition& p, int side, Square king) {
  return side == kWhite ? openLinesInFront<kWhite>(p, king) : openLinesInFront<kBlack>(p, king);
}

int PinScore(const CChessPosition& p, Square square) { return pinScoreOf(p, square); }

int Evaluate(int alpha, int beta) {
  const CChessPosition& p = searchPosition;
  if (p.halfmoveClock >= kFiftyMovePlies) return 0;
  int special;
  if (smallMaterial(p, special)) return special;

  const int s = materialBalance(p);
  const int sc = p.sideToMove == kWhite ? s : -s;
  if (sc < alpha - kLazyMargin) return alpha;
  if (sc > beta + kLazyMargin) return beta;

  const bool halve = oppositeBishops(p);
  const CPawnRecord& pawns = FetchPawnRecord(p);
  if (pawnRace(p, pawns, s, special)) return special;

  const int o = Evaluation(p, pawns).Positional();
  int result = p.sideToMove == kWhite ? sc + o : sc - o;
  if (halve) result /= 2;
  transTable.Store(0, 0, result, kExactBound, kNoMove, 0);
  if (int noise = transTable.evalNoise; noise > 0) result += static_cast<int>(NextRandom() % static_cast<uint32_t>(noise + 1));
  return result;
}

}  // namespace chess
