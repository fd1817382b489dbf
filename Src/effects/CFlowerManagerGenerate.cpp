// Where the flowers grow: the grass faces of the terrain mesh, flowers scattered inside each
// face's outline, and the clusters they are drawn in.
#include <cmath>

#include "core/CTerrainMesh.h"
#include "core/MathHelpers.h"
#include "core/StringUtil.h"
#include "effects/CFlowerManager.h"
#include "platform/crt/Rand.h"

namespace {

// Both the face's area and its level-weighted area must reach this. The least face that passes
// gets 625 / 256 = 2.44, so 2 flowers.
constexpr float kSmallestArea = 625.0f;
constexpr float kSteepest = 80.0f;  // degrees from level
constexpr float kAreaPerFlower = 256.0f;
constexpr float kOutlineMerge = 1.0f;  // squared distance
// A flower that misses the outline this many times is dropped, so a face may end with fewer
// flowers than its count.
constexpr int kPlacementAttempts = 100;
constexpr float kBladeShare = 0.65f;

float Uniform() { return static_cast<float>(crt::rand()) / static_cast<float>(crt::kRandMax); }

// Does no range check of its own. Within Generate, isGrass has already tested the face's vertex
// range.
Vec3 Corner(const CTerrainMesh& mesh, const TerrainFace& face, size_t i) {
  return mesh.GetVertexPosition(face.firstVertex + i);
}

// A face names its material and lies within the vertices.
bool isGrass(const CTerrainMesh& mesh, const TerrainFace& face) {
  if (face.vertexCount < 3 || face.material == TerrainFace::kNoMaterial) return false;
  if (size_t(face.firstVertex) + face.vertexCount > mesh.GetVertexCount()) return false;
  if (face.material >= mesh.GetMaterialCount()) return false;
  // Lower case first, so the match ignores case, and "grass" may stand anywhere in the name.
  return ToLower(mesh.GetMaterialName(face.material)).find("grass") != std::string::npos;
}

// How many flowers a face holds: its area weighted by how level it is.
size_t flowerCount(const CTerrainMesh& mesh, const TerrainFace& face) {
  // Has to come first: FaceAreaNormal reads the corners whose range isGrass checks.
  if (!isGrass(mesh, face)) return 0;
  Vec3 n;
  const float area = FaceAreaNormal(face, mesh, n);
  // Rounding can leave n.y a hair above 1, where acos gives NaN, hence the clamp. A face turned
  // downwards comes out above 90 degrees and fails the slope test.
  const float slope = std::acos(std::fmin(std::fmax(n.y, -1.0f), 1.0f)) * 180.0f / kPi;
  // For a flat face this is its area seen from above. An area of 2000 tilted 60 degrees has n.y
  // 0.5, so 1000 / 256 gives 3 flowers.
  const float weighted = n.y * area;
  // The comparisons are written as negated >= so that NaN is rejected too, and the finite test
  // keeps infinity out of the conversion to size_t.
  if (!(area >= kSmallestArea) || slope > kSteepest || !(weighted >= kSmallestArea) || !std::isfinite(weighted))
    return 0;
  return static_cast<size_t>(std::floor(weighted / kAreaPerFlower));
}

// The corners seen from above, each at least 1 from the last one kept.
std::vector<FlowerPoint2D> Outline(const CTerrainMesh& mesh, const TerrainFace& face) {
  std::vector<FlowerPoint2D> outline;
  for (size_t i = 0; i < face.vertexCount; ++i) {
    const Vec3 p = Corner(mesh, face, i);
    if (!outline.empty()) {
      // Measured from the last corner kept, not the last one seen. With corners at x = 0, 0.6 and
      // 1.2 on one line, 0.6 is dropped and 1.2 is kept, being 1.2 from 0.
      const float dx = p.x - outline.back().x, dz = p.z - outline.back().z;
      if (dx * dx + dz * dz <= kOutlineMerge) continue;
    }
    outline.push_back({p.x, p.z});
  }
  return outline;
}

// The plane through the face's first three corners, as a point and a normal; false when they lie
// on one line.
bool facePlane(const CTerrainMesh& mesh, const TerrainFace& face, Vec3& point, Vec3& normal) {
  point = Corner(mesh, face, 0);
  const Vec3 a = Corner(mesh, face, 1) - point, b = Corner(mesh, face, 2) - point;
  normal = Cross(a, b);
  // The cross product's length is |a| |b| times the sine of their angle, so the limit is on the
  // sine and doesn't depend on the face's size. An upright face is refused as well, because
  // GrowOnFace divides by normal.y.
  return normal.y != 0.0f && normal.Length() > 1e-6f * a.Length() * b.Length();
}

}  // namespace

// The cross products of successive corners add up to twice the area along the normal, wherever the
// origin lies. For (0, 0, 0), (1, 0, 0), (1, 0, 1) the sum is (0, -1, 0) and the normal (0, 1, 0),
// so the dot product is -1 and the area 0.5; the sum runs against the normal, hence the fabs.
float FaceAreaNormal(const TerrainFace& face, const CTerrainMesh& mesh, Vec3& normal) {
  const Vec3 p0 = Corner(mesh, face, 0), p1 = Corner(mesh, face, 1), p2 = Corner(mesh, face, 2);
  normal = Cross(p0 - p1, p2 - p1).Normalized();
  Vec3 sum;
  for (size_t i = 0; i < face.vertexCount; ++i)
    sum += Cross(Corner(mesh, face, i), Corner(mesh, face, (i + 1) % face.vertexCount));
  return std::fabs(Vec3Dot(sum, normal)) / 2.0f;
}

// Counts the edges crossed by a ray from the point towards +x; an odd count is inside. In a square
// from 0 to 10, the point (5, 4) meets only the edge at x = 10. An empty outline gives false, as
// the loop doesn't run.
bool PointInPolygon2D(const FlowerPoint2D& point, const std::vector<FlowerPoint2D>& outline) {
  bool inside = false;
  for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const FlowerPoint2D& a = outline[i];
    const FlowerPoint2D& b = outline[j];
    // Only one end counts as "at or below", so a corner level with the point isn't counted twice.
    // Level edges are skipped too, which keeps the division below from a zero divisor.
    if ((a.z <= point.z) == (b.z <= point.z)) continue;
    const float crossing = a.x + (point.z - a.z) * (b.x - a.x) / (b.z - a.z);
    if (crossing > point.x) inside = !inside;
  }
  return inside;
}

std::vector<FlowerCluster> ClusterFlowers(const std::vector<FlowerRecord>& flowers) {
  std::vector<FlowerCluster> clusters;
  std::vector<int32_t> remaining(flowers.size()), rest;
  for (size_t i = 0; i < flowers.size(); ++i) remaining[i] = static_cast<int32_t>(i);
  const float reach = CFlowerManager::kClusterRadius * CFlowerManager::kClusterRadius;
  std::vector<int32_t> members;
  while (!remaining.empty()) {
    // The seed is at distance 0 from itself and so joins its own cluster. That shrinks the
    // remaining flowers on each pass and ends the loop, given finite positions.
    const Vec3 seed = flowers[remaining.front()].position;
    members.clear();
    rest.clear();
    for (int32_t index : remaining) {
      const Vec3 d = flowers[index].position - seed;
      (Vec3Dot(d, d) < reach ? members : rest).push_back(index);
    }
    remaining.swap(rest);
    FlowerCluster& cluster = clusters.emplace_back();
    // The centre is the seed's position, not the mean of the members.
    cluster.centre = seed;
    // A tenth goes to the farthest-reaching list, 35 percent to the next and the rest to the
    // nearest: 40 members split 4, 14, 22. Both shares round down, so a lone flower lands in the
    // last list.
    const size_t far = members.size() / 10, middle = members.size() * 35 / 100;
    cluster.lists[0].assign(members.begin(), members.begin() + far);
    cluster.lists[1].assign(members.begin() + far, members.begin() + far + middle);
    cluster.lists[2].assign(members.begin() + far + middle, members.end());
  }
  return clusters;
}

FlowerRecord CFlowerManager::NewFlower(const Vec3& position) {
  FlowerRecord flower;
  flower.position = position;
  // Points at a mesh this manager owns, so the record must not outlive the manager.
  flower.mesh = Uniform() < kBladeShare ? static_cast<CFlowerMesh*>(&m_blade) : &m_plant;
  const float angle = 2.0f * kPi * Uniform();
  flower.sine = std::sin(angle);
  flower.cosine = std::cos(angle);
  flower.scale = 0.7f + 0.3f * Uniform();
  return flower;
}

// Picks points at random in a square around the outline and keeps those that fall inside it, then
// lifts each onto the face's plane.
void CFlowerManager::GrowOnFace(const CTerrainMesh& mesh, const TerrainFace& face, size_t count) {
  Vec3 planePoint, planeNormal;
  if (!facePlane(mesh, face, planePoint, planeNormal)) return;
  const std::vector<FlowerPoint2D> outline = Outline(mesh, face);
  if (outline.size() < 3) return;
  FlowerPoint2D centre;
  for (const FlowerPoint2D& p : outline) {
    centre.x += p.x / static_cast<float>(outline.size());
    centre.z += p.z / static_cast<float>(outline.size());
  }
  // The distance to the farthest corner, so that the square of this half-width covers the whole
  // outline.
  float radius = 0.0f;
  for (const FlowerPoint2D& p : outline) radius = std::fmax(radius, std::hypot(p.x - centre.x, p.z - centre.z));

  for (size_t flower = 0; flower < count; ++flower) {
    for (int attempt = 0; attempt < kPlacementAttempts; ++attempt) {
      const float x = centre.x + (2.0f * Uniform() - 1.0f) * radius;
      const FlowerPoint2D at{x, centre.z + (2.0f * Uniform() - 1.0f) * radius};
      if (!PointInPolygon2D(at, outline)) continue;
      // Where the vertical through the point meets the face's plane.
      const float y = planePoint.y - (planeNormal.x * (at.x - planePoint.x) + planeNormal.z * (at.z - planePoint.z)) /
                                         planeNormal.y;
      m_flowers.push_back(NewFlower(Vec3(at.x, y, at.z)));
      break;
    }
  }
}

// Counts the flowers of the faces first, so the table is reserved once, then replaces the old
// flowers.
void CFlowerManager::Generate(const CTerrainMesh& mesh) {
  std::vector<std::pair<TerrainFace, size_t>> faces;
  size_t total = 0;
  for (size_t i = 0; i < mesh.GetFaceCount(); ++i) {
    const TerrainFace face = mesh.GetFace(i);
    if (size_t count = flowerCount(mesh, face)) {
      faces.emplace_back(face, count);
      total += count;
    }
  }
  m_flowers.clear();
  m_flowers.reserve(total);
  for (const auto& [face, count] : faces) GrowOnFace(mesh, face, count);
  // The clusters hold indices into m_flowers, so they must be rebuilt whenever that table changes.
  m_clusters = ClusterFlowers(m_flowers);
}
