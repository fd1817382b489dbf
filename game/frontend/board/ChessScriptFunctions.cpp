#include "frontend/board/ChessScriptFunctions.h"

#include "core/CLevel.h"
#include "core/qorScene.h"
#include "frontend/CChessBoardWindow.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessFigure.h"
#include "frontend/board/CChessSelector.h"
#include "frontend/board/CTornado.h"
#include "gui/CGUIManager.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/PlaceInLevel.h"
#include "script/ScriptBounds.h"

namespace {

bool hasTornado(const CLevel& level) {
  for (size_t i = 0; i < level.GetObjectCount(); ++i)
    if (level.GetObjectAt(i)->GetKind() == kKindTornado) return true;
  return false;
}

CChessBoardWindow* boardWindow(qorScene* scene) {
  return scene->GetGUIManager()->FindWindow<CChessBoardWindow>("ChessBoard");
}

void CreateChessBoardBody(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  CLevel* level = scene ? scene->GetLevel() : nullptr;
  if (!level || !ScriptMayMake(scene, ScriptBound::kObjects)) return;
  auto* board = new CChessBoard(Vec3(static_cast<float>(call.Number(1)), static_cast<float>(call.Number(2)),
                                     static_cast<float>(call.Number(3))),
                                static_cast<float>(call.Number(4)));
  PlaceInLevel(scene, level, board);
  call.PushObject(board);
}

void CreateTornadoBody(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  CLevel* level = scene ? scene->GetLevel() : nullptr;
  if (!level || hasTornado(*level)) return;
  auto* tornado = new CTornado();
  PlaceInLevel(scene, level, tornado);
  call.PushObject(tornado);
}

void GetFigureBody(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  CChessBoardWindow* window = boardWindow(scene);
  CChessBoard* board = window ? window->board.Get() : nullptr;
  if (!board) {
    call.PushNumber(0);
    return;
  }
  const CChessSelector* selector = board->GetSelector();
  const int file = TruncateToInt32(call.NumberOr(1, selector ? selector->GetSelectedFile() : 0));
  const int rank = TruncateToInt32(call.NumberOr(2, selector ? selector->GetSelectedRank() : 0));
  call.PushObject(board->GetFigureAt(file, rank));
}

void FadeOutBody(EngineCall&) {
  if (CTarvaneGame* game = GetTarvaneGame(qorScene::GetInstance())) game->FadeOut();
}

void FadeInBody(EngineCall&) {
  if (CTarvaneGame* game = GetTarvaneGame(qorScene::GetInstance())) game->FadeIn();
}

void UpdateFigurePositionsBody(EngineCall&) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  if (CChessBoardWindow* window = boardWindow(scene)) window->UpdateFigurePositions(scene);
}

const EngineFunction kChessFunctions[] = {
    {"CreateChessBoard", CreateChessBoardBody, {kNum, kNum, kNum, kNum}},
    {"CreateTornado", CreateTornadoBody, {}},
    {"GetFigure", GetFigureBody, {kLate, kLate}},
    {"FadeOut", FadeOutBody, {}},
    {"FadeIn", FadeInBody, {}},
    {"UpdateFigurePositions", UpdateFigurePositionsBody, {}},
};

}  // namespace

void RegisterChessFunctions(lua_State* state) {
  for (const EngineFunction& function : kChessFunctions) RegisterEngineFunction(state, function);
}
