// The cemetery arena "cemetary": the board on the flagstones before a crypt at night, rows of
// leaning headstones and crosses in the grass round it, dead trees reaching over them, all in
// the cold light of a low moon baked into the lightmap; on a second object the far hills, on a
// third the starry sky. The bats the script's flock is made of are built here too.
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
constexpr float kFloorHalf = 640, kFloorTop = -1, kGround = -36;
constexpr float kGroundHalf = 5200, kSkyRadius = 8800;

const Vec3 kTowardsMoon = Vec3(-0.55f, 0.5f, 0.67f).Normalized();

float groundHeight(float x, float z) {
  float away = std::hypot(x - kCentreX, z - kCentreZ);
  float hills = 280 * Fractal(x / 3000.0f, z / 3000.0f, 501, 3);
  return kGround - 6 + Smooth(1500, 4400, away) * (hills + 50) + 10 * Fractal(x / 180.0f, z / 180.0f, 503, 2);
}

bool underFloor(float x, float z) {
  return std::fabs(x - kCentreX) < kFloorHalf - 20 && std::fabs(z - kCentreZ) < kFloorHalf - 20;
}

HeightField groundField() { return CentredField(kGroundHalf, 52, 1.7f, groundHeight); }

// The flagstones: a slab under the board and a kerb a step down round it.
Mesh flagstones() { return SteppedSlab(kFloorHalf, kFloorTop, -18, kGround - 24, 46); }

// A crypt beyond Black's rank: walls, a pitched roof, a dark doorway.
Mesh crypt() {
  const float x = kCentreX, z = kCentreZ + 1500, half = 320, depth = 420, wall = 420;
  float ground = groundHeight(x, z);
  Mesh mesh = Box(Vec3(x - half, ground - 30, z), Vec3(x + half, ground + wall, z + depth));
  mesh.Append(Box(Vec3(x - half - 30, ground + wall, z - 30), Vec3(x + half + 30, ground + wall + 40, z + depth + 30)));
  mesh.Append(Cone(Vec3(x, ground + wall + 40, z + depth / 2), Vec3(x, ground + wall + 260, z + depth / 2), half * 1.1f, 4));
  mesh.Append(Box(Vec3(x - 110, ground - 10, z - 60), Vec3(x - 70, ground + 300, z)));  // the door's pillars
  mesh.Append(Box(Vec3(x + 70, ground - 10, z - 60), Vec3(x + 110, ground + 300, z)));
  mesh.Append(Box(Vec3(x - 130, ground + 300, z - 70), Vec3(x + 130, ground + 340, z)));
  return mesh;
}

// A headstone or a cross, leaning a little, set at (x, z) facing the board.
Mesh grave(float x, float z, uint32_t seed) {
  Random random(seed);
  float ground = groundHeight(x, z), face = std::atan2(kCentreX - x, kCentreZ - z) + random.Signed() * 0.3f;
  Mesh stone;
  if (random.Unit() < 0.3f) {
    stone = Box(Vec3(-8, -30, -8), Vec3(8, 150, 8));
    stone.Append(Box(Vec3(-40, 90, -8), Vec3(40, 108, 8)));
  } else {
    float w = random.Range(36, 56), h = random.Range(80, 140);
    stone = Box(Vec3(-w, -30, -9), Vec3(w, h, 9));
    stone.Append(Tube(Vec3(0, h, -9), Vec3(0, h, 9), w, w, 8));  // the rounded top
  }
  Affine place = Affine::Translation(Vec3(x, ground, z)) * Affine::RotationY(face) *
                 Affine::RotationZ(random.Signed() * 0.12f);
  return Transformed(stone, place);
}

// Rows of graves on either side and beyond, clear of the opening camera behind White.
std::vector<Mesh> graves() {
  std::vector<Mesh> stones;
  uint32_t seed = 511;
  for (int row = 0; row < 4; ++row)
    for (int i = 0; i < 9; ++i) {
      float along = kCentreZ - 800 + float(i) * 230;
      for (float side : {-1.0f, 1.0f}) {
        float x = kCentreX + side * (1000 + float(row) * 210) + HashUnit(uint32_t(i), uint32_t(row), 513) * 40;
        if (HashUnit(uint32_t(i), uint32_t(row) + (side > 0 ? 7 : 0), 515) < 0.2f) continue;  // a gap in the row
        stones.push_back(grave(x, along, seed++));
      }
    }
  for (int i = 0; i < 10; ++i) {
    float x = kCentreX - 1000 + float(i) * 220;
    if (std::fabs(x - kCentreX) < 420) continue;  // the path to the crypt
    stones.push_back(grave(x, kCentreZ + 1050, seed++));
  }
  return stones;
}

// A dead tree: a crooked trunk and bare limbs, each forking once.
Mesh deadTree(float x, float z, float height, uint32_t seed) {
  Random random(seed);
  float ground = groundHeight(x, z);
  Vec3 top(x + random.Signed() * 60, ground + height, z + random.Signed() * 60);
  Mesh tree = Tube(Vec3(x, ground - 30, z), top, height * 0.06f, height * 0.025f, 7);
  for (int limb = 0; limb < 4; ++limb) {
    float at = 0.45f + 0.14f * float(limb), angle = random.Range(0, 2 * kPi), reach = height * random.Range(0.3f, 0.45f);
    Vec3 from = Vec3(x, ground, z) + (top - Vec3(x, ground, z)) * at;
    Vec3 to = from + Vec3(std::cos(angle) * reach, reach * random.Range(0.3f, 0.8f), std::sin(angle) * reach);
    tree.Append(Tube(from, to, height * 0.022f, height * 0.008f, 5));
    Vec3 fork = to + Vec3(std::cos(angle + 0.8f) * reach * 0.4f, reach * 0.35f, std::sin(angle + 0.8f) * reach * 0.4f);
    tree.Append(Tube(from + (to - from) * 0.6f, fork, height * 0.012f, height * 0.005f, 4));
  }
  return tree;
}

std::vector<Mesh> deadTrees() {
  std::vector<Mesh> trees;
  Random random(521);
  for (int i = 0; i < 16; ++i) {
    float angle = random.Range(0, 2 * kPi), reach = random.Range(1300, 3600);
    if (std::fabs(angle - 1.5f * kPi) < 0.3f) angle += 0.6f;
    trees.push_back(deadTree(kCentreX + std::cos(angle) * reach, kCentreZ + std::sin(angle) * reach,
                             random.Range(600, 1000), 523 + uint32_t(i)));
  }
  return trees;
}

// Dry, dark grass with bare earth.
Image grassTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float patch = Fractal(x / 64.0f, y / 64.0f, 531, 3, 0.5f, 4);
    float tuft = Fractal(x / 8.0f, y / 8.0f, 533, 2, 0.5f, 32);
    Rgba c = Mix(FromHex(0x3A4430), FromHex(0x68704A), tuft);
    c = Mix(c, FromHex(0x4E4232), Smooth(0.6f, 0.8f, patch) * 0.7f);
    return Scaled(c, 0.8f + 0.3f * HashUnit(uint32_t(x), uint32_t(y), 535));
  });
  return image;
}

// Worn flagstones, cracked, lichen in the joints.
Image flagTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float jx = std::fabs(std::fmod(x, 128.0f) - 64.0f), jy = std::fabs(std::fmod(y + (int(x / 128.0f) % 2) * 50.0f, 100.0f) - 50.0f);
    float joint = std::max(Smooth(60.0f, 63.0f, jx), Smooth(46.0f, 49.0f, jy));
    float mottle = Fractal(x / 32.0f, y / 32.0f, 541, 4, 0.55f, 8);
    float crack = Smooth(0.47f, 0.5f, Fractal(x / 16.0f, y / 16.0f, 543, 3, 0.5f, 16)) *
                  (1 - Smooth(0.5f, 0.53f, Fractal(x / 16.0f, y / 16.0f, 543, 3, 0.5f, 16)));
    Rgba stone = Mix(FromHex(0x8C8C88), FromHex(0xB4B2AA), mottle);
    stone = Mix(stone, FromHex(0x4A4A46), crack * 0.7f);
    return Mix(stone, FromHex(0x5A6448), joint * 0.8f);
  });
  return image;
}

// Weathered grave stone, streaked and spotted with lichen.
Image graveTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float streak = Fractal(x / 6.0f, y / 48.0f, 551, 3, 0.5f, 0);
    float lichen = Smooth(0.66f, 0.76f, Fractal(x / 20.0f, y / 20.0f, 553, 3, 0.5f, 0));
    Rgba stone = Mix(FromHex(0x7A7A76), FromHex(0xA6A49C), streak);
    return Mix(stone, FromHex(0x8A9A5A), lichen * 0.5f);
  });
  return image;
}

// Grey, cracked dead wood.
Image deadWoodTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float grain = std::fabs(std::sin(x / 256.0f * 2 * kPi * 14 + 4 * Fractal(x / 32.0f, y / 64.0f, 561, 3, 0.5f, 8)));
    return Mix(FromHex(0x2C2824), FromHex(0x6E665C), Smooth(0.1f, 0.8f, grain));
  });
  return image;
}

constexpr FarHills kHills{.ground = kGround, .rise = 200, .crestLow = 120, .crestRange = 420, .waves = 2, .seed = 571};

const Rgba kNightHaze = FromHex(0x262C3E);

Image hillTexture() {
  return FarRingTexture(FarHillPoints(kHills), [](const FarRingTexel& texel) {
    float light = 0.4f + 0.5f * std::max(0.0f, Vec3Dot(texel.normal, kTowardsMoon));
    Rgba land = Mix(FromHex(0x2A3228), FromHex(0x3C4236), Fractal(texel.x / 5.0f, texel.y / 3.0f, 573, 2));
    return Mix(Scaled(land, light), kNightHaze, 0.3f + 0.5f * texel.y / 64.0f);
  });
}

// Deep blue night with stars, a full moon and a few thin clouds across it.
Image skyTexture() {
  return PaintSky([](const Vec3& d, float x, float y) {
    float up = std::pow(std::max(d.y, 0.0f), 0.5f);
    Rgba sky = Mix(FromHex(0x2E3650), FromHex(0x080C1C), up);
    float star = HashUnit(uint32_t(x), uint32_t(y), 581);
    if (star > 0.993f) sky = Mix(sky, FromHex(0xF0F2FF), (star - 0.993f) / 0.007f * Smooth(0.05f, 0.3f, d.y));
    float toMoon = Vec3Dot(d, kTowardsMoon);
    sky = Mix(sky, FromHex(0x4A5272), 0.5f * std::pow(std::max(toMoon, 0.0f), 30.0f));
    sky = Mix(sky, FromHex(0xF2EEDC), Smooth(0.9985f, 0.9992f, toMoon));
    float veil = Smooth(0.6f, 0.8f, Fractal(x / 48.0f, y / 10.0f, 583, 4, 0.55f, 512 / 48));
    return Mix(sky, FromHex(0x565E74), veil * 0.4f);
  });
}

const SkyLight kMoonlight = {kTowardsMoon, {0.34f, 0.38f, 0.5f, 1}, {0.2f, 0.22f, 0.3f, 1}, {0.05f, 0.05f, 0.06f, 1}, 280};

}  // namespace

void MakeCemetery(FileList& out) {
  HeightField field = groundField();
  ArenaModel level;
  level.AddGrid(HeightFieldMesh(field, 300, [](float x, float z) { return !underFloor(x, z); }), "cemetary_grass",
                field.columns, field.rows, 300);
  level.AddFlat(flagstones(), "cemetary_flags", 256);
  Occluders occluders = GroundOccluders(field);
  AddOccluders(occluders, flagstones());
  std::vector<Mesh> stones = graves();
  stones.push_back(crypt());
  for (const Mesh& stone : stones) {
    level.AddPart(stone, "cemetary_stone", 200);
    AddOccluders(occluders, stone);
  }
  for (const Mesh& tree : deadTrees()) {
    level.AddPart(tree, "cemetary_wood", 200);
    AddOccluders(occluders, tree);
  }
  out.push_back({"models\\cemetary.pm", level.Encode(occluders, kMoonlight, out, "Textures\\cemetary\\lightmap.png")});
  out.push_back({"Textures\\cemetary_grass.png", EncodePng(grassTexture())});
  out.push_back({"Textures\\cemetary_flags.png", EncodePng(flagTexture())});
  out.push_back({"Textures\\cemetary_stone.png", EncodePng(graveTexture())});
  out.push_back({"Textures\\cemetary_wood.png", EncodePng(deadWoodTexture())});

  ArenaModel backdrop;
  backdrop.AddUnlit(FarRingMesh(FarHillPoints(kHills)), "cemetary_hills");
  out.push_back({"models\\cemetary_backdrop.pm", backdrop.EncodeUnlit()});
  out.push_back({"Textures\\cemetary_hills.png", EncodePng(hillTexture())});
  AddPaintedSky(out, "cemetary", kSkyRadius, kGround, skyTexture());

  AddFlyer(out, "bat", FromHex(0x0E0C0C), FromHex(0x2A2222));
}

}  // namespace contentgen
