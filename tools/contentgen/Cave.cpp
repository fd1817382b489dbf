// The treasure cave arena "cave": the board on a rock floor in a closed cavern, stalactites
// hanging from its vault, heaps of gold and open chests about it, lit only by the torches on
// its walls. Their light, with the shadows the heaps and stalagmites throw, is baked into the
// lightmap; the torches' flames, the light they cast on the figures and the gold's glints are
// the level script's, at the model's named points. No sky: nothing but the cave is drawn.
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
constexpr float kFloor = -48, kSlabTop = -1, kSlabHalfX = 640, kSlabHalfZ = 700;
// The vault: wider than the camera's orbit of 1,000 every way, so the eye stays inside.
constexpr float kVaultRadius = 1750, kVaultHeight = 1300, kVaultBase = -160;
constexpr float kFloorHalf = 2100;

// The vault's surface by compass angle and elevation, its walls bulging and receding.
Vec3 vaultPoint(float azimuth, float elevation) {
  float bulge = 1 + 0.2f * (Fractal(azimuth * 2.2f, elevation * 2.0f, 601, 3) - 0.5f);
  float r = kVaultRadius * bulge * std::cos(elevation);
  float y = kVaultBase + (kVaultHeight - kVaultBase) * std::sin(elevation) * (0.92f + 0.16f * Fractal(azimuth * 3, 0.5f, 603, 2));
  return Vec3(kCentreX + r * std::cos(azimuth), y, kCentreZ + r * std::sin(azimuth));
}

// Rings from the floor up to the top, each wound backwards so that the surface faces in.
Mesh vault() {
  constexpr int kSegments = 44, kBands = 11;
  std::vector<std::vector<Vec3>> rows;
  for (int b = 0; b < kBands; ++b) {
    float elevation = -0.05f + (kPi / 2 + 0.05f) * float(b) / float(kBands);
    std::vector<Vec3> ring;
    for (int s = kSegments - 1; s >= 0; --s) ring.push_back(vaultPoint(2 * kPi * float(s) / kSegments, elevation));
    rows.push_back(ring);
  }
  rows.emplace_back(kSegments, Vec3(kCentreX, kVaultHeight, kCentreZ));
  return GridSurface(rows, true);
}

float floorHeight(float x, float z) {
  float away = std::hypot(x - kCentreX, z - kCentreZ);
  float bumps = 20 * Fractal(x / 260.0f, z / 260.0f, 611, 3) + 5 * Fractal(x / 50.0f, z / 50.0f, 613, 2);
  return kFloor + bumps + 0.35f * std::max(0.0f, away - 1250);
}

bool underSlab(float x, float z) {
  return std::fabs(x - kCentreX) < kSlabHalfX - 20 && std::fabs(z - kCentreZ) < kSlabHalfZ - 20;
}

HeightField floorField() { return CentredField(kFloorHalf, 58, 1.4f, floorHeight); }

Mesh slab() {
  float x0 = kCentreX - kSlabHalfX, x1 = kCentreX + kSlabHalfX, z0 = kCentreZ - kSlabHalfZ, z1 = kCentreZ + kSlabHalfZ;
  Mesh mesh = Box(Vec3(x0, kFloor - 40, z0), Vec3(x1, kSlabTop, z1));
  mesh.Append(Box(Vec3(x0 - 50, kFloor - 40, z0 - 50), Vec3(x1 + 50, kSlabTop - 26, z0)));
  mesh.Append(Box(Vec3(x0 - 50, kFloor - 40, z1), Vec3(x1 + 50, kSlabTop - 26, z1 + 50)));
  return mesh;
}

struct Rocks {
  std::vector<Mesh> hanging, standing;
};

// Stalactites from the vault, and stalagmites rising to meet them round the walls.
Rocks dripstone() {
  Rocks rocks;
  Random random(621);
  for (int i = 0; i < 26; ++i) {
    float azimuth = random.Range(0, 2 * kPi), elevation = random.Range(0.45f, 1.35f);
    Vec3 root = vaultPoint(azimuth, elevation);
    root = root + (Vec3(kCentreX, root.y, kCentreZ) - root).Normalized() * 20 + Vec3(0, 30, 0);
    float length = random.Range(120, 380), radius = random.Range(22, 55);
    rocks.hanging.push_back(Cone(root, root - Vec3(0, length, 0), radius, 7));
  }
  for (int i = 0; i < 11; ++i) {
    float azimuth = random.Range(0, 2 * kPi), reach = random.Range(1150, 1550);
    float x = kCentreX + reach * std::cos(azimuth), z = kCentreZ + reach * std::sin(azimuth);
    float ground = floorHeight(x, z) - 20, height = random.Range(140, 420), radius = random.Range(40, 80);
    rocks.standing.push_back(Cone(Vec3(x, ground, z), Vec3(x, ground + height, z), radius, 7));
  }
  return rocks;
}

struct Heap {
  float x, z, radius, height;
};

const Heap kHeaps[] = {{kCentreX - 1080, kCentreZ + 600, 230, 110}, {kCentreX + 820, kCentreZ + 900, 280, 140},
                       {kCentreX + 640, kCentreZ - 300, 190, 80},   {kCentreX - 300, kCentreZ + 1320, 300, 150},
                       {kCentreX - 980, kCentreZ - 420, 200, 90},   {kCentreX + 1050, kCentreZ + 250, 170, 70},
                       {kCentreX + 250, kCentreZ + 1350, 160, 60}};

Vec3 heapTop(const Heap& h) { return Vec3(h.x, floorHeight(h.x, h.z) + h.height * 0.6f, h.z); }

// A mound of coins, its foot sunk into the floor.
Mesh goldHeap(const Heap& h) {
  float ground = floorHeight(h.x, h.z);
  Mesh mound = Ellipsoid(Vec3(h.x, ground - h.height * 0.4f, h.z), Vec3(h.radius, h.height, h.radius * 0.85f), 12, 6);
  for (MeshVertex& v : mound.vertices) v.position.y += 10 * Fractal(v.position.x / 40, v.position.z / 40, 631, 2);
  mound.ComputeNormals();
  return mound;
}

// A few gems lying on each heap.
Mesh gems() {
  Mesh mesh;
  Random random(641);
  for (const Heap& h : kHeaps)
    for (int i = 0; i < 2; ++i) {
      float a = random.Range(0, 2 * kPi), r = random.Range(0.2f, 0.5f) * h.radius;
      float x = h.x + r * std::cos(a), z = h.z + r * std::sin(a);
      float top = floorHeight(h.x, h.z) - h.height * 0.4f + h.height * std::sqrt(std::max(0.0f, 1 - (r / h.radius) * (r / h.radius)));
      mesh.Append(Ellipsoid(Vec3(x, top + 6, z), Vec3(11, 8, 9), 6, 4));
    }
  return mesh;
}

struct Chest {
  float x, z, turn;
};

const Chest kChests[] = {{kCentreX - 820, kCentreZ + 1000, 0.5f}, {kCentreX + 900, kCentreZ + 560, -1.1f},
                         {kCentreX - 760, kCentreZ - 260, 2.4f}};

// An open chest: the box, its lid thrown back, gold heaped inside.
struct ChestParts {
  Mesh wood, gold;
};

ChestParts chest(const Chest& c) {
  float ground = floorHeight(c.x, c.z);
  Affine place = Affine::Translation(Vec3(c.x, ground, c.z)) * Affine::RotationY(c.turn);
  ChestParts parts;
  parts.wood = Box(Vec3(-70, -6, -45), Vec3(70, 70, 45));
  Mesh lid = Box(Vec3(-72, 0, -6), Vec3(72, 12, 92));
  parts.wood.Append(Transformed(lid, Affine::Translation(Vec3(0, 70, -45)) * Affine::RotationX(-1.9f)));
  parts.wood = Transformed(parts.wood, place);
  parts.gold = Transformed(Ellipsoid(Vec3(0, 68, 0), Vec3(64, 20, 40), 10, 5), place);
  return parts;
}

// The torches round the walls: a bracket out of the rock, an iron cup, the flame above it.
// Braziers stand at the platform's corners, so the board is not left in the dark.
constexpr int kTorches = 8;
constexpr float kTorchHeight = 330;

struct Torch {
  Mesh wood, iron;
  Vec3 flame;
};

Torch torch(int i) {
  float azimuth = 2 * kPi * (float(i) + 0.35f) / kTorches;
  // The vault's elevation at the torch's height, found by halving.
  float low = 0, high = kPi / 2;
  for (int k = 0; k < 30; ++k) {
    float mid = (low + high) / 2;
    (vaultPoint(azimuth, mid).y < kTorchHeight ? low : high) = mid;
  }
  Vec3 wall = vaultPoint(azimuth, low);
  Vec3 inward = (Vec3(kCentreX, wall.y, kCentreZ) - wall).Normalized();
  Vec3 root = wall - inward * 30, cup = wall + inward * 90 + Vec3(0, 70, 0);
  Torch t;
  t.wood = Tube(root, cup, 7, 6, 6);
  t.iron = Tube(cup - Vec3(0, 14, 0), cup + Vec3(0, 10, 0), 10, 18, 8);
  t.flame = cup + Vec3(0, 34, 0);
  return t;
}

// A stone pillar with an iron bowl on it, the fire in the bowl.
struct Brazier {
  Mesh stone, iron;
  Vec3 flame;
};

Brazier brazier(float x, float z) {
  Brazier b;
  float ground = kSlabTop;
  b.stone = Tube(Vec3(x, ground, z), Vec3(x, ground + 150, z), 26, 20, 8);
  b.stone.Append(Box(Vec3(x - 34, ground, z - 34), Vec3(x + 34, ground + 18, z + 34)));
  b.iron = Tube(Vec3(x, ground + 150, z), Vec3(x, ground + 178, z), 22, 36, 10);
  b.flame = Vec3(x, ground + 196, z);
  return b;
}

const Vec3 kBrazierSites[] = {{kCentreX - kSlabHalfX + 60, 0, kCentreZ - kSlabHalfZ + 60},
                              {kCentreX + kSlabHalfX - 60, 0, kCentreZ - kSlabHalfZ + 60},
                              {kCentreX - kSlabHalfX + 60, 0, kCentreZ + kSlabHalfZ - 60},
                              {kCentreX + kSlabHalfX - 60, 0, kCentreZ + kSlabHalfZ - 60}};

// Textures.
Image rockTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float n = Fractal(x / 32.0f, y / 32.0f, 651, 5, 0.55f, 8);
    float layer = Fractal(0.5f, y / 20.0f + n, 653, 2);
    Rgba rock = Mix(FromHex(0x2C2826), FromHex(0x7A706A), n);
    return Mix(rock, FromHex(0x5A4A3E), 0.35f * layer);
  });
  return image;
}

Image floorTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float n = Fractal(x / 32.0f, y / 32.0f, 661, 4, 0.55f, 8);
    float gravel = Smooth(0.62f, 0.72f, Fractal(x / 5.0f, y / 5.0f, 663, 2, 0.5f, 0));
    Rgba ground = Mix(FromHex(0x2E241C), FromHex(0x6A5848), n);
    return Mix(ground, FromHex(0x8E7A66), gravel * 0.4f);
  });
  return image;
}

Image flagstoneTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float wx = x + 10 * Fractal(y / 32.0f, 0.5f, 671, 2, 0.5f, 8), wy = y + 10 * Fractal(x / 32.0f, 1.5f, 673, 2, 0.5f, 8);
    float jx = std::fabs(std::fmod(wx + 256, 85.334f) - 42.667f), jy = std::fabs(std::fmod(wy + 256, 64.0f) - 32.0f);
    float joint = Smooth(39.0f, 42.0f, jx) + Smooth(29.0f, 32.0f, jy);
    float n = Fractal(x / 16.0f, y / 16.0f, 675, 4, 0.55f, 16);
    Rgba stone = Mix(FromHex(0x5A4C40), FromHex(0x9A8870), n);
    return Scaled(stone, 1 - 0.55f * std::min(1.0f, joint));
  });
  return image;
}

// Coins: overlapping discs with bright rims, darker between.
Image goldTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float best = 1e9f, shine = 0;
    for (int k = 0; k < 3; ++k) {
      float cx = std::floor(x / 16.0f) * 16 + 8 + 5 * (HashUnit(uint32_t(x / 16), uint32_t(y / 16), 681 + uint32_t(k)) - 0.5f);
      float cy = std::floor(y / 16.0f) * 16 + 8 + 5 * (HashUnit(uint32_t(y / 16), uint32_t(x / 16), 684 + uint32_t(k)) - 0.5f);
      float d = std::hypot(x - cx, y - cy);
      if (d < best) best = d, shine = HashUnit(uint32_t(cx), uint32_t(cy), 687);
    }
    float rim = Smooth(5.0f, 6.5f, best) * Smooth(8.5f, 7.0f, best);
    float inside = Smooth(8.0f, 6.5f, best);
    Rgba coin = Mix(FromHex(0xC88A18), FromHex(0xFFD44A), 0.4f + 0.6f * shine);
    coin = Mix(coin, FromHex(0xFFF6C0), rim * 0.8f);
    return Mix(FromHex(0x7A4E0C), coin, inside);
  });
  return image;
}

Image woodTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    float plank = std::fabs(std::fmod(y, 32.0f) - 16.0f);
    float grain = Fractal(x / 64.0f, y / 3.0f, 691, 3, 0.5f, 4);
    Rgba wood = Mix(FromHex(0x3A2212), FromHex(0x7A4E2A), grain);
    return Scaled(wood, 1 - 0.5f * Smooth(14.0f, 16.0f, plank));
  });
  return image;
}

Image ironTexture() {
  Image image(64, 64);
  image.Shade([](float x, float y, const Rgba&) {
    return Mix(FromHex(0x1E1C1E), FromHex(0x4E4A48), Fractal(x / 8.0f, y / 8.0f, 695, 3, 0.5f, 8));
  });
  return image;
}

Image gemTexture() {
  Image image(64, 64);
  image.Shade([](float x, float y, const Rgba&) {
    float facet = 0.5f + 0.5f * std::sin((x * 0.7f + y) / 64.0f * 2 * kPi * 3);
    return Mix(FromHex(0xB0102A), FromHex(0xFF6A88), facet);
  });
  return image;
}

// Torchlight and no other: the cave's own dark.
SkyLight torchlight(const std::vector<Vec3>& flames) {
  SkyLight light{Vec3(0, 1, 0), {0, 0, 0, 1}, {0.06f, 0.05f, 0.045f, 1}, {0.03f, 0.025f, 0.02f, 1}, 200, {}};
  for (const Vec3& flame : flames) light.lamps.push_back({flame, {1.2f, 0.72f, 0.34f, 1}, 1700});
  // The gold gives back the light it catches.
  for (const Heap& h : kHeaps) light.lamps.push_back({heapTop(h) + Vec3(0, 80, 0), {0.4f, 0.3f, 0.08f, 1}, 480});
  return light;
}

}  // namespace

void MakeCave(FileList& out) {
  HeightField field = floorField();
  ArenaModel level;
  level.AddGrid(HeightFieldMesh(field, 280, [](float x, float z) { return !underSlab(x, z); }), "cave_floor",
                field.columns, field.rows, 280);
  level.AddFlat(slab(), "cave_slab", 280);
  Occluders occluders = GroundOccluders(field);
  AddOccluders(occluders, slab());
  Mesh walls = vault();
  level.AddPart(walls, "cave_rock", 360);
  AddOccluders(occluders, walls, 24);
  Rocks rocks = dripstone();
  for (const std::vector<Mesh>* group : {&rocks.hanging, &rocks.standing})
    for (const Mesh& rock : *group) {
      level.AddPart(rock, "cave_rock", 220);
      AddOccluders(occluders, rock);
    }
  int count = 0;
  for (const Heap& h : kHeaps) {
    Mesh heap = goldHeap(h);
    level.AddPart(heap, "cave_gold", 160);
    AddOccluders(occluders, heap);
    level.AddHelper("gold" + std::to_string(++count), heapTop(h));
  }
  level.AddGlowing(gems(), "cave_gem", 40);
  for (const Chest& c : kChests) {
    ChestParts parts = chest(c);
    level.AddPart(parts.wood, "cave_wood", 140);
    level.AddPart(parts.gold, "cave_gold", 160);
    AddOccluders(occluders, parts.wood);
  }
  std::vector<Vec3> flames;
  for (int i = 0; i < kTorches; ++i) {
    Torch t = torch(i);
    level.AddPart(t.wood, "cave_wood", 140);
    level.AddPart(t.iron, "cave_iron", 60);
    flames.push_back(t.flame);
  }
  for (const Vec3& site : kBrazierSites) {
    Brazier b = brazier(site.x, site.z);
    level.AddPart(b.stone, "cave_rock", 160);
    level.AddPart(b.iron, "cave_iron", 60);
    AddOccluders(occluders, b.stone);
    flames.push_back(b.flame);
  }
  for (size_t i = 0; i < flames.size(); ++i) level.AddHelper("torch" + std::to_string(i + 1), flames[i]);
  out.push_back({"models\\cave.pm", level.Encode(occluders, torchlight(flames), out, "Textures\\cave\\lightmap.png")});
  out.push_back({"Textures\\cave_floor.png", EncodePng(floorTexture())});
  out.push_back({"Textures\\cave_slab.png", EncodePng(flagstoneTexture())});
  out.push_back({"Textures\\cave_rock.png", EncodePng(rockTexture())});
  out.push_back({"Textures\\cave_gold.png", EncodePng(goldTexture())});
  out.push_back({"Textures\\cave_wood.png", EncodePng(woodTexture())});
  out.push_back({"Textures\\cave_iron.png", EncodePng(ironTexture())});
  out.push_back({"Textures\\cave_gem.png", EncodePng(gemTexture())});
}

}  // namespace contentgen
