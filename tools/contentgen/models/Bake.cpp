/*
 * Turns separately painted parts into one mesh and one texture with the light already in its
 * colours. The parts' charts are packed and placed first, then the merged mesh is ray-tested
 * against itself for a light value per vertex, and those values are blended across each triangle
 * as its texels are painted. Occlusion runs parallel to the mesh's vertices and materials to its
 * triangles, so all three must describe the same mesh.
 */
#include "models/Bake.h"

#include <algorithm>
#include <cmath>

#include "mesh/Atlas.h"

namespace contentgen {

namespace {

// Two edges from corner a for the ray test, and a bounding sphere for skipping distant triangles
// cheaply.
struct RayTriangle {
  Vec3 a, ab, ac, centre;
  float radius;
};

// Möller-Trumbore: whether the ray meets the triangle's front between 0 and `reach`. Backs do
// not count: a vertex buried inside another part (a leg's end inside its hoof) would otherwise
// be shut in completely and darken the whole visible length of its triangles.
bool hits(const RayTriangle& t, const Vec3& origin, const Vec3& direction, float reach) {
  Vec3 p = Cross(direction, t.ac);
  float det = Vec3Dot(t.ab, p);
  // The determinant is positive only when the ray runs against Cross(ab, ac), so this one test
  // drops backs, edge-on triangles and zero-area ones before the division.
  if (det < 1e-9f) return false;
  float inverse = 1 / det;
  Vec3 s = origin - t.a;
  float u = Vec3Dot(s, p) * inverse;
  if (u < 0 || u > 1) return false;
  Vec3 q = Cross(s, t.ab);
  float v = Vec3Dot(direction, q) * inverse;
  if (v < 0 || u + v > 1) return false;
  float distance = Vec3Dot(t.ac, q) * inverse;
  return distance > 0 && distance < reach;
}

// Directions spread evenly over the +z hemisphere, denser toward the pole (cosine weighted).
std::vector<Vec3> hemisphere(int count) {
  std::vector<Vec3> directions;
  const float golden = 2.39996323f;
  for (int i = 0; i < count; ++i) {
    // The square root spreads points evenly over the unit disc, and lifting them onto the sphere
    // gives the cosine weighting. With 16 rays, r runs from 0.18 (z 0.98) to 0.98 (z 0.18).
    float r = std::sqrt((float(i) + 0.5f) / float(count)), angle = golden * float(i);
    directions.emplace_back(r * std::cos(angle), r * std::sin(angle), std::sqrt(std::max(0.0f, 1 - r * r)));
  }
  return directions;
}

}  // namespace

std::vector<float> VertexOcclusion(const Mesh& mesh, int rays, float reach) {
  std::vector<RayTriangle> triangles;
  for (const auto& t : mesh.triangles) {
    const Vec3 &a = mesh.vertices[t[0]].position, &b = mesh.vertices[t[1]].position, &c = mesh.vertices[t[2]].position;
    Vec3 centre = (a + b + c) * (1.0f / 3);
    float radius = std::max({(a - centre).Length(), (b - centre).Length(), (c - centre).Length()});
    triangles.push_back({a, b - a, c - a, centre, radius});
  }
  std::vector<Vec3> directions = hemisphere(rays);
  std::vector<float> open(mesh.vertices.size(), 1.0f);
  std::vector<const RayTriangle*> near;
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const MeshVertex& v = mesh.vertices[i];
    // Starting slightly off the surface keeps the triangles that meet at this vertex from blocking
    // its own rays.
    Vec3 origin = v.position + v.normal * 0.25f;
    near.clear();
    // With a reach of 30, a triangle of radius 5 whose centre is 36 away cannot be hit and is left
    // out.
    for (const RayTriangle& t : triangles)
      if ((t.centre - origin).Length() < reach + t.radius) near.push_back(&t);
    // A normal close to the y axis would give a cross product near zero, so the x axis stands in
    // there.
    Vec3 tangent = Cross(v.normal, std::fabs(v.normal.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)).Normalized();
    Vec3 bitangent = Cross(v.normal, tangent);
    int blocked = 0;
    for (const Vec3& d : directions) {
      Vec3 direction = tangent * d.x + bitangent * d.y + v.normal * d.z;
      blocked += std::any_of(near.begin(), near.end(), [&](const RayTriangle* t) { return hits(*t, origin, direction, reach); });
    }
    // The ray count must be above zero; 4 blocked rays of 16 leave 0.75.
    open[i] = 1.0f - float(blocked) / float(rays);
  }
  return open;
}

Image PaintAtlas(const Mesh& mesh, const std::vector<const Material*>& triangleMaterials,
                 const std::vector<float>& occlusion, int size) {
  Image atlas(size, size);
  for (size_t k = 0; k < mesh.triangles.size(); ++k) {
    const auto& t = mesh.triangles[k];
    const MeshVertex* v[3] = {&mesh.vertices[t[0]], &mesh.vertices[t[1]], &mesh.vertices[t[2]]};
    float x[3], y[3];
    for (int i = 0; i < 3; ++i) x[i] = v[i]->u * float(size), y[i] = v[i]->v * float(size);
    // Twice the signed area in texels. The weights below divide by it, so its sign cancels and
    // charts of either winding are painted.
    float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (std::fabs(area) < 1e-8f) continue;
    int x0 = std::max(0, int(std::floor(std::min({x[0], x[1], x[2]})))), x1 = std::min(size - 1, int(std::max({x[0], x[1], x[2]})));
    int y0 = std::max(0, int(std::floor(std::min({y[0], y[1], y[2]})))), y1 = std::min(size - 1, int(std::max({y[0], y[1], y[2]})));
    for (int py = y0; py <= y1; ++py)
      for (int px = x0; px <= x1; ++px) {
        float cx = float(px) + 0.5f, cy = float(py) + 0.5f;
        float w1 = ((cx - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (cy - y[0])) / area;
        float w2 = ((x[1] - x[0]) * (cy - y[0]) - (cx - x[0]) * (y[1] - y[0])) / area;
        float w0 = 1 - w1 - w2;
        // The small slack lets both neighbours claim a texel centre on their shared edge, so
        // rounding leaves no gap; the later triangle wins.
        if (w0 < -1e-4f || w1 < -1e-4f || w2 < -1e-4f) continue;
        Vec3 position = v[0]->position * w0 + v[1]->position * w1 + v[2]->position * w2;
        Vec3 normal = (v[0]->normal * w0 + v[1]->normal * w1 + v[2]->normal * w2).Normalized();
        float open = occlusion[t[0]] * w0 + occlusion[t[1]] * w1 + occlusion[t[2]] * w2;
        const Material& material = *triangleMaterials[k];
        atlas.At(px, py) = BakedLight(material, material.albedo(position, normal), normal, open);
      }
  }
  // Texels far from every chart, which the bleeding does not reach, take the atlas's mean
  // colour: the smaller mip levels blend them in.
  Rgba mean{};
  float painted = 0;
  // This pass only reads, handing each colour back unchanged, and runs before the bleeding so that
  // the mean counts painted texels alone.
  atlas.Shade([&](float, float, const Rgba& c) {
    if (c.a > 0) mean = {mean.r + c.r, mean.g + c.g, mean.b + c.b, 0}, painted += 1;
    return c;
  });
  if (painted > 0) mean = {mean.r / painted, mean.g / painted, mean.b / painted, 1};
  atlas.BleedColour();
  atlas.Shade([&](float, float, const Rgba& c) {
    // Bled texels are told from unreached ones by their colour, so alpha can be set to 1 only
    // after this test.
    bool unreached = c.a == 0 && c.r == 0 && c.g == 0 && c.b == 0;
    return unreached ? mean : Rgba{c.r, c.g, c.b, 1};
  });
  return atlas;
}

BakedModel BakeParts(const std::vector<PaintedPart>& parts, int size) {
  std::vector<std::pair<float, float>> extents;
  for (const PaintedPart& part : parts) extents.push_back(ChartExtent(part.mesh));
  const std::vector<AtlasRect> rects = PackAtlas(extents, size, 2);
  BakedModel model;
  std::vector<const Material*> materials;
  for (size_t i = 0; i < parts.size(); ++i) {
    // Placing rewrites the chart's coordinates, so it works on a copy and leaves the caller's part
    // alone.
    Mesh placed = parts[i].mesh;
    PlaceInAtlas(placed, rects[i], size);
    model.mesh.Append(placed);
    // One entry per triangle, in the order the parts are appended; the pointers are borrowed from
    // the parts.
    materials.insert(materials.end(), placed.triangles.size(), parts[i].material);
  }
  // Occlusion is taken from the merged mesh, not part by part, so that parts darken one another.
  model.texture = PaintAtlas(model.mesh, materials, VertexOcclusion(model.mesh, 16, 30.0f), size);
  return model;
}

}  // namespace contentgen
