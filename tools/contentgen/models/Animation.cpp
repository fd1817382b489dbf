#include "models/Animation.h"

#include <algorithm>

#include "render/AlfWriter.h"

namespace contentgen {

BakedClip BakeClip(const Skeleton& skeleton, const Motion& motion, const Mesh& mesh, const Clip& clip) {
  BakedClip baked;
  baked.name = clip.name;
  baked.tracks.resize(skeleton.bones.size());
  for (const Bone& bone : skeleton.bones) baked.bones.push_back(bone.name);
  for (int frame = 0; frame < clip.frames; ++frame) {
    std::vector<Affine> placements = PosePlacements(skeleton, PoseAt(skeleton, motion, clip.name, ClipTime(clip, frame)));
    // Whatever the pose, nothing goes into the board: a pose that would is lifted onto it, which
    // also sets bent knees and fallen bodies down where they belong.
    float lowest = 0;
    for (const MeshVertex& v : mesh.vertices) lowest = std::min(lowest, placements[size_t(v.bone)].Point(v.position).y);
    for (Affine& placement : placements) placement = Affine::Translation(Vec3(0, -lowest, 0)) * placement;
    // A bone's space has its joint at the origin, so a track's translation is where the
    // joint is.
    for (size_t b = 0; b < placements.size(); ++b)
      baked.tracks[b].push_back(placements[b] * Affine::Translation(skeleton.bones[b].joint));
  }
  for (const MeshVertex& v : mesh.vertices) {
    baked.points.push_back(v.position - skeleton.bones[size_t(v.bone)].joint);
    baked.pointTracks.push_back(v.bone);
  }
  return baked;
}

std::vector<uint8_t> EncodeClip(const BakedClip& clip) {
  AlfAnimation animation = MakeAlfAnimation(clip.name);
  for (size_t b = 0; b < clip.bones.size(); ++b) {
    std::vector<AlfMatrix> frames;
    for (const Affine& placement : clip.tracks[b]) {
      AlfMatrix m{};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = placement.m[r][c];
      m.m[3][3] = 1;
      frames.push_back(m);
    }
    AddAlfTrack(animation, clip.bones[b], frames);
  }
  for (size_t i = 0; i < clip.points.size(); ++i) AddAlfSkin(animation, clip.points[i], uint8_t(clip.pointTracks[i]));
  return EncodeAlfFile(animation);
}

std::vector<Vec3> SkinnedPositions(const BakedClip& clip, int frame) {
  std::vector<Vec3> positions;
  for (size_t i = 0; i < clip.points.size(); ++i)
    positions.push_back(clip.tracks[size_t(clip.pointTracks[i])][size_t(frame)].Point(clip.points[i]));
  return positions;
}

}  // namespace contentgen
