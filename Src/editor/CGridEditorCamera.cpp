// The editor's camera: the arrow keys and the top edge of the screen move it over the grid,
// Page Up and Page Down lift and lower it, left and right turn it about itself; it stays
// between 150 and 5000 units above the ground under it.
#include <algorithm>
#include <cmath>

#include "core/MathHelpers.h"
#include "editor/CGridEditor.h"
#include "platform/win32/KeyState.h"
#include "platform/win32/VirtualKeys.h"

namespace {

constexpr float kStep = 45.0f;
constexpr float kLift = 25.0f;
constexpr float kLowest = -100000.0f;
constexpr float kTurn = 0.08726646f;  // 5 degrees a frame
constexpr float kNearestAbove = 150.0f, kFarthestAbove = 5000.0f;

bool held(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

void CGridEditor::MoveCameraByKeys() {
  Vec3 forward = m_target - m_eye;
  forward.y = 0.0f;
  const float length = forward.Length();
  bool moved = false;
  auto stepBy = [&](float distance) {
    // Looking straight down there is no forward.
    const Vec3 step = forward * (length > 0.0f ? distance / length : 0.0f);
    if (length <= 0.0f || !m_frame.IsOverGrid(m_eye + step)) return;
    m_eye += step;
    m_target += step;
    moved = true;
  };
  if (m_mouseY < 1.0f || held(VK_UP)) stepBy(kStep);
  if (held(VK_DOWN)) stepBy(-kStep);
  if (held(VK_PRIOR)) {
    m_eye.y += kLift;
    m_target.y += kLift;
    moved = true;
  }
  if (held(VK_NEXT) && m_eye.y - kLift >= kLowest) {
    m_eye.y -= kLift;
    m_target.y -= kLift;
    moved = true;
  }
  if (!moved) return;
  KeepCameraAboveGround();
  UpdateCursorTile();
}

void CGridEditor::KeepCameraAboveGround() {
  const float ground = GroundHeightAt(m_eye);
  float rise = 0.0f;
  if (m_eye.y < ground + kNearestAbove) rise = ground + kNearestAbove - m_eye.y;
  if (m_eye.y > ground + kFarthestAbove) rise = ground + kFarthestAbove - m_eye.y;
  m_eye.y += rise;
  m_target.y += rise;
}

// The target turns about the vertical through the eye, keeping its height and distance.
void CGridEditor::OrbitByArrowKeys() {
  const float turn = (held(VK_RIGHT) ? kTurn : 0.0f) - (held(VK_LEFT) ? kTurn : 0.0f);
  if (turn == 0.0f) return;
  Vec3 across = m_target - m_eye;
  across.y = 0.0f;
  const float distance = across.Length();
  if (distance <= 0.0f) return;
  across = across * (1.0f / distance);
  float heading = std::acos(std::clamp(across.z, -1.0f, 1.0f));
  if (across.x < 0.0f) heading = kTwoPi - heading;
  heading = std::fmod(heading + turn + kTwoPi, kTwoPi);
  m_target.x = m_eye.x + std::sin(heading) * distance;
  m_target.z = m_eye.z + std::cos(heading) * distance;
}
