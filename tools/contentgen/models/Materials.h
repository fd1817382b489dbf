#pragma once
// Texture recipes for the models: each paints a surface point from where it lies and which
// way it faces, so the patterns run on across the charts of an atlas. The finish says how the
// baked light treats it.
#include <cstdint>
#include <functional>

#include "Image.h"
#include "core/Vec3.h"

namespace contentgen {

struct Material {
  std::function<Rgba(const Vec3& position, const Vec3& normal)> albedo;
  float shine = 0;     // 0 matte .. 1 polished
  bool glows = false;  // lit from within: the baked light passes it by
};

Material Flat(uint32_t rgb);
Material Stone(uint32_t dark, uint32_t light, uint32_t seed);
Material BoneMaterial(uint32_t rgb);
Material Metal(uint32_t rgb);
Material GoldLeaf();
Material Cloth(uint32_t rgb, uint32_t seed);
Material Fur(uint32_t dark, uint32_t light, uint32_t seed);
Material Feathers(uint32_t rgb);
Material Skin(uint32_t rgb);
Material Wood(uint32_t rgb);
Material Sand(uint32_t seed);
Material Glow(uint32_t rgb);

// The colour a texel keeps: the albedo under a soft key light from above and in front, an
// ambient term dimmed by the occlusion (1 open .. 0 shut), and a highlight on shiny finishes.
Rgba BakedLight(const Material& material, const Rgba& albedo, const Vec3& normal, float occlusion);

}  // namespace contentgen
