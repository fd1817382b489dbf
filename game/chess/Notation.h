#pragma once
// Square names and coordinate move texts. SAN and FEN are members of CChessPosition, since
// they need the position.
#include <string>

#include "chess/ChessTypes.h"

namespace chess {

// Board-side squares: file and rank 0..7, rank 0 = rank 1. Null outside the board.
const char* SquareName(int file, int rank);
bool ParseSquareName(const std::string& text, int& file, int& rank);

std::string SquareFileLetter(Square s);
std::string SquareRankDigit(Square s);
std::string SquareText(Square s);  // "-" outside 0..63
// Reads the first two characters; kNoSquare unless they are a file letter and a rank digit.
Square ParseSquareText(const std::string& text);

// e2e4, e7e8q; "NM" for no move.
std::string MoveToText(const MoveEntry& entry);

}  // namespace chess
