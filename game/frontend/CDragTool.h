#pragma once
// The invisible object under every window that takes the mouse actions no window wants. Its
// position is the orbit camera's input, moved by dragging on the scene or by the camera keys; a
// left click on the 3D board selects a figure and a right click moves the selected one there.
#include "core/Vec3.h"
#include "frontend/BoardLinked.h"
#include "frontend/board/LiveObject.h"
#include "gui/CGUIObject.h"

class CChessBoard;

class CDragTool : public CGUIObject, public BoardLinked {
 public:
  CDragTool();
  ~CDragTool() override = default;

  bool CanBringToFront() override { return false; }
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  // The camera keys, then the queued clicks.
  void Update(qorScene* scene) override;
  CGUIObject* HitLeftPress(int32_t, int32_t) override { return visible ? this : nullptr; }
  bool OnLeftRelease(int32_t px, int32_t py) override;
  bool OnRightRelease(int32_t px, int32_t py) override;
  void ForgetBoard(const CChessBoard* gone) override;

  // The near and far world points under a screen point.
  static void PickPoint(qorScene* scene, float screenX, float screenY, Vec3& nearPoint, Vec3& farPoint);
  // The board square (file, rank) that a ray from the camera through the screen point meets on
  // the level's objects; false when it meets nothing or lands off the board.
  static bool PickSquare(qorScene* scene, float screenX, float screenY, int& file, int& rank);

  LiveObject<CChessBoard> board;  // set by the board every frame while it lives
};
