// The chase camera of the player's car: it looks over the car from behind, turns with the right
// mouse button, zooms with the page keys or the wheel, swings as a script asks, and is pulled in
// where scenery stands between it and the car.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CLevel.h"
#include "core/MathHelpers.h"
#include "core/SphereContact.h"
#include "core/qorScene.h"
#include "physics/CCar.h"
#include "platform/win32/KeyState.h"
#include "platform/win32/VirtualKeys.h"
#include "render/CPMTemplate.h"

namespace {

// Bounds the search in PullIn: steps of 60 units end it at most 1200 units beyond its first
// distance.
constexpr int kMaxPullInTests = 21;

// The high bit means the key is down now; the mask drops the other bits.
bool keyHeld(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

// The look point rises as the camera backs off. At a distance of twice the radius the raise is 2/3
// + 1/2 of the model's height, so 140 for a height of 120.
Vec3 CCar::CameraLookPoint() {
  const float radius = GetTemplate() ? GetTemplate()->GetRadius() : 0.0f;
  const float height = GetTemplate() ? GetTemplate()->GetBoxMax().y - GetTemplate()->GetBoxMin().y : 0.0f;
  float raise = radius > 0.0f ? height * (m_tuning.cameraDistance / (3.0f * radius) + 0.5f) : 0.0f;
  return GetWorldMatrix().GetTranslation() + Vec3(0.0f, raise, 0.0f);
}

void CCar::MoveCameraAngles(qorScene* scene) {
  const float radius = GetTemplate() ? GetTemplate()->GetRadius() : 0.0f;
  const uint32_t buttons = scene->GetMouseButtons();
  if (m_cameraAnimating) {
    m_cameraTimer -= scene->GetDT();
    if (m_cameraTimer <= 0.0f) {
      m_cameraAnimating = false;
      return;
    }
    // Runs from 0 to 1 as the timer falls: 0.5 left of a duration of 2 gives 0.75. A zero duration
    // counts as finished, which avoids dividing by it.
    float s = m_cameraDuration > 0.0f ? 1.0f - m_cameraTimer / m_cameraDuration : 1.0f;
    m_cameraPitch = m_cameraPitch0 + (m_cameraPitch1 - m_cameraPitch0) * s;
    m_cameraYaw = m_cameraYaw0 + (m_cameraYaw1 - m_cameraYaw0) * s;
    m_tuning.cameraDistance = 2.0f * radius;
    return;
  }
  const POINT delta = scene->GetMouseDelta();
  if (buttons & kMouseRightHeld) {
    m_cameraYaw += static_cast<float>(delta.x) / 300.0f;
    // Turning the camera restarts the idle time. After a second without the button the yaw loses a
    // fifth each frame: 1, 0.8, 0.64.
    m_cameraIdle = 0.0f;
  } else if ((m_cameraIdle += scene->GetDT()) > 1.0f) {
    m_cameraYaw *= 0.8f;
  }
  m_cameraPitch += static_cast<float>(delta.y) / 300.0f;
}

void CCar::DriveByPlayer(qorScene* scene) {
  const float radius = GetTemplate() ? GetTemplate()->GetRadius() : 0.0f;
  const uint32_t buttons = scene->GetMouseButtons();
  const bool rightHeld = (buttons & kMouseRightHeld) != 0;
  const Vec3 look = CameraLookPoint();
  // Keeps the pitch between -18 and 72 degrees. The mouse changes it later in this call, so an
  // excess is cut on the next one.
  m_cameraPitch = std::clamp(m_cameraPitch, -kPi / 10.0f, 2.0f * kPi / 5.0f);
  Matrix4 rotation, pitch;
  if (rightHeld || m_cameraAnimating) rotation.RotationY(kPi - m_cameraYaw);
  pitch.RotationX(m_cameraPitch);
  rotation = rotation * pitch;
  if (!m_cameraAnimating) {
    // A reference into the tuning, so the zoom lasts between frames. With a radius of 200 it moves
    // in steps of 50 between 280 and 500.
    float& distance = m_tuning.cameraDistance;
    if (keyHeld(VK_PRIOR) || keyHeld(VK_SUBTRACT) || (buttons & kMouseWheelUp)) distance = std::max(radius + 80.0f, distance - 50.0f);
    if (keyHeld(VK_NEXT) || keyHeld(VK_ADD) || (buttons & kMouseWheelDown)) distance = std::min(2.5f * radius, distance + 50.0f);
  }
  Vec3 eye = Vec3(0.0f, 0.0f, m_tuning.cameraDistance).TransformCoord(rotation);
  eye.y += 50.0f;
  eye = eye.TransformCoord(GetDrawMatrix());
  MoveCameraAngles(scene);
  eye = PullIn(scene, look, eye);
  // The button's press and release jump the camera, so that it never swings through the car.
  bool jump = !m_cameraAnimating && rightHeld != m_rightButtonWasHeld;
  m_rightButtonWasHeld = rightHeld;
  // Closes a third of the gap each frame, 90 units to 60 to 40; the height follows at once.
  m_cameraPosition = jump ? eye : m_cameraPosition + (eye - m_cameraPosition) * (1.0f / 3.0f);
  m_cameraPosition.y = eye.y;
  scene->LookAt(m_cameraPosition, look, 0.0f);
}

Vec3 CCar::PullIn(qorScene*, const Vec3& look, const Vec3& eye) {
  const float radius = GetTemplate() ? GetTemplate()->GetRadius() : 0.0f;
  Vec3 towards = eye - look;
  float reach = towards.Length();
  if (reach <= 0.1f) return eye;
  towards = towards * (1.0f / reach);
  reach = std::min(reach, 3.0f * radius);
  // An eye nearer than one radius is searched for out to three radii instead.
  if (reach < radius) reach = 3.0f * radius;
  if (radius + 40.0f > reach) return eye;
  CLevel* level = GetOwnerLevel();
  std::vector<SphereContact> contacts;
  float d = radius + 40.0f;
  // Feels outwards from just past the car and stops at the start of the first blocked stretch. In
  // open space with radius 200 and reach 450 it tries 240, 300, 360 and 420, and returns 420
  // because 480 would pass the reach.
  for (int test = 1;; ++test, d += 60.0f) {
    contacts.clear();
    Vec3 from = look + towards * d, to = look + towards * (d + 60.0f);
    if (level) level->QueryStaticObjects(from, to - from, 30.0f, contacts);
    if (!contacts.empty() || d + 60.0f > reach || test >= kMaxPullInTests) return look + towards * d;
  }
}
