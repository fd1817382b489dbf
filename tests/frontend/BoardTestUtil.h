#pragma once
// A scene with a level, the game object and a board whose messages are recorded, Lua wrappers
// that record the events the board and the figures raise (and the errors the scripts' own
// handlers raise), and a figure stand-in that plays the figure scripts' side of the protocol.
// BoardFixture leaves the figures' side open: BoardTest plays it with the stand-in; a fixture
// that runs the real figure scripts plays it with them.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../core/TempDirectory.h"
#include "chess/CChessRecord.h"
#include "chess/ChessEngine.h"
#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/CVolumeMixer.h"
#include "core/ObjectHandle.h"
#include "core/StringUtil.h"
#include "core/qorScene.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/CTarvanePromote.h"
#include "frontend/WindowLookup.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessFigure.h"
#include "frontend/board/CChessSelector.h"
#include "gui/CGUIManager.h"
#include "render/CPMTemplate.h"
#include "script/CScriptSystem.h"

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
      figure->SetNumber("castling", 0.0f);
      figure->SetNumber("enpassant", 0.0f);
      if (figure->GetNumber("promote") == 1.0f) {
        figure->SetString("promoted", figure->GetString("promote_piece"));
        figure->SetNumber("promote", 0.0f);
      }
      figure->SetMode(kFigureIdle);
    }
}

// The stand-in's answer to a loaded game's promoted pawn, through the engine's functions.
constexpr const char* kStandInPromotion = R"(
function pawn_Promote(h) SetString(h, "promoted", GetString(h, "promote_piece")) end
)";

// The figure kind that stands for the engine's piece on a square: 0 for none.
inline int ExpectedFigureKind(int file, int rank) {
  static const int kFigureOfPiece[7] = {0, 1, 3, 4, 2, 5, 6};
  return kFigureOfPiece[CChessRecord::GetPieceKind(file, rank)];
}

// The board's turn is the engine's side to move: set here without a move, the pieces as they stand.
inline void SetSideToMove(bool white) {
  std::string fen = chess::gamePosition.GetFen();
  fen[fen.find(' ') + 1] = white ? 'w' : 'b';
  ASSERT_TRUE(chess::gamePosition.SetFen(fen, false)) << fen;
}

inline std::string SquareText(int file, int rank) {
  return {static_cast<char>('a' + file), static_cast<char>('1' + rank)};
}

class BoardFixture : public InTempDirectory {
 public:
  void SetUp() override {
    InTempDirectory::SetUp();
    scene = std::make_unique<qorScene>();
    StartScripts();
    game = GetTarvaneGame(scene.get());
    ASSERT_NE(game, nullptr);
    // As a game start leaves the windows: the menu and the logo gone.
    ShowWindow(scene.get(), "MainMenu", false);
    ShowWindow(scene.get(), "LOGO", false);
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
    // A started game turns the process's volumes to its settings'.
    CVolumeMixer::GetInstance().RestoreAll();
    InTempDirectory::TearDown();
  }

  // The game object and whatever scripts play the figures.
  virtual void StartScripts() = 0;
  // The figures' side of a frame, after the scene's update.
  virtual void PlayScripts() = 0;
  // Frames the figures may take to come to rest after a move.
  virtual int RestFrames() const = 0;

  void RunLua(const std::string& text) {
    ASSERT_EQ(scene->GetScriptSystem()->RunBuffer(scene.get(), text.data(), text.size(), nullptr), kScriptOk);
  }
  std::vector<std::string> LuaList(const char* name) {
    lua_State* state = scene->GetScriptSystem()->GetState();
    std::vector<std::string> items;
    lua_getglobal(state, name);
    for (int i = 1;; ++i) {
      lua_rawgeti(state, -1, i);
      if (lua_isnil(state, -1)) {
        lua_pop(state, 1);
        break;
      }
      items.push_back(lua_tostring(state, -1));
      lua_pop(state, 1);
    }
    lua_pop(state, 1);
    return items;
  }
  // "name" or "name handle" for each event since the last clear, in order.
  std::vector<std::string> Events() { return LuaList("events"); }
  // "event: message" for each error raised inside a script's event handler.
  std::vector<std::string> ScriptErrors() { return LuaList("script_errors"); }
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

  // One frame: the scene's update, then the figures' side.
  void Frame() {
    scene->Update(scene.get());
    PlayScripts();
  }
  // Frames until the condition holds; false when the figures take more than `frames` frames
  // of their own (frames spent waiting for the computer's search do not count) or, as a
  // safety, after `seconds` of wall time.
  bool RunUntil(const std::function<bool()>& done, int frames = 0, double seconds = 60.0) {
    if (frames == 0) frames = RestFrames();
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (frames < 0 || std::chrono::steady_clock::now() > until) return false;
      const bool searching = board->IsBusy();
      Frame();
      if (searching) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else {
        --frames;
      }
    }
    return true;
  }
  // At least one frame, so that the figures' side has taken in what the board did to them.
  bool Rest() {
    Frame();
    return RunUntil([this] { return board->IsIdle(scene.get()); });
  }

  // Every square against the engine: the figure of the piece's kind and side, standing on the
  // square's centre, with the model of the kind it shows, idling, when it has one. Figures off
  // the board are hidden and count as taken: mode 3, in play and after a load alike.
  void ExpectFiguresMatchEngine(const std::string& when) {
    for (int rank = 0; rank < 8; ++rank)
      for (int file = 0; file < 8; ++file) {
        CChessFigure* figure = board->GetFigureAt(file, rank);
        const int kind = ExpectedFigureKind(file, rank);
        const std::string square = SquareText(file, rank);
        if (kind == 0) {
          EXPECT_EQ(figure, nullptr) << square << " after " << when;
          continue;
        }
        ASSERT_NE(figure, nullptr) << square << " after " << when;
        EXPECT_EQ(figure->GetShownKind(), kind) << square << " after " << when;
        EXPECT_EQ(figure->GetSide(), CChessRecord::GetPieceColour(file, rank)) << square << " after " << when;
        const Vec3 at = figure->GetWorldMatrix().GetTranslation(), centre = board->SquareToWorld(file, rank);
        EXPECT_LT((at - centre).Length(), 0.01f) << figure->GetName() << " on " << square << " after " << when;
        if (CPMTemplate* model = figure->GetTemplate()) {
          EXPECT_EQ(GetFileTitle(model->GetName()), FigureModelName(kind, figure->GetSide()))
              << square << " after " << when;
          EXPECT_EQ(figure->GetAnimation(), model->FindAnimation("idle")) << square << " after " << when;
        }
      }
    int shown = 0;
    for (int side = 0; side < 2; ++side)
      for (CChessFigure* figure : board->GetSide(side).figures) {
        if (figure->IsRenderable()) {
          ++shown;
        } else {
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
    if (!figure || !board->GetSelector()->TryMove(scene.get(), figure, toFile, toRank)) return false;
    AnswerPromotion(move);
    return true;
  }
  // The player's choice in the promotion window, when the move opened it.
  void AnswerPromotion(const chess::MoveEntry& move) {
    auto* window = scene->GetGUIManager()->FindWindow<CTarvanePromote>("PromoteWindow");
    if (!window || !window->visible) return;
    const char* names[] = {"", "", "KNIGHTPROMOTE", "BISHOPPROMOTE", "ROOKPROMOTE", "QUEENPROMOTE"};
    const int piece = chess::MovePromotion(move.move);
    CGUIObject* button = window->FindByName(names[piece >= 2 && piece <= 5 ? piece : 5]);
    ASSERT_NE(button, nullptr);
    button->PostEvent(button, kGUIEventClick, 0);
    window->Update(scene.get());
  }
  // The same straight through MoveFigure's text, as a received move is.
  bool PlayReceived(const std::string& text) {
    chess::MoveEntry move;
    if (!CChessRecord::ParseLegalMove(text, move)) return false;
    int fromFile, fromRank, toFile, toRank;
    CChessBoard::DecodeMove(move, fromFile, fromRank, toFile, toRank);
    CChessFigure* figure = board->GetFigureAt(fromFile, fromRank);
    return figure && board->MoveFigure(figure, text);
  }
  // Received moves, each played to its end.
  void Prelude(const std::vector<const char*>& moves) {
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

  // Each event is recorded, then passed on to the handler the scripts define, if any; an error
  // inside a handler, which the engine drops without a word, is recorded once and raised again.
  static constexpr const char* kEventRecorders = R"(
events = {}
script_errors = {}
local reported = {}
local function watch(name, record)
  local handler = _G[name]
  if type(handler) ~= "function" then handler = nil end
  if not handler and not record then return end
  _G[name] = function(...)
    if record then table.insert(events, record(...)) end
    if not handler then return end
    local results = { pcall(handler, ...) }
    if not results[1] then
      local message = name .. ": " .. tostring(results[2])
      if not reported[message] then table.insert(script_errors, message) end
      reported[message] = true
      error(results[2], 0)
    end
    return unpack(results, 2)
  end
end
local function named(name) return function() return name end end
for _, model in ipairs({"pawn", "skeleton", "dwarf", "golem", "pegasus", "werewolf", "elf", "vampire",
                        "queen", "witch", "king", "necromancer"}) do
  watch(model .. "_Kill", named(model .. "_Kill"))
  watch(model .. "_Reanimate", named(model .. "_Reanimate"))
  for _, event in ipairs({"_InitialUpdate", "_Update", "_Render", "_SwitchLevel"}) do watch(model .. event) end
end
watch("pawn_Promote", function(h)
  promoted_handle = h
  return "pawn_Promote"
end)
watch("tornado_Start", function(w) return "tornado_Start " .. w end)
watch("tornado_Off", named("tornado_Off"))
watch("tornado_Update")
)";

  std::unique_ptr<qorScene> scene;
  CTarvaneGame* game = nullptr;
  RecordingBoard* board = nullptr;
};

// The figures played by the stand-in, at once.
class BoardTest : public BoardFixture {
 public:
  void StartScripts() override {
    scene->SetGame(std::unique_ptr<CGameplay>(CreateGame(scene.get())));
    RunLua(kStandInPromotion);
  }
  void PlayScripts() override { PlayFigureScripts(*board); }
  int RestFrames() const override { return 100; }
};
