#include "Lightmap.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"
#include "core/MathHelpers.h"

namespace contentgen {

namespace {

inline Vec3 cross(const Vec3& a, const Vec3& b) { return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }

// The ray's distance to the triangle, or a negative number for a miss.
inline float rayTriangle(const Vec3& from, const Vec3& direction, const Vec3& a, const Vec3& e1, const Vec3& e2) {
  Vec3 p = cross(direction, e2);
  float det = Vec3Dot(e1, p);
  if (std::fabs(det) < 1e-9f) return -1;
  float inv = 1.0f / det;
  Vec3 s = from - a;
  float u = Vec3Dot(s, p) * inv;
  if (u < 0 || u > 1) return -1;
  Vec3 q = cross(s, e1);
  float v = Vec3Dot(direction, q) * inv;
  if (v < 0 || u + v > 1) return -1;
  return Vec3Dot(e2, q) * inv;
}

Bounds boundsOf(const Vec3* corners, size_t count) {
  Bounds bounds{corners[0], corners[0]};
  for (size_t k = 1; k < count; ++k) bounds = Joined(bounds, {corners[k], corners[k]});
  return bounds;
}

Rgba add(Rgba a, const Rgba& b, float weight) {
  a.r += b.r * weight, a.g += b.g * weight, a.b += b.b * weight;
  return a;
}

// Directions spread over the hemisphere about +y, for the sky's occlusion.
const Vec3 kSkyRays[] = {Vec3(0, 1, 0),          Vec3(0.7f, 0.7f, 0),     Vec3(-0.7f, 0.7f, 0),
                         Vec3(0, 0.7f, 0.7f),     Vec3(0, 0.7f, -0.7f),    Vec3(0.6f, 0.45f, 0.6f),
                         Vec3(-0.6f, 0.45f, 0.6f), Vec3(0.6f, 0.45f, -0.6f), Vec3(-0.6f, 0.45f, -0.6f)};

// The ray turned by `twist` about +y, then into the frame that turns +y onto the normal.
Vec3 aboutNormal(const Vec3& ray, const Vec3& normal, float twist) {
  Vec3 side = std::fabs(normal.y) < 0.9f ? cross(Vec3(0, 1, 0), normal) : cross(Vec3(1, 0, 0), normal);
  side.Normalize();
  Vec3 forward = cross(side, normal);
  float c = std::cos(twist), s = std::sin(twist);
  return side * (c * ray.x - s * ray.z) + normal * ray.y + forward * (s * ray.x + c * ray.z);
}

// How much of the lamp reaches the point: the cosine, the fall-off and its shadow. The ray
// stops short of the lamp, which hangs over its own torch or lava.
float lampShare(const Lamp& lamp, const Vec3& start, const Vec3& normal, const Occluders& occluders) {
  Vec3 towards = lamp.position - start;
  float distance = towards.Length();
  if (distance >= lamp.reach || distance < 1e-3f) return 0;
  towards = towards * (1 / distance);
  float facing = Vec3Dot(normal, towards);
  if (facing <= 0) return 0;
  float fade = 1 - distance / lamp.reach;
  if (occluders.Blocked(start, towards, distance - 12)) return 0;
  return facing * fade * fade;
}

// `twist` turns the sky's rays differently at each texel, so that they leave grain rather than
// a star around every prop.
Rgba lighting(const Vec3& point, Vec3 normal, bool occluded, float twist, const Occluders& occluders,
              const SkyLight& light) {
  normal.Normalize();
  Vec3 start = point + normal * 1.5f;
  Rgba colour{0, 0, 0, 1};
  float facing = Vec3Dot(normal, light.towardsSun);
  bool sunny = light.sun.r + light.sun.g + light.sun.b > 0;
  if (sunny && facing > 0 && !occluders.Blocked(start, light.towardsSun, 20000)) colour = add(colour, light.sun, facing);
  for (const Lamp& lamp : light.lamps) colour = add(colour, lamp.colour, lampShare(lamp, start, normal, occluders));
  float open = 1;
  if (occluded) {
    int reached = 0, count = 0;
    for (const Vec3& ray : kSkyRays) {
      ++count;
      if (!occluders.Blocked(start, aboutNormal(ray, normal, twist), light.occlusionReach)) ++reached;
    }
    open = float(reached) / float(count);
  }
  float up = 0.5f + 0.5f * normal.y;
  colour = add(colour, light.sky, open * (0.55f + 0.45f * up));
  colour = add(colour, light.bounce, (1 - up) * (0.5f + 0.5f * open));
  colour.r = std::min(colour.r, 1.0f), colour.g = std::min(colour.g, 1.0f), colour.b = std::min(colour.b, 1.0f);
  return colour;
}

// Texels beside covered ones take their average, so filtering never reaches an unbaked texel.
void dilate(Image& image, std::vector<uint8_t>& covered, int width, int height, int passes) {
  for (int pass = 0; pass < passes; ++pass) {
    std::vector<uint8_t> next = covered;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (covered[size_t(y) * width + x]) continue;
        Rgba sum{0, 0, 0, 1};
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height || !covered[size_t(ny) * width + nx]) continue;
            sum = add(sum, image.At(nx, ny), 1), ++count;
          }
        if (count == 0) continue;
        image.At(x, y) = Rgba{sum.r / count, sum.g / count, sum.b / count, 1};
        next[size_t(y) * width + x] = 1;
      }
    covered.swap(next);
  }
}

}  // namespace

void Occluders::AddGroup(const std::vector<Vec3>& triangleCorners) {
  if (triangleCorners.empty()) return;
  std::vector<Triangle> group;
  for (size_t i = 0; i + 2 < triangleCorners.size(); i += 3) {
    const Vec3& a = triangleCorners[i];
    group.push_back({a, triangleCorners[i + 1] - a, triangleCorners[i + 2] - a});
  }
  m_groups.push_back(std::move(group));
  m_groupBounds.push_back(boundsOf(triangleCorners.data(), triangleCorners.size()));
  m_tree.Build(m_groupBounds);  // a few hundred groups at the most: built anew at each
}

// Every triangle of a group whose box the ray meets is tested: a ray that grazes a triangle's
// plane may meet it by the rounding far from its corners, and the bakes are kept as they are.
bool Occluders::groupBlocks(const std::vector<Triangle>& group, const Vec3& from, const Vec3& direction,
                            float distance) const {
  for (const Triangle& triangle : group) {
    float t = rayTriangle(from, direction, triangle.corner, triangle.edge1, triangle.edge2);
    if (t > 0.01f && t < distance) return true;
  }
  return false;
}

bool Occluders::groundBlocks(const Vec3& from, const Vec3& direction, float distance) const {
  if (!ground) return false;
  bool rising = direction.y >= 0;
  // Steps that grow with the distance: shadows close by are sharp, far ones only need to exist.
  for (float t = 4; t < distance; t += 4 + t * 0.04f) {
    Vec3 p = from + direction * t;
    if (p.y > 2500) return false;  // above every dune
    if (groundCeiling.Top(p.x, p.z) < p.y) {
      if (rising && p.y > groundCeiling.Highest()) return false;  // nor will any step further on
      continue;
    }
    if (ground(p.x, p.z) > p.y) return true;
  }
  return false;
}

bool Occluders::Blocked(const Vec3& from, const Vec3& direction, float distance) const {
  bool met = m_tree.AnyAlong(from, direction, distance,
                             [&](uint32_t g) { return groupBlocks(m_groups[g], from, direction, distance); });
  return met || groundBlocks(from, direction, distance);
}

Image BakeLightmap(int width, int height, const std::vector<LitTriangle>& triangles, const Occluders& occluders,
                   const SkyLight& light) {
  Image image(width, height, Rgba{0, 0, 0, 1});
  std::vector<uint8_t> covered(size_t(width) * height, 0);
  for (const LitTriangle& t : triangles) {
    const float(*q)[2] = t.texel;
    float area = (q[1][0] - q[0][0]) * (q[2][1] - q[0][1]) - (q[2][0] - q[0][0]) * (q[1][1] - q[0][1]);
    if (std::fabs(area) < 1e-6f) continue;
    int x0 = std::max(0, int(std::floor(std::min({q[0][0], q[1][0], q[2][0]})))),
        x1 = std::min(width - 1, int(std::ceil(std::max({q[0][0], q[1][0], q[2][0]})))),
        y0 = std::max(0, int(std::floor(std::min({q[0][1], q[1][1], q[2][1]})))),
        y1 = std::min(height - 1, int(std::ceil(std::max({q[0][1], q[1][1], q[2][1]}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float px = x + 0.5f, py = y + 0.5f;
        float w1 = ((px - q[0][0]) * (q[2][1] - q[0][1]) - (q[2][0] - q[0][0]) * (py - q[0][1])) / area;
        float w2 = ((q[1][0] - q[0][0]) * (py - q[0][1]) - (px - q[0][0]) * (q[1][1] - q[0][1])) / area;
        float w0 = 1 - w1 - w2;
        // Half a texel beyond the edges too, so that the edge texels are the triangle's own.
        const float slack = -0.5f / std::sqrt(std::fabs(area));
        if (w0 < slack || w1 < slack || w2 < slack) continue;
        w0 = std::clamp(w0, 0.0f, 1.0f), w1 = std::clamp(w1, 0.0f, 1.0f), w2 = std::clamp(w2, 0.0f, 1.0f);
        float sum = w0 + w1 + w2;
        w0 /= sum, w1 /= sum, w2 /= sum;
        Vec3 point = t.corner[0] * w0 + t.corner[1] * w1 + t.corner[2] * w2;
        Vec3 normal = t.normal[0] * w0 + t.normal[1] * w1 + t.normal[2] * w2;
        float twist = HashUnit(uint32_t(x), uint32_t(y), 7) * kTwoPi;
        image.At(x, y) = t.glows ? Rgba{1, 1, 1, 1} : lighting(point, normal, t.occluded, twist, occluders, light);
        covered[size_t(y) * width + x] = 1;
      }
  }
  dilate(image, covered, width, height, 3);
  return image;
}

}  // namespace contentgen
