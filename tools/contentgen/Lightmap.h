#pragma once
// Arena lighting baked into a lightmap: a sun with the shadows of the ground and of the props,
// a sky that the props nearby darken, and lamps (flames, glowing lava) with their shadows. The
// engine multiplies it into the textures with its lighting off, so 1 is a texture at full
// brightness.
#include <functional>
#include <vector>

#include "BoxTree.h"
#include "HeightCeiling.h"
#include "Image.h"
#include "core/Vec3.h"

namespace contentgen {

struct LitTriangle {
  Vec3 corner[3];
  Vec3 normal[3];
  float texel[3][2];    // where the corners lie in the lightmap, in texels
  bool occluded = true;  // darkened by props nearby (open sand far out is not)
  bool glows = false;    // lit from within: at full brightness whatever falls on it
};

// What throws shadows: the ground as a height function, and groups of triangles, each tested
// only when a ray meets its box.
class Occluders {
 public:
  std::function<float(float x, float z)> ground;
  // Where known, the heights the ground stays under, so that most steps of a ray need no
  // exact height.
  HeightCeiling groundCeiling;

  void AddGroup(const std::vector<Vec3>& triangleCorners);
  // Whether anything lies along the ray within the distance.
  bool Blocked(const Vec3& from, const Vec3& direction, float distance) const;

 private:
  // A triangle by a corner and its two edges from there.
  struct Triangle {
    Vec3 corner, edge1, edge2;
  };
  bool groupBlocks(const std::vector<Triangle>& group, const Vec3& from, const Vec3& direction,
                   float distance) const;
  bool groundBlocks(const Vec3& from, const Vec3& direction, float distance) const;

  std::vector<std::vector<Triangle>> m_groups;
  std::vector<Bounds> m_groupBounds;
  BoxTree m_tree;
};

// A point of light, its colour fading with the square of the distance to nothing at `reach`.
struct Lamp {
  Vec3 position;
  Rgba colour;
  float reach;
};

struct SkyLight {
  Vec3 towardsSun;  // unit
  Rgba sun;         // added where the sun reaches, times the cosine; black for no sun
  Rgba sky;         // added everywhere, less where props close in
  Rgba bounce;      // light from the ground onto faces turned down
  float occlusionReach = 300;
  std::vector<Lamp> lamps = {};
};

Image BakeLightmap(int width, int height, const std::vector<LitTriangle>& triangles, const Occluders& occluders,
                   const SkyLight& light);

}  // namespace contentgen
