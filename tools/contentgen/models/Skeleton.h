#pragma once
// The bones the figures move by, and their poses. Every vertex belongs to one bone (rigid
// skinning); a bone turns about its joint, in its parent's frame.
#include <string>
#include <vector>

#include "mesh/Affine.h"

namespace contentgen {

struct Bone {
  std::string name;
  int parent = -1;  // an earlier bone, or -1 for the root
  Vec3 joint;       // in the model's rest space
};

struct Skeleton {
  std::vector<Bone> bones;

  int Add(const std::string& name, int parent, const Vec3& joint);
  int Find(const std::string& name) const;  // -1 when there is none
};

// One bone's part of a pose: its turn about the joint (radians about x, then y, then z) and a
// shift of the joint.
struct BonePose {
  Vec3 turn;
  Vec3 shift;
};

struct Pose {
  std::vector<BonePose> bones;

  explicit Pose(const Skeleton& skeleton) : bones(skeleton.bones.size()) {}
  // Adds to the named bone's turn and shift; a bone the skeleton lacks is passed over, so that
  // one cycle serves figures with and without a tail or wings.
  void Turn(const Skeleton& skeleton, const std::string& bone, const Vec3& turn, const Vec3& shift = Vec3());
};

// Each bone's placement from the rest space to the posed model.
std::vector<Affine> PosePlacements(const Skeleton& skeleton, const Pose& pose);

// The skeletons of the figures, their joints from the proportions given. Biped: root (on the
// ground), pelvis, torso, head, arm_l/r, forearm_l/r, thigh_l/r, shin_l/r, foot_l/r (l is +x,
// the figure's left as it faces +z). Quadruped: root, body, neck, head, tail and the legs
// leg_fl/fr/bl/br with their lower halves shin_fl/... and hooves foot_fl/...; winged adds
// wing_l/r. A foot's joint stands straight above the sole, which rests on the ground. A biped
// in a long gown has a hem too, at the height of its knees below the pelvis: the gown's lower
// half hangs from it, so that a fall can fold it to the ground.
struct BipedBuild {
  float hip = 36, shoulder = 58, neck = 62, hipWidth = 7, shoulderWidth = 12, elbowDrop = 12, knee = 18, ankle = 2.5f;
  bool gown = false;
};
Skeleton Biped(const BipedBuild& build);

struct QuadrupedBuild {
  float shoulderZ = 22, hipZ = -20, legTop = 46, knee = 22, halfWidth = 9, neckY = 58, neckZ = 28, headY = 78,
        headZ = 40, tailY = 50, tailZ = -30, hoof = 4.5f;
  bool winged = false;
  float wingY = 56, wingZ = 12, wingX = 8;
};
Skeleton Quadruped(const QuadrupedBuild& build);

}  // namespace contentgen
