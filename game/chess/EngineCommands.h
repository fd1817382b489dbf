#pragma once
// The game-end test and the engine's text command interpreter.
#include <string>

namespace chess {

// Pondering wanted: set by "hard", cleared by "easy" and at every game end.
extern bool hardMode;

// False while the game goes on. Once it has ended the text is "1" (white won), "0" (black
// won), "3" (stalemate) or "4" (hundred plies); repetition and bare material leave it as it was.
bool GetGameEndText(std::string& text);

bool IsMoveCommand(const std::string& text);
// A move, "easy", "hard", "hint", "level", "load", "save" or "new"; other texts are accepted.
bool ChessEngineCommand(const std::string& text);
// Acts only on the exact text "new": stops a running search and sets the start position.
void ChessEngineNewGame(const std::string& text);

}  // namespace chess
