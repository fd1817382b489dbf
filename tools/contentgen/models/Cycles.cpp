#include "models/Cycles.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <utility>

#include "core/MathHelpers.h"

namespace contentgen {

namespace {

// Smooth steps through (time, value) keys; before the first and after the last, held.
float keyed(float t, std::initializer_list<std::pair<float, float>> keys) {
  const std::pair<float, float>* previous = keys.begin();
  if (t <= previous->first) return previous->second;
  for (const auto* key = keys.begin() + 1; key != keys.end(); ++key) {
    if (t <= key->first) {
      float s = (t - previous->first) / std::max(key->first - previous->first, 1e-6f);
      s = s * s * (3 - 2 * s);
      return previous->second + (key->second - previous->second) * s;
    }
    previous = key;
  }
  return previous->second;
}

// A quick rise to 1 and a slower fall back to 0 (a flinch).
float flinch(float t) { return keyed(t, {{0, 0}, {0.2f, 1}, {1, 0}}); }

struct Posing {
  const Skeleton& skeleton;
  Pose pose;
  void turn(const char* bone, float x, float y = 0, float z = 0) { pose.Turn(skeleton, bone, Vec3(x, y, z)); }
  void shift(const char* bone, float x, float y, float z) { pose.Turn(skeleton, bone, Vec3(), Vec3(x, y, z)); }
};

// A leg's bones from the hip down, when its round's stance begins, which way its middle joint
// points (forward for a knee, back for a hock), and how far ahead of its hip, in leg lengths,
// its planted stretch lies.
struct Leg {
  const char *upper, *lower, *foot;
  float phase;
  bool kneeForward;
  float lead;
};

constexpr Leg kBipedLegs[] = {{"thigh_l", "shin_l", "foot_l", 0, true, 0}, {"thigh_r", "shin_r", "foot_r", 0.5f, true, 0}};
// A trot: the diagonal pairs move together, forelegs reaching out ahead and hind legs pushing
// back behind, so that a hind hoof coming forward keeps clear of the forehoof going back.
constexpr Leg kQuadrupedLegs[] = {{"leg_fl", "shin_fl", "foot_fl", 0, true, 0.1f},
                                  {"leg_br", "shin_br", "foot_br", 0, false, -0.1f},
                                  {"leg_fr", "shin_fr", "foot_fr", 0.5f, true, 0.1f},
                                  {"leg_bl", "shin_bl", "foot_bl", 0.5f, false, -0.1f}};

std::span<const Leg> legsOf(const Motion& motion) {
  if (motion.gait == Gait::Biped) return kBipedLegs;
  return kQuadrupedLegs;
}

Vec3 jointOf(const Skeleton& skeleton, const char* bone) {
  int index = skeleton.Find(bone);
  if (index < 0) throw std::logic_error(std::string("no bone ") + bone);
  return skeleton.bones[size_t(index)].joint;
}

float legLength(const Skeleton& skeleton, const Leg& leg) {
  return jointOf(skeleton, leg.upper).y - jointOf(skeleton, leg.foot).y;
}

// A leg stretches at most this share of its length, so that the knee never snaps straight.
constexpr float kStretch = 0.99f;

// Bends a leg so that its foot joint reaches (y, z) of the model's space, the hip raised by
// `rise`, and tips the foot to `pitch` (toes down when positive).
void placeLeg(Posing& p, const Leg& leg, float rise, float y, float z, float pitch) {
  Vec3 hip = jointOf(p.skeleton, leg.upper) + Vec3(0, rise, 0), knee = jointOf(p.skeleton, leg.lower);
  float upper = hip.y - rise - knee.y, lower = knee.y - jointOf(p.skeleton, leg.foot).y;
  float dy = y - hip.y, dz = z - hip.z;
  float reach = std::clamp(std::hypot(dy, dz), std::fabs(upper - lower) + 1e-3f, (upper + lower) * 0.999f);
  // Angles from straight down, growing backwards, as a turn about x swings a hanging limb.
  float toward = std::atan2(-dz, -dy);
  float bend = std::acos(std::clamp((upper * upper + reach * reach - lower * lower) / (2 * upper * reach), -1.0f, 1.0f));
  float thigh = leg.kneeForward ? toward - bend : toward + bend;
  float kneeY = hip.y - upper * std::cos(thigh), kneeZ = hip.z - upper * std::sin(thigh);
  float shin = std::atan2(-(z - kneeZ), -(y - kneeY));
  p.turn(leg.upper, thigh);
  p.turn(leg.lower, shin - thigh);
  p.turn(leg.foot, pitch - shin);
}

// Plants and swings every leg through the round at time t and sets the body over them: it rides
// highest over a foot planted alone and lowest while two carry it, the planted feet then
// furthest apart.
void walkLegs(Posing& p, std::span<const Leg> legs, const char* body, const Stride& stride, float t, float toeUp) {
  const float length = legLength(p.skeleton, legs.front()), most = kStretch * length, beta = stride.stance;
  const float apart = stride.length / 2, lead = std::fabs(legs.front().lead) * length;
  // How far ahead or behind its hip a planted foot gets, at most; and while it is alone.
  const float furthest = apart + lead, alone = stride.length * (1 - beta) / (2 * beta) + lead;
  float low = std::sqrt(most * most - furthest * furthest), high = std::sqrt(most * most - alone * alone);
  float half = std::fmod(t, 0.5f), single = (half - (beta - 0.5f)) / (1 - beta);
  float ride = single > 0 ? std::pow(std::sin(kPi * single), 2.0f) : 0.0f;
  float rise = low + (high - low) * ride - length;
  p.shift(body, 0, rise, 0);
  for (const Leg& leg : legs) {
    Vec3 rest = jointOf(p.skeleton, leg.foot) + Vec3(0, 0, leg.lead * length);
    float u = std::fmod(t + 1 - leg.phase, 1.0f);
    if (u < beta) {
      placeLeg(p, leg, rise, rest.y, rest.z + apart - stride.length * u / beta, 0);
    } else {
      // The foot leaves and meets the ground moving as it moved while planted, so that it
      // neither scuffs at lift-off nor skids on landing; it turns its toes up to land heel first.
      float s = (u - beta) / (1 - beta), arc = std::sin(kPi * s);
      float planted = -stride.length * (1 - beta) / beta;
      float z = -apart * (2 * s * s * s - 3 * s * s + 1) + apart * (3 * s * s - 2 * s * s * s) +
                planted * (s * s * s - 2 * s * s + s) + planted * (s * s * s - s * s);
      placeLeg(p, leg, rise, rest.y + 0.14f * length * arc, rest.z + z, -toeUp * s * arc);
    }
  }
}

// Turns: x > 0 swings a hanging limb back and tips an upright one forward; z > 0 lifts a
// left limb (+x) outward and a right one inward.
void bipedIdle(Posing& p, float t) {
  float breath = std::sin(2 * kPi * t);
  p.turn("torso", 0.03f * breath);
  p.turn("head", -0.03f * breath, 0.18f * std::sin(2 * kPi * t + 1));
  p.turn("arm_l", 0, 0, 0.05f + 0.03f * breath);
  p.turn("arm_r", 0, 0, -0.05f - 0.03f * breath);
  p.turn("forearm_l", -0.15f);
  p.turn("forearm_r", -0.15f);
  p.shift("pelvis", 0, 0.4f * breath, 0);
}

void bipedWalk(Posing& p, const Motion& m, const Stride& stride, float t) {
  walkLegs(p, kBipedLegs, "pelvis", stride, t, 0.25f);
  // The arms swing against the legs: the right one forward as the left foot reaches out.
  float c = std::cos(2 * kPi * t), swing = 0.54f - 0.18f * m.weight;
  p.turn("arm_l", swing * c, 0, 0.06f);
  p.turn("arm_r", -swing * c, 0, -0.06f);
  p.turn("forearm_l", -0.3f);
  p.turn("forearm_r", -0.3f);
  p.turn("torso", 0.06f + 0.08f * m.weight, 0.1f * c);
  p.turn("head", -0.04f);
}

void bipedAttack(Posing& p, const Motion& m, float t) {
  if (m.casts) {
    float raise = keyed(t, {{0, 0}, {0.35f, 1}, {0.5f, 0.2f}, {0.75f, 0.2f}, {1, 0}});
    float thrust = keyed(t, {{0.35f, 0}, {0.5f, 1}, {0.75f, 1}, {1, 0}});
    for (const char* arm : {"arm_l", "arm_r"}) p.turn(arm, -2.3f * raise - 1.4f * thrust);
    p.turn("arm_l", 0, 0, 0.35f * raise);
    p.turn("arm_r", 0, 0, -0.35f * raise);
    p.turn("torso", -0.2f * raise + 0.25f * thrust);
    p.turn("head", -0.2f * raise);
    p.shift("root", 0, 0, 6 * thrust);
    return;
  }
  float windUp = keyed(t, {{0, 0}, {0.4f, 1}, {0.52f, 0}});
  float strike = keyed(t, {{0.4f, 0}, {0.52f, 1}, {0.7f, 1}, {1, 0}});
  p.turn("arm_r", -2.6f * windUp - 1.1f * strike, 0, -0.2f * windUp);
  p.turn("forearm_r", -0.7f * windUp);
  p.turn("arm_l", -0.7f * (windUp + strike));
  p.turn("forearm_l", -0.6f * (windUp + strike));
  p.turn("torso", -0.15f * windUp + 0.3f * strike, 0.35f * windUp - 0.35f * strike);
  p.turn("thigh_l", -0.45f * strike);
  p.turn("shin_l", 0.3f * strike);
  p.turn("thigh_r", 0.25f * strike);
  p.shift("root", 0, 0, (10 - 4 * m.weight) * strike);
}

void bipedHit(Posing& p, float t) {
  float f = flinch(t);
  p.turn("torso", -0.4f * f);
  p.turn("head", -0.45f * f);
  p.turn("arm_l", -0.5f * f, 0, 0.5f * f);
  p.turn("arm_r", -0.5f * f, 0, -0.5f * f);
  p.shift("root", 0, 0, -6 * f);
}

// How far a gown's hem turns down as the body falls, and how far it rides up the body's front
// meanwhile so that it rests on the board rather than in it.
constexpr float kHemFold = 1.1f, kHemLift = 6;

// Knees give, then the body topples onto its back and lies still.
void bipedDie(Posing& p, const Motion& m, float t) {
  float buckle = keyed(t, {{0, 0}, {0.3f, 1}, {0.6f, 0.4f}, {1, 0.3f}});
  float fall = keyed(t, {{0.2f, 0}, {0.8f, 1}});
  p.turn("thigh_l", -0.6f * buckle);
  p.turn("thigh_r", -0.5f * buckle);
  p.turn("shin_l", 1.1f * buckle);
  p.turn("shin_r", 0.9f * buckle);
  // Lying, a stooping figure straightens, and the arms fall to the ground beside it.
  p.turn("torso", 0.3f * buckle - (0.25f + m.stoop) * fall);
  p.turn("head", -(0.4f - 0.8f * m.stoop) * fall);
  p.turn("arm_l", 0.25f * fall, 0, 1.1f * fall);
  p.turn("arm_r", 0.25f * fall, 0, -1.1f * fall);
  p.turn("root", -1.5f * fall);
  p.shift("root", 0, 0, -6 * fall);
  // A gown's lower half sinks onto the board as the body lies, rather than standing out from it
  // like the end of a bottle; the shins within go down with it.
  if (p.skeleton.Find("hem") >= 0)
    for (const char* bone : {"hem", "shin_l", "shin_r"}) {
      p.turn(bone, kHemFold * fall);
      p.shift(bone, 0, 0, kHemLift * fall);
    }
}

void bipedLeap(Posing& p, float t) {
  float crouch = keyed(t, {{0, 0}, {0.15f, 1}, {0.25f, 0}, {0.8f, 0}, {0.9f, 1}, {1, 0}});
  float air = t > 0.2f && t < 0.88f ? std::sin(kPi * (t - 0.2f) / 0.68f) : 0.0f;
  float tuck = keyed(t, {{0.2f, 0}, {0.35f, 1}, {0.7f, 1}, {0.85f, 0}});
  for (const char* thigh : {"thigh_l", "thigh_r"}) p.turn(thigh, -0.9f * crouch - 1.0f * tuck);
  for (const char* shin : {"shin_l", "shin_r"}) p.turn(shin, 1.5f * crouch + 1.4f * tuck);
  for (const char* arm : {"arm_l", "arm_r"}) p.turn(arm, -1.6f * tuck + 0.6f * crouch);
  p.turn("torso", 0.35f * crouch + 0.25f * tuck);
  p.shift("root", 0, 70 * air, 0);
}

void quadrupedIdle(Posing& p, float t) {
  float breath = std::sin(2 * kPi * t);
  p.turn("neck", 0.04f * breath);
  p.turn("head", 0.06f * std::sin(2 * kPi * t + 1), 0.15f * std::sin(2 * kPi * t + 2));
  p.turn("tail", 0.1f * breath, 0.35f * std::sin(4 * kPi * t));
  p.turn("wing_l", 0, 0, 0.06f * breath);
  p.turn("wing_r", 0, 0, -0.06f * breath);
  p.shift("body", 0, 0.4f * breath, 0);
}

void quadrupedWalk(Posing& p, const Stride& stride, float t) {
  walkLegs(p, kQuadrupedLegs, "body", stride, t, 0);
  float phase = 2 * kPi * t, s = std::sin(phase);
  p.turn("neck", 0.08f * std::sin(2 * phase));
  p.turn("tail", 0.15f, 0.2f * s);
  p.turn("wing_l", 0, 0, 0.1f * s);
  p.turn("wing_r", 0, 0, -0.1f * s);
}

// Rears up, strikes with the forelegs and comes down again.
void quadrupedAttack(Posing& p, float t) {
  float rear = keyed(t, {{0, 0}, {0.35f, 1}, {0.55f, 0.2f}, {1, 0}});
  float kick = t > 0.15f && t < 0.6f ? std::sin(kPi * 4 * (t - 0.15f) / 0.45f) : 0.0f;
  float lunge = keyed(t, {{0.3f, 0}, {0.5f, 1}, {0.7f, 1}, {1, 0}});
  p.turn("root", -0.55f * rear);
  p.shift("root", 0, 0, -6 * rear + 16 * lunge);
  p.turn("leg_fl", -1.0f * rear + 0.4f * kick);
  p.turn("leg_fr", -1.0f * rear - 0.4f * kick);
  p.turn("shin_fl", -1.2f * rear);
  p.turn("shin_fr", -1.2f * rear);
  p.turn("leg_bl", 0.5f * rear);
  p.turn("leg_br", 0.5f * rear);
  p.turn("neck", 0.3f * rear - 0.3f * keyed(t, {{0.4f, 0}, {0.55f, 1}, {1, 0}}));
  p.turn("wing_l", 0, 0, 0.9f * rear);
  p.turn("wing_r", 0, 0, -0.9f * rear);
}

void quadrupedHit(Posing& p, float t) {
  float f = flinch(t);
  p.turn("neck", -0.4f * f);
  p.turn("head", -0.3f * f);
  p.turn("root", 0, 0, 0.12f * f);
  p.shift("root", 0, 0, -6 * f);
  p.turn("wing_l", 0, 0, 0.6f * f);
  p.turn("wing_r", 0, 0, -0.6f * f);
}

// Legs fold, then the body rolls onto its side.
void quadrupedDie(Posing& p, float t) {
  float fold = keyed(t, {{0, 0}, {0.35f, 1}, {1, 0.5f}});
  float roll = keyed(t, {{0.25f, 0}, {0.85f, 1}});
  for (const char* leg : {"leg_fl", "leg_fr"}) p.turn(leg, -0.5f * fold);
  for (const char* leg : {"leg_bl", "leg_br"}) p.turn(leg, 0.5f * fold);
  for (const char* shin : {"shin_fl", "shin_fr"}) p.turn(shin, 1.2f * fold);
  for (const char* shin : {"shin_bl", "shin_br"}) p.turn(shin, -1.2f * fold);
  p.turn("neck", 0.5f * fold - 0.3f * roll, 0, 0.3f * roll);
  // The wings fold up over the back.
  p.turn("wing_l", 0, 0, 0.8f * roll);
  p.turn("wing_r", 0, 0, -0.8f * roll);
  p.turn("root", 0, 0, -1.45f * roll);
}

void quadrupedFly(Posing& p, float t) {
  float lift = keyed(t, {{0, 0}, {0.15f, 0.1f}, {0.5f, 1}, {0.85f, 0.1f}, {1, 0}});
  float flap = std::sin(2 * kPi * 3 * t) * keyed(t, {{0, 0.3f}, {0.1f, 1}, {0.9f, 1}, {1, 0.3f}});
  float tuck = keyed(t, {{0.05f, 0}, {0.2f, 1}, {0.8f, 1}, {0.95f, 0}});
  p.shift("root", 0, 75 * lift, 0);
  p.turn("root", -0.25f * keyed(t, {{0, 0}, {0.2f, 1}, {0.5f, 0}, {0.8f, -0.6f}, {1, 0}}));
  p.turn("wing_l", 0, 0, 0.3f + 0.8f * flap);
  p.turn("wing_r", 0, 0, -0.3f - 0.8f * flap);
  for (const char* leg : {"leg_fl", "leg_fr"}) p.turn(leg, -0.7f * tuck);
  for (const char* shin : {"shin_fl", "shin_fr"}) p.turn(shin, -1.3f * tuck);
  for (const char* leg : {"leg_bl", "leg_br"}) p.turn(leg, 0.6f * tuck);
  p.turn("tail", 0.4f * tuck);
}

}  // namespace

Stride WalkStride(const Skeleton& skeleton, const Motion& motion) {
  // Heavier figures keep their feet down longer.
  float stance = 0.6f + 0.08f * motion.weight;
  float ground = motion.stride * legLength(skeleton, legsOf(motion).front());
  int frames = std::max(1, int(std::lround(kFramesPerSecond * ground / (stance * motion.pace))));
  return {frames, stance, stance * motion.pace * float(frames) / kFramesPerSecond};
}

std::vector<Clip> Clips(const Skeleton& skeleton, const Motion& motion) {
  int slow = int(std::lround(6 * motion.weight));
  std::vector<Clip> clips = {{"idle", 60, true},   {"walk", WalkStride(skeleton, motion).frames, true},
                             {"attack", 36 + slow, false}, {"hit", 18, false},
                             {"die", 45, false},   {"rise", 45, false}};
  if (motion.flies) clips.push_back({"fly", 48, false});
  if (motion.leaps) clips.push_back({"leap", 40, false});
  return clips;
}

float ClipTime(const Clip& clip, int frame) {
  return clip.loops ? float(frame) / float(clip.frames) : float(frame) / float(std::max(1, clip.frames - 1));
}

Pose PoseAt(const Skeleton& skeleton, const Motion& motion, const std::string& clip, float t) {
  Posing p{skeleton, Pose(skeleton)};
  bool biped = motion.gait == Gait::Biped;
  if (clip == "idle") biped ? bipedIdle(p, t) : quadrupedIdle(p, t);
  else if (clip == "walk") biped ? bipedWalk(p, motion, WalkStride(skeleton, motion), t)
                                 : quadrupedWalk(p, WalkStride(skeleton, motion), t);
  else if (clip == "attack") biped ? bipedAttack(p, motion, t) : quadrupedAttack(p, t);
  else if (clip == "hit") biped ? bipedHit(p, t) : quadrupedHit(p, t);
  else if (clip == "die") biped ? bipedDie(p, motion, t) : quadrupedDie(p, t);
  else if (clip == "rise") biped ? bipedDie(p, motion, 1 - t) : quadrupedDie(p, 1 - t);
  else if (clip == "fly") quadrupedFly(p, t);
  else if (clip == "leap") bipedLeap(p, t);
  if (biped) p.turn("torso", motion.stoop), p.turn("head", -motion.stoop * 0.8f);
  return p.pose;
}

}  // namespace contentgen
