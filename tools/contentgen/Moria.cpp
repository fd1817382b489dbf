// The gorge arena "moria": the board on a slate shelf at the bottom of a narrow canyon whose
// blue, banded walls rise sheer on either side, close enough that the orbiting camera meets
// them; clusters of glowing blue crystal at their feet. A high sun lights one wall and leaves
// the other in shadow, baked with the crystals' glow into the lightmap; on a second object the
// canyon's far reaches, and on a third the sky.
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
#include "mesh/Surface.h"

namespace contentgen {

namespace {

constexpr float kCentreX = kBoardCentreX, kCentreZ = kBoardCentreZ;
// The walls' feet lie this far either side of the board's middle: well inside the camera's
// orbit of 1,000.
constexpr float kWallHalf = 760;
constexpr float kFloor = -46, kShelfTop = -1, kShelfHalfX = 600, kShelfHalfZ = 700;
constexpr float kWallTop = 1500, kCanyonNear = -2700, kCanyonFar = 3500;
constexpr float kSkyRadius = 8800;

// High over the eastern rim: the east wall's shadow just reaches the board's edge.
// Over the eastern rim: it lights the west wall, and the east wall's shadow covers the floor
// on its side of the board.
const Vec3 kTowardsSun = Vec3(0.42f, 0.85f, -0.3f).Normalized();

// How far the wall on `side` (-1 west, +1 east) stands out from the canyon's middle at (y, z):
// ledges where harder strata stand out, bulges and hollows, a gentle wander along the canyon,
// a lean inwards as it rises and a wider canyon far from the board.
float wallOffset(int side, float y, float z) {
  uint32_t seed = 401 + uint32_t(side + 1) * 10;
  float wander = 90 * std::sin(z / 900.0f + float(side)) + 60 * Fractal(z / 700.0f, float(side) * 3, seed, 3);
  float layer = y / 170.0f + 0.4f * Fractal(z / 1600.0f, 0.5f, seed + 1, 2);
  float within = layer - std::floor(layer);
  float ledge = 44 * (HashUnit(uint32_t(std::floor(layer) + 8), uint32_t(side + 1), seed + 2) - 0.5f);
  float step = ledge - 18 * Smooth(0.75f, 1.0f, within);  // each layer's foot undercut a little
  float bulge = 90 * (Fractal(y / 280.0f, z / 280.0f, seed + 3, 3) - 0.5f);
  float batter = -0.06f * std::max(0.0f, y);
  float widen = Smooth(1800, 3200, std::fabs(z - kCentreZ)) * 500;
  return kWallHalf + wander + step + bulge + batter + widen;
}

Vec3 wallPoint(int side, float y, float z) {
  float rough = 30 * (Fractal(y / 80.0f, z / 80.0f, 407 + uint32_t(side + 1), 3) - 0.5f);
  return Vec3(kCentreX + float(side) * (wallOffset(side, y, z) + rough), y, z);
}

// A wall's face from below the floor up to its rim, then back over the plateau's edge.
Mesh wall(int side) {
  constexpr int kColumns = 56, kRows = 18;
  std::vector<std::vector<Vec3>> rows;
  for (int r = 0; r <= kRows; ++r) {
    float y = kFloor - 60 + (kWallTop + 60 - kFloor) * std::pow(float(r) / kRows, 1.15f);
    std::vector<Vec3> row;
    for (int c = 0; c <= kColumns; ++c) {
      float s = float(c) / kColumns, z = kCanyonNear + (kCanyonFar - kCanyonNear) * s;
      row.push_back(wallPoint(side, y, z));
    }
    rows.push_back(row);
  }
  std::vector<Vec3> rim;
  for (const Vec3& p : rows.back()) rim.push_back(p + Vec3(float(side) * 400, 40, 0));
  rows.push_back(rim);
  // Rows run up and columns along +z: the west wall so faces +x, the east wall turns round.
  if (side > 0)
    for (auto& row : rows) std::reverse(row.begin(), row.end());
  Mesh mesh;
  for (size_t r = 0; r < rows.size(); ++r)
    for (const Vec3& p : rows[r]) mesh.vertices.push_back({p, Vec3(), 0, 0, 0});
  const uint32_t width = uint32_t(rows[0].size());
  for (uint32_t r = 0; r + 1 < rows.size(); ++r)
    for (uint32_t c = 0; c + 1 < width; ++c) {
      uint32_t a = r * width + c, b = a + 1, d = a + width, e = d + 1;
      mesh.triangles.push_back({a, e, b});
      mesh.triangles.push_back({a, d, e});
    }
  mesh.ComputeNormals();
  return mesh;
}

// The floor between the walls: the slate shelf under the board, a dry stream bed along the
// sunny wall, pebbly ground elsewhere.
float floorHeight(float x, float z) {
  float bed = std::fabs(x - (kCentreX - 560 + 80 * std::sin(z / 600.0f)));
  float channel = -26 * Smooth(150, 40, bed);
  return kFloor + channel + 14 * Fractal(x / 220.0f, z / 220.0f, 411, 3) + 4 * Fractal(x / 40.0f, z / 40.0f, 413, 2);
}

bool underShelf(float x, float z) {
  return std::fabs(x - kCentreX) < kShelfHalfX - 20 && std::fabs(z - kCentreZ) < kShelfHalfZ - 20;
}

HeightField floorField() {
  HeightField field;
  // Wide enough to reach under the walls where the canyon widens.
  field.x0 = kCentreX - kWallHalf - 700, field.x1 = kCentreX + kWallHalf + 700;
  field.z0 = kCanyonNear, field.z1 = kCanyonFar;
  field.columns = 32, field.rows = 76;
  field.height = floorHeight;
  return field;
}

Mesh shelf() {
  float x0 = kCentreX - kShelfHalfX, x1 = kCentreX + kShelfHalfX, z0 = kCentreZ - kShelfHalfZ, z1 = kCentreZ + kShelfHalfZ;
  Mesh mesh = Box(Vec3(x0, kFloor - 30, z0), Vec3(x1, kShelfTop, z1));
  // A lower ledge around it, broken at its corners.
  mesh.Append(Box(Vec3(x0 - 60, kFloor - 30, z0 + 80), Vec3(x0, kShelfTop - 22, z1 - 80)));
  mesh.Append(Box(Vec3(x1, kFloor - 30, z0 + 80), Vec3(x1 + 60, kShelfTop - 22, z1 - 80)));
  return mesh;
}

// A cluster of six-sided crystals leaning out of a wall's foot.
Mesh crystals(const Vec3& at, float size, uint32_t seed, int side) {
  Mesh mesh;
  Random random(seed);
  for (int i = 0; i < 5; ++i) {
    float length = size * random.Range(0.5f, 1.2f), width = size * random.Range(0.09f, 0.16f);
    Vec3 lean(-float(side) * random.Range(0.2f, 0.8f), 1, random.Range(-0.5f, 0.5f));
    lean.Normalize();
    Vec3 foot = at + Vec3(random.Range(-0.3f, 0.3f) * size, -size * 0.1f, random.Range(-0.4f, 0.4f) * size);
    Vec3 top = foot + lean * length;
    mesh.Append(Tube(foot, top, width, width * 0.9f, 6));
    mesh.Append(Cone(top, top + lean * width * 2.2f, width * 0.9f, 6));
  }
  return mesh;
}

struct CrystalSite {
  int side;
  float z, y, size;
};

// At the walls' feet, and one high on the shady wall.
const CrystalSite kCrystalSites[] = {{-1, 150, 0, 150}, {1, 620, 0, 170},  {-1, 1100, 0, 130}, {1, -200, 0, 140},
                                     {1, 1500, 0, 200}, {-1, -700, 0, 160}, {1, 250, 420, 110}, {-1, 1900, 0, 180}};

Vec3 crystalFoot(const CrystalSite& site) {
  Vec3 face = wallPoint(site.side, site.y, site.z);
  float inward = site.y > 0 ? 30.0f : 70.0f;
  return Vec3(face.x - float(site.side) * inward, site.y > 0 ? site.y : floorHeight(face.x, site.z) + 10, site.z);
}

// Blue-grey stone: faint layers, blocks split by cracks, lighter and darker patches, and the
// streaks that water left running down.
Image wallTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float patch = Fractal(x / 64.0f, y / 64.0f, 421, 4, 0.55f, 4);
    float band = Fractal(x / 128.0f, y / 16.0f, 423, 3, 0.5f, 2);
    float grain = Fractal(x / 8.0f, y / 8.0f, 425, 2, 0.5f, 32);
    Rgba stone = Mix(FromHex(0x34466A), FromHex(0x7488AE), 0.55f * patch + 0.3f * band + 0.15f * grain);
    float crack = Smooth(0.015f, 0.0f, std::fabs(Fractal(x / 16.0f, y / 96.0f, 429, 3, 0.5f, 16) - 0.5f)) * 0.7f;
    float streak = Smooth(0.72f, 0.9f, Fractal(x / 4.0f, y / 64.0f, 427, 2, 0.5f, 64)) * 0.18f;
    return Scaled(stone, (1 - streak) * (1 - 0.45f * crack));
  });
  return image;
}

Image floorTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float n = Fractal(x / 32.0f, y / 32.0f, 431, 4, 0.55f, 8);
    float pebbles = Smooth(0.6f, 0.7f, Fractal(x / 6.0f, y / 6.0f, 433, 2, 0.5f, 0));
    Rgba ground = Mix(FromHex(0x3A4454), FromHex(0x6A7688), n);
    return Mix(ground, FromHex(0x9AA8BC), pebbles * 0.5f);
  });
  return image;
}

// Slate slabs split along their grain.
Image slateTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float jx = std::fabs(std::fmod(x + 37, 128.0f) - 64.0f), jy = std::fabs(std::fmod(y, 85.334f) - 42.667f);
    float joint = Smooth(60.0f, 63.5f, std::max(jx, jy * 1.5f));
    float grain = Fractal(x / 64.0f, y / 4.0f, 441, 3, 0.5f, 4);
    Rgba slate = Mix(FromHex(0x3C4658), FromHex(0x5E6A80), grain);
    return Scaled(slate, 1 - 0.5f * joint);
  });
  return image;
}

Image crystalTexture() {
  Image image(64, 64);
  image.Shade([](float x, float y, const Rgba&) {
    float facet = 0.5f + 0.5f * std::sin((x + y * 0.3f) / 64.0f * 2 * kPi * 2);
    return Mix(FromHex(0x3AA8F0), FromHex(0xC8F4FF), 0.3f + 0.6f * facet * Fractal(x / 16.0f, y / 16.0f, 451, 2, 0.5f, 4));
  });
  return image;
}

// Where the canyon turns beyond both ends: a ring of cliffs fading into the blue haze.
const Rgba kHaze = FromHex(0x6C84AC);

// The ring starts on the canyon's floor, under the far ends of the level's own.
constexpr float kFarInner = 2900, kFarOuter = 8400;

float farCliffHeight(float angle, float radius) {
  float t = (radius - kFarInner) / (kFarOuter - kFarInner);
  return kFloor - 24 + (900 + 700 * Fractal(angle * 3.0f, t * 2, 461, 3)) * Smooth(0.05f, 0.3f, t) + 200 * t;
}

Vec3 farCliffPoint(float angle, float radius) {
  return Vec3(kCentreX + std::cos(angle) * radius, farCliffHeight(angle, radius), kCentreZ + std::sin(angle) * radius);
}

Image farCliffTexture() {
  Image image(1024, 64);
  image.Shade([](float x, float y, const Rgba&) {
    float band = Fractal(x / 9.0f, y / 6.0f, 471, 3);
    Rgba rock = Mix(FromHex(0x3A4A6E), FromHex(0x8EA2C4), band);
    return Mix(rock, kHaze, 0.35f + 0.5f * y / 64.0f);
  });
  return image;
}

Image skyTexture() {
  return PaintSky([](const Vec3& d, float x, float y) {
    float up = std::pow(d.y, 0.5f);
    Rgba sky = Mix(FromHex(0xA6BCDA), FromHex(0x3C6EB8), up);
    float toSun = std::max(0.0f, Vec3Dot(d, kTowardsSun));
    sky = Mix(sky, FromHex(0xF2F6FF), 0.6f * std::pow(toSun, 30.0f));
    float wisp = Smooth(0.6f, 0.85f, Fractal(x / 40.0f, y / 12.0f, 481, 4, 0.5f, 512 / 64)) * 0.4f;
    return Mix(sky, FromHex(0xF0F4FA), wisp);
  });
}

const SkyLight kGorgeLight = {kTowardsSun, {0.85f, 0.8f, 0.7f, 1}, {0.26f, 0.32f, 0.46f, 1}, {0.08f, 0.1f, 0.16f, 1}, 420};

}  // namespace

void MakeMoria(FileList& out) {
  HeightField field = floorField();
  ArenaModel level;
  level.AddGrid(HeightFieldMesh(field, 280, [](float x, float z) { return !underShelf(x, z); }), "moria_floor",
                field.columns, field.rows, 280);
  level.AddFlat(shelf(), "moria_slate", 300);
  Occluders occluders = GroundOccluders(field);
  AddOccluders(occluders, shelf());
  for (int side : {-1, 1}) {
    Mesh face = wall(side);
    level.AddPart(face, "moria_wall", 360);
    AddOccluders(occluders, face, 32);
  }
  SkyLight light = kGorgeLight;
  int count = 0;
  for (const CrystalSite& site : kCrystalSites) {
    Vec3 foot = crystalFoot(site);
    Mesh cluster = crystals(foot, site.size, 491 + uint32_t(count), site.side);
    level.AddGlowing(cluster, "moria_crystal", 60);
    Vec3 glow = foot + Vec3(-float(site.side) * site.size * 0.4f, site.size * 0.6f, 0);
    light.lamps.push_back({glow, {0.25f, 0.55f, 0.95f, 1}, site.size * 4.5f});
    level.AddHelper("crystal" + std::to_string(++count), glow);
  }
  out.push_back({"models\\moria.pm", level.Encode(occluders, light, out, "Textures\\moria\\lightmap.png")});
  out.push_back({"Textures\\moria_floor.png", EncodePng(floorTexture())});
  out.push_back({"Textures\\moria_slate.png", EncodePng(slateTexture())});
  out.push_back({"Textures\\moria_wall.png", EncodePng(wallTexture())});
  out.push_back({"Textures\\moria_crystal.png", EncodePng(crystalTexture())});

  ArenaModel backdrop;
  backdrop.AddUnlit(RingMesh(farCliffPoint, kFarInner, kFarOuter, 144, 8), "moria_far");
  out.push_back({"models\\moria_backdrop.pm", backdrop.EncodeUnlit()});
  out.push_back({"Textures\\moria_far.png", EncodePng(farCliffTexture())});
  AddPaintedSky(out, "moria", kSkyRadius, kFloor, skyTexture());
}

}  // namespace contentgen
