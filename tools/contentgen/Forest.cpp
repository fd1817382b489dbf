// The forest arena "forest": the board on a mossy floor of flat stones in a clearing, firs and
// broad oaks crowding round it beyond the camera's orbit, fallen logs at the clearing's edge,
// a late morning sun through the gaps baked into the lightmap; on a second object the far
// wooded hills, on a third the sky. The bird the script's flock is made of is built here too.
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
constexpr float kFloorHalf = 620, kFloorTop = -1, kGround = -40;
constexpr float kGroundHalf = 5200, kSkyRadius = 8800;
// Trees stand from here out, clear of the camera's orbit behind White.
constexpr float kClearing = 1250;

const Vec3 kTowardsSun = Vec3(0.35f, 0.72f, 0.6f).Normalized();

float groundHeight(float x, float z) {
  float away = std::hypot(x - kCentreX, z - kCentreZ);
  float hills = 320 * Fractal(x / 2800.0f, z / 2800.0f, 401, 3);
  return kGround - 8 + Smooth(1200, 4200, away) * (hills + 60) + 12 * Fractal(x / 200.0f, z / 200.0f, 403, 2);
}

bool underFloor(float x, float z) {
  return std::fabs(x - kCentreX) < kFloorHalf - 20 && std::fabs(z - kCentreZ) < kFloorHalf - 20;
}

HeightField groundField() { return CentredField(kGroundHalf, 52, 1.7f, groundHeight); }

// Flat stones set in the clearing's floor: the slab under the board, its edge a step down.
Mesh stoneFloor() { return SteppedSlab(kFloorHalf, kFloorTop, -20, kGround - 24, 50); }

struct Tree {
  float x, z, height, girth;
  bool fir;
};

// Firs and oaks in a loose ring round the clearing, thicker further out.
std::vector<Tree> trees() {
  std::vector<Tree> stand;
  Random random(407);
  for (int i = 0; i < 48; ++i) {
    float angle = random.Range(0, 2 * kPi), reach = kClearing + std::pow(random.Unit(), 0.8f) * 2700;
    // Keep the lane behind White open, where the opening camera stands.
    if (std::fabs(angle - 1.5f * kPi) < 0.28f && reach < 2200) reach += 900;
    stand.push_back({kCentreX + std::cos(angle) * reach, kCentreZ + std::sin(angle) * reach,
                     random.Range(700, 1250), random.Range(30, 55), random.Unit() < 0.6f});
  }
  return stand;
}

Mesh trunk(const Tree& t) {
  float ground = groundHeight(t.x, t.z);
  return Tube(Vec3(t.x, ground - 30, t.z), Vec3(t.x, ground + t.height * (t.fir ? 0.5f : 0.55f), t.z), t.girth,
              t.girth * 0.6f, 7);
}

// A fir's tiers of cones, or an oak's clumps of leaves.
Mesh crown(const Tree& t, uint32_t seed) {
  float ground = groundHeight(t.x, t.z);
  Mesh mesh;
  if (t.fir) {
    for (int tier = 0; tier < 3; ++tier) {
      float base = ground + t.height * (0.25f + 0.22f * float(tier)), spread = t.height * (0.3f - 0.07f * float(tier));
      mesh.Append(Cone(Vec3(t.x, base, t.z), Vec3(t.x, base + t.height * 0.38f, t.z), spread, 9));
    }
    return mesh;
  }
  Random random(seed);
  float top = ground + t.height * 0.62f;
  for (int clump = 0; clump < 2; ++clump) {
    Vec3 middle(t.x + random.Signed() * t.height * 0.16f, top + random.Range(0, t.height * 0.2f),
                t.z + random.Signed() * t.height * 0.16f);
    float r = t.height * random.Range(0.26f, 0.34f);
    mesh.Append(Ellipsoid(middle, Vec3(r, r * 0.75f, r), 7, 4));
  }
  return mesh;
}

// A log lying at the clearing's edge, half sunk into the moss.
Mesh fallenLog(float angle, float reach, float turn, float length) {
  float x = kCentreX + std::cos(angle) * reach, z = kCentreZ + std::sin(angle) * reach;
  Vec3 half(std::cos(turn) * length / 2, 0, std::sin(turn) * length / 2);
  Vec3 middle(x, groundHeight(x, z) + 18, z);
  return Tube(middle - half, middle + half, 30, 26, 9);
}

std::vector<Mesh> undergrowth() {
  std::vector<Mesh> parts;
  parts.push_back(fallenLog(0.2f, 950, 1.9f, 420));
  parts.push_back(fallenLog(2.5f, 1000, 0.7f, 380));
  parts.push_back(fallenLog(1.2f, 1080, 2.8f, 460));
  Random random(409);
  for (int i = 0; i < 16; ++i) {
    float angle = random.Range(0, 2 * kPi), reach = random.Range(850, 2400);
    float x = kCentreX + std::cos(angle) * reach, z = kCentreZ + std::sin(angle) * reach;
    parts.push_back(Rock(x, groundHeight(x, z), z, random.Range(25, 70), 411));
  }
  return parts;
}

// Moss and grass with brown needles and fallen leaves scattered in it.
Image mossTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float patch = Fractal(x / 64.0f, y / 64.0f, 421, 3, 0.5f, 4);
    float tuft = Fractal(x / 8.0f, y / 8.0f, 423, 2, 0.5f, 32);
    float needles = Smooth(0.6f, 0.8f, Fractal(x / 24.0f, y / 24.0f, 425, 3, 0.5f, 0));
    Rgba c = Mix(FromHex(0x2E4A22), FromHex(0x5E7A34), tuft);
    c = Mix(c, FromHex(0x6A5432), needles * 0.6f + Smooth(0.7f, 0.85f, patch) * 0.3f);
    c = Scaled(c, 0.8f + 0.3f * HashUnit(uint32_t(x), uint32_t(y), 427));
    float leaf = HashUnit(uint32_t(x) / 3, uint32_t(y) / 2, 429) > 0.985f ? 1.0f : 0.0f;
    return Mix(c, FromHex(0xB8662A), leaf * 0.8f);
  });
  return image;
}

// Grey stones, each a little different, with moss in the joints.
Image floorTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float jx = std::fabs(std::fmod(x + (int(std::floor(y / 85.0f)) % 2) * 40.0f, 85.0f) - 42.5f);
    float jy = std::fabs(std::fmod(y, 85.0f) - 42.5f);
    float joint = std::max(Smooth(38.0f, 42.0f, jx), Smooth(38.0f, 42.0f, jy));
    float mottle = Fractal(x / 32.0f, y / 32.0f, 431, 4, 0.55f, 8);
    Rgba stone = Mix(FromHex(0x7E7A70), FromHex(0xA8A496), mottle);
    return Mix(stone, FromHex(0x3E5A26), joint * 0.85f);
  });
  return image;
}

Image barkTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float furrow = std::fabs(std::sin(x / 256.0f * 2 * kPi * 10 + 3 * Fractal(x / 32.0f, y / 64.0f, 441, 3, 0.5f, 8)));
    Rgba c = Mix(FromHex(0x2E2218), FromHex(0x6A5440), Smooth(0.1f, 0.7f, furrow));
    return Scaled(c, 0.85f + 0.25f * Fractal(x / 8.0f, y / 8.0f, 443, 2, 0.5f, 32));
  });
  return image;
}

Image foliageTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float leaves = Fractal(x / 12.0f, y / 12.0f, 451, 3, 0.6f, 21);
    float light = Fractal(x / 48.0f, y / 48.0f, 453, 2, 0.5f, 5);
    Rgba c = Mix(FromHex(0x1C3A16), FromHex(0x4E7A2A), leaves);
    return Mix(c, FromHex(0x7A9A3A), Smooth(0.65f, 0.9f, light) * 0.4f);
  });
  return image;
}

constexpr FarHills kHills{.ground = kGround, .rise = 300, .crestLow = 200, .crestRange = 600, .waves = 3, .seed = 461};

const Rgba kHaze = FromHex(0xA8BCC0);

// Far hills covered in forest, bluer with distance.
Image hillTexture() {
  return FarRingTexture(FarHillPoints(kHills), [](const FarRingTexel& texel) {
    float light = 0.55f + 0.5f * std::max(0.0f, Vec3Dot(texel.normal, kTowardsSun));
    float crowns = Fractal(texel.x / 3.0f, texel.y / 2.0f, 463, 2);
    Rgba land = Mix(FromHex(0x1E3A1E), FromHex(0x3E5E2A), crowns);
    return Mix(Scaled(land, light), kHaze, 0.25f + 0.55f * texel.y / 64.0f);
  });
}

// A clear blue morning with a few white clouds.
Image skyTexture() {
  return PaintSky([](const Vec3& d, float x, float y) {
    float up = std::pow(std::max(d.y, 0.0f), 0.6f);
    Rgba sky = Mix(FromHex(0xC4D8E2), FromHex(0x4C84C4), up);
    float billow = Fractal(x / 40.0f, y / 18.0f, 471, 5, 0.55f, 512 / 40);
    float cover = Smooth(0.55f, 0.75f, billow) * (0.4f + 0.6f * up);
    sky = Mix(sky, FromHex(0xF4F6F8), cover);
    float toSun = std::max(0.0f, Vec3Dot(d, kTowardsSun));
    return Mix(sky, FromHex(0xFFF8E6), 0.6f * std::pow(toSun, 24.0f));
  });
}

const SkyLight kMorning = {kTowardsSun, {0.62f, 0.58f, 0.46f, 1}, {0.34f, 0.4f, 0.44f, 1}, {0.1f, 0.13f, 0.08f, 1}, 320};

}  // namespace

void MakeForest(FileList& out) {
  HeightField field = groundField();
  ArenaModel level;
  level.AddGrid(HeightFieldMesh(field, 300, [](float x, float z) { return !underFloor(x, z); }), "forest_moss",
                field.columns, field.rows, 300);
  level.AddFlat(stoneFloor(), "forest_stones", 256);
  Occluders occluders = GroundOccluders(field);
  AddOccluders(occluders, stoneFloor());
  uint32_t seed = 491;
  for (const Tree& t : trees()) {
    Mesh wood = trunk(t), leaves = crown(t, seed++);
    level.AddPart(wood, "forest_bark", 200);
    level.AddPart(leaves, "forest_leaves", 260);
    AddOccluders(occluders, wood);
    AddOccluders(occluders, leaves);
  }
  for (const Mesh& part : undergrowth()) {
    level.AddPart(part, "forest_bark", 200);
    AddOccluders(occluders, part);
  }
  out.push_back({"models\\forest.pm", level.Encode(occluders, kMorning, out, "Textures\\forest\\lightmap.png")});
  out.push_back({"Textures\\forest_moss.png", EncodePng(mossTexture())});
  out.push_back({"Textures\\forest_stones.png", EncodePng(floorTexture())});
  out.push_back({"Textures\\forest_bark.png", EncodePng(barkTexture())});
  out.push_back({"Textures\\forest_leaves.png", EncodePng(foliageTexture())});

  ArenaModel backdrop;
  backdrop.AddUnlit(FarRingMesh(FarHillPoints(kHills)), "forest_hills");
  out.push_back({"models\\forest_backdrop.pm", backdrop.EncodeUnlit()});
  out.push_back({"Textures\\forest_hills.png", EncodePng(hillTexture())});
  AddPaintedSky(out, "forest", kSkyRadius, kGround, skyTexture());

  AddFlyer(out, "bird", FromHex(0x1A1614), FromHex(0x3A302A));
}

}  // namespace contentgen
