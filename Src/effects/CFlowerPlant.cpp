/*
 * Builds a flower's geometry from random numbers, in its own space with the stem's foot at the
 * origin. The constructor lays the stem's spine first, because the leaves grow from it and the
 * disc and petals sit on its top. Random numbers are drawn only during construction, so calling
 * Create again makes the same shape. Create joins the four parts into one set of arrays and passes
 * them to the base class.
 */
#include "effects/CFlowerPlant.h"

#include <cmath>

#include "core/MathHelpers.h"
#include "core/Matrix3.h"
#include "effects/FlowerColours.h"
#include "platform/crt/Rand.h"

namespace {

constexpr float kStemSegment = 6.25f;
constexpr float kLeafTurn = 10.0f * kPi / 180.0f;
constexpr float kDiscHeight = 0.375f;
constexpr float kDiscRadius = 1.5f;
// With a half-length of 2.5 a petal runs from 0.75 to 5.75 from the stem's top, so its inner end
// lies under the disc of radius 1.5.
constexpr float kPetalOffset = 3.25f;

struct Rgb {
  float r, g, b;
};
constexpr Rgb kDarkGreen{0.05f, 0.25f, 0.08f};
constexpr Rgb kLightGreen{0.05f, 0.35f, 0.07f};

D3DCOLOR blend(const Rgb& from, const Rgb& to, float t) {
  return FlowerColour(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t);
}

FlowerVertex vertex(const Vec3& p, D3DCOLOR colour) { return {p.x, p.y, p.z, colour}; }

Vec3 turnedAboutY(const Vec3& v, float angle) {
  Vec3 out;
  Vec3TransformMatrix3(&out, v, Matrix3().RotationY(angle));
  return out;
}

// The fan (centre, i + 1, i) around a centre vertex at `base` with `rim` vertices after it.
void addFan(std::vector<FlowerTriangle>& triangles, uint32_t base, uint32_t rim) {
  // The modulo closes the fan: with a rim of 8, i = 8 joins vertex 8 back to vertex 1.
  for (uint32_t i = 1; i <= rim; ++i) triangles.push_back({{base, base + i % rim + 1, base + i}});
}

}  // namespace

CFlowerPlant::CFlowerPlant(const std::function<int()>& random) : m_random(random ? random : crt::rand) {
  BuildStem();
  for (size_t leaf = 0; leaf < kLeafCount; ++leaf) BuildLeaf();
  BuildDisc();
  BuildPetals();
}

// Adjacency comes from shared indices, so parts that merely touch stay unlinked.
bool CFlowerPlant::Create(IDirect3DDevice8* device) { return CreateFrom(device, Joined(), false); }

float CFlowerPlant::Uniform() { return static_cast<float>(m_random()) / static_cast<float>(crt::kRandMax); }

void CFlowerPlant::BuildStem() {
  m_spine[0] = Vec3();
  for (int k = 0; k < 3; ++k) {
    // Each segment leans at most about 8 degrees, with sideways shifts up to 0.1 in x and z
    // against 1 upwards.
    const float x = 0.1f * (2.0f * Uniform() - 1.0f);
    const float z = 0.1f * (2.0f * Uniform() - 1.0f);
    m_spine[k + 1] = m_spine[k] + Vec3(x, 1.0f, z).Normalized() * kStemSegment;
  }
  // Four rings of three vertices, ring j starting at index 3 * j, narrowing from radius 0.5 to
  // 0.3.
  for (uint32_t j = 0; j < 4; ++j) {
    const float radius = 0.5f - static_cast<float>(j) / 15.0f;
    const D3DCOLOR colour = blend(kDarkGreen, kLightGreen, static_cast<float>(j) / 3.0f);
    for (int k = 0; k < 3; ++k) {
      const float angle = static_cast<float>(k) * 2.0f * kPi / 3.0f;
      m_stem.vertices.push_back(vertex(m_spine[j] + Vec3(std::cos(angle), 0.0f, std::sin(angle)) * radius, colour));
    }
  }
  for (uint32_t j = 0; j < 3; ++j)
    for (uint32_t k = 0; k < 3; ++k) {
      // Wraps the ring, two triangles to a side. For j = 0, k = 2 they are (0, 2, 5) and (3, 0,
      // 5).
      const uint32_t next = (k + 1) % 3;
      m_stem.triangles.push_back({{3 * j + next, 3 * j + k, 3 * j + 3 + k}});
      m_stem.triangles.push_back({{3 * j + 3 + next, 3 * j + next, 3 * j + 3 + k}});
    }
}

void CFlowerPlant::BuildLeaf() {
  // Gives 0 or 1, so leaves grow from the lower two of the three segments.
  const int segment = m_random() % 2;
  const Vec3 a = m_spine[segment] + (m_spine[segment + 1] - m_spine[segment]) * Uniform();
  // Higher leaves are shorter: 6 at the ground, about 3.5 at height 12.5.
  const float length = 6.0f - 0.2f * a.y;
  // Drawn in a statement of its own because C++ doesn't fix the order in which arguments are
  // evaluated; the same random sequence then gives the same leaf.
  const float hx = 2.0f * Uniform() - 1.0f;
  const Vec3 h = Vec3(hx, 0.0f, 2.0f * Uniform() - 1.0f).Normalized();
  // Rises about 37 to 40 degrees above level.
  const Vec3 d = Vec3(h.x, 0.75f + 0.1f * Uniform(), h.z).Normalized();
  const Vec3 e1 = turnedAboutY(d, kLeafTurn).Normalized();
  const Vec3 e2 = turnedAboutY(d, -kLeafTurn).Normalized();

  const uint32_t base = static_cast<uint32_t>(m_leaves.vertices.size());
  auto& vertices = m_leaves.vertices;
  vertices.push_back(vertex(a, flower_colours::kDarkGreen));
  vertices.push_back(vertex(a + e1 * (0.75f * length), flower_colours::kDarkGreen));
  // The outer edge bulges between the two sides. For length 6 the sides end at 4.5, while q = 2
  // has s = 1, so it reaches 6 and is then lowered by 0.75.
  for (int q = 1; q <= 3; ++q) {
    const float t = static_cast<float>(q) / 4.0f, s = std::sin(t * kPi);
    Vec3 p = a + (e1 + (e2 - e1) * t).Normalized() * (length - (1.0f - s) * length / 4.0f);
    p.y -= s * length / 8.0f;  // the leaf droops in its middle
    vertices.push_back(vertex(p, flower_colours::kLightGreen));
  }
  vertices.push_back(vertex(a + e2 * (0.75f * length), flower_colours::kDarkGreen));
  // An open fan of four triangles over five outer vertices; unlike addFan it doesn't close.
  for (uint32_t i = 1; i <= 4; ++i) m_leaves.triangles.push_back({{base, base + i + 1, base + i}});
}

void CFlowerPlant::BuildDisc() {
  const Vec3& top = m_spine[3];
  m_disc.vertices.push_back(vertex(top + Vec3(0.0f, kDiscHeight, 0.0f), flower_colours::kCentreYellow));
  for (int i = 0; i < 8; ++i) {
    const float angle = static_cast<float>(i) * kPi / 4.0f;
    m_disc.vertices.push_back(
        vertex(top + Vec3(std::cos(angle), 0.0f, std::sin(angle)) * kDiscRadius, flower_colours::kRimYellow));
  }
  addFan(m_disc.triangles, 0, 8);
}

void CFlowerPlant::BuildPetals() {
  for (uint32_t p = 0; p < kPetalCount; ++p) {
    const float turn = static_cast<float>(p) * 2.0f * kPi / static_cast<float>(kPetalCount);
    // Moves the petal outwards, turns it about the vertical, and only then shifts it to the stem's
    // top. Shifting first would swing it about the foot's axis, which the leaning stem has left.
    auto place = [&](const Vec3& v) { return turnedAboutY(v + Vec3(0.0f, 0.0f, kPetalOffset), turn) + m_spine[3]; };
    m_petals.vertices.push_back(vertex(place(Vec3(0.0f, kDiscHeight, 0.0f)), flower_colours::kPetalWhite));
    for (int i = 0; i < 8; ++i) {
      const float c = static_cast<float>(i) * kPi / 4.0f;
      // An oval 1.8 wide and 5 long whose sides rise to 0.75 while its two ends stay at 0, which
      // makes a trough along the petal.
      const Vec3 rim(0.9f * std::cos(c), 0.75f * std::fabs(std::cos(c)), 2.5f * std::sin(c));
      m_petals.vertices.push_back(vertex(place(rim), flower_colours::kPetalRim));
    }
    // A petal has 9 vertices, its centre and 8 on the rim, so petal p starts at 9 * p.
    addFan(m_petals.triangles, 9 * p, 8);
  }
}

FlowerPart CFlowerPlant::Joined() const {
  FlowerPart joined;
  for (const FlowerPart* part : {&m_stem, &m_leaves, &m_disc, &m_petals}) {
    // Taken before the part's vertices are added. The parts hold 12, 18, 9 and 63 vertices, so the
    // offsets are 0, 12, 30 and 39.
    const uint32_t offset = static_cast<uint32_t>(joined.vertices.size());
    joined.vertices.insert(joined.vertices.end(), part->vertices.begin(), part->vertices.end());
    // Copies the triangle, so the part's own indices stay unshifted.
    for (FlowerTriangle triangle : part->triangles) {
      for (uint32_t& index : triangle.index) index += offset;
      joined.triangles.push_back(triangle);
    }
  }
  return joined;
}
