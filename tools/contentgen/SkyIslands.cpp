// The flying islands arena "skyfly": the board on a marble dais on a grassy island that floats
// in the sky, its rocky root hanging down into a sea of cloud, broken columns and firs round its
// rim and smaller islands drifting about it; the high afternoon sun is baked into the lightmap.
// On a second object the cloud sea below; the sky above, with its planets, is the scene's.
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
constexpr float kDaisHalf = 620, kGround = -40, kCliffFoot = -700;
constexpr float kGroundHalf = 1900;
// Low enough to pass under the whole view; it ends within the far plane of an eye 1,000 off
// the middle.
constexpr float kCloudSea = -1000;

// Where the scene's sky has its sun at five in the afternoon.
const Vec3 kTowardsSun = Vec3(0.05f, 0.89f, -0.45f).Normalized();

// The island's rim by compass angle: beyond the camera's orbit every way.
float rimRadius(float angle) { return 1420 + 180 * (Fractal(angle * 1.6f, 0.5f, 701, 3) - 0.5f); }

float groundHeight(float x, float z) {
  float dx = x - kCentreX, dz = z - kCentreZ, away = std::hypot(dx, dz);
  float rim = rimRadius(std::atan2(dz, dx));
  float hills = Smooth(900, 1350, away) * 140 * Fractal(x / 500.0f, z / 500.0f, 703, 3);
  float top = kGround + hills + 8 * Fractal(x / 120.0f, z / 120.0f, 705, 2);
  // Over the rim the ground falls away as a cliff.
  return top + (kCliffFoot - top) * Smooth(rim - 40, rim + 60, away);
}

bool underDais(float x, float z) {
  return std::fabs(x - kCentreX) < kDaisHalf - 20 && std::fabs(z - kCentreZ) < kDaisHalf - 20;
}

// The grid's cells from the middle to the cliff's foot: nothing of it reaches further out.
bool onIsland(float x, float z) {
  float dx = x - kCentreX, dz = z - kCentreZ;
  return std::hypot(dx, dz) < rimRadius(std::atan2(dz, dx)) + 60 && !underDais(x, z);
}

HeightField groundField() { return CentredField(kGroundHalf, 64, 1.4f, groundHeight); }

Mesh dais() { return SteppedSlab(kDaisHalf, -1, -20, kGround - 24, 50); }

// The rock the island grows from, hanging into the cloud below.
Mesh root(float x, float z, float top, float radius, float depth) {
  Mesh mesh = Cone(Vec3(x, top, z), Vec3(x, top - depth, z), radius, 18);
  Random random(uint32_t(x * 7 + z));
  for (int i = 0; i < 4; ++i) {
    float angle = random.Range(0, 2 * kPi), reach = radius * random.Range(0.3f, 0.6f);
    Vec3 base(x + std::cos(angle) * reach, top, z + std::sin(angle) * reach);
    mesh.Append(Cone(base, base - Vec3(0, depth * random.Range(0.35f, 0.6f), 0), radius * 0.3f, 8));
  }
  return mesh;
}

// Broken marble columns round the rim, clear of the camera's orbit.
std::vector<Mesh> columns() {
  std::vector<Mesh> parts;
  Random random(707);
  for (int i = 0; i < 7; ++i) {
    float angle = 2 * kPi * (i + 0.5f) / 7, reach = 1180;
    // Keep the view behind White open.
    if (std::fabs(angle - 1.5f * kPi) < 0.4f) continue;
    float x = kCentreX + std::cos(angle) * reach, z = kCentreZ + std::sin(angle) * reach;
    float ground = groundHeight(x, z) - 10, height = random.Range(160, 520);
    Mesh c = Box(Vec3(x - 55, ground, z - 55), Vec3(x + 55, ground + 36, z + 55));
    c.Append(Tube(Vec3(x, ground + 36, z), Vec3(x, ground + 36 + height, z), 36, 32, 12));
    if (height > 400) c.Append(Box(Vec3(x - 50, ground + 36 + height, z - 50), Vec3(x + 50, ground + 64 + height, z + 50)));
    parts.push_back(c);
  }
  return parts;
}

Mesh fir(float x, float ground, float z, float height) {
  Mesh mesh = Tube(Vec3(x, ground - 20, z), Vec3(x, ground + height * 0.4f, z), height * 0.05f, height * 0.03f, 6);
  for (int tier = 0; tier < 3; ++tier) {
    float base = ground + height * (0.22f + 0.22f * float(tier)), spread = height * (0.3f - 0.07f * float(tier));
    mesh.Append(Cone(Vec3(x, base, z), Vec3(x, base + height * 0.38f, z), spread, 8));
  }
  return mesh;
}

struct Islet {
  float x, y, z, radius;
};

// The smaller islands drifting round the arena, each a grassy cap on its rock.
const Islet kIslets[] = {
    {kCentreX + 2300, 250, kCentreZ + 3300, 420}, {kCentreX - 3100, -150, kCentreZ + 2200, 500},
    {kCentreX - 2600, 500, kCentreZ - 2600, 320}, {kCentreX + 3400, -250, kCentreZ - 900, 380},
    {kCentreX + 300, 700, kCentreZ + 5200, 600},
};

Mesh isletCap(const Islet& i) { return Ellipsoid(Vec3(i.x, i.y, i.z), Vec3(i.radius, i.radius * 0.18f, i.radius), 14, 4); }

Image grassTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float tuft = Fractal(x / 8.0f, y / 8.0f, 711, 2, 0.5f, 32), patch = Fractal(x / 64.0f, y / 64.0f, 713, 3, 0.5f, 4);
    Rgba c = Mix(FromHex(0x3E7A2E), FromHex(0x7EAA48), tuft);
    c = Mix(c, FromHex(0xC8D070), Smooth(0.7f, 0.85f, patch) * 0.35f);
    return Scaled(c, 0.85f + 0.25f * HashUnit(uint32_t(x), uint32_t(y), 715));
  });
  return image;
}

Image marbleTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float jx = std::fabs(std::fmod(x, 128.0f) - 64.0f), jy = std::fabs(std::fmod(y, 128.0f) - 64.0f);
    float joint = Smooth(60.0f, 63.0f, std::max(jx, jy));
    float vein = std::pow(std::fabs(std::sin((x + y) / 40.0f + 4 * Fractal(x / 48.0f, y / 48.0f, 721, 4, 0.5f, 5))), 8.0f);
    Rgba c = Mix(FromHex(0xEDEAE2), FromHex(0x9C98A8), vein * 0.6f);
    return Scaled(c, 1 - 0.35f * joint);
  });
  return image;
}

// Layered rock, browner above and bluer in the shade below.
Image rockTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float strata = 0.5f + 0.5f * std::sin((y + 12 * Fractal(x / 40.0f, y / 40.0f, 731, 2, 0.5f, 6)) / 256 * 2 * kPi * 9);
    Rgba c = Mix(FromHex(0x6E5E52), FromHex(0xA8927A), strata * 0.6f + 0.4f * Fractal(x / 16.0f, y / 16.0f, 733, 3, 0.5f, 16));
    return c;
  });
  return image;
}

Image needleTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    return Mix(FromHex(0x1E4222), FromHex(0x4A7A3A), Fractal(x / 10.0f, y / 10.0f, 741, 3, 0.6f, 25));
  });
  return image;
}

const Rgba kHaze = FromHex(0xC8D8EA);

Vec3 cloudPoint(float angle, float radius) {
  float swell = 60 * Fractal(std::cos(angle) * radius / 900.0f, std::sin(angle) * radius / 900.0f, 751, 3);
  // Far out it banks up towards the horizon, so that it meets the rim of the sky.
  float bank = 1100 * std::pow(radius / 8800, 3.0f);
  return Vec3(kCentreX + std::cos(angle) * radius, kCloudSea + swell + bank, kCentreZ + std::sin(angle) * radius);
}

// Heaped white cloud in the sun, grey in its hollows, fading into the haze far out.
Image cloudTexture() {
  Image image(1024, 64);
  image.Shade([](float x, float y, const Rgba&) {
    float heap = Fractal(x / 10.0f, y / 3.0f, 753, 4, 0.55f, 1024 / 10);
    Rgba c = Mix(FromHex(0xA8B0C0), FromHex(0xFFFFFF), Smooth(0.3f, 0.7f, heap));
    return Mix(c, kHaze, 0.1f + 0.7f * std::pow(y / 64.0f, 1.5f));
  });
  return image;
}

const SkyLight kAfternoon = {kTowardsSun, {0.6f, 0.57f, 0.5f, 1}, {0.4f, 0.44f, 0.52f, 1}, {0.22f, 0.22f, 0.24f, 1}, 300};

}  // namespace

void MakeSkyIslands(FileList& out) {
  HeightField field = groundField();
  ArenaModel level;
  level.AddGrid(HeightFieldMesh(field, 300, onIsland), "skyfly_grass",
                field.columns, field.rows, 300);
  level.AddFlat(dais(), "skyfly_marble", 256);
  Occluders occluders = GroundOccluders(field);
  AddOccluders(occluders, dais());
  auto add = [&](const Mesh& mesh, const char* texture, float tile) {
    level.AddPart(mesh, texture, tile);
    AddOccluders(occluders, mesh);
  };
  add(root(kCentreX, kCentreZ, kCliffFoot + 20, 1560, 1300), "skyfly_rock", 400);
  for (const Mesh& part : columns()) add(part, "skyfly_marble", 200);
  Random random(761);
  for (int i = 0; i < 9; ++i) {
    float angle = random.Range(0, 2 * kPi), reach = random.Range(1050, 1300);
    if (std::fabs(angle - 1.5f * kPi) < 0.45f) angle += 0.9f;
    float x = kCentreX + std::cos(angle) * reach, z = kCentreZ + std::sin(angle) * reach;
    add(fir(x, groundHeight(x, z), z, random.Range(300, 480)), "skyfly_needles", 200);
  }
  for (const Islet& islet : kIslets) {
    add(isletCap(islet), "skyfly_grass", 300);
    add(root(islet.x, islet.z, islet.y, islet.radius * 0.95f, islet.radius * 1.6f), "skyfly_rock", 400);
    add(fir(islet.x + islet.radius * 0.2f, islet.y + islet.radius * 0.12f, islet.z, islet.radius * 0.8f), "skyfly_needles", 200);
  }
  out.push_back({"models\\skyfly.pm", level.Encode(occluders, kAfternoon, out, "Textures\\skyfly\\lightmap.png")});
  out.push_back({"Textures\\skyfly_grass.png", EncodePng(grassTexture())});
  out.push_back({"Textures\\skyfly_marble.png", EncodePng(marbleTexture())});
  out.push_back({"Textures\\skyfly_rock.png", EncodePng(rockTexture())});
  out.push_back({"Textures\\skyfly_needles.png", EncodePng(needleTexture())});

  ArenaModel backdrop;
  backdrop.AddUnlit(RingMesh(cloudPoint, 200, 8800, 144, 10), "skyfly_clouds");
  out.push_back({"models\\skyfly_backdrop.pm", backdrop.EncodeUnlit()});
  out.push_back({"Textures\\skyfly_clouds.png", EncodePng(cloudTexture())});
}

}  // namespace contentgen
