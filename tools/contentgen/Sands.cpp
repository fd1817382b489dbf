// The desert arena "sands": a sandstone dais for the board among dunes that rise towards the
// horizon, a few ruins and rocks, all lit by a low afternoon sun baked into one lightmap; on a
// second object the far dunes, and on a third the sky.
#include <algorithm>
#include <cmath>

#include "ArenaModel.h"
#include "Arenas.h"
#include "ArenaShapes.h"
#include "Encoders.h"
#include "Image.h"
#include "Lightmap.h"
#include "Noise.h"
#include "Product.h"
#include "mesh/HeightField.h"
#include "mesh/Primitives.h"

namespace contentgen {

namespace {

constexpr float kCentreX = kBoardCentreX, kCentreZ = kBoardCentreZ;
constexpr float kDaisHalf = 700, kDaisTop = -1, kSand = -60;
constexpr float kGroundHalf = 5200;
constexpr float kSkyRadius = 8800;  // the far plane is 10,000 from an eye up to 1,000 off the middle

const Vec3 kTowardsSun = Vec3(0.42f, 0.58f, -0.70f).Normalized();

// Long crescent ridges across the wind, broken up by noise.
float dunes(float x, float z) {
  float warp = Fractal(x / 2600.0f, z / 2600.0f, 17, 3) * 6.0f;
  float across = (x * 0.82f + z * 0.57f) / 900.0f + warp;
  float ridge = std::pow(0.5f + 0.5f * std::sin(across), 2.2f);
  return 520 * ridge * (0.55f + 0.9f * Fractal(x / 3800.0f, z / 3800.0f, 23, 2)) +
         260 * Fractal(x / 1500.0f, z / 1500.0f, 29, 3);
}

float groundHeight(float x, float z) {
  float away = std::hypot(x - kCentreX, z - kCentreZ);
  float rise = Smooth(1000, 3000, away);
  float ripples = 6 * Fractal(x / 90.0f, z / 90.0f, 31, 2);
  return kSand + rise * dunes(x, z) + ripples;
}

bool underDais(float x, float z) {
  return std::fabs(x - kCentreX) < kDaisHalf - 30 && std::fabs(z - kCentreZ) < kDaisHalf - 30;
}

HeightField groundField() { return CentredField(kGroundHalf, 82, 1.7f, groundHeight); }

// The dais: a slab under the board, and a step down to the sand around it (a ring, so that no
// face lies hidden under another).
Mesh dais() { return SteppedSlab(kDaisHalf, kDaisTop, -32, kSand - 20, 70); }

Mesh column(float x, float z, float height, float lean) {
  Mesh mesh = Box(Vec3(x - 52, kDaisTop, z - 52), Vec3(x + 52, kDaisTop + 34, z + 52));
  float top = kDaisTop + 34 + height;
  mesh.Append(Tube(Vec3(x, kDaisTop + 34, z), Vec3(x + lean, top, z), 34, 29, 12));
  if (height > 300) mesh.Append(Box(Vec3(x + lean - 48, top, z - 48), Vec3(x + lean + 48, top + 30, z + 48)));
  return mesh;
}

Mesh obelisk(float x, float z, float height) {
  float ground = groundHeight(x, z) - 20;
  Mesh mesh = Box(Vec3(x - 70, ground, z - 70), Vec3(x + 70, ground + 50, z + 70));
  mesh.Append(Tube(Vec3(x, ground + 50, z), Vec3(x, ground + 50 + height, z), 52, 34, 4));
  mesh.Append(Cone(Vec3(x, ground + 50 + height, z), Vec3(x, ground + 110 + height, z), 34, 4));
  return mesh;
}

// A column drum fallen on the sand, half sunk.
Mesh drum(float x, float z, float angle, float length) {
  float ground = groundHeight(x, z);
  Vec3 half(std::cos(angle) * length / 2, 0, std::sin(angle) * length / 2);
  Vec3 middle(x, ground + 14, z);
  return Tube(middle - half, middle + half, 33, 33, 10);
}

// Everything that stands: the columns at the dais corners (two of them broken), obelisks and a
// fallen drum on the sand, and rocks strewn over the dunes.
std::vector<Mesh> ruins() {
  std::vector<Mesh> parts;
  const float corner = kDaisHalf - 80;
  parts.push_back(column(kCentreX - corner, kCentreZ - corner, 420, 0));
  parts.push_back(column(kCentreX + corner, kCentreZ - corner, 210, 6));
  parts.push_back(column(kCentreX - corner, kCentreZ + corner, 150, -5));
  parts.push_back(column(kCentreX + corner, kCentreZ + corner, 420, 0));
  parts.push_back(obelisk(kCentreX - 1500, kCentreZ + 900, 760));
  parts.push_back(obelisk(kCentreX + 1650, kCentreZ + 1300, 620));
  parts.push_back(drum(kCentreX + 1150, kCentreZ - 350, 0.6f, 150));
  parts.push_back(drum(kCentreX + 1250, kCentreZ - 180, 2.1f, 120));
  parts.push_back(drum(kCentreX - 1200, kCentreZ - 500, 1.2f, 140));
  Random random(77);
  for (int i = 0; i < 12; ++i) {
    float angle = random.Range(0, 2 * kPi), reach = random.Range(1300, 3800);
    float x = kCentreX + std::cos(angle) * reach, z = kCentreZ + std::sin(angle) * reach;
    parts.push_back(Rock(x, groundHeight(x, z), z, random.Range(45, 150)));
  }
  return parts;
}

// Textures: fine ripples on the sand, laid slabs on the dais, layered rock for the ruins.
Image sandTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float wobble = Fractal(x / 40.0f, y / 40.0f, 3, 2, 0.5f, 256 / 40) * 14.0f;
    float ripple = 0.5f + 0.5f * std::sin((y + wobble) / 256.0f * 2 * kPi * 9);
    float grain = HashUnit(uint32_t(x), uint32_t(y), 5);
    float shade = 0.88f + 0.08f * ripple + 0.06f * (grain - 0.5f);
    return Scaled(FromHex(0xE2B97E), shade);
  });
  return image;
}

Image stoneTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float jointX = std::fabs(std::fmod(x, 128.0f) - 64.0f), jointY = std::fabs(std::fmod(y, 128.0f) - 64.0f);
    float joint = Smooth(59.0f, 63.0f, std::max(jointX, jointY));
    float mottle = Fractal(x / 24.0f, y / 24.0f, 9, 4, 0.55f, 256 / 24);
    float grain = HashUnit(uint32_t(x), uint32_t(y), 11);
    float shade = (0.84f + 0.2f * mottle + 0.05f * (grain - 0.5f)) * (1 - 0.45f * joint);
    return Scaled(FromHex(0xD8B384), shade);
  });
  return image;
}

Image rockTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float strata = 0.5f + 0.5f * std::sin((y + 10 * Fractal(x / 50.0f, y / 50.0f, 13, 2, 0.5f, 5)) / 256 * 2 * kPi * 7);
    float mottle = Fractal(x / 20.0f, y / 20.0f, 15, 4, 0.55f, 256 / 20);
    float shade = 0.78f + 0.14f * strata + 0.16f * mottle;
    return Scaled(FromHex(0xC49466), shade);
  });
  return image;
}

// The far dunes, as a ring around the arena: heights by angle and distance.
float horizonHeight(float angle, float radius) {
  float t = (radius - 5000) / 3400;
  float crest = 0.5f + 0.5f * std::sin(angle * 9 + 2 * Fractal(angle * 3, 0, 51, 2));
  float mesa = Smooth(0.62f, 0.7f, Fractal(angle * 2.2f, 1, 53, 3)) * 500;
  return kSand + 200 + (380 + 520 * crest) * std::sin(std::min(t, 1.0f) * kPi * 0.6f) + mesa * Smooth(0.2f, 0.5f, t);
}

Vec3 horizonPoint(float angle, float radius) {
  return Vec3(kCentreX + std::cos(angle) * radius, horizonHeight(angle, radius), kCentreZ + std::sin(angle) * radius);
}

const Rgba kHaze = FromHex(0xE2C496);

// The ring's texture carries its own sunlight, fading into the haze with distance.
Image horizonTexture() {
  Image image(1024, 64);
  image.Shade([](float x, float y, const Rgba&) {
    float angle = 2 * kPi * x / 1024.0f, radius = 5000 + 3400 * y / 64.0f;
    Vec3 n = RingNormal(horizonPoint, angle, radius);
    float light = 0.55f + 0.6f * std::max(0.0f, Vec3Dot(n, kTowardsSun));
    Rgba sand = Scaled(FromHex(0xDDAE70), std::min(light, 1.15f));
    return Mix(sand, kHaze, 0.25f + 0.45f * y / 64.0f);
  });
  return image;
}

// The sky: deep at the top, pale haze at the horizon, a glow about the sun.
Image skyTexture() {
  return PaintSky([](const Vec3& d, float x, float y) {
    float up = std::pow(d.y, 0.6f);
    Rgba sky = Mix(kHaze, FromHex(0x4F86C6), up);
    float toSun = std::max(0.0f, Vec3Dot(d, kTowardsSun));
    sky = Mix(sky, FromHex(0xFFF1D2), 0.55f * std::pow(toSun, 12.0f) + 0.45f * std::pow(toSun, 400.0f));
    float cloud = Smooth(0.55f, 0.8f, Fractal(x / 60.0f, y / 24.0f, 61, 4, 0.5f, 512 / 60)) * 0.35f * (1 - up * 0.5f);
    return Mix(sky, FromHex(0xFFF8EE), cloud);
  });
}

const SkyLight kAfternoon = {kTowardsSun, {0.62f, 0.55f, 0.44f, 1}, {0.42f, 0.43f, 0.47f, 1}, {0.2f, 0.16f, 0.1f, 1},
                             260};

}  // namespace

void MakeSands(FileList& out) {
  HeightField field = groundField();
  ArenaModel level;
  level.AddGrid(HeightFieldMesh(field, 320, [](float x, float z) { return !underDais(x, z); }), "sands_sand",
                field.columns, field.rows, 320);
  level.AddFlat(dais(), "sands_stone", 260);
  Occluders occluders = GroundOccluders(field);
  for (const Mesh& part : ruins()) {
    level.AddPart(part, "sands_rock", 220);
    AddOccluders(occluders, part);
  }
  AddOccluders(occluders, dais());
  out.push_back({"models\\sands.pm", level.Encode(occluders, kAfternoon, out, "Textures\\sands\\lightmap.png")});
  out.push_back({"Textures\\sands_sand.png", EncodePng(sandTexture())});
  out.push_back({"Textures\\sands_stone.png", EncodePng(stoneTexture())});
  out.push_back({"Textures\\sands_rock.png", EncodePng(rockTexture())});

  ArenaModel backdrop;
  backdrop.AddUnlit(RingMesh(horizonPoint, 5000, 8400, 144, 6), "sands_horizon");
  out.push_back({"models\\sands_backdrop.pm", backdrop.EncodeUnlit()});
  out.push_back({"Textures\\sands_horizon.png", EncodePng(horizonTexture())});
  AddPaintedSky(out, "sands", kSkyRadius, kSand, skyTexture());
}

}  // namespace contentgen
