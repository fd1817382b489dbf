#include "models/Cycles.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace contentgen {

namespace {

constexpr float kPi = 3.14159265f;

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

void bipedWalk(Posing& p, const Motion& m, float t) {
  float phase = 2 * kPi * t, swing = 0.6f - 0.2f * m.weight;
  float s = std::sin(phase), c = std::cos(phase);
  p.turn("thigh_l", -swing * s);
  p.turn("thigh_r", swing * s);
  p.turn("shin_l", 0.8f * std::max(0.0f, c));
  p.turn("shin_r", 0.8f * std::max(0.0f, -c));
  p.turn("arm_l", 0.45f * swing * 2 * s, 0, 0.06f);
  p.turn("arm_r", -0.45f * swing * 2 * s, 0, -0.06f);
  p.turn("forearm_l", -0.3f);
  p.turn("forearm_r", -0.3f);
  p.turn("torso", 0.06f + 0.08f * m.weight, 0.1f * s);
  p.turn("head", -0.04f);
  p.shift("pelvis", 0, 1.6f * std::fabs(c) - 1.0f, 0);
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

void quadrupedWalk(Posing& p, float t) {
  float phase = 2 * kPi * t, s = std::sin(phase), c = std::cos(phase);
  // Diagonal pairs move together.
  const struct {
    const char *leg, *shin;
    float sign;
  } legs[] = {{"leg_fl", "shin_fl", 1}, {"leg_br", "shin_br", 1}, {"leg_fr", "shin_fr", -1}, {"leg_bl", "shin_bl", -1}};
  for (const auto& leg : legs) {
    p.turn(leg.leg, -0.45f * leg.sign * s);
    p.turn(leg.shin, (leg.leg[4] == 'f' ? -0.7f : 0.7f) * std::max(0.0f, leg.sign * c));
  }
  p.turn("neck", 0.08f * std::sin(2 * phase));
  p.turn("tail", 0.15f, 0.2f * s);
  p.turn("wing_l", 0, 0, 0.1f * s);
  p.turn("wing_r", 0, 0, -0.1f * s);
  p.shift("body", 0, 1.5f * std::fabs(c) - 0.8f, 0);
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

std::vector<Clip> Clips(const Motion& motion) {
  // A brisk march: a figure covers a square in about two thirds of a second.
  int slow = int(std::lround(6 * motion.weight));
  std::vector<Clip> clips = {{"idle", 60, true},       {"walk", 20 + slow, true},   {"attack", 36 + slow, false},
                             {"hit", 18, false},        {"die", 45, false},          {"rise", 45, false}};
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
  else if (clip == "walk") biped ? bipedWalk(p, motion, t) : quadrupedWalk(p, t);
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
