// Square and move texts, and the SAN writer and parser of CChessPosition.
#include "chess/Notation.h"

#include <array>
#include <cctype>
#include <cstdlib>

#include "chess/CChessPosition.h"

namespace chess {
namespace {

constexpr char kPieceLetters[] = " PNBRQK";
// Indexed by piece kind like the table above; the blanks keep the knight at its index.
constexpr char kPromotionLetters[] = "  nbrq";

using SquareNames = std::array<std::array<char, 3>, 64>;

// Board-side order: index file + 8 * rank, rank 0 = rank 1.
constexpr SquareNames buildSquareNames() {
  SquareNames names{};
  // Index 28 gives file 4 and rank 3, so "e4". The closing zero lets data() serve as a C string.
  for (int i = 0; i < 64; ++i) names[i] = {static_cast<char>('a' + (i & 7)), static_cast<char>('1' + (i >> 3)), 0};
  return names;
}
constexpr SquareNames kSquareNames = buildSquareNames();

// Only lowercase letters name a promotion in a coordinate text.
int promotionOfLetter(char letter) {
  // Starting at the knight keeps the blanks from matching; an unknown letter gives kEmpty, which
  // ParseCoordMove takes as a refusal.
  for (int kind = kKnight; kind <= kQueen; ++kind)
    if (kPromotionLetters[kind] == letter) return kind;
  return kEmpty;
}

void eraseFirst(std::string& text, char c) {
  if (auto at = text.find(c); at != std::string::npos) text.erase(at, 1);
}

}  // namespace

// The pointer leads into a static table, so it stays valid and the caller must not free it.
const char* SquareName(int file, int rank) {
  if (file < 0 || file > 7 || rank < 0 || rank > 7) return nullptr;
  return kSquareNames[file + 8 * rank].data();
}

// Only an exact lowercase name matches; on failure file and rank keep their old values.
bool ParseSquareName(const std::string& text, int& file, int& rank) {
  for (int i = 0; i < 64; ++i)
    if (text == kSquareNames[i].data()) {
      file = i & 7;
      rank = i >> 3;
      return true;
    }
  return false;
}

std::string SquareFileLetter(Square s) { return std::string(1, static_cast<char>('a' + FileOf(s))); }

// Rows count down from the eighth rank, so row 0 is '8' and row 7 is '1'.
std::string SquareRankDigit(Square s) { return std::string(1, static_cast<char>('8' - RowOf(s))); }

std::string SquareText(Square s) {
  if (s < 0 || s > 63) return "-";
  return SquareFileLetter(s) + SquareRankDigit(s);
}

// Only the first two characters are read and the file letter may be in either case: "E4" gives
// file 4, row 4, square 36.
Square ParseSquareText(const std::string& text) {
  if (text.size() < 2) return kNoSquare;
  char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  char digit = text[1];
  if (letter < 'a' || letter > 'h' || digit < '1' || digit > '8') return kNoSquare;
  return MakeSquare(letter - 'a', '8' - digit);
}

std::string MoveToText(const MoveEntry& entry) {
  if (entry.move == kNoMove) return "NM";
  std::string text = SquareText(MoveFrom(entry.move)) + SquareText(MoveTo(entry.move));
  if (int promotion = MovePromotion(entry.move)) text += kPromotionLetters[promotion];
  return text;
}

// The text carries no check or mate sign. The method cannot be const because it tries rival moves
// on the board itself, restoring the position after each.
std::string CChessPosition::MoveToSan(const MoveEntry& entry) {
  const MoveWord move = entry.move;
  if (move == kNoMove) return "NM";
  const Square from = MoveFrom(move), to = MoveTo(move);
  if (board[from] == kEmpty) return MoveToText(entry);
  const int kind = KindOf(board[from]), colour = ColourOf(board[from]);
  const std::string capture = IsCapture(move) ? "x" : "";

  if (kind == kPawn) {
    // A pawn names its file only when capturing, as in "exd5", so it needs no search for rivals.
    std::string san = (IsCapture(move) ? SquareFileLetter(from) + "x" : "") + SquareText(to);
    if (int promotion = MovePromotion(move)) san += std::string("=") + kPieceLetters[promotion];
    return san;
  }
  if (kind == kKing) {
    // Castling is told by the king's squares, not by the flags: no ordinary king step spans two
    // files.
    if ((from == 60 && to == 62) || (from == 4 && to == 6)) return "O-O";
    if ((from == 60 && to == 58) || (from == 4 && to == 2)) return "O-O-O";
    return "K" + capture + SquareText(to);
  }

  std::string san(1, kPieceLetters[kind]);
  // A piece that is the only one of its kind has no rival, which saves the search.
  if (pieceCount[colour][kind] >= 2) {
    MoveList rivals;
    PiecesReaching(kind, to, colour, rivals);
    bool anyRival = false, sharesFile = false, sharesRank = false;
    for (const MoveEntry& rival : rivals) {
      Square rivalFrom = MoveFrom(rival.move);
      if (rivalFrom == from) continue;
      // A rival that would expose its king does not make the text ambiguous. The move has been
      // made whatever the answer, so UnmakeMove must come before the skip.
      bool legal = MakeMoveIfLegal(rival);
      UnmakeMove();
      if (!legal) continue;
      anyRival = true;
      sharesFile = sharesFile || FileOf(rivalFrom) == FileOf(from);
      sharesRank = sharesRank || RowOf(rivalFrom) == RowOf(from);
    }
    // The file is preferred, then the rank, then both. Knights on b1 and f3 give "Nbd2", rooks on
    // a1 and a5 give "R1a3", and a queen on h4 with others on e4 and h1 gives "Qh4e1".
    if (anyRival) san += !sharesFile ? SquareFileLetter(from) : !sharesRank ? SquareRankDigit(from) : SquareText(from);
  }
  return san + capture + SquareText(to);
}

bool CChessPosition::ParseMove(const std::string& text, MoveEntry& entry) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  const bool white = sideToMove == kWhite;
  if (text == "O-O" || text == "O-O+" || text == "O-O#") {
    // The word follows from the side to move alone; rights, empty squares and attacks are not
    // tested here.
    entry = {0, white ? kWhiteKingCastle : kBlackKingCastle};
    return true;
  }
  if (text == "O-O-O" || text == "O-O-O+" || text == "O-O-O#") {
    entry = {0, white ? kWhiteQueenCastle : kBlackQueenCastle};
    return true;
  }

  std::string san = text;
  // MoveToSan writes no such signs, so they must go before the texts are compared.
  eraseFirst(san, '+');
  eraseFirst(san, '#');
  MoveList candidates;
  // The first letter picks the generators and is raised to the case MoveToSan writes. Coordinate
  // texts such as "e2e4" land in the pawn branch, match nothing and go on to ParseCoordMove.
  switch (san[0]) {
    case 'Q': case 'q':
      san[0] = 'Q';
      GenerateQueenCaptures(candidates, kFullMask);
      GenerateQueenMoves(candidates, kFullMask);
      break;
    case 'R': case 'r':
      san[0] = 'R';
      GenerateRookCaptures(candidates, kFullMask);
      GenerateRookMoves(candidates, kFullMask);
      break;
    case 'B':  // a lowercase b is a pawn's file
      GenerateBishopCaptures(candidates, kFullMask);
      GenerateBishopMoves(candidates, kFullMask);
      break;
    case 'N': case 'n':
      san[0] = 'N';
      GenerateKnightCaptures(candidates, kFullMask);
      GenerateKnightMoves(candidates, kFullMask);
      break;
    case 'K': case 'k':
      san[0] = 'K';
      GenerateKingCaptures(candidates);
      GenerateKingMoves(candidates);
      break;
    default:
      GeneratePawnCaptures(candidates, kFullMask);
      GeneratePawnMoves(candidates, kFullMask);
      break;
  }
  // Candidates are pseudo-legal, so a match may still expose the king. The spelling must be
  // exactly the writer's: if the f3 knight is pinned, "Nd2" finds the one on b1, because the
  // pinned one is written "Nfd2".
  for (const MoveEntry& candidate : candidates)
    if (MoveToSan(candidate) == san) {
      entry = candidate;
      return true;
    }
  return ParseCoordMove(san, entry);
}

// The word is built from the squares and the board alone, without asking whether the piece can
// make the move. Its flags follow those of the generators.
bool CChessPosition::ParseCoordMove(const std::string& text, MoveEntry& entry) const {
  if (text.size() < 4) return false;
  const Square from = ParseSquareText(text.substr(0, 2)), to = ParseSquareText(text.substr(2, 2));
  if (from == kNoSquare || to == kNoSquare) return false;
  const int kind = KindOf(board[from]), colour = ColourOf(board[from]);
  MoveWord flags = 0;
  if (kind == kPawn && ((colour == kWhite && RowOf(from) == 1 && RowOf(to) == 0) ||
                        (colour == kBlack && RowOf(from) == 6 && RowOf(to) == 7)))
    flags = PromotionFlag(kQueen);
  if (text.size() >= 5) {
    int promotion = promotionOfLetter(text[4]);
    if (promotion == kEmpty) return false;
    // This replaces the default queen rather than joining it, so that two promotion kinds never
    // mix in one word.
    flags = PromotionFlag(promotion);
  }
  if (board[to] != kEmpty) flags |= kCaptureFlag;
  // The en passant target is empty, so the capture test above does not see it.
  if (kind == kPawn && to == epSquare) flags |= kEnPassantFlag;
  if (kind == kPawn && std::abs(to - from) == 16) flags |= kDoubleStepFlag;
  if (kind == kKing && ((from == 60 && to == 62) || (from == 4 && to == 6))) flags |= kKingCastleFlag;
  if (kind == kKing && ((from == 60 && to == 58) || (from == 4 && to == 2))) flags |= kQueenCastleFlag;
  entry = {0, MakeMoveWord(from, to, flags)};
  return true;
}

}  // namespace chess
