#pragma once
// Shared fixture of the chess tests: a freshly started engine and small position helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/CChessPosition.h"
#include "chess/CTransTable.h"
#include "chess/ChessEngine.h"
#include "chess/EngineCommands.h"
#include "chess/Notation.h"

namespace chess::test {

inline constexpr const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

class ChessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ChessEngineInit();
    hardMode = false;
    thinkTimeMs = 2000;
    maxDepth = 50;
    transTable.levelMoves = transTable.levelMinutes = transTable.timeLeftMs = transTable.timeMode = 0;
    transTable.evalNoise = 0;
  }
};

inline CChessPosition Position(const std::string& fen) {
  CChessPosition position;
  position.SetFen(fen, false);
  return position;
}

inline std::vector<std::string> Texts(const MoveList& moves) {
  std::vector<std::string> texts;
  for (const MoveEntry& entry : moves) texts.push_back(MoveToText(entry));
  return texts;
}

inline std::vector<std::string> LegalTexts(CChessPosition& position) {
  MoveList legal;
  position.GenerateLegalMoves(position.sideToMove, legal);
  return Texts(legal);
}

// The legal move with that coordinate text; fails the test when there is none.
inline MoveEntry LegalMove(CChessPosition& position, const std::string& text) {
  MoveList legal;
  position.GenerateLegalMoves(position.sideToMove, legal);
  for (const MoveEntry& entry : legal)
    if (MoveToText(entry) == text) return entry;
  ADD_FAILURE() << text << " is not legal in " << position.GetFen();
  return {};
}

inline void Play(CChessPosition& position, const std::vector<std::string>& moves) {
  for (const std::string& text : moves) position.MakeMove(LegalMove(position, text));
}

}  // namespace chess::test
