#pragma once
// The chess engine's core vocabulary: squares, piece codes, bit sets, move words and scores.
// Square 0 is a8, 7 is h8, 56 is a1, 63 is h1; the row is square >> 3 (row 0 = rank 8).
#include <cstdint>
#include <vector>

namespace chess {

using Square = int;
constexpr Square kNoSquare = 255;

constexpr int FileOf(Square s) { return s & 7; }
constexpr int RowOf(Square s) { return s >> 3; }
// The board's count of ranks: 0 is White's first rank, where the rows start from Black's.
constexpr int RankOf(Square s) { return 7 - RowOf(s); }
constexpr Square MakeSquare(int file, int row) { return file + 8 * row; }

enum Colour : int { kWhite = 0, kBlack = 1 };

// Kind in bits 0-2, bit 3 set for black.
enum Kind : int { kEmpty = 0, kPawn = 1, kKnight = 2, kBishop = 3, kRook = 4, kQueen = 5, kKing = 6 };
using PieceCode = uint8_t;
constexpr PieceCode kBlackBit = 8;
constexpr int KindOf(PieceCode p) { return p & 7; }
constexpr int ColourOf(PieceCode p) { return p >> 3; }
constexpr PieceCode MakePiece(int kind, int colour) { return static_cast<PieceCode>(kind | colour << 3); }

constexpr int kPieceValue[7] = {0, 100, 310, 315, 500, 925, 20000};

// A 64-square set: bit i is square i.
struct Bitboard {
  uint64_t bits = 0;

  constexpr Bitboard() = default;
  constexpr explicit Bitboard(uint64_t value) : bits(value) {}

  constexpr explicit operator bool() const { return bits != 0; }
  constexpr bool operator==(const Bitboard&) const = default;
  constexpr Bitboard operator&(Bitboard b) const { return Bitboard{bits & b.bits}; }
  constexpr Bitboard operator|(Bitboard b) const { return Bitboard{bits | b.bits}; }
  constexpr Bitboard operator^(Bitboard b) const { return Bitboard{bits ^ b.bits}; }
  constexpr Bitboard operator~() const { return Bitboard{~bits}; }
  constexpr Bitboard& operator&=(Bitboard b) { return *this = *this & b; }
  constexpr Bitboard& operator|=(Bitboard b) { return *this = *this | b; }
  constexpr Bitboard& operator^=(Bitboard b) { return *this = *this ^ b; }

  constexpr bool Has(Square s) const { return ((bits >> s) & 1) != 0; }
};

constexpr Bitboard kFullMask{~0ull};
constexpr Bitboard kLightSquares{0xAA55AA55AA55AA55ull};
constexpr Bitboard kDarkSquares{0x55AA55AA55AA55AAull};

// MoveWord: to-square in bits 0-5, from-square in bits 8-13, promotion kind in bits 16-18, the
// flags above it; nothing beyond bit 23 belongs to the move.
using MoveWord = uint32_t;
constexpr MoveWord kNoMove = 0;
constexpr MoveWord kPromotionMask = 0x70000;
constexpr MoveWord kMoveWordMask = 0xFFFFFF;
constexpr MoveWord kCaptureFlag = 0x80000;
constexpr MoveWord kEnPassantFlag = 0x180000;  // always with the capture bit
constexpr MoveWord kKingCastleFlag = 0x200000;
constexpr MoveWord kQueenCastleFlag = 0x400000;
constexpr MoveWord kDoubleStepFlag = 0x800000;
constexpr MoveWord kCastleFlags = kKingCastleFlag | kQueenCastleFlag;

constexpr MoveWord kWhiteKingCastle = 0x203C3E;   // e1-g1
constexpr MoveWord kWhiteQueenCastle = 0x403C3A;  // e1-c1
constexpr MoveWord kBlackKingCastle = 0x200406;   // e8-g8
constexpr MoveWord kBlackQueenCastle = 0x400402;  // e8-c8

constexpr Square MoveTo(MoveWord m) { return m & 0x3F; }
constexpr Square MoveFrom(MoveWord m) { return (m >> 8) & 0x3F; }
constexpr int MovePromotion(MoveWord m) { return (m >> 16) & 7; }
constexpr int MoveFlagByte(MoveWord m) { return (m >> 16) & 0xFF; }
constexpr bool IsCapture(MoveWord m) { return (m & kCaptureFlag) != 0; }
constexpr bool IsEnPassant(MoveWord m) { return (m & kEnPassantFlag) == kEnPassantFlag; }
constexpr bool IsCastling(MoveWord m) { return (m & kCastleFlags) != 0; }
constexpr bool IsKingSideCastle(MoveWord m) { return (m & kKingCastleFlag) != 0; }
constexpr MoveWord PromotionFlag(int kind) { return static_cast<MoveWord>(kind) << 16; }
// The same move promoting to `kind` instead: its squares and other flags stay.
constexpr MoveWord WithPromotion(MoveWord m, int kind) {
  return (m & kMoveWordMask & ~kPromotionMask) | PromotionFlag(kind);
}
constexpr MoveWord MakeMoveWord(Square from, Square to, MoveWord flags = 0) {
  return static_cast<MoveWord>(to) | static_cast<MoveWord>(from) << 8 | flags;
}

// The rook's part of a castling move: from the h-file to the f-file, from the a-file to the d-file.
struct RookHop {
  Square from, to;
};
constexpr RookHop CastlingRookHop(MoveWord castling) {
  const Square king = MoveTo(castling);
  return IsKingSideCastle(castling) ? RookHop{king + 1, king - 1} : RookHop{king - 2, king + 1};
}

// Ordering score (lower sorts first) and the move.
struct MoveEntry {
  int32_t score = 0;
  MoveWord move = kNoMove;
  constexpr bool operator==(const MoveEntry&) const = default;
};
using MoveList = std::vector<MoveEntry>;

// Castling byte.
constexpr uint8_t kWhiteKingSide = 0x01;
constexpr uint8_t kWhiteQueenSide = 0x02;
constexpr uint8_t kWhiteCastledKing = 0x04;
constexpr uint8_t kWhiteCastledQueen = 0x08;
constexpr uint8_t kBlackKingSide = 0x10;
constexpr uint8_t kBlackQueenSide = 0x20;
constexpr uint8_t kBlackCastledKing = 0x40;
constexpr uint8_t kBlackCastledQueen = 0x80;

// Scores are centipawns for the side to move; a side mated at ply p scores p - kMateScore.
constexpr int kMateScore = 32767;
constexpr int kMateFound = 16383;
constexpr int kInfinity = 50000;

// A game is drawn once this many plies passed without a capture or a pawn move.
constexpr int kFiftyMovePlies = 100;

// Depth is counted in sixteenths of a ply.
constexpr int kOnePly = 16;
constexpr int kMaxPly = 32;

}  // namespace chess
