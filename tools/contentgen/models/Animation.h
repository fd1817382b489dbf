#pragma once
// A clip baked as the animation files keep it: one track per bone with a placement per frame,
// and every vertex of the model in its bone's space.
#include <string>
#include <vector>

#include "mesh/Mesh.h"
#include "models/Cycles.h"

namespace contentgen {

struct BakedClip {
  std::string name;
  std::vector<std::string> bones;            // one track per bone, in skeleton order
  std::vector<std::vector<Affine>> tracks;   // tracks[bone][frame]: bone space to model space
  std::vector<Vec3> points;                  // per model vertex, in its bone's space
  std::vector<int> pointTracks;
};

BakedClip BakeClip(const Skeleton& skeleton, const Motion& motion, const Mesh& mesh, const Clip& clip);

// The animation file's bytes, its header named as the clip; nothing when the clip breaks the
// format.
std::vector<uint8_t> EncodeClip(const BakedClip& clip);

// The model's vertices at a frame, skinned as the engine skins them.
std::vector<Vec3> SkinnedPositions(const BakedClip& clip, int frame);

}  // namespace contentgen
