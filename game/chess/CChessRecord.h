#pragma once
// The game record: the SAN move list of the current game and the one door from the board and
// the windows to the chess engine. Files and ranks are 0..7 with rank 0 = White's first rank.
#include <string>
#include <vector>

#include "chess/ChessTypes.h"

class CChessRecord {
 public:
  static bool InitEngine();
  // Stops a running search, empties the move list and starts a new engine game.
  static bool NewGame();
  // Level 0 (strongest) to 9: think time and evaluation noise.
  static void SetDifficulty(int level);
  // Think time (ms) and evaluation noise, which one computation may change for its duration.
  struct Strength {
    int thinkTimeMs;
    int evalNoise;
  };
  static Strength GetStrength();
  static void SetStrength(const Strength& strength);
  enum Result : int { kBlackWon = 0, kWhiteWon = 1, kGameGoesOn = 2, kDrawn = 4 };
  static Result GetResult();
  static bool IsInCheck(int side);
  static int GetPieceKind(int file, int rank);
  static int GetPieceColour(int file, int rank);
  // The side to move of the engine's position, which is the game's turn.
  static bool IsWhiteToMove();
  // The legal moves of the piece on the square, in the generator's order.
  static chess::MoveList GetLegalMovesFrom(int file, int rank);
  // A coordinate text (e2e4, e7e8q) or SAN, when it is a legal move of the position.
  static bool ParseLegalMove(const std::string& text, chess::MoveEntry& move);
  // Searches the move of the side to move without making it: ApplyMove records it.
  static bool ComputeMove(chess::MoveEntry& move);
  // Asks a running search to stop, from any thread; that ComputeMove then finds no move.
  static void StopComputeMove();
  // The board's door for every move of the game, the player's and the computer's alike.
  static void ApplyMove(const chess::MoveEntry& move);

  static bool SavePgn(const std::string& path, const std::string& arena, int mode, float difficulty, float whiteTime,
                      float blackTime);
  // Every out argument may be null. False for a file that cannot be read or whose tags end in
  // one cut short.
  static bool ReadPgnHeader(const std::string& path, std::string* arena, int* mode, float* difficulty,
                            float* whiteTime, float* blackTime);
  // Replays the main line of the file's moves; false, with the moves before it played, at a
  // token that is no legal move, which `unplayable` receives for the caller to report.
  static bool LoadPgnMoves(const std::string& path, bool* blackToMove, std::string* unplayable = nullptr);
  // Whether every move of the file's main line is legal, played on a position of its own (the
  // game in progress is left as it is), and, when the file has a Result tag, whether its moves
  // reach their result token: without it the file was cut.
  static bool CheckPgnMoves(const std::string& path);

  static const std::vector<std::string>& GetMoves() { return s_moves; }

 private:
  // The SAN, read in the position before the move, joins the list and the move is made.
  static void Record(const chess::MoveEntry& move);

  static std::vector<std::string> s_moves;
};
