// The FEN reader and writer of CChessPosition.
#include <cctype>
#include <sstream>

#include "chess/ChessEngine.h"
#include "chess/Notation.h"
#include "chess/Search.h"
#include "platform/crt/CrtString.h"

namespace chess {
namespace {

constexpr char kFenLetters[] = " PNBRQK";

int kindOfLetter(char upper) {
  for (int kind = kPawn; kind <= kKing; ++kind)
    if (kFenLetters[kind] == upper) return kind;
  return kEmpty;
}

}  // namespace

void CChessPosition::ReadPlacement(const std::string& field) {
  Square square = 0;
  for (char c : field) {
    if (square >= 64) return;  // a placement of more than 64 squares is cut off
    if (c >= '1' && c <= '8') {
      square += c - '0';
      continue;
    }
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const int kind = kindOfLetter(upper);
    if (kind == kEmpty) continue;  // "/" and anything unknown are skipped
    const int colour = c == upper ? kWhite : kBlack;
    board[square] = MakePiece(kind, colour);
    if (kind == kKing) kingSquare[colour] = static_cast<uint8_t>(square);
    ++square;
  }
}

// A right survives only with its king and rook at home: otherwise a rook that later comes to
// the corner would revive it.
void CChessPosition::DropUnusableRights() {
  struct Right {
    uint8_t bit;
    Square king, rook;
    int colour;
  };
  static constexpr Right kRights[4] = {{kWhiteKingSide, 60, 63, kWhite},
                                       {kWhiteQueenSide, 60, 56, kWhite},
                                       {kBlackKingSide, 4, 7, kBlack},
                                       {kBlackQueenSide, 4, 0, kBlack}};
  for (const Right& right : kRights)
    if (board[right.king] != MakePiece(kKing, right.colour) || board[right.rook] != MakePiece(kRook, right.colour))
      castling &= ~right.bit;
}

// An en passant square is kept only behind a pawn that can just have made its double step;
// any other square would make the capture remove a piece that is not there.
void CChessPosition::DropImpossibleEnPassant() {
  if (epSquare == kNoSquare) return;
  const int mover = sideToMove, victim = 1 - mover;
  const int targetRow = mover == kWhite ? 2 : 5;
  const int towardsVictim = mover == kWhite ? 8 : -8;
  const Square ep = epSquare;
  bool possible = RowOf(ep) == targetRow && board[ep] == kEmpty &&
                  board[ep + towardsVictim] == MakePiece(kPawn, victim) && board[ep - towardsVictim] == kEmpty;
  if (!possible) epSquare = kNoSquare;
}

bool CChessPosition::SetFen(const std::string& text, bool resetSearch) {
  *this = CChessPosition{};
  fenText = text;
  // Missing fields read as white to move, no rights, no en passant square, move 1.
  std::string fields[6] = {"", "w", "-", "-", "0", "1"};
  std::istringstream in(text);
  for (std::string& field : fields)
    if (std::string word; in >> word) field = word;

  ReadPlacement(fields[0]);
  sideToMove = fields[1] == "w" || fields[1] == "W" ? kWhite : kBlack;
  if (fields[2].find('K') != std::string::npos) castling |= kWhiteKingSide;
  if (fields[2].find('Q') != std::string::npos) castling |= kWhiteQueenSide;
  if (fields[2].find('k') != std::string::npos) castling |= kBlackKingSide;
  if (fields[2].find('q') != std::string::npos) castling |= kBlackQueenSide;
  epSquare = fields[3].find('-') != std::string::npos ? kNoSquare : static_cast<uint8_t>(ParseSquareText(fields[3]));
  halfmoveClock = crt::atoi(fields[4].c_str());
  if (halfmoveClock > 100 || halfmoveClock < 0) halfmoveClock = 0;
  int fullMove = crt::atoi(fields[5].c_str());
  plyCount = (fullMove >= 1 && fullMove <= 59 ? 2 * fullMove - 2 : 0) + (sideToMove == kBlack ? 1 : 0);
  startPly = plyCount;

  BuildBitboards();
  DropUnusableRights();
  DropImpossibleEnPassant();
  valid = IsValid() ? 1 : 0;
  if (resetSearch) {
    AdvanceSearchId();
    ResetSearchTables();
  }
  return valid != 0;
}

std::string CChessPosition::GetFen() const {
  std::string fen;
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      PieceCode piece = board[MakeSquare(file, row)];
      if (piece == kEmpty) {
        ++empty;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      char letter = kFenLetters[KindOf(piece)];
      fen += ColourOf(piece) == kBlack ? static_cast<char>(letter | 0x20) : letter;
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (row < 7) fen += '/';
  }
  fen += sideToMove == kWhite ? " w " : " b ";
  std::string rights;
  if (castling & kWhiteKingSide) rights += 'K';
  if (castling & kWhiteQueenSide) rights += 'Q';
  if (castling & kBlackKingSide) rights += 'k';
  if (castling & kBlackQueenSide) rights += 'q';
  fen += rights.empty() ? "-" : rights;
  fen += ' ' + (epSquare == kNoSquare ? std::string("-") : SquareText(epSquare));
  fen += ' ' + std::to_string(halfmoveClock) + ' ' + std::to_string(plyCount / 2 + 1);
  return fen;
}

}  // namespace chess
