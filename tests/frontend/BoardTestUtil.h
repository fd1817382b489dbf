#pragma once
// A scene with a level, the game object and a board whose messages are recorded, a stand-in that
// plays the figure scripts' side of the protocol, and Lua functions that record the events the
// board and the figures raise.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../core/TempDirectory.h"
#include "chess/CChessRecord.h"
#include "core/CLevel.h"
#include "core/qorScene.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessFigure.h"
#include "frontend/board/CChessSelector.h"
#include "script/CScriptSystem.h"
#include "script/ObjectHandle.h"

struct BoardMessage {
  std::string text;
  float seconds;
  bool result;
};

class RecordingBoard : public CChessBoard {
 public:
  using CChessBoard::CChessBoard;
  void ShowGameMessage(qorScene* scene, const char* text, float seconds, bool result) override {
    messages.push_back({text, seconds, result});
    CChessBoard::ShowGameMessage(scene, text, seconds, result);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const BoardMessage& m : messages) texts.push_back(m.text);
    return texts;
  }
  std::vector<BoardMessage> messages;
};

// What the figure scripts do, done at once: a walk or an attack ends on its target, a victim
// dies (mode 3, hidden), a promotion is applied, the one-shot flags are consumed.
inline void PlayFigureScripts(CChessBoard& board) {
  auto byName = [&board](const std::string& name) -> CChessFigure* {
    for (int side = 0; side < 2; ++side)
      for (CChessFigure* figure : board.GetSide(side).figures)
        if (figure->GetName() == name) return figure;
    return nullptr;
  };
  for (int side = 0; side < 2; ++side)
    for (CChessFigure* figure : board.GetSide(side).figures) {
      if (!figure->IsRenderable()) continue;
      const int mode = figure->GetMode();
      if (mode != kFigureAttacking && mode != kFigureWalking) continue;
      if (mode == kFigureAttacking)
        if (CChessFigure* victim = byName(figure->GetString("target_figure"))) {
          victim->SetMode(kFigureKilled);
          victim->SetRenderable(false);
        }
      figure->SetPosition(figure->GetTargetPosition());
      if (figure->GetNumber("promote") == 1.0f) {
        figure->SetString("promoted", figure->GetString("promote_piece"));
        figure->SetNumber("promote", 0.0f);
      }
      figure->SetMode(kFigureIdle);
    }
}

// The figure kind that stands for the engine's piece on a square: 0 for none.
inline int ExpectedFigureKind(int file, int rank) {
  static const int kFigureOfPiece[7] = {0, 1, 3, 4, 2, 5, 6};
  return kFigureOfPiece[CChessRecord::GetPieceKind(file, rank)];
}

inline int ShownKind(CChessFigure* figure) {
  const std::string promoted = figure->GetString("promoted");
  if (promoted == "queen") return kFigureQueen;
  if (promoted == "rook") return kFigureRook;
  if (promoted == "bishop") return kFigureBishop;
  if (promoted == "knight") return kFigureKnight;
  return figure->GetKind();
}

class BoardTest : public InTempDirectory {
 protected:
  void SetUp() override {
    InTempDirectory::SetUp();
    scene = std::make_unique<qorScene>();
    scene->SetGame(std::unique_ptr<CGameplay>(CreateGame(scene.get())));
    game = GetTarvaneGame(scene.get());
    scene->Resume();
    ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
    ASSERT_TRUE(scene->SwitchLevel("arena"));
    RunLua(kEventRecorders);
    board = new RecordingBoard(Vec3(0, 0, 0), 100.0f);
    board->Init(scene.get(), scene->GetLevel());
    scene->AddObjectToLevel(board, scene->GetLevel(), true);
    scene->GetLevel()->ProcessPendingObjects(scene.get());
    ClearEvents();
  }
  void TearDown() override {
    scene.reset();
    InTempDirectory::TearDown();
  }

  void RunLua(const std::string& text) {
    ASSERT_EQ(scene->GetScriptSystem()->RunBuffer(scene.get(), text.data(), text.size(), nullptr), kScriptOk);
  }
  // "name" or "name handle" for each event since the last clear, in order.
  std::vector<std::string> Events() {
    lua_State* state = scene->GetScriptSystem()->GetState();
    std::vector<std::string> events;
    lua_getglobal(state, "events");
    for (int i = 1;; ++i) {
      lua_rawgeti(state, -1, i);
      if (lua_isnil(state, -1)) {
        lua_pop(state, 1);
        break;
      }
      events.push_back(lua_tostring(state, -1));
      lua_pop(state, 1);
    }
    lua_pop(state, 1);
    return events;
  }
  long CountEvents(const std::string& name) {
    long n = 0;
    for (const std::string& e : Events()) n += e.find(name) != std::string::npos;
    return n;
  }
  void ClearEvents() { RunLua("events = {}"); }
  // The object whose handle the last pawn_Promote received.
  CSceneObject* PromotedObject() {
    lua_State* state = scene->GetScriptSystem()->GetState();
    lua_getglobal(state, "promoted_handle");
    const double handle = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return HandleToObject(handle);
  }

  // One frame: the scene's update, then the scripts' side.
  void Frame() {
    scene->Update(scene.get());
    PlayFigureScripts(*board);
  }
  // Frames until the condition holds; false after a bounded wait.
  bool RunUntil(const std::function<bool()>& done, double seconds = 20.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Frame();
      if (board->IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool Rest() {
    return RunUntil([this] { return board->IsIdle(scene.get()); });
  }

  // Every square against the engine. Figures off the board are hidden, and in play (not after a
  // load) they were killed: mode 3.
  void ExpectFiguresMatchEngine(const std::string& when, bool offBoardKilled = true) {
    for (int rank = 0; rank < 8; ++rank)
      for (int file = 0; file < 8; ++file) {
        CChessFigure* figure = board->GetFigureAt(file, rank);
        const int kind = ExpectedFigureKind(file, rank);
        const std::string square = std::string(1, static_cast<char>('a' + file)) + std::to_string(rank + 1);
        if (kind == 0) {
          EXPECT_EQ(figure, nullptr) << square << " after " << when;
          continue;
        }
        ASSERT_NE(figure, nullptr) << square << " after " << when;
        EXPECT_EQ(ShownKind(figure), kind) << square << " after " << when;
        EXPECT_EQ(figure->GetSide(), CChessRecord::GetPieceColour(file, rank)) << square << " after " << when;
      }
    int shown = 0;
    for (int side = 0; side < 2; ++side)
      for (CChessFigure* figure : board->GetSide(side).figures) {
        if (figure->IsRenderable()) {
          ++shown;
        } else if (offBoardKilled) {
          EXPECT_EQ(figure->GetMode(), kFigureKilled) << figure->GetName() << " after " << when;
        }
      }
    int pieces = 0;
    for (int rank = 0; rank < 8; ++rank)
      for (int file = 0; file < 8; ++file) pieces += ExpectedFigureKind(file, rank) != 0;
    EXPECT_EQ(shown, pieces) << "after " << when;
  }

  // A move of the side to move, given as SAN or coordinates, through the selector.
  bool PlayThroughSelector(const std::string& text) {
    chess::MoveEntry move;
    if (!CChessRecord::ParseLegalMove(text, move)) return false;
    int fromFile, fromRank, toFile, toRank;
    CChessBoard::DecodeMove(move, fromFile, fromRank, toFile, toRank);
    CChessFigure* figure = board->GetFigureAt(fromFile, fromRank);
    return figure && board->GetSelector()->TryMove(scene.get(), board, figure, toFile, toRank);
  }
  // The same straight through MoveFigure, as a received move is; the turn flips as the
  // network dispatcher flips it.
  bool PlayReceived(const std::string& text) {
    chess::MoveEntry move;
    if (!CChessRecord::ParseLegalMove(text, move)) return false;
    int fromFile, fromRank, toFile, toRank;
    CChessBoard::DecodeMove(move, fromFile, fromRank, toFile, toRank);
    CChessFigure* figure = board->GetFigureAt(fromFile, fromRank);
    board->SetPromotionPrompt(false);
    const bool played = figure && board->MoveFigure(figure, text, true, nullptr);
    board->SetPromotionPrompt(true);
    if (played) board->SetWhiteTurn(!board->IsWhiteTurn());
    return played;
  }
  // Received moves, each played to its end.
  void Prelude(std::initializer_list<const char*> moves) {
    for (const char* ply : moves) {
      ASSERT_TRUE(PlayReceived(ply)) << ply;
      ASSERT_TRUE(Rest()) << ply;
    }
  }
  CChessFigure* Figure(const std::string& name) {
    for (int side = 0; side < 2; ++side)
      for (CChessFigure* figure : board->GetSide(side).figures)
        if (figure->GetName() == name) return figure;
    return nullptr;
  }

  static constexpr const char* kEventRecorders = R"(
events = {}
local function record(name)
  return function(h, n) table.insert(events, name) end
end
for _, model in ipairs({"pawn", "skeleton", "dwarf", "golem", "pegasus", "werewolf", "elf", "vampire",
                        "queen", "witch", "king", "necromancer"}) do
  _G[model .. "_Kill"] = record(model .. "_Kill")
  _G[model .. "_Reanimate"] = record(model .. "_Reanimate")
end
pawn_Promote = function(h)
  table.insert(events, "pawn_Promote")
  promoted_handle = h
end
tornado_Start = function(w) table.insert(events, "tornado_Start " .. w) end
tornado_Off = record("tornado_Off")
)";

  std::unique_ptr<qorScene> scene;
  CTarvaneGame* game = nullptr;
  RecordingBoard* board = nullptr;
};
