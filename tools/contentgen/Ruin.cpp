// The ruins arena "ruin": the board on the stepped marble floor of a fallen temple in a grassy
// valley, broken colonnades along its sides and across its far end, drums and blocks tumbled
// on the grass, all under a grey, cloudy sky whose soft light is baked into the lightmap; on a
// second object the far hills, and on a third the clouds.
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
// The temple's floor: a long stylobate under the board, three steps down to the grass.
constexpr float kFloorHalfX = 700, kFloorHalfZ = 860, kFloorTop = -1, kGrass = -52;
constexpr float kStep = 44;
constexpr float kGroundHalf = 5200, kSkyRadius = 8800;

const Vec3 kTowardsSun = Vec3(-0.45f, 0.78f, 0.43f).Normalized();

// Meadows close by, low hills beyond, so that the clouds fill the sky over the colonnades.
float groundHeight(float x, float z) {
  float away = std::hypot((x - kCentreX) * 0.9f, z - kCentreZ);
  float hills = 240 * Fractal(x / 3000.0f, z / 3000.0f, 301, 3) + 90 * Fractal(x / 1100.0f, z / 1100.0f, 303, 2);
  float rise = Smooth(1800, 4600, away);
  return kGrass - 6 + rise * (hills + 40) + 9 * Fractal(x / 160.0f, z / 160.0f, 305, 2);
}

// The grass goes on under the steps, whose feet lie below it.
bool underFloor(float x, float z) {
  return std::fabs(x - kCentreX) < kFloorHalfX - 20 && std::fabs(z - kCentreZ) < kFloorHalfZ - 20;
}

HeightField groundField() { return CentredField(kGroundHalf, 58, 1.7f, groundHeight); }

// The stylobate and its steps: rings around the top slab, each a step lower and wider.
Mesh templeFloor() {
  const float x0 = kCentreX - kFloorHalfX, x1 = kCentreX + kFloorHalfX, z0 = kCentreZ - kFloorHalfZ,
              z1 = kCentreZ + kFloorHalfZ;
  Mesh mesh = Box(Vec3(x0, kFloorTop - 18, z0), Vec3(x1, kFloorTop, z1));
  float top = kFloorTop - 18;
  for (int step = 1; step <= 2; ++step) {
    float inner = kStep * float(step - 1), outer = kStep * float(step), low = top - 17;
    if (step == 2) low = kGrass - 30;
    mesh.Append(Box(Vec3(x0 - outer, low, z0 - outer), Vec3(x1 + outer, top, z0 - inner)));
    mesh.Append(Box(Vec3(x0 - outer, low, z1 + inner), Vec3(x1 + outer, top, z1 + outer)));
    mesh.Append(Box(Vec3(x0 - outer, low, z0 - inner), Vec3(x0 - inner, top, z1 + inner)));
    mesh.Append(Box(Vec3(x1 + inner, low, z0 - inner), Vec3(x1 + outer, top, z1 + inner)));
    top = low;
  }
  return mesh;
}

// A fluted shaft from `base` up `height`, tapering; a broken one ends in a jagged break.
Mesh shaft(const Vec3& base, float height, float radius, bool broken, uint32_t seed) {
  constexpr int kFlutes = 12;
  constexpr int kRows = 4;
  std::vector<std::vector<Vec3>> rows;
  rows.emplace_back(kFlutes * 2, base);
  for (int r = 0; r <= kRows; ++r) {
    float t = float(r) / kRows, y = base.y + height * t, rr = radius * (1 - 0.14f * t);
    std::vector<Vec3> ring;
    for (int k = 0; k < kFlutes * 2; ++k) {
      float a = 2 * kPi * float(k) / float(kFlutes * 2);
      float groove = (k % 2) ? 0.9f : 1.0f;
      float top = y;
      if (broken && r == kRows) top -= height * 0.18f * HashUnit(uint32_t(k), seed, 311);
      ring.emplace_back(base.x + rr * groove * std::cos(a), top, base.z + rr * groove * std::sin(a));
    }
    rows.push_back(ring);
  }
  // The top, closed over its middle: flat on a whole shaft, sunk into a break on a broken one.
  rows.push_back(rows.back());
  rows.emplace_back(kFlutes * 2, Vec3(base.x, base.y + height * (broken ? 0.9f : 1.0f), base.z));
  return GridSurface(rows, true);
}

struct Column {
  float x, z, height;  // height of the shaft; a whole column carries its capital
  bool whole;
};

Mesh column(const Column& c) {
  const float plinth = 22;
  Mesh mesh = Box(Vec3(c.x - 52, kFloorTop, c.z - 52), Vec3(c.x + 52, kFloorTop + plinth, c.z + 52));
  Vec3 base(c.x, kFloorTop + plinth, c.z);
  mesh.Append(shaft(base, c.height, 38, !c.whole, uint32_t(c.x * 3 + c.z)));
  if (c.whole) {
    float top = base.y + c.height;
    mesh.Append(Transformed(Lathe({{0, 0}, {33, 0}, {33, 0}, {46, 16}, {50, 24}, {0, 24}}, 16),
                            Affine::Translation(Vec3(c.x, top, c.z))));
    mesh.Append(Box(Vec3(c.x - 56, top + 24, c.z - 56), Vec3(c.x + 56, top + 44, c.z + 56)));
  }
  return mesh;
}

constexpr float kColumnHeight = 520;
constexpr float kEntablatureBase = kFloorTop + 22 + kColumnHeight + 44;

// The colonnades: both long sides and the far end; near White's end only stumps are left, so
// the opening camera sees the board between them.
std::vector<Column> colonnade() {
  std::vector<Column> columns;
  const float sideX[2] = {kCentreX - kFloorHalfX + 70, kCentreX + kFloorHalfX - 70};
  const float side[2][7] = {{520, 180, 520, 520, 300, 520, 95}, {140, 520, 520, 240, 520, 410, 520}};
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < 7; ++i) {
      float z = kCentreZ - kFloorHalfZ + 110 + float(i) * 265;
      float h = side[s][i];
      columns.push_back({sideX[s], z, h, h == kColumnHeight});
    }
  const float farZ = kCentreZ + kFloorHalfZ - 70;
  const float farHeights[4] = {520, 520, 260, 520};
  for (int i = 0; i < 4; ++i)
    columns.push_back({kCentreX - 420 + float(i) * 280, farZ, farHeights[i], farHeights[i] == kColumnHeight});
  const float nearZ = kCentreZ - kFloorHalfZ + 70;
  for (int i = 0; i < 4; ++i) columns.push_back({kCentreX - 420 + float(i) * 280, nearZ, 40 + 35 * float(i % 2), false});
  return columns;
}

// The beams still lying on neighbouring whole columns.
std::vector<Mesh> entablature(const std::vector<Column>& columns) {
  std::vector<Mesh> beams;
  for (size_t i = 0; i + 1 < columns.size(); ++i) {
    const Column &a = columns[i], &b = columns[i + 1];
    if (!a.whole || !b.whole || (std::fabs(a.x - b.x) > 1 && std::fabs(a.z - b.z) > 1)) continue;
    if ((Vec3(a.x, 0, a.z) - Vec3(b.x, 0, b.z)).Length() > 300) continue;
    Vec3 low(std::min(a.x, b.x) - 56, kEntablatureBase, std::min(a.z, b.z) - 56);
    Vec3 high(std::max(a.x, b.x) + 56, kEntablatureBase + 62, std::max(a.z, b.z) + 56);
    beams.push_back(Box(low, high));
    beams.push_back(Box(low + Vec3(-6, 62, -6), high + Vec3(6, 22, 6)));  // the cornice
  }
  return beams;
}

// A drum or block tumbled down: lying on its side, half sunk, turned.
Mesh fallenDrum(float x, float z, float angle, float length, float radius) {
  float ground = x > kCentreX - kFloorHalfX && x < kCentreX + kFloorHalfX && z > kCentreZ - kFloorHalfZ &&
                         z < kCentreZ + kFloorHalfZ
                     ? kFloorTop
                     : groundHeight(x, z);
  Vec3 half(std::cos(angle) * length / 2, 0, std::sin(angle) * length / 2);
  Vec3 middle(x, ground + radius * 0.8f, z);
  return Tube(middle - half, middle + half, radius, radius, 12);
}

Mesh fallenBlock(float x, float z, float angle, const Vec3& size, float tilt) {
  float ground = groundHeight(x, z);
  Mesh block = Box(-size * 0.5f, size * 0.5f);
  Affine place = Affine::Translation(Vec3(x, ground + size.y * 0.3f, z)) * Affine::RotationY(angle) * Affine::RotationZ(tilt);
  return Transformed(block, place);
}

std::vector<Mesh> rubble() {
  std::vector<Mesh> parts;
  parts.push_back(fallenDrum(kCentreX + kFloorHalfX + 230, kCentreZ + 120, 0.3f, 170, 36));
  parts.push_back(fallenDrum(kCentreX + kFloorHalfX + 380, kCentreZ + 260, 1.9f, 150, 36));
  parts.push_back(fallenDrum(kCentreX - kFloorHalfX - 260, kCentreZ + 560, 1.1f, 180, 36));
  parts.push_back(fallenDrum(kCentreX - kFloorHalfX - 420, kCentreZ - 150, 2.6f, 140, 36));
  parts.push_back(fallenDrum(kCentreX + 150, kCentreZ + kFloorHalfZ + 260, 0.2f, 520, 34));  // a whole shaft
  parts.push_back(fallenBlock(kCentreX - 260, kCentreZ + kFloorHalfZ + 300, 0.4f, Vec3(560, 64, 110), 0.15f));
  parts.push_back(fallenBlock(kCentreX + kFloorHalfX + 320, kCentreZ + 650, 1.2f, Vec3(420, 64, 110), -0.2f));
  parts.push_back(fallenBlock(kCentreX - kFloorHalfX - 300, kCentreZ + 900, 2.2f, Vec3(110, 44, 110), 0.3f));
  Random random(313);
  for (int i = 0; i < 14; ++i) {
    float angle = random.Range(0, 2 * kPi), reach = random.Range(1050, 2600);
    float x = kCentreX + std::cos(angle) * reach * 0.9f, z = kCentreZ + std::sin(angle) * reach;
    parts.push_back(Rock(x, groundHeight(x, z), z, random.Range(30, 90), 317));
  }
  return parts;
}

// Textures: grass with earth showing through, the floor's worn slabs, weathered marble.
// Rough meadow grass, greener and drier in patches, with bare earth and pale flowers.
Image grassTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float patch = Fractal(x / 64.0f, y / 64.0f, 321, 3, 0.5f, 4);
    float dry = Fractal(x / 32.0f, y / 32.0f, 327, 3, 0.5f, 8);
    float blades = HashUnit(uint32_t(x), uint32_t(y), 323);
    float tuft = Fractal(x / 8.0f, y / 8.0f, 325, 2, 0.5f, 32);
    Rgba green = Mix(FromHex(0x4E6432), FromHex(0x7E8C48), tuft);
    green = Mix(green, FromHex(0x9A9458), Smooth(0.5f, 0.75f, dry) * 0.6f);
    Rgba c = Mix(green, FromHex(0x6E5E46), Smooth(0.66f, 0.82f, patch) * 0.7f);
    c = Scaled(c, 0.8f + 0.3f * blades);
    float flower = HashUnit(uint32_t(x), uint32_t(y), 329) > 0.994f ? 1.0f : 0.0f;
    return Mix(c, FromHex(0xECE6D0), flower * 0.8f);
  });
  return image;
}

Image pavingTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    // Slabs in courses, each course's joints shifted by half a slab.
    float course = std::floor(y / 64.0f), shifted = x + (int(course) % 2) * 64.0f;
    float jx = std::fabs(std::fmod(shifted, 128.0f) - 64.0f), jy = std::fabs(std::fmod(y, 64.0f) - 32.0f);
    float joint = std::max(Smooth(60.0f, 63.0f, jx), Smooth(28.5f, 31.5f, jy));
    float slab = HashUnit(uint32_t(std::floor(shifted / 128.0f)) & 1, uint32_t(course), 331);
    float mottle = Fractal(x / 32.0f, y / 32.0f, 333, 4, 0.55f, 8);
    float wear = Fractal(x / 8.0f, y / 8.0f, 335, 2, 0.5f, 32);
    Rgba stone = Mix(FromHex(0xC2BBAB), FromHex(0xE6E0D2), 0.35f * slab + 0.5f * mottle + 0.15f * wear);
    return Mix(stone, FromHex(0x6E7A56), joint * 0.8f);  // moss in the joints
  });
  return image;
}

Image marbleTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float vein = std::fabs(std::sin((x + y * 0.6f) / 256.0f * 2 * kPi * 2 + 5 * Fractal(x / 32.0f, y / 32.0f, 341, 4, 0.5f, 8)));
    float mottle = Fractal(x / 16.0f, y / 16.0f, 343, 3, 0.5f, 16);
    float lichen = Smooth(0.68f, 0.78f, Fractal(x / 40.0f, y / 40.0f, 345, 3, 0.5f, 0));
    Rgba marble = Mix(FromHex(0xD9D3C6), FromHex(0xF0ECE2), mottle);
    marble = Mix(marble, FromHex(0x9C968A), (1 - Smooth(0.0f, 0.12f, vein)) * 0.5f);
    return Mix(marble, FromHex(0x9AA46A), lichen * 0.45f);
  });
  return image;
}

constexpr FarHills kHills{
    .ground = kGrass, .rise = 240, .crestLow = 150, .crestRange = 520, .waves = 2.5f, .seed = 351};

const Rgba kHaze = FromHex(0xAEB6BC);

Image hillTexture() {
  return FarRingTexture(FarHillPoints(kHills), [](const FarRingTexel& texel) {
    float light = 0.6f + 0.45f * std::max(0.0f, Vec3Dot(texel.normal, kTowardsSun));
    float trees = Smooth(0.55f, 0.7f, Fractal(texel.x / 6.0f, texel.y / 3.0f, 353, 2));
    Rgba land = Mix(FromHex(0x6E7E4A), FromHex(0x3E5232), trees);
    return Mix(Scaled(land, light), kHaze, 0.3f + 0.5f * texel.y / 64.0f);
  });
}

// Heavy grey clouds, lighter where the hidden sun is, a paler band at the horizon.
Image skyTexture() {
  return PaintSky([](const Vec3& d, float x, float y) {
    float up = std::pow(d.y, 0.7f);
    Rgba sky = Mix(kHaze, FromHex(0x7C8CA0), up);
    float billow = Fractal(x / 48.0f, y / 20.0f, 361, 5, 0.55f, 512 / 64);
    float cover = Smooth(0.35f, 0.62f, billow);
    float toSun = std::max(0.0f, Vec3Dot(d, kTowardsSun));
    Rgba cloud = Mix(FromHex(0x8A9098), FromHex(0xE2E4E6), Smooth(0.45f, 0.85f, billow) * 0.7f + 0.3f * toSun);
    sky = Mix(sky, cloud, cover * (0.55f + 0.45f * up));
    return Mix(sky, FromHex(0xF4F0E6), 0.35f * std::pow(toSun, 8.0f) * (1 - cover * 0.6f));
  });
}

// Overcast: a weak sun, a strong sky.
const SkyLight kOvercast = {kTowardsSun, {0.3f, 0.3f, 0.28f, 1}, {0.6f, 0.62f, 0.66f, 1}, {0.14f, 0.15f, 0.12f, 1}, 240};

}  // namespace

void MakeRuin(FileList& out) {
  HeightField field = groundField();
  ArenaModel level;
  level.AddGrid(HeightFieldMesh(field, 300, [](float x, float z) { return !underFloor(x, z); }), "ruin_grass",
                field.columns, field.rows, 300);
  level.AddFlat(templeFloor(), "ruin_paving", 256);
  Occluders occluders = GroundOccluders(field);
  AddOccluders(occluders, templeFloor());
  std::vector<Column> columns = colonnade();
  std::vector<Mesh> stone;
  for (const Column& c : columns) stone.push_back(column(c));
  for (Mesh& beam : entablature(columns)) stone.push_back(std::move(beam));
  for (Mesh& piece : rubble()) stone.push_back(std::move(piece));
  for (const Mesh& part : stone) {
    level.AddPart(part, "ruin_marble", 200);
    AddOccluders(occluders, part);
  }
  out.push_back({"models\\ruin.pm", level.Encode(occluders, kOvercast, out, "Textures\\ruin\\lightmap.png")});
  out.push_back({"Textures\\ruin_grass.png", EncodePng(grassTexture())});
  out.push_back({"Textures\\ruin_paving.png", EncodePng(pavingTexture())});
  out.push_back({"Textures\\ruin_marble.png", EncodePng(marbleTexture())});

  ArenaModel backdrop;
  backdrop.AddUnlit(FarRingMesh(FarHillPoints(kHills)), "ruin_hills");
  out.push_back({"models\\ruin_backdrop.pm", backdrop.EncodeUnlit()});
  out.push_back({"Textures\\ruin_hills.png", EncodePng(hillTexture())});
  AddPaintedSky(out, "ruin", kSkyRadius, kGrass, skyTexture());
}

}  // namespace contentgen
