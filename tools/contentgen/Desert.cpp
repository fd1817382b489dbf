// The second desert arena "desert": the board on a limestone dais on flat sand at evening, an
// oasis of palms round a pool beside it, and beyond Black's rank three pyramids lit gold by the
// setting sun behind White, baked into the lightmap; on a second object the far dunes, on a
// third the dusk sky.
#include <algorithm>
#include <cmath>

#include "ArenaModel.h"
#include "ArenaShapes.h"
#include "Arenas.h"
#include "Encoders.h"
#include "Image.h"
#include "Lightmap.h"
#include "Noise.h"
#include "mesh/HeightField.h"
#include "mesh/Primitives.h"

namespace contentgen {

namespace {

constexpr float kCentreX = kBoardCentreX, kCentreZ = kBoardCentreZ;
constexpr float kDaisHalf = 640, kDaisTop = -1, kSand = -50;
constexpr float kGroundHalf = 5200;
constexpr float kSkyRadius = 8800;
// The oasis lies off White's right, clear of the camera's orbit.
constexpr float kPoolX = kCentreX + 1750, kPoolZ = kCentreZ + 500, kPoolRadius = 460, kPoolSurface = kSand - 34;

// The sun low behind White, an hour before it sets.
const Vec3 kTowardsSun = Vec3(-0.34f, 0.21f, -0.92f).Normalized();

struct Pyramid {
  float x, z, half, height;
};

const Pyramid kPyramids[] = {
    {kCentreX + 700, kCentreZ + 3700, 820, 1150},
    {kCentreX - 1500, kCentreZ + 4300, 640, 880},
    {kCentreX + 2500, kCentreZ + 4500, 420, 560},
};

float poolDistance(float x, float z) { return std::hypot(x - kPoolX, z - kPoolZ); }

float groundHeight(float x, float z) {
  float away = std::hypot(x - kCentreX, z - kCentreZ);
  float across = (x * 0.6f - z * 0.8f) / 700.0f + 5.0f * Fractal(x / 2400.0f, z / 2400.0f, 601, 3);
  float dunes = 300 * std::pow(0.5f + 0.5f * std::sin(across), 2.0f) * (0.4f + Fractal(x / 3000.0f, z / 3000.0f, 603, 2));
  // The pyramids stand on ground levelled round them.
  float level = 1;
  for (const Pyramid& p : kPyramids) level = std::min(level, Smooth(p.half * 1.1f, p.half * 1.8f, std::hypot(x - p.x, z - p.z)));
  float basin = 1 - Smooth(kPoolRadius * 0.6f, kPoolRadius * 1.5f, poolDistance(x, z));
  return kSand + Smooth(1100, 3200, away) * dunes * level + 5 * Fractal(x / 110.0f, z / 110.0f, 605, 2) - 70 * basin;
}

bool underDais(float x, float z) {
  return std::fabs(x - kCentreX) < kDaisHalf - 25 && std::fabs(z - kCentreZ) < kDaisHalf - 25;
}

HeightField groundField() { return CentredField(kGroundHalf, 72, 1.7f, groundHeight); }

Mesh dais() { return SteppedSlab(kDaisHalf, kDaisTop, -26, kSand - 20, 60); }

// Four-sided, on a low plinth of its own.
Mesh pyramid(const Pyramid& p) {
  float ground = groundHeight(p.x, p.z) - 30;
  Mesh mesh = Box(Vec3(p.x - p.half * 1.05f, ground, p.z - p.half * 1.05f), Vec3(p.x + p.half * 1.05f, ground + 50, p.z + p.half * 1.05f));
  Mesh body = Cone(Vec3(0, 0, 0), Vec3(0, p.height, 0), p.half * std::sqrt(2.0f), 4);
  mesh.Append(Transformed(body, Affine::Translation(Vec3(p.x, ground + 50, p.z)) * Affine::RotationY(kPi / 4)));
  return mesh;
}

void oasis(Mesh& trunks, Mesh& fronds) {
  Random random(611);
  for (int i = 0; i < 9; ++i) {
    float angle = 2 * kPi * i / 9 + random.Range(-0.25f, 0.25f);
    float reach = kPoolRadius + random.Range(20, 160);
    float x = kPoolX + std::cos(angle) * reach, z = kPoolZ + std::sin(angle) * reach;
    Palm(Vec3(x, groundHeight(x, z) - 20, z), random.Range(380, 560), random.Range(60, 150), angle, trunks, fronds, random);
  }
}

Mesh pool() { return Tube(Vec3(kPoolX, kPoolSurface - 4, kPoolZ), Vec3(kPoolX, kPoolSurface, kPoolZ), kPoolRadius, kPoolRadius, 28); }

// A pair of obelisks flanking the dais on Black's side, and stones scattered on the sand.
std::vector<Mesh> stones() {
  std::vector<Mesh> parts;
  for (float side : {-1.0f, 1.0f}) {
    float x = kCentreX + side * 820, z = kCentreZ + 820, ground = groundHeight(x, z) - 15;
    Mesh o = Box(Vec3(x - 60, ground, z - 60), Vec3(x + 60, ground + 40, z + 60));
    o.Append(Tube(Vec3(x, ground + 40, z), Vec3(x, ground + 560, z), 44, 30, 4));
    o.Append(Cone(Vec3(x, ground + 560, z), Vec3(x, ground + 620, z), 30, 4));
    parts.push_back(o);
  }
  Random random(613);
  for (int i = 0; i < 14; ++i) {
    float angle = random.Range(0, 2 * kPi), reach = random.Range(1200, 3600);
    float x = kCentreX + std::cos(angle) * reach, z = kCentreZ + std::sin(angle) * reach;
    if (poolDistance(x, z) < kPoolRadius + 250) continue;
    parts.push_back(Rock(x, groundHeight(x, z), z, random.Range(40, 130), 617));
  }
  return parts;
}

Image sandTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float wobble = Fractal(x / 48.0f, y / 48.0f, 621, 2, 0.5f, 256 / 48) * 12.0f;
    float ripple = 0.5f + 0.5f * std::sin((x + wobble) / 256.0f * 2 * kPi * 8);
    float shade = 0.88f + 0.08f * ripple + 0.06f * (HashUnit(uint32_t(x), uint32_t(y), 623) - 0.5f);
    return Scaled(FromHex(0xE0B27A), shade);
  });
  return image;
}

// Dressed limestone blocks in courses, for the dais, the obelisks and the pyramids.
Image blockTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float course = std::floor(y / 64.0f);
    float jx = std::fabs(std::fmod(x + std::fmod(course, 2.0f) * 48.0f, 96.0f) - 48.0f);
    float jy = std::fabs(std::fmod(y, 64.0f) - 32.0f);
    float joint = std::max(Smooth(44.0f, 47.0f, jx), Smooth(29.0f, 31.5f, jy));
    float mottle = Fractal(x / 28.0f, y / 28.0f, 631, 4, 0.55f, 256 / 28);
    float shade = (0.82f + 0.22f * mottle + 0.05f * (HashUnit(uint32_t(x), uint32_t(y), 633) - 0.5f)) * (1 - 0.4f * joint);
    return Scaled(FromHex(0xDCC08E), shade);
  });
  return image;
}

// Still water holding the evening: deep blue with the glow of the west in its ripples.
Image waterTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float ripple = Fractal(x / 16.0f, y / 6.0f, 661, 3, 0.5f, 16);
    Rgba c = Mix(FromHex(0x1E3E5C), FromHex(0x4E7A96), ripple);
    return Mix(c, FromHex(0xE8A060), Smooth(0.68f, 0.82f, ripple) * 0.5f);
  });
  return image;
}

float horizonHeight(float angle, float radius) {
  float t = (radius - 5000) / 3400;
  float crest = 0.5f + 0.5f * std::sin(angle * 7 + 2 * Fractal(angle * 3, 0, 671, 2));
  return kSand + 120 + (300 + 420 * crest) * std::sin(std::min(t, 1.0f) * kPi * 0.6f);
}

Vec3 horizonPoint(float angle, float radius) {
  return Vec3(kCentreX + std::cos(angle) * radius, horizonHeight(angle, radius), kCentreZ + std::sin(angle) * radius);
}

// The far dunes in the low light, their shaded sides violet, fading into the dusk haze.
Image horizonTexture() {
  Image image(1024, 64);
  image.Shade([](float x, float y, const Rgba&) {
    float angle = 2 * kPi * x / 1024.0f, radius = 5000 + 3400 * y / 64.0f;
    Vec3 n = RingNormal(horizonPoint, angle, radius);
    float light = std::max(0.0f, Vec3Dot(n, kTowardsSun));
    Rgba sand = Mix(FromHex(0x7A5A6E), FromHex(0xE8A468), Smooth(0.0f, 0.6f, light));
    return Mix(sand, FromHex(0xB48C8C), 0.2f + 0.45f * y / 64.0f);
  });
  return image;
}

// Dusk: violet overhead, rose in the east over the pyramids, the west behind White aflame
// round the sun, a few clouds lit from below.
Image skyTexture() {
  return PaintSky([](const Vec3& d, float x, float y) {
    float up = std::pow(std::max(d.y, 0.0f), 0.5f);
    float toSun = std::max(0.0f, Vec3Dot(d, kTowardsSun));
    Rgba sky = Mix(Mix(FromHex(0xE8A88C), FromHex(0xF2B070), std::pow(toSun, 2.0f)), FromHex(0x4A4C86), up);
    sky = Mix(sky, FromHex(0xFFE6B0), 0.5f * std::pow(toSun, 16.0f) + 0.5f * std::pow(toSun, 600.0f));
    float streak = Fractal(x / 90.0f, y / 10.0f, 681, 4, 0.5f, 512 / 90);
    float cloud = Smooth(0.58f, 0.76f, streak) * Smooth(0.02f, 0.15f, d.y) * (1 - up * 0.7f);
    Rgba lit = Mix(FromHex(0x8A5A74), FromHex(0xFFB878), std::pow(toSun, 3.0f));
    return Mix(sky, lit, cloud * 0.8f);
  });
}

const SkyLight kEvening = {kTowardsSun, {0.78f, 0.5f, 0.28f, 1}, {0.3f, 0.3f, 0.42f, 1}, {0.18f, 0.12f, 0.08f, 1}, 280};

}  // namespace

void MakeDesert(FileList& out) {
  HeightField field = groundField();
  ArenaModel level;
  level.AddGrid(HeightFieldMesh(field, 320, [](float x, float z) { return !underDais(x, z); }), "desert_sand",
                field.columns, field.rows, 320);
  level.AddFlat(dais(), "desert_blocks", 256);
  Occluders occluders = GroundOccluders(field);
  AddOccluders(occluders, dais());
  auto add = [&](const Mesh& mesh, const char* texture, float tile) {
    level.AddPart(mesh, texture, tile);
    AddOccluders(occluders, mesh);
  };
  for (const Pyramid& p : kPyramids) add(pyramid(p), "desert_blocks", 300);
  for (const Mesh& part : stones()) add(part, "desert_blocks", 220);
  Mesh trunks, fronds;
  oasis(trunks, fronds);
  add(trunks, "desert_palm", 160);
  add(fronds, "desert_fronds", 200);
  level.AddPart(pool(), "desert_water", 400);
  out.push_back({"models\\desert.pm", level.Encode(occluders, kEvening, out, "Textures\\desert\\lightmap.png")});
  out.push_back({"Textures\\desert_sand.png", EncodePng(sandTexture())});
  out.push_back({"Textures\\desert_blocks.png", EncodePng(blockTexture())});
  out.push_back({"Textures\\desert_palm.png", EncodePng(PalmBarkTexture())});
  out.push_back({"Textures\\desert_fronds.png", EncodePng(PalmFrondTexture())});
  out.push_back({"Textures\\desert_water.png", EncodePng(waterTexture())});

  ArenaModel backdrop;
  backdrop.AddUnlit(RingMesh(horizonPoint, 5000, 8400, 144, 6), "desert_horizon");
  out.push_back({"models\\desert_backdrop.pm", backdrop.EncodeUnlit()});
  out.push_back({"Textures\\desert_horizon.png", EncodePng(horizonTexture())});
  AddPaintedSky(out, "desert", kSkyRadius, kSand, skyTexture());
}

}  // namespace contentgen
