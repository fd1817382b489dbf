/*
 * Keeps several views of one position in step while moves are made and taken back: board array,
 * bitboards, material, piece counts, material signature and hash key. BuildBitboards derives the
 * others from the board; after that MakeMove and UnmakeMove change only what the move touches.
 * Each move pushes a record that its undoing pops, so calls must pair up in reverse order, null
 * moves with null moves. InitAttackTables must have run first, as the square masks come from it.
 */
#include "chess/CChessPosition.h"

#include "chess/Bitboard.h"
#include "chess/Zobrist.h"

namespace chess {
namespace {

constexpr uint32_t lowWord(uint64_t key) { return static_cast<uint32_t>(key); }
constexpr uint32_t highWord(uint64_t key) { return static_cast<uint32_t>(key >> 32); }

// The right that a rook on its corner square keeps alive.
uint8_t cornerRight(Square s) {
  switch (s) {
    case 56: return kWhiteQueenSide;
    case 63: return kWhiteKingSide;
    case 0: return kBlackQueenSide;
    case 7: return kBlackKingSide;
    default: return 0;
  }
}

}  // namespace

namespace {

// The weight of each kind and colour in the material signature: one hexadecimal digit each,
// white's pawns lowest; kings and empty squares weigh nothing.
struct MaterialWeights {
  uint64_t of[2][8];
  constexpr MaterialWeights() : of() {
    // A digit holds up to 15, and promotions give a side at most ten of one kind, so a legal game
    // never carries. Three white pawns and one black pawn give 0x100003.
    for (int colour : {kWhite, kBlack})
      for (int kind = kPawn; kind <= kQueen; ++kind) of[colour][kind] = 1ull << (4 * (kind - 1 + 5 * colour));
  }
};
constexpr MaterialWeights kWeights;

}  // namespace

uint64_t MaterialWeight(int kind, int colour) { return kind < kPawn || kind > kQueen ? 0 : kWeights.of[colour][kind]; }

void CChessPosition::ToggleKey(Square s, int kind, int colour) { hashKey ^= PieceKey(kind, colour, s); }

// By exclusive or, one square adds or removes a piece, and a from and to pair moves it if exactly
// one of them holds it. Callers must refresh allOccupied themselves.
void CChessPosition::FlipSquares(int colour, int kind, Bitboard squares) {
  pieces[colour][kind] ^= squares;
  occupied[colour] ^= squares;
}

// The board entry is left alone: MakeMove clears it for en passant and otherwise overwrites it
// with the moving piece.
void CChessPosition::RemoveCaptured(int kind, int colour, Square s) {
  FlipSquares(colour, kind, setMask[s]);
  material[colour] -= kPieceValue[kind];
  pieceCount[colour][kind] -= 1;
  materialKey -= kWeights.of[colour][kind];
}

void CChessPosition::RestoreCaptured(int kind, int colour, Square s) {
  board[s] = MakePiece(kind, colour);
  FlipSquares(colour, kind, setMask[s]);
  material[colour] += kPieceValue[kind];
  pieceCount[colour][kind] += 1;
  materialKey += kWeights.of[colour][kind];
}

// Each mask keeps the other side's four bits of castling. The hash is not touched, since MakeMove
// has already set it.
void CChessPosition::MoveCastlingRook(MoveWord move, int colour) {
  const RookHop hop = CastlingRookHop(move);
  board[hop.from] = kEmpty;
  board[hop.to] = MakePiece(kRook, colour);
  FlipSquares(colour, kRook, setMask[hop.from] | setMask[hop.to]);
  bool kingSide = (move & kKingCastleFlag) != 0;
  if (colour == kWhite)
    castling = kingSide ? (castling & 0xF4) | kWhiteCastledKing : (castling & 0xF8) | kWhiteCastledQueen;
  else
    castling = (castling & 0x0F) | (kingSide ? kBlackCastledKing : kBlackCastledQueen);
}

void CChessPosition::RecomputeOccupancy() {
  for (int colour : {kWhite, kBlack}) {
    occupied[colour] = Bitboard{};
    for (int kind = kPawn; kind <= kKing; ++kind) occupied[colour] |= pieces[colour][kind];
  }
  allOccupied = occupied[kWhite] | occupied[kBlack];
}

void CChessPosition::MakeMove(const MoveEntry& entry) {
  const MoveWord move = entry.move;
  const int s = sideToMove, o = 1 - s;
  const Square from = MoveFrom(move), to = MoveTo(move);
  const int kind = KindOf(board[from]);
  UndoRecord& undo = undoStack.emplace_back(
      UndoRecord{entry.score, move, kEmpty, castling, halfmoveClock, epSquare, lowWord(hashKey), highWord(hashKey)});
  // KeyAfter is given only the move, so it is called while the board, rights and side still
  // describe the position before it.
  hashKey = KeyAfter(move);
  plyCount += 1;
  sideToMove = o;
  int clock = halfmoveClock + 1;

  if (IsCapture(move)) {
    clock = 0;
    if (IsEnPassant(move)) {
      // Indexes grow towards rank 1, so White's victim is 8 above the target index: a pawn going
      // from 28 to 19 takes the one on 27.
      Square victim = s == kWhite ? to + 8 : to - 8;
      undo.captured = kPawn;
      board[victim] = kEmpty;
      RemoveCaptured(kPawn, o, victim);
    } else {
      undo.captured = KindOf(board[to]);
      RemoveCaptured(undo.captured, o, to);
      // A rook taken on its corner takes the right with it, or a rook arriving later would revive it.
      if (undo.captured == kRook) castling &= ~cornerRight(to);
    }
  } else if (IsCastling(move)) {
    MoveCastlingRook(move, s);
  }

  board[from] = kEmpty;
  board[to] = MakePiece(kind, s);
  FlipSquares(s, kind, setMask[from] | setMask[to]);

  if (int promotion = MovePromotion(move)) {
    board[to] = MakePiece(promotion, s);
    // Only the kind changes on this square, so the occupancy set by FlipSquares stays right.
    pieces[s][kPawn] ^= setMask[to];
    pieces[s][promotion] ^= setMask[to];
    material[s] += kPieceValue[promotion] - kPieceValue[kPawn];
    pieceCount[s][promotion] += 1;
    pieceCount[s][kPawn] -= 1;
    materialKey += kWeights.of[s][promotion] - kWeights.of[s][kPawn];
    clock = 0;
  }

  epSquare = kNoSquare;
  if (kind == kPawn) {
    clock = 0;
    // The square passed over: 52 to 36 gives 44.
    if (MoveFlagByte(move) == 0x80) epSquare = static_cast<uint8_t>((from + to) / 2);
  } else if (kind == kRook) {
    castling &= ~cornerRight(from);
  } else if (kind == kKing) {
    kingSquare[s] = static_cast<uint8_t>(to);
    castling &= s == kWhite ? ~(kWhiteKingSide | kWhiteQueenSide) : ~(kBlackKingSide | kBlackQueenSide);
  }
  halfmoveClock = clock;
  allOccupied = occupied[kWhite] | occupied[kBlack];
}

// Does nothing on an empty stack. The old key, rights, en passant square and clock come from the
// record; the rest is worked back from the move.
void CChessPosition::UnmakeMove() {
  if (undoStack.empty()) return;
  const UndoRecord& undo = undoStack.back();
  castling = static_cast<uint8_t>(undo.castling);
  epSquare = static_cast<uint8_t>(undo.epSquare);
  halfmoveClock = undo.halfmoveClock;
  hashKey = static_cast<uint64_t>(undo.keyHigh) << 32 | undo.keyLow;

  const MoveWord move = undo.move;
  const int m = 1 - sideToMove, o = sideToMove;
  const Square from = MoveFrom(move), to = MoveTo(move);
  if (IsCastling(move)) {
    const RookHop hop = CastlingRookHop(move);
    board[hop.to] = kEmpty;
    board[hop.from] = MakePiece(kRook, m);
    FlipSquares(m, kRook, setMask[hop.from] | setMask[hop.to]);
  }

  // After a promotion this is the new piece, which first goes back to its starting square and is
  // turned into a pawn there below.
  int kind = KindOf(board[to]);
  board[from] = board[to];
  board[to] = kEmpty;
  FlipSquares(m, kind, setMask[from] | setMask[to]);
  if (kind == kKing) kingSquare[m] = static_cast<uint8_t>(from);

  if (int promotion = MovePromotion(move)) {
    board[from] = MakePiece(kPawn, m);
    pieces[m][promotion] ^= setMask[from];
    pieces[m][kPawn] ^= setMask[from];
    material[m] -= kPieceValue[promotion] - kPieceValue[kPawn];
    pieceCount[m][promotion] -= 1;
    pieceCount[m][kPawn] += 1;
    materialKey -= kWeights.of[m][promotion] - kWeights.of[m][kPawn];
  }

  // Comes after the mover has left, or clearing board[to] would wipe the piece put back.
  if (IsCapture(move)) RestoreCaptured(undo.captured, o, IsEnPassant(move) ? (m == kWhite ? to + 8 : to - 8) : to);

  sideToMove = m;
  plyCount -= 1;
  allOccupied = occupied[kWhite] | occupied[kBlack];
  // undo refers into the stack, so the record goes last.
  undoStack.pop_back();
}

// Saves only the en passant square, since a pass leaves pieces, rights and clock alone. UnmakeMove
// must not undo it, as it would restore fields this record does not carry.
void CChessPosition::MakeNullMove() {
  UndoRecord undo;
  undo.epSquare = epSquare;
  undoStack.push_back(undo);
  plyCount += 1;
  epSquare = kNoSquare;
  hashKey ^= zobristSide;
  sideToMove = 1 - sideToMove;
}

void CChessPosition::UnmakeNullMove() {
  if (undoStack.empty()) return;
  epSquare = static_cast<uint8_t>(undoStack.back().epSquare);
  undoStack.pop_back();
  plyCount -= 1;
  hashKey ^= zobristSide;
  sideToMove = 1 - sideToMove;
}

// Needs board and sideToMove set beforehand; castling, epSquare, kingSquare and the undo stack are
// not touched.
void CChessPosition::BuildBitboards() {
  for (int colour : {kWhite, kBlack})
    for (int kind = 0; kind <= kKing; ++kind) pieces[colour][kind] = Bitboard{};
  for (Square s = 0; s < 64; ++s)
    if (board[s] != kEmpty) pieces[ColourOf(board[s])][KindOf(board[s])] |= setMask[s];
  RecomputeOccupancy();
  materialKey = 0;
  for (int colour : {kWhite, kBlack}) {
    material[colour] = 0;
    for (int kind = kPawn; kind <= kKing; ++kind) {
      pieceCount[colour][kind] = kind == kKing ? 0 : PopCount(pieces[colour][kind]);
      material[colour] += pieceCount[colour][kind] * kPieceValue[kind];
      materialKey += pieceCount[colour][kind] * MaterialWeight(kind, colour);
    }
  }
  ComputeHashKey();
}

// Covers the pieces and the side to move only, not castling rights or the en passant square.
void CChessPosition::ComputeHashKey() {
  hashKey = sideToMove == kBlack ? zobristSide : 0;
  for (Square s = 0; s < 64; ++s)
    if (board[s] != kEmpty) ToggleKey(s, KindOf(board[s]), ColourOf(board[s]));
}

bool CChessPosition::IsValid() const {
  constexpr Bitboard kBackRanks{0xFF000000000000FFull};
  for (int colour : {kWhite, kBlack}) {
    if (PopCount(pieces[colour][kKing]) != 1) return false;
    if (PopCount(pieces[colour][kPawn]) > 8) return false;
    if (pieces[colour][kPawn] & kBackRanks) return false;
  }
  // The side that just moved may not stand in check; the side to move may.
  return !InCheck(1 - sideToMove);
}

// The current position counts once itself, for the search when searchPly is above zero. Records
// are walked from the newest, and the first searchPly of them belong to the search: with searchPly
// 2, a match at age 3 adds to gameCount.
void CChessPosition::CountRepetitions(int searchPly, int& gameCount, int& searchCount) const {
  gameCount = searchCount = 0;
  (searchPly > 0 ? searchCount : gameCount) += 1;
  const uint32_t low = lowWord(hashKey), high = highWord(hashKey);
  int age = 0;
  for (auto record = undoStack.rbegin(); record != undoStack.rend(); ++record, ++age) {
    if (record->keyLow == low && record->keyHigh == high) (age < searchPly ? searchCount : gameCount) += 1;
    // Nothing before an irreversible move or another pawn structure can repeat.
    if ((record->move & 0xFFFF0000u) != 0 || record->keyHigh != high) break;
  }
}

const UndoRecord* CChessPosition::LastUndoRecord() const { return undoStack.empty() ? nullptr : &undoStack.back(); }

bool CChessPosition::IsRecapture() const {
  if (undoStack.size() < 2) return false;
  const UndoRecord& last = undoStack[undoStack.size() - 1];
  const UndoRecord& before = undoStack[undoStack.size() - 2];
  return MoveTo(last.move) == MoveTo(before.move) && IsCapture(last.move) && IsCapture(before.move) &&
         last.captured > kPawn && before.captured > kPawn;
}

}  // namespace chess
