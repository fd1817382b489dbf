#pragma once
// The figures' animation cycles, made from a few keyed curves per bone and sampled at 30
// frames a second: idle, walk (both looping), attack, hit, die and rise, plus the knights'
// jump over the board: "fly" for a winged figure, "leap" for one that bounds.
#include <string>
#include <vector>

#include "models/Skeleton.h"

namespace contentgen {

constexpr int kFramesPerSecond = 30;

enum class Gait { Biped, Quadruped };

struct Motion {
  Gait gait = Gait::Biped;
  float weight = 0;     // 0 light .. 1 heavy: shorter, slower swings
  bool flies = false;   // has "fly"
  bool leaps = false;   // has "leap"
  bool casts = false;   // attacks with a spell thrust of both arms rather than a blow
  float stoop = 0;      // a biped's forward lean in every pose (radians)
  float pace = 100;     // walking speed, units a second: the figure scripts move it as fast
  float stride = 1;     // ground a planted foot covers, in leg lengths: short under a gown
};

// A walk's round: a step of each foot (of each diagonal pair of legs for a quadruped). A foot
// is planted for the first `stance` share of its round and meanwhile moves back `length` units
// under the body, which is what the body moves forward, so that the planted foot stays put.
struct Stride {
  int frames;
  float stance;
  float length;
};

Stride WalkStride(const Skeleton& skeleton, const Motion& motion);

struct Clip {
  std::string name;
  int frames;
  bool loops;
};

std::vector<Clip> Clips(const Skeleton& skeleton, const Motion& motion);

// The pose at time t of the clip, 0 at its first frame and 1 at its end (a looping clip's end
// is its start again).
Pose PoseAt(const Skeleton& skeleton, const Motion& motion, const std::string& clip, float t);

// The clip's time of a frame.
float ClipTime(const Clip& clip, int frame);

}  // namespace contentgen
