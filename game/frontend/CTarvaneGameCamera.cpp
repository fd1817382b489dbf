// The orbit camera: the DragTool's position gives the angles it turns to, the wheel and keys its
// distance, and a wall of the level between the board and the eye pulls the eye in front of it.
#include <algorithm>
#include <cmath>

#include "core/CLevel.h"
#include "core/HitInfo.h"
#include "core/MathHelpers.h"
#include "core/Matrix4.h"
#include "core/qorScene.h"
#include "frontend/CDragTool.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/WindowLookup.h"
#include "frontend/board/CChessBoard.h"
#include "gui/CGUIManager.h"
#include "gui/CGUIMenuItem.h"
#include "platform/win32/KeyState.h"
#include "platform/win32/VirtualKeys.h"

namespace {
constexpr float kAngleUnit = 0.0025f;  // radian per DragTool unit
constexpr float kStartPitch = -0.5235988f;
constexpr float kHighestPitch = -0.09817477f, kLowestPitch = -1.5462527f;
// The same limits in whole DragTool units, cut towards zero: -0.09817477 / 0.0025 is -39.27, so
// -39, and -1.5462527 / 0.0025 is -618.5, so -618. They change together with the two angles above.
constexpr int32_t kHighestPitchUnits = -39, kLowestPitchUnits = -618;
// Must stay above the lag that circling itself makes: one unit a frame, with a sixteenth of the
// gap closed each frame, settles at 16 * 0.0025 = 0.04 radian. Under that, circling would count as
// movement and reset the idle time that started it.
constexpr float kMoveThreshold = 0.05f;
constexpr float kNearest = 200.0f, kFarthest = 1000.0f;
constexpr float kWallGap = 20.0f;
constexpr float kIdleBeforeCircling = 8.0f;
constexpr uint32_t kMouseActivity = kMouseRightHeld | kMouseLeftHeld | kMouseRightReleased | kMouseLeftReleased |
                                    kMouseRightPressed | kMouseLeftPressed | kMouseMiddleHeld | kMouseMiddleReleased |
                                    kMouseMiddlePressed | kMouseWheelUp | kMouseWheelDown;

bool keyHeld(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

// A wheel over a window is the window's: the camera keeps its distance.
bool wheelOverWindow(qorScene* scene, uint32_t buttons) {
  if (!(buttons & (kMouseWheelUp | kMouseWheelDown))) return false;
  const POINT pointer = scene->GetMousePos();
  return scene->GetGUIManager()->WindowAt(pointer.x, pointer.y) != nullptr;
}

bool automaticCamera(qorScene* scene) {
  auto* box = FindGameWindow<CGUIMenuItem>(scene, "AUTOMATICCAMERA");
  return box && box->checked;
}
}  // namespace

// The angles go to the tool too, or the next UpdateCamera would glide back to its old position.
// Yaw kPi becomes x = 1256 and the pitch y = -209. Distance and target are set alike, so the
// distance jumps instead of gliding.
void CTarvaneGame::ResetCamera(bool darkSide) {
  m_yaw = darkSide ? 0.0f : kPi;
  m_pitch = kStartPitch;
  if (m_dragTool) {
    m_dragTool->x = static_cast<int32_t>(m_yaw / kAngleUnit);
    m_dragTool->y = static_cast<int32_t>(m_pitch / kAngleUnit);
  }
  m_distance = m_distanceTarget = kFarthest;
}

// The limit is written back to the tool as well: units dragged past it would otherwise pile up,
// and the player would have to drag them back before the pitch moved again.
void CTarvaneGame::ClampPitchTarget(float& pitchTarget) {
  if (pitchTarget > kHighestPitch) {
    pitchTarget = kHighestPitch;
    if (m_dragTool) m_dragTool->y = kHighestPitchUnits;
  } else if (pitchTarget < kLowestPitch) {
    pitchTarget = kLowestPitch;
    if (m_dragTool) m_dragTool->y = kLowestPitchUnits;
  }
}

// How far the eye must move towards the centre to stand kWallGap in front of the wall, 0 when
// nothing is hit. With length 1000 and a hit 700 from the centre it gives 320, so the eye ends at
// 680. The first object named "level" decides.
float CTarvaneGame::PullInTarget(qorScene* scene, const Vec3& centre, const Vec3& eye, float length) const {
  CLevel* level = scene->GetLevel();
  if (!level) return 0.0f;
  for (size_t i = 0; i < level->GetObjectCount(); ++i) {
    CSceneObject* object = level->GetObjectAt(i);
    if (object->GetName() != "level") continue;
    HitInfo hit;
    if (!object->IntersectLine(hit, centre, eye)) return 0.0f;
    return length - (hit.point - centre).Length() + kWallGap;
  }
  return 0.0f;
}

void CTarvaneGame::UpdateCamera(qorScene* scene) {
  if (!m_dragTool) return;
  const float yawTarget = static_cast<float>(m_dragTool->x) * kAngleUnit;
  float pitchTarget = static_cast<float>(m_dragTool->y) * kAngleUnit;
  ClampPitchTarget(pitchTarget);
  const bool moved = std::fabs(yawTarget - m_yaw) > kMoveThreshold || std::fabs(pitchTarget - m_pitch) > kMoveThreshold;
  m_yaw += (yawTarget - m_yaw) / 16.0f;
  m_pitch += (pitchTarget - m_pitch) / 16.0f;

  CChessBoard* board = GetBoard();
  // Yaw 0 gives kPi in the first case and yaw kPi gives -kPi in the second, which is the same
  // heading.
  const float turn = board && board->GetGameMode() == kModePlayerBlack ? kPi - m_yaw : -m_yaw;
  Matrix4 elevation, heading;
  elevation.RotationX(m_pitch);
  heading.RotationY(turn);
  const Vec3 centre = board ? board->GetCentre() + Vec3(0.0f, kBoardCentreY, 0.0f)
                            : Vec3(kBoardCentreX, kBoardCentreY, kBoardCentreZ);
  Vec3 eye = Vec3(0.0f, 0.0f, m_distance).TransformCoord(elevation * heading) + centre;
  m_distance += (m_distanceTarget - m_distance) / 32.0f;

  Vec3 direction = centre - eye;
  const float length = direction.Length();
  direction = direction * (1.0f / length);
  m_pullInTarget = PullInTarget(scene, centre, eye, length);
  // Quick to leave a wall, slow to return: towards a target of 320 the pull goes 0, 160, 240,
  // while back towards 0 it goes 320, 280, 245.
  m_pullIn += (m_pullInTarget - m_pullIn) * (m_pullInTarget < m_pullIn ? 0.125f : 0.5f);
  // Never up to or past the centre, where the view would have no direction.
  eye = eye + direction * std::min(m_pullIn, length - 1.0f);

  const bool automatic = automaticCamera(scene);
  SetNumber("autocamera", automatic ? 1.0f : 0.0f);
  m_eye = eye;
  scene->LookAt(eye, centre, 0.0f);
  UpdateIdleTime(scene, moved);
  // Moves the tool, not the yaw, so circling takes the same eased path as a drag.
  if (automatic && m_idleTime > kIdleBeforeCircling) m_dragTool->x -= 1;
  UpdateDistanceTarget(scene);
}

void CTarvaneGame::UpdateIdleTime(qorScene* scene, bool moved) {
  m_idleTime += scene->GetDT();
  const POINT delta = scene->GetMouseDelta();
  if (moved || (scene->GetMouseButtons() & kMouseActivity) || delta.x || delta.y) m_idleTime = 0.0f;
}

void CTarvaneGame::UpdateDistanceTarget(qorScene* scene) {
  const uint32_t buttons = scene->GetMouseButtons();
  auto change = [this](float by) { m_distanceTarget = std::clamp(m_distanceTarget + by, kNearest, kFarthest); };
  if (!wheelOverWindow(scene, buttons)) {
    if (buttons & kMouseWheelUp) change(-100.0f);
    if (buttons & kMouseWheelDown) change(100.0f);
  }
  // The keypad's "-" and "+" type too.
  if (IsTyping(scene)) return;
  // Counts in each frame the key is down: from 1000 to 200 takes 16 frames, against 8 steps of the
  // wheel.
  if (keyHeld(VK_PRIOR) || keyHeld(VK_SUBTRACT)) change(-50.0f);
  if (keyHeld(VK_NEXT) || keyHeld(VK_ADD)) change(50.0f);
}
