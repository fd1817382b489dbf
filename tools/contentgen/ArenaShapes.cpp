/*
 * Makes the geometry, textures and ground lookups that arenas are put together from. Ground goes
 * from a HeightField through GroundSamples, which samples it once at the grid lines, into an
 * Occluders; meshes join the same bake through AddOccluders. A far ring starts from one RingPoint
 * function, which has to go to both FarRingMesh and FarRingTexture for the shaded light to fit the
 * shape. SkyDomeMesh and PaintSky likewise share one mapping of elevation to texture row, so a
 * change to one needs the other.
 */
#include "ArenaShapes.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Noise.h"
#include "mesh/Primitives.h"

namespace contentgen {

HeightField CentredField(float half, int cells, float crowding, std::function<float(float x, float z)> height) {
  HeightField field;
  field.x0 = kBoardCentreX - half, field.x1 = kBoardCentreX + half;
  field.z0 = kBoardCentreZ - half, field.z1 = kBoardCentreZ + half;
  field.columns = field.rows = cells;
  field.height = std::move(height);
  // Maps 0..1 to 0..1 through the signed distance from the middle: with `crowding` 2, s = 0.75
  // gives c = 0.5 and so 0.625. The power takes |c| because a negative base with a fractional
  // exponent gives NaN; copysign then restores the side.
  field.spacing = [crowding](float s) {
    float c = 2 * s - 1;
    return 0.5f + 0.5f * std::copysign(std::pow(std::fabs(c), crowding), c);
  };
  return field;
}

// Squares of the ground's ceiling each way: a few grid cells each where the grid is finest.
constexpr int kCeilingSquares = 128;

// The closure shares the samples by pointer: they outlive this call, and copying the std::function
// doesn't copy the height table.
Occluders GroundOccluders(const HeightField& field) {
  Occluders occluders;
  auto samples = std::make_shared<GroundSamples>(field);
  occluders.ground = [samples](float x, float z) { return (*samples)(x, z); };
  occluders.groundCeiling = samples->Ceiling(kCeilingSquares);
  return occluders;
}

// Heights go in row by row along x, so that line (i, j) sits at j * (number of x lines) + i, the
// index operator() and Ceiling both count on.
GroundSamples::GroundSamples(const HeightField& field)
    : m_xs(gridLines(field, true)), m_zs(gridLines(field, false)) {
  for (float z : m_zs.Lines())
    for (float x : m_xs.Lines()) m_heights.push_back(field.height(x, z));
}

std::vector<float> GroundSamples::gridLines(const HeightField& field, bool alongX) {
  std::vector<float> lines;
  for (int k = 0; k <= (alongX ? field.columns : field.rows); ++k) lines.push_back(GridLine(field, k, alongX));
  return lines;
}

// Interpolates within the one triangle that holds the point; a point off the grid takes the height
// at its nearest edge, as Cell clamps. With corner heights 0 at (0, 0), 10 at (1, 0), 20 at (0, 1)
// and 40 at (1, 1), tx = 0.25 and tz = 0.5 give 0.25 * 20 + 0.5 * 20 = 15.
float GroundSamples::operator()(float x, float z) const {
  float tx, tz;
  size_t i = m_xs.Cell(x, tx), j = m_zs.Cell(z, tz);
  auto at = [&](size_t di, size_t dj) { return m_heights[(j + dj) * m_xs.Lines().size() + i + di]; };
  // The cell's two triangles meet on its diagonal from (i, j) to (i + 1, j + 1).
  if (tz > tx) return at(0, 0) + tx * (at(1, 1) - at(0, 1)) + tz * (at(0, 1) - at(0, 0));
  // On the diagonal tx equals tz and both formulas come to the same height, so the surface has no
  // step there.
  return at(0, 0) + tx * (at(1, 0) - at(0, 0)) + tz * (at(1, 1) - at(1, 0));
}

HeightCeiling GroundSamples::Ceiling(int squares) const {
  const std::vector<float>&xs = m_xs.Lines(), &zs = m_zs.Lines();
  HeightCeiling ceiling(xs.front(), xs.back(), zs.front(), zs.back(), squares, squares);
  for (size_t j = 0; j + 1 < zs.size(); ++j)
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      const float* row = &m_heights[j * xs.size() + i];
      const float* next = row + xs.size();
      // The margin added to this grows with the height, as float rounding does: a highest corner
      // of 2000 raises the ceiling to about 2001.02.
      float highest = std::max({row[0], row[1], next[0], next[1]});
      // A point inside the cell lies between its corners' heights, but for the rounding.
      ceiling.Raise(xs[i], xs[i + 1], zs[j], zs[j + 1], highest + 1 + std::fabs(highest) * 1e-5f);
    }
  return ceiling;
}

// Cuts the extent into equal buckets, four for each cell, and notes for each the first line above
// its left edge. The lines must ascend, and Cell needs at least two of them. A zero extent leaves
// the scale at 0, which avoids dividing by it.
GroundSamples::Axis::Axis(std::vector<float> lines) : m_lines(std::move(lines)) {
  size_t starts = std::max<size_t>(4 * (m_lines.size() - 1), 1);
  float extent = m_lines.back() - m_lines.front();
  m_scale = extent > 0 ? float(starts) / extent : 0;
  for (size_t b = 0; b < starts; ++b) {
    float value = m_lines.front() + float(b) * (extent / float(starts));
    m_start.push_back(uint32_t(std::upper_bound(m_lines.begin(), m_lines.end(), value) - m_lines.begin()));
  }
}

size_t GroundSamples::Axis::Cell(float value, float& t) const {
  value = std::clamp(value, m_lines.front(), m_lines.back());
  size_t k = std::clamp<size_t>(firstAbove(value), 1, m_lines.size() - 1) - 1;
  t = (value - m_lines[k]) / (m_lines[k + 1] - m_lines[k]);
  return k;
}

// As std::upper_bound, from the start its table gives for the value.
size_t GroundSamples::Axis::firstAbove(float value) const {
  // NaN passes through the clamp in Cell and compares false with every line, so it is settled here
  // before it can pick a bucket.
  if (std::isnan(value)) return size_t(std::upper_bound(m_lines.begin(), m_lines.end(), value) - m_lines.begin());
  float f = (value - m_lines.front()) * m_scale;
  // The range checks come before the cast, since converting a negative or too large float to
  // size_t is undefined. Rounding can put the value a bucket off, so the loops below step both
  // down and up to the exact line.
  size_t k = m_start[f >= float(m_start.size()) ? m_start.size() - 1 : f > 0 ? size_t(f) : 0];
  while (k > 0 && m_lines[k - 1] > value) --k;
  while (k < m_lines.size() && m_lines[k] <= value) ++k;
  return k;
}

// Each band has segments + 1 vertices: the first and last share a place but carry u = 0 and u = 1,
// without which the last segment would run the whole texture backwards.
Mesh SkyDomeMesh(float radius, float baseY, float dip, int segments, int bands) {
  Mesh mesh;
  for (int b = 0; b <= bands; ++b)
    for (int s = 0; s <= segments; ++s) {
      float azimuth = 2 * kPi * float(s) / float(segments);
      float elevation = -dip + (kPi / 2 + dip) * float(b) / float(bands);
      MeshVertex v;
      v.position = Vec3(kBoardCentreX + radius * std::cos(azimuth) * std::cos(elevation),
                        baseY + radius * std::sin(elevation),
                        kBoardCentreZ + radius * std::sin(azimuth) * std::cos(elevation));
      v.normal = Vec3(0, -1, 0);
      v.u = float(s) / float(segments);
      // Elevation 45 degrees gives v = 0.5; the part of the rim dipped below the horizon keeps v =
      // 1, the horizon's row.
      v.v = 1 - std::max(elevation, 0.0f) / (kPi / 2);
      mesh.vertices.push_back(v);
    }
  auto index = [&](int b, int s) { return uint32_t(b * (segments + 1) + s); };
  // Seen from inside.
  for (int b = 0; b < bands; ++b)
    for (int s = 0; s < segments; ++s) {
      mesh.triangles.push_back({index(b, s), index(b, s + 1), index(b + 1, s + 1)});
      mesh.triangles.push_back({index(b, s), index(b + 1, s + 1), index(b + 1, s)});
    }
  return mesh;
}

Mesh RingMesh(const std::function<Vec3(float angle, float radius)>& point, float inner, float outer, int segments,
              int rings) {
  Mesh mesh;
  for (int ring = 0; ring <= rings; ++ring)
    for (int s = 0; s <= segments; ++s) {
      float angle = 2 * kPi * float(s) / float(segments);
      MeshVertex v;
      v.position = point(angle, inner + (outer - inner) * float(ring) / float(rings));
      v.normal = Vec3(0, 1, 0);
      v.u = float(s) / float(segments);
      v.v = float(ring) / float(rings);
      mesh.vertices.push_back(v);
    }
  auto index = [&](int ring, int s) { return uint32_t(ring * (segments + 1) + s); };
  for (int ring = 0; ring < rings; ++ring)
    for (int s = 0; s < segments; ++s) {
      // Wound so that the cross product of the edges points up on level ground.
      mesh.triangles.push_back({index(ring, s), index(ring + 1, s + 1), index(ring + 1, s)});
      mesh.triangles.push_back({index(ring, s), index(ring, s + 1), index(ring + 1, s + 1)});
    }
  return mesh;
}

// Crosses two short steps along the surface, 0.01 radians round (about 51 units at radius 5100)
// and 30 units out. `point` must therefore give sensible places a little beyond the ring's outer
// edge.
Vec3 RingNormal(const std::function<Vec3(float angle, float radius)>& point, float angle, float radius) {
  Vec3 p = point(angle, radius);
  Vec3 n = Cross(point(angle + 0.01f, radius) - p, point(angle, radius + 30) - p);
  n.Normalize();
  return n.y < 0 ? -n : n;
}

float FarRingAcross(float radius) { return (radius - kFarRingInner) / kFarRingDepth; }

Vec3 FarRingPoint(float angle, float radius, float height) {
  return Vec3(kBoardCentreX + std::cos(angle) * radius, height, kBoardCentreZ + std::sin(angle) * radius);
}

Mesh FarRingMesh(const RingPoint& point, int segments, int rings) {
  return RingMesh(point, kFarRingInner, kFarRingInner + kFarRingDepth, segments, rings);
}

// Row y stands for the same distance as v = y / 64 on the mesh: row 32 lies at radius 5100 + 1650
// = 6750, halfway across.
Image FarRingTexture(const RingPoint& point, const std::function<Rgba(const FarRingTexel& texel)>& shade) {
  Image image(1024, 64);
  image.Shade([&](float x, float y, const Rgba&) {
    float angle = 2 * kPi * x / 1024.0f, radius = kFarRingInner + kFarRingDepth * y / 64.0f;
    return shade({x, y, angle, radius, RingNormal(point, angle, radius)});
  });
  return image;
}

// The crest noise depends on the angle alone, so a hill keeps its crest value all the way out, and
// the sine shapes its swell, highest at t = 0.5 / 0.55, about 0.91. The min holds the sine's
// argument for radii past the edge, which RingNormal asks for.
float FarHillHeight(const FarHills& hills, float angle, float radius) {
  float t = FarRingAcross(radius);
  float crest = Fractal(angle * hills.waves, 0.5f, hills.seed, 4);
  return hills.ground - 40 + hills.rise * Smooth(0.0f, 0.25f, t) +
         (hills.crestLow + hills.crestRange * crest) * std::sin(std::min(t, 1.0f) * kPi * 0.55f);
}

// Captures a copy of the hills, as the returned function may outlive the argument.
RingPoint FarHillPoints(const FarHills& hills) {
  return [hills](float angle, float radius) {
    return FarRingPoint(angle, radius, FarHillHeight(hills, angle, radius));
  };
}

Image PaintSky(const std::function<Rgba(const Vec3& direction, float x, float y)>& shade) {
  Image image(512, 256);
  image.Shade([&](float x, float y, const Rgba&) {
    // Inverts the dome's v: row 128 looks up at 45 degrees, row 0 at the zenith.
    float azimuth = 2 * kPi * x / 512.0f, elevation = (1 - y / 256.0f) * kPi / 2;
    Vec3 d(std::cos(azimuth) * std::cos(elevation), std::sin(elevation), std::sin(azimuth) * std::cos(elevation));
    return shade(d, x, y);
  });
  return image;
}

// The two strips along x take in the corners and the two along z fit between them. With `half` 100
// and `kerb` 10 they are 220 and 200 long; four of 220 would overlap at the corners, which
// ArenaModel::AddFlat forbids for faces turned up.
Mesh SteppedSlab(float half, float top, float slabLow, float low, float kerb) {
  const float x0 = kBoardCentreX - half, x1 = kBoardCentreX + half, z0 = kBoardCentreZ - half,
              z1 = kBoardCentreZ + half;
  Mesh mesh = Box(Vec3(x0, slabLow, z0), Vec3(x1, top, z1));
  mesh.Append(Box(Vec3(x0 - kerb, low, z0 - kerb), Vec3(x1 + kerb, slabLow, z0)));
  mesh.Append(Box(Vec3(x0 - kerb, low, z1), Vec3(x1 + kerb, slabLow, z1 + kerb)));
  mesh.Append(Box(Vec3(x0 - kerb, low, z0), Vec3(x0, slabLow, z1)));
  mesh.Append(Box(Vec3(x1, low, z0), Vec3(x1 + kerb, slabLow, z1)));
  return mesh;
}

void Palm(const Vec3& foot, float height, float lean, float turn, Mesh& trunk, Mesh& fronds, Random& random) {
  Vec3 out(std::cos(turn), 0, std::sin(turn));
  // The lean grows with t squared, so the trunk leaves the ground upright: halfway up it has moved
  // only a quarter of `lean`.
  auto along = [&](float t) { return foot + Vec3(0, height * t, 0) + out * (lean * t * t); };
  for (int piece = 0; piece < 4; ++piece) {
    float t0 = piece / 4.0f, t1 = (piece + 1) / 4.0f;
    trunk.Append(Tube(along(t0), along(t1), 19 - 3.0f * t0, 19 - 3.0f * t1, 7));
  }
  Vec3 top = along(1);
  for (int i = 0; i < 7; ++i) {
    float heading = 2 * kPi * i / 7 + random.Range(-0.2f, 0.2f), length = random.Range(150, 210);
    // The frond reaches from the origin to `length` along +x, so its root stays on the trunk's top
    // while it is first drooped, then turned to its heading, then moved there. Each frond takes
    // three draws from `random`; changing that number shifts whatever is drawn from it afterwards.
    Mesh frond = Ellipsoid(Vec3(length * 0.5f, 0, 0), Vec3(length * 0.5f, 4, 24), 6, 3);
    Affine droop = Affine::RotationZ(-random.Range(0.25f, 0.55f));
    fronds.Append(Transformed(frond, Affine::Translation(top) * Affine::RotationY(heading) * droop));
  }
}

Image PalmBarkTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    // Sixteen whole waves fit the 256 rows, and the noise bends the rings by shifting their phase.
    float ring = 0.5f + 0.5f * std::sin(y / 256.0f * 2 * kPi * 16 + 2 * Fractal(x / 32.0f, y / 32.0f, 641, 2, 0.5f, 8));
    Rgba c = Mix(FromHex(0x4A3826), FromHex(0x8A6E4C), Smooth(0.2f, 0.8f, ring));
    return Scaled(c, 0.85f + 0.2f * HashUnit(uint32_t(x), uint32_t(y), 643));
  });
  return image;
}

Image PalmFrondTexture() {
  Image image(256, 256);
  image.Shade([](float x, float y, const Rgba&) {
    // The absolute value turns 24 waves into 48 blades.
    float blade = std::fabs(std::sin(x / 256.0f * 2 * kPi * 24));
    Rgba c = Mix(FromHex(0x2E4A1A), FromHex(0x6E8E34), Smooth(0.2f, 0.9f, blade));
    return Scaled(c, 0.85f + 0.25f * Fractal(x / 20.0f, y / 20.0f, 651, 2, 0.5f, 12));
  });
  return image;
}

Mesh Rock(float x, float ground, float z, float size, uint32_t seed) {
  Mesh mesh = Ellipsoid(Vec3(x, ground + size * 0.15f, z), Vec3(size, size * 0.6f, size * 0.8f), 7, 5);
  for (MeshVertex& v : mesh.vertices) {
    // Hashing the position gives vertices at one spot the same bump, which keeps the surface
    // closed; it also means a moved rock changes shape. A hash of 0.5 leaves a vertex in place.
    // The 1e5 keeps the value positive for the unsigned cast, good for coordinates down to about
    // -14285.
    float bump = 0.75f + 0.5f * HashUnit(uint32_t(v.position.x * 7 + 1e5f), uint32_t(v.position.z * 7 + 1e5f), seed);
    Vec3 centre(x, ground, z);
    v.position = centre + (v.position - centre) * bump;
  }
  mesh.ComputeNormals();
  return mesh;
}

// With 130 triangles and `perGroup` 64 the groups hold 64, 64 and 2. `perGroup` must not be 0, as
// it is a divisor.
void AddOccluders(Occluders& occluders, const Mesh& mesh, size_t perGroup) {
  std::vector<Vec3> corners;
  for (size_t t = 0; t < mesh.triangles.size(); ++t) {
    for (uint32_t k : mesh.triangles[t]) corners.push_back(mesh.vertices[k].position);
    if ((t + 1) % perGroup == 0 || t + 1 == mesh.triangles.size()) {
      occluders.AddGroup(corners);
      corners.clear();
    }
  }
}

}  // namespace contentgen
