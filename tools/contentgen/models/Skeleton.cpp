/*
 * Builds lists of bones and turns a pose into one placement per bone. Biped and Quadruped append
 * bones through Add, and the index it returns becomes the parent of later bones, so a parent
 * stands before its children. PosePlacements relies on that order to finish in a single pass. It
 * also matches pose to skeleton by index, so a Pose must be made from a skeleton with the same
 * bones.
 */
#include "models/Skeleton.h"

namespace contentgen {

int Skeleton::Add(const std::string& name, int parent, const Vec3& joint) {
  bones.push_back({name, parent, joint});
  return int(bones.size()) - 1;
}

int Skeleton::Find(const std::string& name) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == name) return int(i);
  return -1;
}

void Pose::Turn(const Skeleton& skeleton, const std::string& bone, const Vec3& turn, const Vec3& shift) {
  int index = skeleton.Find(bone);
  if (index < 0) return;
  // Angles and shifts add up component by component, so several calls on one bone layer their
  // movements instead of replacing each other.
  bones[size_t(index)].turn += turn;
  bones[size_t(index)].shift += shift;
}

std::vector<Affine> PosePlacements(const Skeleton& skeleton, const Pose& pose) {
  std::vector<Affine> placements(skeleton.bones.size());
  for (size_t i = 0; i < skeleton.bones.size(); ++i) {
    const Bone& bone = skeleton.bones[i];
    const BonePose& p = pose.bones[i];
    Affine turn = Affine::RotationZ(p.turn.z) * Affine::RotationY(p.turn.y) * Affine::RotationX(p.turn.x);
    // Read from the right: the joint goes to the origin, the bone turns there, then it returns
    // with the shift added. With no turn and no shift this is the identity, and the bone simply
    // follows its parent.
    Affine local = Affine::Translation(bone.joint + p.shift) * turn * Affine::Translation(-bone.joint);
    placements[i] = bone.parent >= 0 ? placements[size_t(bone.parent)] * local : local;
  }
  return placements;
}

Skeleton Biped(const BipedBuild& b) {
  Skeleton s;
  int root = s.Add("root", -1, Vec3());
  int pelvis = s.Add("pelvis", root, Vec3(0, b.hip, 0));
  int torso = s.Add("torso", pelvis, Vec3(0, b.hip + 4, 0));
  s.Add("head", torso, Vec3(0, b.neck, 0));
  for (int side : {1, -1}) {
    const char* suffix = side > 0 ? "_l" : "_r";
    float x = float(side);
    int arm = s.Add(std::string("arm") + suffix, torso, Vec3(x * b.shoulderWidth, b.shoulder, 0));
    // With the default build the left elbow lies at x 12 + 1 = 13, y 58 - 12 = 46.
    s.Add(std::string("forearm") + suffix, arm, Vec3(x * (b.shoulderWidth + 1), b.shoulder - b.elbowDrop, 0));
    int thigh = s.Add(std::string("thigh") + suffix, pelvis, Vec3(x * b.hipWidth, b.hip, 0));
    int shin = s.Add(std::string("shin") + suffix, thigh, Vec3(x * b.hipWidth, b.knee, 0));
    s.Add(std::string("foot") + suffix, shin, Vec3(x * b.hipWidth, b.ankle, 0));
  }
  if (b.gown) s.Add("hem", pelvis, Vec3(0, b.knee, 0));
  return s;
}

Skeleton Quadruped(const QuadrupedBuild& b) {
  Skeleton s;
  int root = s.Add("root", -1, Vec3());
  int body = s.Add("body", root, Vec3(0, b.legTop, 0));
  int neck = s.Add("neck", body, Vec3(0, b.neckY, b.neckZ));
  s.Add("head", neck, Vec3(0, b.headY, b.headZ));
  s.Add("tail", body, Vec3(0, b.tailY, b.tailZ));
  const struct {
    const char* name;
    float x, z;
  } legs[] = {{"fl", 1, b.shoulderZ}, {"fr", -1, b.shoulderZ}, {"bl", 1, b.hipZ}, {"br", -1, b.hipZ}};
  for (const auto& leg : legs) {
    int upper = s.Add(std::string("leg_") + leg.name, body, Vec3(leg.x * b.halfWidth, b.legTop, leg.z));
    int shin = s.Add(std::string("shin_") + leg.name, upper, Vec3(leg.x * b.halfWidth, b.knee, leg.z));
    s.Add(std::string("foot_") + leg.name, shin, Vec3(leg.x * b.halfWidth, b.hoof, leg.z));
  }
  if (b.winged)
    for (int side : {1, -1})
      s.Add(side > 0 ? "wing_l" : "wing_r", body, Vec3(float(side) * b.wingX, b.wingY, b.wingZ));
  return s;
}

}  // namespace contentgen
