// The ocean island arena "ocean": the board on a low stone terrace in the middle of a sandy
// island a few units above the sea, low dunes and palms round it and rocks along a beach that
// slopes down under the waves; the afternoon sun is baked into the lightmap. On a
// second object the sea bed running out to the horizon under the water; the sea itself is the
// level's water and the sky the scene's.
#include <algorithm>
#include <cmath>
#include <string>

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
// The sea's crests stay within a unit or two of y 0 (ocean.lua keeps its waves that low): the
// sand round the terrace clears them, and the terrace the board stands on a little more.
constexpr float kDaisHalf = 560, kDaisTop = kOceanBoardHeight - 1, kShoreland = kOceanBoardHeight - 1.5f;
constexpr float kSeaBed = -140;
constexpr float kGroundHalf = 2400;

// Where the scene's sky has its sun at five in the afternoon.
const Vec3 kTowardsSun = Vec3(0.05f, 0.89f, -0.45f).Normalized();

// The waterline by compass angle: beyond the camera's orbit every way.
float shoreRadius(float angle) { return 1550 + 220 * (Fractal(angle * 1.3f, 0.5f, 801, 3) - 0.5f); }

float groundHeight(float x, float z) {
  float dx = x - kCentreX, dz = z - kCentreZ, away = std::hypot(dx, dz);
  // Flat right up to the terrace's square, so that no dune buries its corners.
  float dunes = Smooth(kDaisHalf + 60, kDaisHalf + 420, std::max(std::fabs(dx), std::fabs(dz)));
  float top = kShoreland + dunes * (6 + 22 * Fractal(x / 420.0f, z / 420.0f, 803, 3) + 3 * Fractal(x / 60.0f, z / 60.0f, 805, 2));
  // The beach runs down into the sea and on to the sea bed.
  float shore = shoreRadius(std::atan2(dz, dx));
  return top + (kSeaBed - top) * Smooth(shore - 380, shore + 260, away);
}

bool underDais(float x, float z) {
  return std::fabs(x - kCentreX) < kDaisHalf - 20 && std::fabs(z - kCentreZ) < kDaisHalf - 20;
}

HeightField groundField() { return CentredField(kGroundHalf, 64, 1.4f, groundHeight); }

// Its kerb lies under the sand about it.
Mesh dais() { return SteppedSlab(kDaisHalf, kDaisTop, -12, -24, 40); }

Vec3 onGround(float angle, float reach) {
  float x = kCentreX + std::cos(angle) * reach, z = kCentreZ + std::sin(angle) * reach;
  return Vec3(x, groundHeight(x, z), z);
}

// Palms on the dunes beyond the camera's orbit, leaning out to sea; the view behind White stays
// open.
void palms(Mesh& trunks, Mesh& fronds) {
  Random random(811);
  for (int i = 0; i < 9; ++i) {
    float angle = 2 * kPi * (i + 0.5f) / 9 + random.Range(-0.2f, 0.2f);
    if (std::fabs(angle - 1.5f * kPi) < 0.45f) continue;
    Vec3 foot = onGround(angle, random.Range(1120, 1320)) - Vec3(0, 20, 0);
    Palm(foot, random.Range(360, 540), random.Range(80, 170), angle, trunks, fronds, random);
  }
}

// Dark rocks along the waterline, half in the sea; the sea breaks in spray on the first few.
Mesh rocks(ArenaModel& level) {
  Mesh mesh;
  Random random(821);
  for (int i = 0; i < 14; ++i) {
    float angle = random.Range(0, 2 * kPi);
    Vec3 at = onGround(angle, shoreRadius(angle) + random.Range(-160, 60));
    float size = random.Range(40, 110);
    mesh.Append(Rock(at.x, at.y, at.z, size, 831 + uint32_t(i)));
    if (i < 4) level.AddHelper("spray" + std::to_string(i), Vec3(at.x, 10, at.z));
  }
  return mesh;
}

// Pale sand, finely grained, with darker drifts.
Image sandTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float drift = Fractal(x / 48.0f, y / 48.0f, 841, 3, 0.5f, 256 / 48);
    Rgba c = Mix(FromHex(0xC8B084), FromHex(0xF0E2BC), Smooth(0.25f, 0.75f, drift));
    return Scaled(c, 0.9f + 0.15f * HashUnit(uint32_t(x), uint32_t(y), 843));
  });
  return image;
}

// Weathered coral stone in large slabs.
Image terraceTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float jx = std::fabs(std::fmod(x, 128.0f) - 64.0f), jy = std::fabs(std::fmod(y, 128.0f) - 64.0f);
    float joint = Smooth(60.0f, 63.0f, std::max(jx, jy));
    float pits = Fractal(x / 6.0f, y / 6.0f, 851, 3, 0.55f, 256 / 6);
    Rgba c = Mix(FromHex(0xB8AC98), FromHex(0xE6DCC8), Smooth(0.3f, 0.7f, pits));
    return Scaled(c, 1 - 0.4f * joint);
  });
  return image;
}

Image rockTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float grain = Fractal(x / 20.0f, y / 20.0f, 861, 4, 0.55f, 256 / 20);
    return Mix(FromHex(0x2E302E), FromHex(0x6A665C), grain);
  });
  return image;
}

// The sea bed runs out under the sea and rises at last into a rim of haze at the horizon: the
// camera never looks past it to the clear colour, nor the sea's far edge, which the far plane
// cuts off. The fog the script sets all but hides it.
constexpr float kSeaBedInner = kGroundHalf - 100, kSeaBedOuter = 9000, kHazeFrom = 7000;

Vec3 seaBedPoint(float angle, float radius) {
  float swell = 30 * Fractal(std::cos(angle) * radius / 700.0f, std::sin(angle) * radius / 700.0f, 871, 3);
  float rim = 1100 * std::pow(Smooth(kHazeFrom, kSeaBedOuter, radius), 2.0f);
  return Vec3(kCentreX + std::cos(angle) * radius, kSeaBed - 10 - 260 * Smooth(kGroundHalf, kHazeFrom, radius) + swell + rim,
              kCentreZ + std::sin(angle) * radius);
}

// Sand under deep water, blue-green and darker far out, then the pale haze of the rim.
Image seaBedTexture() {
  Image image(1024, 64);
  image.Shade([](float x, float y, const Rgba&) {
    float radius = kSeaBedInner + (kSeaBedOuter - kSeaBedInner) * y / 64.0f;
    float ripple = Fractal(x / 8.0f, y / 3.0f, 873, 3, 0.5f, 1024 / 8);
    Rgba c = Mix(Mix(FromHex(0x3A6A6A), FromHex(0x6E9A8A), ripple), FromHex(0x1E4A5A), Smooth(kSeaBedInner, kHazeFrom, radius));
    return Mix(c, FromHex(0xBED4E6), Smooth(kHazeFrom + 500, kSeaBedOuter - 800, radius));
  });
  return image;
}

const SkyLight kAfternoon = {kTowardsSun, {0.62f, 0.58f, 0.5f, 1}, {0.38f, 0.44f, 0.52f, 1}, {0.22f, 0.22f, 0.24f, 1}, 300};

}  // namespace

void MakeOcean(FileList& out) {
  HeightField field = groundField();
  ArenaModel level;
  level.AddGrid(HeightFieldMesh(field, 300, [](float x, float z) { return !underDais(x, z); }), "ocean_sand",
                field.columns, field.rows, 300);
  level.AddFlat(dais(), "ocean_terrace", 256);
  Occluders occluders = GroundOccluders(field);
  AddOccluders(occluders, dais());
  auto add = [&](const Mesh& mesh, const char* texture, float tile) {
    level.AddPart(mesh, texture, tile);
    AddOccluders(occluders, mesh);
  };
  Mesh trunks, fronds;
  palms(trunks, fronds);
  add(trunks, "ocean_palm", 160);
  add(fronds, "ocean_fronds", 200);
  add(rocks(level), "ocean_rock", 200);
  out.push_back({"models\\ocean.pm", level.Encode(occluders, kAfternoon, out, "Textures\\ocean\\lightmap.png")});
  out.push_back({"Textures\\ocean_sand.png", EncodePng(sandTexture())});
  out.push_back({"Textures\\ocean_terrace.png", EncodePng(terraceTexture())});
  out.push_back({"Textures\\ocean_rock.png", EncodePng(rockTexture())});
  out.push_back({"Textures\\ocean_palm.png", EncodePng(PalmBarkTexture())});
  out.push_back({"Textures\\ocean_fronds.png", EncodePng(PalmFrondTexture())});

  ArenaModel backdrop;
  backdrop.AddUnlit(RingMesh(seaBedPoint, kSeaBedInner, kSeaBedOuter, 144, 12), "ocean_seabed");
  out.push_back({"models\\ocean_backdrop.pm", backdrop.EncodeUnlit()});
  out.push_back({"Textures\\ocean_seabed.png", EncodePng(seaBedTexture())});
  AddFlyer(out, "gull", FromHex(0x9CA2A8), FromHex(0xF4F4F0));
}

}  // namespace contentgen
