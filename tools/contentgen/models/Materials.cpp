/*
 * Builds surface finishes as functions of position and computes the light baked into their
 * colours. Each recipe captures its colours and seed by value and works out an albedo only when
 * called with a point; the recipes ignore the normal, which matters only in BakedLight. That
 * function takes an albedo already worked out, together with its material, and adds shade and
 * highlight. The same point, colours and seed give the same result, so neighbouring parts with one
 * recipe match where they meet.
 */
#include "models/Materials.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"

namespace contentgen {

namespace {

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

Material matte(std::function<Rgba(const Vec3&, const Vec3&)> albedo, float shine = 0) {
  return Material{std::move(albedo), shine, false};
}

}  // namespace

Material Flat(uint32_t rgb) {
  return matte([c = FromHex(rgb)](const Vec3&, const Vec3&) { return c; });
}

Material Stone(uint32_t dark, uint32_t light, uint32_t seed) {
  return matte([=](const Vec3& p, const Vec3&) {
    float n = Fractal3(p.x / 9, p.y / 9, p.z / 9, seed, 4, 0.55f);
    // Thin dark veins where a second noise crosses its middle.
    float vein = std::fabs(Fractal3(p.x / 14, p.y / 14, p.z / 14, seed + 9, 3) - 0.5f);
    // Stretches the noise about its middle, so 0.5 stays 0.5, then cuts the light share to 0.45 of
    // itself within 0.03 of a vein, here to 0.225.
    float t = clamp01(n * 1.4f - 0.2f) * (vein < 0.03f ? 0.45f : 1.0f);
    return Mix(FromHex(dark), FromHex(light), t);
  });
}

Material BoneMaterial(uint32_t rgb) {
  return matte([=](const Vec3& p, const Vec3&) {
    float n = Fractal3(p.x / 4, p.y / 12, p.z / 4, 77, 3);
    return Scaled(FromHex(rgb), 0.8f + 0.3f * n);
  }, 0.15f);
}

Material Metal(uint32_t rgb) {
  return matte([=](const Vec3& p, const Vec3&) {
    // Sampled ten times more slowly along y than across, which draws the noise out into long
    // upright streaks.
    float scratches = Fractal3(p.x / 2, p.y / 20, p.z / 2, 31, 2);
    return Scaled(FromHex(rgb), 0.85f + 0.25f * scratches);
  }, 0.8f);
}

Material GoldLeaf() {
  return matte([](const Vec3& p, const Vec3&) {
    float n = Fractal3(p.x / 3, p.y / 3, p.z / 3, 5, 3);
    return Mix(FromHex(0xB07A1E), FromHex(0xF2C94C), n);
  }, 0.9f);
}

Material Cloth(uint32_t rgb, uint32_t seed) {
  return matte([=](const Vec3& p, const Vec3&) {
    // The product of sines lies in -1 to 1, so weave lies in 0 to 1. The seed plays no part here;
    // it changes only the folds.
    float weave = 0.5f + 0.5f * std::sin(p.x * 2.2f) * std::sin(p.y * 2.2f + p.z * 2.2f);
    float folds = Fractal3(p.x / 10, p.y / 3, p.z / 10, seed, 3);
    return Scaled(FromHex(rgb), 0.78f + 0.12f * weave + 0.25f * folds);
  });
}

Material Fur(uint32_t dark, uint32_t light, uint32_t seed) {
  return matte([=](const Vec3& p, const Vec3&) {
    // Strands run down the body: stretched along y.
    float strands = Fractal3(p.x / 0.8f, p.y / 6, p.z / 0.8f, seed, 3);
    float patches = Fractal3(p.x / 15, p.y / 15, p.z / 15, seed + 3, 2);
    return Mix(FromHex(dark), FromHex(light), clamp01(strands * 0.8f + patches * 0.5f - 0.15f));
  });
}

Material Feathers(uint32_t rgb) {
  return matte([=](const Vec3& p, const Vec3&) {
    float rows = 0.5f + 0.5f * std::sin(p.x * 0.9f + std::sin(p.y * 0.4f) * 2);
    return Scaled(FromHex(rgb), 0.82f + 0.18f * rows);
  }, 0.1f);
}

Material Skin(uint32_t rgb) {
  return matte([=](const Vec3& p, const Vec3&) {
    return Scaled(FromHex(rgb), 0.92f + 0.1f * Fractal3(p.x / 3, p.y / 3, p.z / 3, 12, 2));
  }, 0.1f);
}

Material Wood(uint32_t rgb) {
  return matte([=](const Vec3& p, const Vec3&) {
    float grain = 0.5f + 0.5f * std::sin((p.x + p.z) * 1.5f + 6 * Fractal3(p.x / 8, p.y / 30, p.z / 8, 19, 2));
    return Scaled(FromHex(rgb), 0.75f + 0.3f * grain);
  });
}

Material Sand(uint32_t seed) {
  return matte([=](const Vec3& p, const Vec3&) {
    // Height is held at 0, so the ripples depend on x and z alone.
    float ripples = 0.5f + 0.5f * std::sin(p.x * 0.08f + 3 * Fractal3(p.x / 90, 0, p.z / 90, seed, 2));
    float grain = Fractal3(p.x, p.y, p.z, seed + 1, 2);
    return Mix(FromHex(0xB8894E), FromHex(0xEBC98F), clamp01(0.25f + 0.4f * ripples + 0.35f * grain));
  });
}

Material Glow(uint32_t rgb) {
  // Built without matte(), which always sets glows to false.
  return Material{[c = FromHex(rgb)](const Vec3&, const Vec3&) { return c; }, 0, true};
}

Rgba BakedLight(const Material& material, const Rgba& albedo, const Vec3& normal, float occlusion) {
  if (material.glows) return albedo;
  static const Vec3 key = Vec3(0.35f, 1.0f, 0.55f).Normalized();
  // Lies between the key light and a fixed viewing direction from the front and slightly above,
  // since a baked highlight cannot follow the camera.
  static const Vec3 halfway = (key + Vec3(0, 0.35f, 1).Normalized()).Normalized();
  // Shut-in places darken but never to black: a figure is seen from every side.
  occlusion = 0.3f + 0.7f * occlusion;
  float diffuse = std::max(0.0f, Vec3Dot(normal, key));
  // An open point facing the key gets 0.42 + 0.78 = 1.2, which is why the channels are clamped
  // below. A shut one facing away keeps 0.42 * 0.3 = 0.126.
  float light = 0.42f * occlusion + 0.78f * diffuse * (0.45f + 0.55f * occlusion);
  float highlight = material.shine * std::pow(std::max(0.0f, Vec3Dot(normal, halfway)), 24.0f) * occlusion;
  Rgba out = Scaled(albedo, light);
  out.r = clamp01(out.r + highlight), out.g = clamp01(out.g + highlight), out.b = clamp01(out.b + highlight);
  out.a = 1;
  return out;
}

}  // namespace contentgen
