/*
 * Gives meshes texture coordinates and fits their charts into one square texture. The projections
 * overwrite a mesh's u and v with a fresh 0..1 chart. ChartExtent measures a chart in model units,
 * the form of size that PackAtlas takes, and PackAtlas searches for the largest common scale by
 * trial packings. PlaceInAtlas comes last and once for each mesh, since it reads u and v as 0..1
 * and replaces them with atlas positions.
 */
#include "mesh/Atlas.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/MathHelpers.h"

namespace contentgen {

namespace {

// Shelf packing of the scaled charts, tallest first; false when they do not fit.
bool shelve(const std::vector<std::pair<float, float>>& sizes, float scale, int size, int padding,
            std::vector<AtlasRect>& rects) {
  // Sorting indices rather than sizes keeps rects[i] matched to sizes[i], and the stable sort
  // keeps charts of equal height in input order.
  std::vector<size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a].second > sizes[b].second; });
  rects.assign(sizes.size(), {});
  int x = 0, y = 0, shelf = 0;
  for (size_t i : order) {
    // At least 2 texels are kept, so width - 1 in PlaceInAtlas stays positive. At scale 10 with
    // padding 2, a chart 3 wide takes 34 texels.
    int w = std::max(2, int(std::lround(sizes[i].first * scale))) + 2 * padding;
    int h = std::max(2, int(std::lround(sizes[i].second * scale))) + 2 * padding;
    if (w > size) return false;
    // A full shelf closes and the next starts above its tallest chart: in 64 texels, a second
    // chart of 34 no longer fits beside the first.
    if (x + w > size) x = 0, y += shelf, shelf = 0;
    if (y + h > size) return false;
    rects[i] = {x + padding, y + padding, w - 2 * padding, h - 2 * padding};
    x += w;
    shelf = std::max(shelf, h);
  }
  return true;
}

}  // namespace

void ProjectPlanar(Mesh& mesh, const Vec3& uAxis, const Vec3& vAxis) {
  float lowU = 1e30f, highU = -1e30f, lowV = 1e30f, highV = -1e30f;
  for (const MeshVertex& v : mesh.vertices) {
    float u = Vec3Dot(v.position, uAxis), w = Vec3Dot(v.position, vAxis);
    lowU = std::min(lowU, u), highU = std::max(highU, u), lowV = std::min(lowV, w), highV = std::max(highV, w);
  }
  for (MeshVertex& v : mesh.vertices) {
    // The floor on the divisor gives a mesh that is flat along the axis u = 0 instead of a
    // division by zero.
    v.u = (Vec3Dot(v.position, uAxis) - lowU) / std::max(highU - lowU, 1e-6f);
    v.v = (Vec3Dot(v.position, vAxis) - lowV) / std::max(highV - lowV, 1e-6f);
  }
}

void ProjectCylindrical(Mesh& mesh, const Vec3& centre) {
  Vec3 low, high;
  mesh.Bounds(low, high);
  for (MeshVertex& v : mesh.vertices) {
    Vec3 d = v.position - centre;
    // The angle runs from -pi to pi, so +x of the centre gets u = 0.5, +z gets 0.75, and the ends
    // of the chart meet on the -x side.
    v.u = (std::atan2(d.z, d.x) + kPi) / (2 * kPi);
    v.v = (v.position.y - low.y) / std::max(high.y - low.y, 1e-6f);
  }
}

std::pair<float, float> ChartExtent(const Mesh& mesh) {
  float area = 0, chartArea = 0, lowU = 1e30f, highU = -1e30f, lowV = 1e30f, highV = -1e30f;
  for (const auto& t : mesh.triangles) {
    const MeshVertex &a = mesh.vertices[t[0]], &b = mesh.vertices[t[1]], &c = mesh.vertices[t[2]];
    area += Cross(b.position - a.position, c.position - a.position).Length() * 0.5f;
    chartArea += std::fabs((b.u - a.u) * (c.v - a.v) - (c.u - a.u) * (b.v - a.v)) * 0.5f;
  }
  for (const MeshVertex& v : mesh.vertices)
    lowU = std::min(lowU, v.u), highU = std::max(highU, v.u), lowV = std::min(lowV, v.v), highV = std::max(highV, v.v);
  if (chartArea <= 0) return {1, 1};
  // The root of the area ratio is model units per chart unit. A 2 x 2 plate charted over 0..0.5
  // has areas 4 and 0.25, so stretch is 4 and the extent 0.5 * 4 = 2.
  float stretch = std::sqrt(area / chartArea);
  return {std::max(highU - lowU, 0.0f) * stretch, std::max(highV - lowV, 0.0f) * stretch};
}

std::vector<AtlasRect> PackAtlas(const std::vector<std::pair<float, float>>& sizes, int size, int padding) {
  std::vector<AtlasRect> rects;
  // The scale doubles until a packing fails, then bisection closes in. low moves only to scales
  // that fitted, and the 1e6 limit ends the doubling when there are no charts to fail.
  float low = 0, high = 1;
  while (shelve(sizes, high, size, padding, rects) && high < 1e6f) high *= 2;
  for (int step = 0; step < 30; ++step) {
    float middle = (low + high) / 2;
    (shelve(sizes, middle, size, padding, rects) ? low : high) = middle;
  }
  // The last trial may have failed and left rects half filled, so the best scale is packed again.
  shelve(sizes, low, size, padding, rects);
  return rects;
}

void PlaceInAtlas(Mesh& mesh, const AtlasRect& rect, int atlasSize) {
  for (MeshVertex& v : mesh.vertices) {
    // With x = 2, width 30 and an atlas of 64, u = 0 lands on 2.5 / 64 and u = 1 on 31.5 / 64, the
    // centres of the first and last texel.
    v.u = (float(rect.x) + 0.5f + v.u * float(rect.width - 1)) / float(atlasSize);
    v.v = (float(rect.y) + 0.5f + v.v * float(rect.height - 1)) / float(atlasSize);
  }
}

}  // namespace contentgen
