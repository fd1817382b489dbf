/*
 * Moves a flock one step per update and writes the result into the members' objects. Update drops
 * lost members, sums the pull and headings of the pairs, turns those sums into pitch, speed and
 * yaw, and then moves the members. These are separate passes, so the pair sums are taken from the
 * places and headings of the last update, whatever the order of the list. The sums live in the
 * members and are rebuilt each time.
 */
#include "effects/CFlock.h"

#include <algorithm>
#include <cmath>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/ObjectHandle.h"
#include "core/MathHelpers.h"
#include "core/SphereContact.h"
#include "core/StringUtil.h"
#include "core/WrapAround.h"
#include "core/qorScene.h"
#include "platform/crt/CrtString.h"
#include "platform/crt/Rand.h"
#include "script/CScriptSystem.h"

namespace {

constexpr float kPairReach = 490000.0f;
constexpr float kMaxPitch = 0.8f;
constexpr float kWrapHalf = 2500.0f;
constexpr float kRadius = 100.0f;

// (random mod 255) - 128.
float signedByte() { return static_cast<float>(crt::rand() % 255 - 128); }

// 0 to 254.
float RandomByte() { return static_cast<float>(crt::rand() % 255); }

}  // namespace

bool CFlock::OnCommand(qorScene* scene, int32_t id, void* data) {
  if (id != kCommandText || !data) return false;
  std::vector<std::string> words = CommandWords(static_cast<const char*>(data));
  if (words.size() < 2 || crt::stricmp(words[0].c_str(), "Add") != 0) return false;
  double handle[1] = {0.0};
  CScriptSystem* host = scene->GetScriptSystem();
  if (!host || !host->CallEvent(words[1].c_str(), {}, handle)) return false;
  CSceneObject* object = HandleToObject(handle[0]);
  CTemplateObject* member = object ? object->AsTemplateObject() : nullptr;
  return member && AddMember(scene, member);
}

bool CFlock::AddMember(qorScene* scene, CTemplateObject* object) {
  if (m_members.size() >= kMaxMembers) {
    LogMessage(scene->GetConsole(), "Flock is full: %d members", kMaxMembers);
    return false;
  }
  CFlockMember member;
  const Matrix4& world = object->GetWorldMatrix();
  // The rows' lengths are the scale. The object's own rotation is not kept: Fly rebuilds the
  // matrix from scale, pitch and yaw.
  member.scale = Vec3(Row(world, 0).Length(), Row(world, 1).Length(), Row(world, 2).Length());
  member.position = world.GetTranslation();
  // Separate variables fix the order of the random draws, which constructor arguments would not.
  float first = signedByte(), second = signedByte(), third = signedByte();
  member.direction = Vec3(third, second, first).Normalized();
  member.object = ObjectToHandle(object);
  m_members.push_back(member);
  return true;
}

bool CFlock::Update(qorScene* scene) {
  // Has to come first: Fly calls through AsTemplateObject() without testing it.
  ForgetLostMembers();
  float dt = scene->GetDT();
  WeighPairs();
  for (CFlockMember& member : m_members) Steer(member, dt);
  Vec3 camera = scene->GetMatrix(qorScene::kMatrixCamera).GetTranslation();
  for (CFlockMember& member : m_members) Fly(scene, member, camera, dt);
  return true;
}

void CFlock::ForgetLostMembers() {
  std::erase_if(m_members, [](const CFlockMember& member) {
    CSceneObject* object = HandleToObject(member.object);
    return !object || !object->AsTemplateObject();
  });
}

// Every pair within reach draws its two members together and lines up their headings.
void CFlock::WeighPairs() {
  size_t count = m_members.size();
  for (CFlockMember& member : m_members) {
    member.alignment = member.attraction = Vec3();
    member.neighbours = 0;
  }
  for (size_t i = 0; i < count; ++i) {
    for (size_t j = i + 1; j < count; ++j) {
      CFlockMember& a = m_members[i];
      CFlockMember& b = m_members[j];
      // The plain distance against the reach: nearly every pair weighs about 1.
      const float distance = (a.position - b.position).Length();
      // Falls linearly with distance: 4900 apart gives 485100 / 490000 = 0.99.
      const float w = distance < kPairReach ? (kPairReach - distance) / kPairReach : 0.0f;
      if (w <= 0.0f) continue;
      // The pull has length w / 4 however far apart the two are. It is summed and not averaged, so
      // it grows with the number of neighbours, unlike the alignment.
      Vec3 apart = (a.position - b.position).Normalized() * (w / 4.0f);
      a.attraction -= apart;
      b.attraction += apart;
      a.alignment += b.direction * w;
      b.alignment += a.direction * w;
      ++a.neighbours;
      ++b.neighbours;
    }
  }
}

void CFlock::Retarget(CFlockMember& member) {
  float z = signedByte(), y = signedByte() / 4.0f, x = signedByte();
  // The length runs from 1000 to about 1992, and the quartered y keeps most of it horizontal. The
  // clamp below holds the target's height whatever the member's own.
  Vec3 offset = Vec3(x, y, z).Normalized() * ((RandomByte() / 512.0f + 0.5f) * 2000.0f);
  member.target = member.position + offset;
  member.target.y = std::clamp(member.target.y, -1500.0f, -100.0f);
  member.retargetTimer = 5.0f + static_cast<float>(crt::rand() % 10);
  member.targetWeight = 0.7f + RandomByte() * 0.0011764707f;
}

void CFlock::Steer(CFlockMember& member, float dt) {
  // Turns the summed headings into a mean, less the member's own heading. Without neighbours the
  // sum is zero and there is nothing to divide by.
  if (member.neighbours != 0)
    member.alignment = member.alignment * (1.0f / static_cast<float>(member.neighbours)) - member.direction;
  Vec3 desired = member.alignment + member.attraction;
  member.retargetTimer -= dt;
  if (member.retargetTimer < 0.0f) Retarget(member);
  desired = desired * (1.0f - member.targetWeight) + (member.target - member.position).Normalized() * member.targetWeight;

  // Pitch changes by a fixed step per update, not by dt: from level to the limit takes 80 updates.
  if (desired.y > 0.01f)
    member.pitch = std::min(member.pitch + 0.01f, kMaxPitch);
  else if (desired.y < -0.01f)
    member.pitch = std::max(member.pitch - 0.01f, -kMaxPitch);
  else
    member.pitch *= 0.98f;
  // Climbing costs speed and diving gains it, while 1% of the difference from 100 is lost per
  // update. A steady pitch p settles near 100 - 198p: about 258 at -0.8, while a climb at 0.8 is
  // held at 50.
  member.speed = std::clamp((member.speed - 2.0f * member.pitch - 100.0f) * 0.99f + 100.0f, 50.0f, 400.0f);

  Vec3 heading = Vec3(desired.x, 0.0f, desired.z).Normalized();
  float a = Vec3Dot(heading, member.direction);
  if (a > 0.7f) {
    member.speed += (a - 0.7f) * 0.005f;
    a -= 0.7f;
  }
  // The yaw rate moves a twentieth of the way toward k or -k, the sign of side choosing which.
  // With a at 0, k is 0.035 and a rate of 0 becomes 0.00175.
  float k = (1.0f - a) * 0.035f;
  float side = Cross(heading, member.direction).y;
  if (side > 0.05f)
    member.yawRate = (k + 19.0f * member.yawRate) * 0.05f;
  else if (side < -0.05f)
    member.yawRate = (19.0f * member.yawRate - k) * 0.05f;
  else
    member.yawRate *= 0.98f;
  member.yaw += member.yawRate;
}

void CFlock::Fly(qorScene* scene, CFlockMember& member, const Vec3& camera, float dt) {
  Matrix4 placement = Matrix4().Scaling(member.scale) * Matrix4().RotationX(-member.pitch) * Matrix4().RotationY(-member.yaw);
  // The object gets the position from before this step; the new one reaches it at the next update.
  placement.SetTranslation(member.position);
  if (CSceneObject* object = HandleToObject(member.object)) object->AsTemplateObject()->SetLocalMatrix(placement);
  // A scaled member flies faster: its heading is as long as its scale along z.
  member.direction = Row(placement, 2);
  Vec3 p = member.position + member.direction * (member.speed * dt);
  p.x = WrapAround(p.x, camera.x, kWrapHalf);
  p.z = WrapAround(p.z, camera.z, kWrapHalf);
  if (CLevel* level = scene->GetLevel()) {
    std::vector<SphereContact> contacts;
    level->QueryStaticObjects(p, member.position, kRadius, contacts);
    for (const SphereContact& contact : contacts) p += contact.normal * contact.depth;
    // An expired timer makes the next Steer pick a new target, so the member does not keep
    // pressing against the obstacle.
    if (!contacts.empty()) member.retargetTimer = 0.0f;
  }
  member.position = p;
}
