// A car blown apart and made whole again: the explosion, the parts flying as debris, broken
// glass, and the restore.
#include <cmath>
#include <cstdlib>

#include "core/CLevel.h"
#include "core/ObjectSound.h"
#include "core/SphereContact.h"
#include "core/TransparentQueue.h"
#include "core/qorScene.h"
#include "effects/CMovableTris.h"
#include "physics/CCar.h"
#include "physics/CRigidBody.h"
#include "render/CPMTemplate.h"

namespace {

// A squared distance, about 31.6 units.
constexpr float kGlassReachSquared = 1000.0f;

// Whole numbers from 0 to 99, never negative, so the sideways push always leans towards positive x
// and z.
float randomPush() { return static_cast<float>(std::rand() % 100); }

}  // namespace

// Kills the riders, halts the drive, then cuts every part loose with its own velocity and
// orientation for FlyAsDebris. Restore depends on the parent and matrix saved here.
void CCar::Explode(qorScene* scene) {
  for (CSceneObject* rider : {GetDriver(), GetPassenger()}) {
    if (rider) rider->SetHealth(0.0f);
  }
  CallEvent(scene, "Die", 0);
  SetSiren(scene, false);
  SetSkidding(scene, false);
  m_forceTarget = m_driveForce = m_tuning.force;
  m_wheelSpeed = m_targetSpeed = 0.0f;
  ApplyDrive(scene, kModeTarget);
  m_handbrake = true;
  for (CRigidBody* body : GetBodies()) body->AddForce(Vec3(randomPush(), 300.0f, randomPush()));
  if (CRigidBody* first = GetWheelBody(0)) first->AddForce(Vec3(randomPush(), 300.0f, randomPush()));
  for (int i = 0; i < kWheels; ++i) FlattenWheel(i);
  const Vec3 centre = GetWorldMatrix().GetTranslation();
  for (CCarPart* part : GetParts()) {
    part->SetDrawTransparentBatches(false);
    part->SetBlack(true);
    // The matrix and parent must be saved before Unlink, which drops the tie to the car.
    part->savedLocal = part->GetLocalMatrix();
    part->savedParent = part->GetParent();
    part->Unlink();
    CarPartState& state = part->partState;
    // DrawFlares tests these flags and the brake timer, so all are cleared to leave the debris
    // dark.
    state.lightsOn = state.sirenOn = state.engineOn = false;
    state.brakeTimer = 0.0f;
    // Read after Unlink, when the part has no parent and its matrix can be compared with the car's
    // world position. A part 60 units to one side gets 6 units a frame that way and 100 upwards.
    part->debrisVelocity = (part->GetLocalMatrix().GetTranslation() - centre) * 0.1f + Vec3(0.0f, 100.0f, 0.0f);
    part->debrisOrientation.FromMatrix4(part->GetLocalMatrix());
    part->debrisTime = 0.0f;
  }
  StopEngine(scene);
}

void CCar::FlattenWheel(int index) {
  // Restore undoes this from radiusCopy, which must keep the full radius.
  if (CRigidBody* wheel = GetWheelBody(index)) wheel->shape->radius = 0.1f;
}

// Moves one part by one frame. Velocity counts in units per frame, not per second; only the fade
// after 2 seconds uses the frame time.
void CCar::FlyAsDebris(qorScene* scene, CCarPart* part) {
  part->debrisTime += scene->GetDT();
  if (part->debrisTime > 2.0f) part->SetFadeDirection(-1);
  Matrix4 local = part->GetLocalMatrix();
  const Vec3 previous = local.GetTranslation();
  Vec3 position = previous + part->debrisVelocity;
  // Starting at 100 upwards, a part climbs 100, 90 and so on down to 10, which is 550 units in ten
  // frames, and then falls.
  part->debrisVelocity.y -= 10.0f;
  std::vector<SphereContact> contacts;
  float radius = part->GetTemplate() ? 0.5f * part->GetTemplate()->GetRadius() : 0.0f;
  if (CLevel* level = part->GetOwnerLevel()) level->QueryStaticObjects(position, position - previous, radius, contacts);
  if (!contacts.empty()) {
    // A bounce keeps an eighth of the speed and flips the vertical part: falling at 80 becomes
    // rising at 10.
    part->debrisVelocity = part->debrisVelocity * 0.125f;
    part->debrisVelocity.y = -part->debrisVelocity.y;
    for (const SphereContact& contact : contacts) position += contact.normal * contact.depth;
  }
  Quaternion& q = part->debrisOrientation;
  const Vec3& v = part->debrisVelocity;
  q = Quaternion(q.x + v.x, q.y + v.y, q.z + v.z, q.w + v.x);
  // The tumble is left unnormalised; only a rotation that would divide by nothing is kept.
  if (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w >= 1e-12f) {
    // The new rotation replaces the scaled rows, so the scale is read first and multiplied back
    // in.
    Vec3 scale = local.GetScale();
    local.FromQuaternion(q);
    local.ScaleRow0(scale.x);
    local.ScaleRow1(scale.y);
    local.ScaleRow2(scale.z);
  }
  local.SetTranslation(position);
  part->SetLocalMatrix(local);
}

void CCar::Restore() {
  for (int i = 0; i < kWheels; ++i) {
    if (CRigidBody* wheel = GetWheelBody(i)) wheel->shape->radius = wheel->shape->radiusCopy;
  }
  for (CCarPart* part : GetParts()) {
    part->FreeHiddenFlags();
    part->SetDrawTransparentBatches(true);
    part->SetBlack(false);
    part->SetFadeDirection(0);
    CSceneObject* parent = part->savedParent.Get();
    // A parent that no longer exists reads as null, and the part then stays where it is. The saved
    // matrix is relative to the parent, so the two are restored together.
    if (parent && parent->AsTemplateObject()) {
      part->SetParent(parent->AsTemplateObject());
      part->SetLocalMatrix(part->savedLocal);
    }
    part->savedParent = ObjectLink();
    part->partState.latchOnClose = true;
  }
  SetFadeDirection(1);
  SetHealth(100.0f);
}

// Breaks at most one pane of each part near the point. The pane's triangles are hidden on the part
// and copied out as loose pieces; FreeHiddenFlags in Restore brings them back.
void CCar::BreakGlass(qorScene* scene, const Vec3& point) {
  Vec3 impulse = GetChassis() ? GetChassis()->GetLinearVelocity() * 50.0f : Vec3();
  CSceneObject* named = GetOwnerLevel() ? GetOwnerLevel()->FindNamedObject("MovableTris") : nullptr;
  // The cast gives null for a missing or different object. The pane is then still hidden and
  // heard, but no pieces fly.
  auto* glass = dynamic_cast<CMovableTris*>(named);
  for (CCarPart* part : GetParts()) {
    CPMTemplate* model = part->GetTemplate();
    if (!model) continue;
    for (uint32_t t = 0; t < model->GetNumTriangles(); ++t) {
      auto triangle = static_cast<int32_t>(t);
      // Skipping hidden triangles keeps a broken pane from breaking again.
      if (part->IsPartHidden(triangle) || !model->IsTriangleTransparent(triangle)) continue;
      TransparentVertex corners[3];
      bool transparent = false;
      model->GetTriangleCorners(part, triangle, corners, transparent);
      bool near = false;
      for (const TransparentVertex& corner : corners) {
        Vec3 d = corner.position - point;
        // One corner in reach is enough: 30 units gives 900 and counts, 32 gives 1024 and does
        // not.
        near = near || Vec3Dot(d, d) < kGlassReachSquared;
      }
      if (!near) continue;
      std::vector<int32_t> pane;
      model->GetConnectedTriangles(triangle, pane);
      for (int32_t piece : pane) {
        MovableTriangle broken;
        broken.material = model->GetTriangleCorners(part, piece, broken.corners, transparent);
        broken.life = 2.0f;
        // Pieces fly outwards from the part's origin at 250, plus a share of the chassis velocity.
        broken.velocity = (broken.corners[0].position - part->GetWorldMatrix().GetTranslation()).Normalized() * 250.0f + impulse;
        if (glass) glass->AddTriangle(broken);
        part->SetPartHidden(piece, true);
      }
      PlayObjectSound(scene, "Sounds\\car\\carhit7.wav", "channel", point, 0, 1, 0);
      // Ends the search in this part only; the next part is still examined.
      break;
    }
  }
}
