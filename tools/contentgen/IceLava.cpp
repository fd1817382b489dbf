// The ice and lava arena "icelava": the land is split where the board is. White's half is a
// frozen plain of snow and shining ice spires (their ice reflects the sky and the fire through
// an environment map); Black's half is black basalt cut by glowing rivers of lava that run from
// a volcano on the horizon. The lava's light is baked into the rocks around it; on a second
// object the glaciers and the volcano, and on a third a sky cold on one side, smoky red on the
// other.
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
constexpr float kLand = -48, kLava = -66, kSlabTop = -1, kSlabHalfX = 680, kSlabHalfZ = 700;
constexpr float kGroundHalf = 5200, kSkyRadius = 8800;

// A cold sun over White's side.
const Vec3 kTowardsSun = Vec3(0.3f, 0.7f, -0.65f).Normalized();

// Where the ice gives way to the basalt: across the board's middle, wandering.
float splitZ(float x) { return kCentreZ + 50 * std::sin(x / 260.0f) + 60 * (Fractal(x / 700.0f, 0.5f, 501, 2) - 0.5f); }

bool onIce(float x, float z) { return z < splitZ(x); }

// The lava rivers, each a wandering line down from the volcano (+z), and the pool they feed.
float riverDistance(float x, float z) {
  float west = std::fabs(x - (kCentreX - 1000 + 220 * std::sin(z / 420.0f)));
  float east = std::fabs(x - (kCentreX + 760 + 160 * std::sin(z / 530.0f + 1)));
  float far = std::fabs(z - (kCentreZ + 2300 + 200 * std::sin(x / 600.0f)));
  float rivers = std::min(z > kCentreZ + 500 ? std::min(west, east) : 1e9f, far);
  float pool = std::hypot(x - (kCentreX - 150), z - (kCentreZ + 1650)) - 380;
  float crack = std::fabs(z - splitZ(x)) + 10;
  return std::min({rivers, pool, crack * 1.6f});
}

float groundHeight(float x, float z) {
  float away = std::hypot(x - kCentreX, z - kCentreZ);
  float rise = Smooth(1300, 3800, away);
  if (onIce(x, z)) {
    float drifts = 22 * Fractal(x / 260.0f, z / 180.0f, 503, 3);
    float ridges = 520 * std::pow(Fractal(x / 1900.0f, z / 1900.0f, 505, 3), 1.5f);
    float h = kLand + drifts + rise * (ridges + 100);
    // The lava's crack runs along the edge of the ice too.
    return h - 40 * Smooth(70, 20, std::fabs(z - splitZ(x)));
  }
  float rough = 16 * Fractal(x / 120.0f, z / 120.0f, 507, 3) + 8 * Fractal(x / 30.0f, z / 30.0f, 509, 2);
  float channel = 60 * Smooth(190, 80, riverDistance(x, z));
  return kLand + rough - channel + rise * (300 * Fractal(x / 1400.0f, z / 1400.0f, 511, 3) + 80);
}

bool underSlab(float x, float z) {
  return std::fabs(x - kCentreX) < kSlabHalfX - 20 && std::fabs(z - kCentreZ) < kSlabHalfZ - 20;
}

HeightField groundField() { return CentredField(kGroundHalf, 64, 1.8f, groundHeight); }

// The board's slab, ice on White's half and basalt on Black's.
Mesh slab(bool ice) {
  float x0 = kCentreX - kSlabHalfX, x1 = kCentreX + kSlabHalfX;
  float z0 = ice ? kCentreZ - kSlabHalfZ : kCentreZ, z1 = ice ? kCentreZ : kCentreZ + kSlabHalfZ;
  return Box(Vec3(x0, kLand - 36, z0), Vec3(x1, kSlabTop, z1));
}

// The lava's surface, under all of Black's land: it shows where the ground dips below it.
Mesh lavaSheet() {
  HeightField sheet;
  sheet.x0 = kCentreX - kGroundHalf, sheet.x1 = kCentreX + kGroundHalf;
  sheet.z0 = kCentreZ - 200, sheet.z1 = kCentreZ + kGroundHalf;
  sheet.columns = 16, sheet.rows = 10;
  sheet.height = [](float, float) { return kLava; };
  return HeightFieldMesh(sheet, 1);
}

// A spire of ice: a tilted prism with a sharp tip, and smaller shards about its foot.
Mesh iceSpire(const Vec3& foot, float height, float width, uint32_t seed) {
  Random random(seed);
  Mesh mesh;
  for (int i = 0; i < 4; ++i) {
    float h = height * (i == 0 ? 1.0f : random.Range(0.25f, 0.5f)), w = width * (i == 0 ? 1.0f : random.Range(0.35f, 0.6f));
    Vec3 lean(random.Range(-0.25f, 0.25f), 1, random.Range(-0.25f, 0.25f));
    Vec3 at = foot + (i == 0 ? Vec3() : Vec3(random.Range(-1, 1) * width * 1.5f, 0, random.Range(-1, 1) * width * 1.5f));
    Vec3 top = at + lean.Normalized() * h;
    mesh.Append(Tube(at - Vec3(0, 20, 0), top, w, w * 0.7f, 6));
    mesh.Append(Cone(top, top + lean.Normalized() * w * 1.8f, w * 0.7f, 6));
  }
  return mesh;
}

// A cluster of six-sided basalt columns, their tops at stepped heights.
Mesh basaltColumns(const Vec3& at, float size, uint32_t seed) {
  Random random(seed);
  Mesh mesh;
  for (int i = 0; i < 7; ++i) {
    float a = 2 * kPi * float(i) / 6.0f;
    Vec3 foot = at + (i == 0 ? Vec3() : Vec3(std::cos(a), 0, std::sin(a)) * size * 0.36f);
    float height = size * random.Range(0.6f, 1.6f);
    mesh.Append(Tube(foot - Vec3(0, 30, 0), foot + Vec3(0, height, 0), size * 0.19f, size * 0.19f, 6));
  }
  return mesh;
}

struct Scenery {
  std::vector<Mesh> ice, basalt;
};

Scenery scenery() {
  Scenery s;
  Random random(521);
  for (int i = 0; i < 11; ++i) {
    float angle = random.Range(-kPi * 0.95f, -kPi * 0.05f), reach = random.Range(1050, 2900);
    float x = kCentreX + std::cos(angle) * reach, z = kCentreZ + std::sin(angle) * reach * 0.8f;
    if (!onIce(x, z)) continue;
    float size = random.Range(0.6f, 1.3f);
    s.ice.push_back(iceSpire(Vec3(x, groundHeight(x, z), z), 420 * size, 55 * size, 523 + uint32_t(i)));
  }
  // Two tall ones flank White's half of the board, at the edges of the opening view.
  s.ice.push_back(iceSpire(Vec3(kCentreX - 1150, kLand, kCentreZ - 120), 640, 70, 531));
  s.ice.push_back(iceSpire(Vec3(kCentreX + 980, kLand, kCentreZ - 40), 520, 62, 533));
  for (int i = 0; i < 8; ++i) {
    float angle = random.Range(0, 2 * kPi), reach = random.Range(1100, 3000);
    float x = kCentreX + std::cos(angle) * reach, z = kCentreZ + std::sin(angle) * reach;
    if (onIce(x, z)) s.ice.push_back(Rock(x, groundHeight(x, z), z, random.Range(50, 110), 535));
  }
  const Vec3 columnSites[] = {{kCentreX - 1150, kLand, kCentreZ + 1200}, {kCentreX + 1000, kLand, kCentreZ + 980},
                              {kCentreX + 300, kLand, kCentreZ + 2000}, {kCentreX - 1600, kLand, kCentreZ + 1900}};
  for (size_t i = 0; i < std::size(columnSites); ++i)
    s.basalt.push_back(basaltColumns(columnSites[i], 260 + 60 * float(i % 2), 541 + uint32_t(i)));
  for (int i = 0; i < 12; ++i) {
    float angle = random.Range(kPi * 0.1f, kPi * 0.9f), reach = random.Range(1000, 3200);
    float x = kCentreX + std::cos(angle) * reach, z = kCentreZ + std::sin(angle) * reach;
    if (onIce(x, z) || riverDistance(x, z) < 160) continue;
    s.basalt.push_back(Rock(x, groundHeight(x, z), z, random.Range(50, 140), 543));
  }
  return s;
}

// The lava's light, a lamp every few hundred units where the lava shows near the board.
std::vector<Lamp> lavaLamps(const GroundSamples& ground) {
  std::vector<Lamp> lamps;
  for (float z = kCentreZ - 1400; z <= kCentreZ + 3000; z += 260)
    for (float x = kCentreX - 2200; x <= kCentreX + 2000; x += 260)
      if (!underSlab(x, z) && ground(x, z) < kLava - 4 && std::hypot(x - kCentreX, z - kCentreZ) < 2600)
        lamps.push_back({Vec3(x, kLava + 50, z), {0.85f, 0.36f, 0.08f, 1}, 520});
  return lamps;
}

// Where the level script raises embers and flickers the lava's light.
const Vec3 kVents[] = {{kCentreX - 150, kLava, kCentreZ + 1650},
                       {kCentreX - 1000, kLava, kCentreZ + 1100},
                       {kCentreX + 800, kLava, kCentreZ + 900},
                       {kCentreX + 300, kLava, kCentreZ + 2300}};

Image snowTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float drift = Fractal(x / 64.0f, y / 32.0f, 551, 3, 0.5f, 4);
    float grain = Fractal(x / 4.0f, y / 4.0f, 553, 2, 0.5f, 64);
    Rgba snow = Mix(FromHex(0xC4D4E4), FromHex(0xFAFCFF), 0.7f * drift + 0.3f * grain);
    return HashUnit(uint32_t(x), uint32_t(y), 555) > 0.99f ? FromHex(0xFFFFFF) : snow;
  });
  return image;
}

// Clear blue ice with frost on it and white cracks through it.
Image iceTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float depth = Fractal(x / 64.0f, y / 64.0f, 561, 4, 0.55f, 4);
    float frost = Fractal(x / 16.0f, y / 16.0f, 565, 3, 0.5f, 16);
    float crack = Smooth(0.012f, 0.0f, std::fabs(Fractal(x / 64.0f, y / 64.0f, 563, 3, 0.5f, 4) - 0.5f));
    Rgba ice = Mix(FromHex(0x5C90BC), FromHex(0xA8D4EE), depth);
    ice = Mix(ice, FromHex(0xE4F0F8), Smooth(0.5f, 0.8f, frost) * 0.5f);
    return Mix(ice, FromHex(0xF4FAFF), crack * 0.7f);
  });
  return image;
}

Image basaltTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float n = Fractal(x / 16.0f, y / 16.0f, 571, 4, 0.55f, 16);
    float vesicle = Smooth(0.7f, 0.78f, Fractal(x / 4.0f, y / 4.0f, 573, 2, 0.5f, 64));
    Rgba rock = Mix(FromHex(0x16141A), FromHex(0x4A4448), n);
    return Scaled(rock, 1 - 0.4f * vesicle);
  });
  return image;
}

// Molten rock: a yellow-white heat under a net of dark crust plates.
Image lavaTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float plates = Fractal(x / 32.0f, y / 32.0f, 581, 4, 0.55f, 8);
    float seam = Smooth(0.08f, 0.0f, std::fabs(plates - 0.5f));
    float heat = Fractal(x / 64.0f, y / 64.0f, 583, 2, 0.5f, 4);
    Rgba crust = Mix(FromHex(0xA82808), FromHex(0xF05A10), heat);
    return Mix(crust, FromHex(0xFFE070), seam * 0.9f + 0.15f * heat);
  });
  return image;
}

// What the ice reflects, faced as the engine looks it up: its environment pass turns the
// reflected direction a quarter turn about the vertical, so a texel's world direction is
// (z, y, -x) of its cube direction. A pale sky, a bright horizon, dark ground, and on the lava's
// side (+z) the fire's glow.
Rgba reflected(const Vec3& world) {
  Vec3 d = world.Normalized();
  float up = Smooth(-0.1f, 0.6f, d.y), horizon = std::exp(-d.y * d.y * 40);
  Rgba c = Mix(FromHex(0x04060A), FromHex(0x2A3A4C), up);
  c = Mix(c, FromHex(0x506070), horizon * 0.6f);
  float fire = Smooth(0.1f, 0.9f, d.z) * (1 - up * 0.7f);
  return Mix(c, FromHex(0x70280A), fire * 0.8f);
}

std::vector<Image> environmentFaces() {
  constexpr int kEdge = 64;
  std::vector<Image> faces;
  for (int face = 0; face < 6; ++face) {
    Image image(kEdge, kEdge);
    image.Shade([face](float x, float y, const Rgba&) {
      float s = 2 * x / kEdge - 1, t = 2 * y / kEdge - 1;
      const Vec3 cube[6] = {Vec3(1, -t, -s), Vec3(-1, -t, s), Vec3(s, 1, t), Vec3(s, -1, -t), Vec3(s, -t, 1), Vec3(-s, -t, -1)};
      const Vec3& l = cube[face];
      return reflected(Vec3(l.z, l.y, -l.x));
    });
    faces.push_back(image);
  }
  return faces;
}

// The far land as a ring: glaciers behind White, the volcano behind Black.
float lavaSide(float angle) { return Smooth(-0.2f, 0.3f, std::sin(angle)); }

// The ring starts under the level's own ground, so that no gap opens between the two.
float farHeight(float angle, float radius) {
  float t = FarRingAcross(radius);
  float shoulder = std::sin(std::min(t, 1.0f) * kPi * 0.55f);
  float range = (500 + 900 * Fractal(angle * 3.0f, 0.5f, 591, 4)) * shoulder;
  float offset = angle - kPi / 2, r = (radius - 6700) / 1200;
  float volcano = 2600 * std::exp(-offset * offset / 0.05f - r * r) * Smooth(0.0f, 0.35f, t);
  float crater = 500 * std::exp(-offset * offset / 0.004f - r * r * 6);
  return kLand - 60 + 340 * Smooth(0.0f, 0.2f, t) + range + volcano - crater;
}

Vec3 farPoint(float angle, float radius) { return FarRingPoint(angle, radius, farHeight(angle, radius)); }

Image farTexture() {
  return FarRingTexture(farPoint, [](const FarRingTexel& texel) {
    float light = 0.45f + 0.45f * std::max(0.0f, Vec3Dot(texel.normal, kTowardsSun));
    Rgba glacier =
        Scaled(Mix(FromHex(0x9AB4CC), FromHex(0xF0F6FA), Fractal(texel.x / 10.0f, texel.y / 8.0f, 593, 2)), light);
    Rgba ash = Scaled(FromHex(0x221C1E), light);
    // Thin streams of lava down the volcano's flanks, and its crater aglow.
    float offset = texel.angle - kPi / 2;
    float flow =
        Smooth(0.8f, 0.86f, Fractal(texel.x / 2.0f, texel.y / 24.0f, 595, 3)) * std::exp(-offset * offset / 0.02f);
    float crater = std::exp(-offset * offset / 0.002f - std::pow((texel.radius - 6700) / 400, 2.0f));
    ash = Mix(ash, FromHex(0xFF6A14), std::min(1.0f, flow + crater));
    Rgba land = Mix(glacier, ash, lavaSide(texel.angle));
    return Mix(land, Mix(FromHex(0xA8B8C8), FromHex(0x5A3A34), lavaSide(texel.angle)), 0.2f + 0.4f * texel.y / 64.0f);
  });
}

// Clear and cold over the ice; over the lava, smoke lit red from below.
Image skyTexture() {
  return PaintSky([](const Vec3& d, float x, float y) {
    float up = std::pow(d.y, 0.6f);
    Rgba cold = Mix(FromHex(0xD4E4F0), FromHex(0x5A8CC8), up);
    float toSun = std::max(0.0f, Vec3Dot(d, kTowardsSun));
    cold = Mix(cold, FromHex(0xFFFFFF), 0.6f * std::pow(toSun, 40.0f));
    float smoke = Fractal(x / 40.0f, y / 24.0f, 597, 5, 0.55f, 512 / 64);
    Rgba fire = Mix(Mix(FromHex(0xC8501C), FromHex(0x3A2024), up), FromHex(0x1A1418), Smooth(0.4f, 0.7f, smoke) * 0.6f);
    float side = Smooth(-0.25f, 0.35f, d.z / std::max(0.05f, std::sqrt(1 - d.y * d.y)) * (1 - 0.3f * up));
    return Mix(cold, fire, side);
  });
}

const SkyLight kIceLight = {kTowardsSun, {0.52f, 0.56f, 0.62f, 1}, {0.34f, 0.37f, 0.44f, 1}, {0.1f, 0.1f, 0.12f, 1}, 260};

}  // namespace

void MakeIceLava(FileList& out) {
  HeightField field = groundField();
  ArenaModel level;
  Mesh ground = HeightFieldMesh(field, 300, [](float x, float z) { return !underSlab(x, z); });
  Mesh snow = ground, basalt = ground;
  std::erase_if(snow.triangles, [&](const auto& t) { return !onIce(ground.vertices[t[0]].position.x, ground.vertices[t[0]].position.z); });
  std::erase_if(basalt.triangles, [&](const auto& t) { return onIce(ground.vertices[t[0]].position.x, ground.vertices[t[0]].position.z); });
  level.AddGrid(snow, "icelava_snow", field.columns, field.rows, 300);
  level.AddGrid(basalt, "icelava_basalt", field.columns, field.rows, 300);
  level.AddFlat(slab(true), "icelava_ice", 300);
  level.AddFlat(slab(false), "icelava_basalt", 300);
  level.AddGlowing(lavaSheet(), "icelava_lava", 400);
  Occluders occluders = GroundOccluders(field);
  AddOccluders(occluders, slab(true));
  AddOccluders(occluders, slab(false));
  Scenery parts = scenery();
  for (const Mesh& part : parts.ice) {
    level.AddPart(part, "icelava_ice", 200);
    AddOccluders(occluders, part);
  }
  for (const Mesh& part : parts.basalt) {
    level.AddPart(part, "icelava_basalt", 200);
    AddOccluders(occluders, part);
  }
  SkyLight light = kIceLight;
  light.lamps = lavaLamps(GroundSamples(field));
  for (size_t i = 0; i < std::size(kVents); ++i) level.AddHelper("lava" + std::to_string(i + 1), kVents[i]);
  out.push_back({"models\\icelava.pm", level.Encode(occluders, light, out, "Textures\\icelava\\lightmap.png")});
  out.push_back({"Textures\\icelava_snow.png", EncodePng(snowTexture())});
  out.push_back({"Textures\\icelava_ice.png", EncodePng(iceTexture())});
  out.push_back({"Textures\\icelava_basalt.png", EncodePng(basaltTexture())});
  out.push_back({"Textures\\icelava_lava.png", EncodePng(lavaTexture())});
  out.push_back({"Textures\\icelava_env.dds", EncodeDdsCube(environmentFaces())});

  ArenaModel backdrop;
  backdrop.AddUnlit(FarRingMesh(farPoint, 180, 8), "icelava_far");
  out.push_back({"models\\icelava_backdrop.pm", backdrop.EncodeUnlit()});
  out.push_back({"Textures\\icelava_far.png", EncodePng(farTexture())});
  AddPaintedSky(out, "icelava", kSkyRadius, kLand, skyTexture());
}

}  // namespace contentgen
