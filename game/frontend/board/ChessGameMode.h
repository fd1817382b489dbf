#pragma once
// Who plays which side: the board's mode, which the computer's jobs carry too.

enum ChessGameMode : int {
  kModePlayerWhite = 0,  // the computer plays Black
  kModeBattle = 1,       // the computer plays both sides
  kModeTwoPlayers = 2,
  kModePlayerBlack = 3,  // the computer plays White
  kModeNetwork = 4,      // the host plays White
};
