#pragma once
// The engine's bitboard position: the board, incrementally kept sets, material, keys and the
// undo records of the moves made since the position was set. Copies carry the undo stack, so a
// search copy still sees the game's repetitions.
#include <cstdint>
#include <string>
#include <vector>

#include "chess/Bitboard.h"
#include "chess/ChessTypes.h"
#include "chess/SliderAttacks.h"
#include "chess/Zobrist.h"

namespace chess {

// What a node knows of its king before trying moves: the own pieces that alone stand between it
// and an enemy bishop, rook or queen.
struct KingSafety {
  bool inCheck = false;
  Bitboard pinned;
};

struct UndoRecord {
  int32_t score = 0;
  MoveWord move = kNoMove;
  int32_t captured = kEmpty;  // 1 for en passant; meaningful only when the move captures
  int32_t castling = 0;
  int32_t halfmoveClock = 0;
  int32_t epSquare = kNoSquare;
  uint32_t keyLow = 0;
  uint32_t keyHigh = 0;
  bool operator==(const UndoRecord&) const = default;
};

class CChessPosition {
 public:
  static constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

  // Position and moves made.
  bool SetFen(const std::string& text, bool resetSearch);
  std::string GetFen() const;
  void MakeMove(const MoveEntry& entry);  // trusts the move: no legality test
  // The hash key the position will have once the move is made.
  uint64_t KeyAfter(MoveWord move) const;
  void UnmakeMove();
  void MakeNullMove();
  void UnmakeNullMove();
  void BuildBitboards();
  void ComputeHashKey();
  bool IsValid() const;
  void CountRepetitions(int searchPly, int& gameCount, int& searchCount) const;
  const UndoRecord* LastUndoRecord() const;
  bool IsRecapture() const;

  // Attack tests: on true the mask holds the squares that stop the first attack found.
  bool IsSquareAttacked(Square square, int side, Bitboard& mask) const {
    mask = kFullMask;
    // Most squares asked about are not attacked: one test of all attackers at once says so.
    return IsAttackedOn(square, side, allOccupied) && FirstAttacker(square, side, mask);
  }
  bool IsSquareAttacked(Square square, int side) const { return IsAttackedOn(square, side, allOccupied); }
  // The same on the board occupied as given, the side's pieces on `removed` left out.
  bool IsAttackedOn(Square square, int side, Bitboard occupancy, Bitboard removed = {}) const;
  bool QueenAttacksSquare(Square square, int side, Bitboard& mask) const;
  bool RookAttacksSquare(Square square, int side, Bitboard& mask) const;
  bool BishopAttacksSquare(Square square, int side, Bitboard& mask) const;
  bool KnightAttacksSquare(Square square, int side, Bitboard& mask) const;
  bool PawnAttacksSquare(Square square, int side, Bitboard& mask) const;
  bool KingAttacksSquare(Square square, int side, Bitboard& mask) const;
  bool InCheck(int side) const { return IsSquareAttacked(kingSquare[side], 1 - side); }

  // Pseudo-legal generation for the side to move, in the fixed order the ordering relies on.
  void GenerateCaptures(MoveList& list, Bitboard mask) const;
  // The same without the captures of pieces off `victims`, but for those that promote.
  void GenerateCaptures(MoveList& list, Bitboard mask, Bitboard victims) const;
  void GenerateQuietMoves(MoveList& list, Bitboard mask) const;
  void GeneratePawnCaptures(MoveList& list, Bitboard mask) const;
  void GenerateKnightCaptures(MoveList& list, Bitboard mask) const;
  void GenerateBishopCaptures(MoveList& list, Bitboard mask) const;
  void GenerateRookCaptures(MoveList& list, Bitboard mask) const;
  void GenerateQueenCaptures(MoveList& list, Bitboard mask) const;
  void GenerateKingCaptures(MoveList& list) const;
  void GenerateKingMoves(MoveList& list) const;  // castling included
  void GenerateQueenMoves(MoveList& list, Bitboard mask) const;
  void GenerateRookMoves(MoveList& list, Bitboard mask) const;
  void GenerateBishopMoves(MoveList& list, Bitboard mask) const;
  void GenerateKnightMoves(MoveList& list, Bitboard mask) const;
  void GeneratePawnMoves(MoveList& list, Bitboard mask) const;
  void GenerateQuietChecks(MoveList& list, Square enemyKing) const;
  // The move stays made whatever the answer; the caller takes it back.
  bool MakeMoveIfLegal(const MoveEntry& entry);
  void GenerateLegalMoves(int side, MoveList& list) const;
  // The number of legal moves of the side to move, counted without listing them.
  uint64_t CountLegalMoves() const;
  // Whether the pseudo-legal move leaves the mover's king unattacked (and castles through no
  // attacked square), answered without making it.
  bool KeepsKingSafe(MoveWord move) const;
  Bitboard PinnedPieces() const;
  KingSafety GetKingSafety() const { return {InCheck(sideToMove), PinnedPieces()}; }
  // KeepsKingSafe, skipped for the moves that cannot expose the king: a piece that stands on no
  // line between the king and an enemy slider uncovers nothing; the king itself, en passant (two
  // pieces leave a line) and check evasions need the full test.
  bool IsLegal(MoveWord move, const KingSafety& safety) const {
    const Square from = MoveFrom(move);
    if (!safety.inCheck && !safety.pinned.Has(from) && KindOf(board[from]) != kKing && !IsEnPassant(move)) return true;
    return KeepsKingSafe(move);
  }
  // One move per piece of the kind (knight to queen) and side that attacks the square.
  void PiecesReaching(int kind, Square to, int side, MoveList& list) const;

  // Notation.
  std::string MoveToSan(const MoveEntry& entry);
  bool ParseMove(const std::string& text, MoveEntry& entry);  // pseudo-legal result
  bool ParseCoordMove(const std::string& text, MoveEntry& entry) const;

  Bitboard Pieces(int colour, int kind) const { return pieces[colour][kind]; }
  int NonPawnMaterial(int colour) const { return material[colour] - kPieceValue[kPawn] * pieceCount[colour][kPawn]; }

  bool operator==(const CChessPosition&) const = default;

  uint8_t valid = 0;
  uint64_t hashKey = 0;
  std::vector<UndoRecord> undoStack;
  std::string fenText;
  int32_t startPly = 0;
  PieceCode board[64] = {};
  uint8_t kingSquare[2] = {};
  Bitboard pieces[2][7];  // by colour and kind 1..6
  Bitboard occupied[2];
  Bitboard allOccupied;
  int32_t plyCount = 0;
  int32_t halfmoveClock = 0;
  uint8_t castling = 0;
  uint8_t epSquare = kNoSquare;
  int32_t sideToMove = kWhite;
  int32_t material[2] = {};  // kings not counted
  uint64_t materialKey = 0;  // one hexadecimal digit per kind and colour
  int32_t pieceCount[2][7] = {};

 private:
  void ToggleKey(Square s, int kind, int colour);
  // The squares change hands in the kind's set and the colour's occupancy alike.
  void FlipSquares(int colour, int kind, Bitboard squares);
  void RemoveCaptured(int kind, int colour, Square s);
  void MoveCastlingRook(MoveWord move, int colour);
  void RestoreCaptured(int kind, int colour, Square s);
  void RecomputeOccupancy();
  void ReadPlacement(const std::string& field);
  void DropUnusableRights();
  void DropImpossibleEnPassant();
  // The generators' work, handing the moves to a sink that lists or counts them.
  template <class Sink>
  void AddCaptures(Sink& out, Bitboard mask, Bitboard victims = kFullMask) const;
  template <class Sink>
  void AddQuietMoves(Sink& out, Bitboard mask) const;
  template <class Sink>
  void AddPawnCaptures(Sink& out, Bitboard mask, Bitboard victims = kFullMask) const;
  template <class Sink>
  void AddPawnMoves(Sink& out, Bitboard mask) const;
  template <class Sink>
  void AddCastling(Sink& out) const;
  bool SliderAttacksSquare(int kind, Square square, int side, Bitboard& mask) const;
  // The squares that stop the first attacker found, in the order queen, rook, bishop, knight,
  // pawn, king; false when none attacks.
  bool FirstAttacker(Square square, int side, Bitboard& mask) const;
};

// Inline, as the legality and check tests of every node ask it.
inline bool CChessPosition::IsAttackedOn(Square square, int side, Bitboard occupancy, Bitboard removed) const {
  const Bitboard* own = pieces[side];
  const Bitboard kept = ~removed;
  const Bitboard leapers =
      (knightAttacks[square] & own[kKnight]) | (pawnAttacks[1 - side][square] & own[kPawn]) | (kingAttacks[square] & own[kKing]);
  if (leapers & kept) return true;
  if (BishopAttacks(square, occupancy) & (own[kBishop] | own[kQueen]) & kept) return true;
  return static_cast<bool>(RookAttacks(square, occupancy) & (own[kRook] | own[kQueen]) & kept);
}

// Inline: every move searched and every child fetched ahead asks for it.
inline uint64_t CChessPosition::KeyAfter(MoveWord move) const {
  const int s = sideToMove;
  const Square from = MoveFrom(move), to = MoveTo(move);
  const PieceCode piece = board[from];
  uint64_t key = hashKey ^ zobristSide ^ PieceKey(piece, from) ^ PieceKey(piece, to);
  if (IsEnPassant(move)) {
    key ^= PieceKey(kPawn, 1 - s, s == kWhite ? to + 8 : to - 8);
  } else if (IsCapture(move)) {
    key ^= PieceKey(board[to], to);
  } else if (IsCastling(move)) {
    const RookHop hop = CastlingRookHop(move);
    key ^= PieceKey(kRook, s, hop.from) ^ PieceKey(kRook, s, hop.to);
  }
  if (int promotion = MovePromotion(move)) key ^= PieceKey(piece, to) ^ PieceKey(promotion, s, to);
  return key;
}

// The weight of one piece in the material signature.
uint64_t MaterialWeight(int kind, int colour);

}  // namespace chess
