/*
 * Each piece goes through three states: idle, waiting to be placed, and in play. Place only marks
 * a piece as waiting; its next Move drops it onto the ground and draws its random character, and
 * later Moves turn gravity, drag and wind into a capped step, a spin and a push out of the
 * scenery. A piece that finds no ground or stays far from the camera goes back to idle, ready to
 * be placed again. Render draws only pieces in play, through a decal they share with others.
 */
#include "effects/CFlyingPaper.h"

#include <vector>

#include "core/CLevel.h"
#include "core/HitInfo.h"
#include "core/MathHelpers.h"
#include "core/SphereContact.h"
#include "core/qorScene.h"
#include "platform/crt/Rand.h"
#include "render/CDecalShadow.h"

namespace {

constexpr float kGroundProbe = 1500.0f;
constexpr float kAboveGround = 15.0f;
// The decal lies just above the ground the piece was put on.
constexpr float kDecalBelowPiece = 13.0f;
// How far under the decal the ground it follows may lie.
const Vec3 kDecalExtrusion(0.0f, -100.0f, 0.0f);
constexpr float kGravity = 9.8156f;
constexpr float kMaxStep = 10.0f;
constexpr float kRadius = 15.0f;
constexpr float kFarAway = 2500.0f;
constexpr int32_t kFarUpdates = 10;

// Gives a factor from 0.2 to 1.5; a draw at half the generator's range gives 0.85.
float responseFactor() { return 0.2f + 1.3f * (static_cast<float>(crt::rand()) / static_cast<float>(crt::kRandMax)); }

}  // namespace

void CFlyingPaper::Place(const Vec3& position) {
  m_position = position;
  m_active = true;
  m_placing = true;
}

// The response factors and the spin sign keep their old values here, because PutOnGround draws new
// ones before they are used again.
void CFlyingPaper::Reset() {
  m_active = false;
  m_placing = false;
  m_position = m_step = m_velocity = Vec3();
  m_lastFrameTime = 0.0f;
  m_spinRate = 0.0f;
  m_spinAngle = 0.0f;
  m_farCountdown = -1;
}

void CFlyingPaper::Move(qorScene* scene, const Vec3& camera) {
  if (!m_active) return;
  // The update that puts a piece down does not move it as well.
  if (m_placing) return PutOnGround(scene);
  float t = m_lastFrameTime;
  Accelerate(scene, t);
  // The step is scaled separately from the velocity, so capping it below leaves the velocity
  // alone. With a response of 1, t = 0.02 and velocity.x = 4, the piece moves 1 * 0.02 * 4 * 25 =
  // 2 units along x.
  m_step = Vec3(m_response[0] * t * m_velocity.x * 25.0f, m_response[1] * t * m_velocity.y * 90.0f,
                m_response[2] * t * m_velocity.z * 35.0f);
  float length = m_step.Length();
  // Shortens the step but keeps its direction: a length of 25 is scaled by 0.4 to 10.
  if (length > kMaxStep) m_step *= kMaxStep / length;
  Spin();
  Vec3 previous = m_position;
  m_position += m_step;
  // Saved for the next Move. Reset leaves it at 0, so the first Move in play after a reset takes
  // no step and only picks up wind velocity.
  m_lastFrameTime = scene->GetDT();
  PushOutOfScenery(scene, previous);
  CountFarUpdates(camera);
}

void CFlyingPaper::PutOnGround(qorScene* scene) {
  CLevel* level = scene->GetLevel();
  HitInfo hit;
  if (!level || !level->IntersectLine(hit, m_position, m_position - Vec3(0.0f, kGroundProbe, 0.0f))) return Reset();
  m_position = hit.point + Vec3(0.0f, kAboveGround, 0.0f);
  m_placing = false;
  // One factor per axis, so pieces in the same wind drift apart.
  for (float& factor : m_response) factor = responseFactor();
  m_spinSign = (crt::rand() & 1) ? 1 : -1;
}

// Gravity over the last frame's time, drag, then the wind.
void CFlyingPaper::Accelerate(qorScene* scene, float t) {
  Vec3 displacement = m_velocity * t + Vec3(0.0f, -kGravity, 0.0f) * (t * t / 2.0f);
  // Dividing the displacement by t gives the mean velocity over the frame: from rest with t =
  // 0.02, y becomes -9.8156 * 0.02 / 2, about -0.098. A zero t would divide by zero, so the
  // velocity starts again from nothing.
  m_velocity = t > 0.0f ? displacement * (1.0f / t) : Vec3();
  m_velocity.x *= 0.9f;
  m_velocity.z *= 0.9f;
  m_velocity.y *= 0.97f;
  CWindForce force;
  CWindField* wind = scene->GetWindAffectors();
  wind->GetForce(scene, this, m_position, force, CWindAffector::kGust);
  wind->GetForce(scene, this, m_position, force, CWindAffector::kVortex);
  m_velocity += force.force;
}

void CFlyingPaper::Spin() {
  // The rate grows with the square of the horizontal step: 6 units turn the piece 36 / 900 = 0.04
  // radians, and the step cap of 10 limits it to about 0.11 per update.
  m_spinRate = (m_step.x * m_step.x + m_step.z * m_step.z) * static_cast<float>(m_spinSign) / 900.0f;
  m_spinAngle += m_spinRate;
  if (m_spinAngle > kTwoPi) m_spinAngle = 0.0f;
}

void CFlyingPaper::PushOutOfScenery(qorScene* scene, const Vec3& previous) {
  CLevel* level = scene->GetLevel();
  if (!level) return;
  std::vector<SphereContact> contacts;
  level->QueryStaticObjects(m_position, previous, kRadius, contacts);
  for (const SphereContact& contact : contacts) {
    // Ground that is nearly level lifts the piece straight up, so it does not slide off it.
    Vec3 normal = contact.normal.y > 0.8f ? Vec3(0.0f, 1.0f, 0.0f) : contact.normal;
    // The pushes add up, without a new query between contacts.
    m_position += normal * contact.depth;
  }
}

// Reset in the 11th update in a row that ends beyond the range.
void CFlyingPaper::CountFarUpdates(const Vec3& camera) {
  if ((m_position - camera).Length() <= kFarAway) {
    m_farCountdown = -1;
    return;
  }
  // -1 means the piece was last seen in range. The first far update sets 10 and counts down to 9,
  // the tenth leaves 0, and the next one resets.
  if (m_farCountdown == -1) m_farCountdown = kFarUpdates;
  if (m_farCountdown <= 0)
    Reset();
  else
    --m_farCountdown;
}

int32_t CFlyingPaper::Render(IDirect3DDevice8* device, qorScene* scene) {
  if (!m_active || m_placing || !m_decal) return 1;
  // Turning before translating spins the decal about its own centre. A piece put down 15 above the
  // ground has its decal 2 above it.
  Matrix4 placement = Matrix4().RotationY(m_spinAngle) * Matrix4().Translation(m_position - Vec3(0.0f, kDecalBelowPiece, 0.0f));
  // The decal is shared, so its transform and geometry must be set again for each piece just
  // before it is drawn.
  m_decal->SetTransform(placement);
  m_decal->BuildGeometry(kDecalExtrusion, scene);
  m_decal->Render(device, scene);
  return 1;
}
