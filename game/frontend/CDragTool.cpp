/*
 * Turns held camera keys into steps of the object's position, and mouse releases into actions on
 * the 3D board. A release only posts an event to the object itself. OnEvent later takes the
 * cursor's place at that moment, casts a ray through it with PickSquare and hands the square to
 * the selector of the linked board. Without a living board or its selector the event does nothing.
 */
#include "frontend/CDragTool.h"

#include <cmath>

#include "core/CComboMap.h"
#include "core/HitInfo.h"
#include "core/ScreenRay.h"
#include "core/qorScene.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessSelector.h"
#include "gui/CGUIManager.h"

namespace {
constexpr float kKeySpeed = 150.0f;  // DragTool units a second: 150 / 400 radian
constexpr float kPickReach = 9000.0f;

// One held camera action moves a coordinate, kept a whole number.
void Step(CComboMap& combos, char action, int32_t& coordinate, float delta) {
  // The sum is cut toward zero, not the step: with a step of 2.5, 100 becomes 102 on the way up
  // and 97 on the way down.
  if (combos.ComboDown(CComboMap::kQueryHeld | action))
    coordinate = static_cast<int32_t>(std::trunc(static_cast<float>(coordinate) + delta));
}
}  // namespace

CDragTool::CDragTool() { name = "DragTool"; }

void CDragTool::Update(qorScene* scene) {
  CComboMap* combos = scene->GetCombos();
  // A pause stops only the keys; the base update below still runs.
  if (!scene->IsPaused() && combos) {
    const float step = scene->GetDT() * kKeySpeed;
    Step(*combos, 'U', y, -step);
    Step(*combos, 'D', y, step);
    Step(*combos, 'L', x, step);
    Step(*combos, 'R', x, -step);
  }
  CGUIObject::Update(scene);
}

bool CDragTool::OnLeftRelease(int32_t, int32_t) {
  // Posted rather than handled here, because a release brings no scene to pick in.
  PostEvent(this, kGUIEventClick, id);
  return false;
}

bool CDragTool::OnRightRelease(int32_t, int32_t) {
  PostEvent(this, kGUIEventRightClick, id);
  return false;
}

void CDragTool::PickPoint(qorScene* scene, float screenX, float screenY, Vec3& nearPoint, Vec3& farPoint) {
  ScreenPickRay(*scene, screenX, screenY, nearPoint, farPoint);
}

bool CDragTool::PickSquare(qorScene* scene, const CChessBoard& board, float screenX, float screenY, int& file,
                           int& rank) {
  Vec3 nearPoint, farPoint;
  PickPoint(scene, screenX, screenY, nearPoint, farPoint);
  Vec3 direction = farPoint - nearPoint;
  const float length = direction.Length();
  // Written as a negation so that a NaN length fails too; coincident points would otherwise divide
  // by zero below.
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  direction = direction * (1.0f / length);
  HitInfo hit;
  hit.hit = 0;
  hit.flags[0] = 1;
  // The hit point is read only after the ray has met something.
  return scene->IntersectLine(hit, nearPoint, nearPoint + direction * kPickReach) &&
         board.WorldToSquare(hit.point, file, rank);
}

void CDragTool::ForgetBoard(const CChessBoard* gone) {
  // A board linked since then stays linked.
  if (board == gone) board = nullptr;
}

bool CDragTool::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.source != this || (event.code != kGUIEventClick && event.code != kGUIEventRightClick)) return false;
  CChessBoard* live = board.Get();
  if (!live || !live->GetSelector()) return false;
  const POINT cursor = scene->GetGUIManager()->cursor;
  int file, rank;
  if (!PickSquare(scene, *live, static_cast<float>(cursor.x), static_cast<float>(cursor.y), file, rank)) return false;
  CChessSelector* selector = live->GetSelector();
  if (event.code == kGUIEventClick) {
    selector->SelectFigure(scene, file, rank);
  } else {
    selector->MoveSelectedTo(scene, file, rank);
  }
  return false;
}
