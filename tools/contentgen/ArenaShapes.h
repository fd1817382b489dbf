#pragma once
// What the arenas are built from besides their own scenery: the board's middle, the ground as
// its grid draws it, the shells of a backdrop (a sky seen from inside, a ring of far ground)
// and rough stones.
#include <functional>
#include <vector>

#include "Image.h"
#include "Lightmap.h"
#include "core/MathHelpers.h"
#include "mesh/HeightField.h"
#include "Noise.h"
#include "mesh/Mesh.h"

namespace contentgen {

// The board's middle; the board itself is a model of its own.
constexpr float kBoardCentreX = -400, kBoardCentreZ = 400;

// A square ground grid of `half` either way about the board's middle, its lines crowding towards
// the middle by the power `crowding` (1 spaces them evenly): fine ground under the camera, broad
// hills far out.
HeightField CentredField(float half, int cells, float crowding, std::function<float(float x, float z)> height);

// The ground exactly as the grid's triangles draw it, for the millions of shadow-ray steps of
// a bake: a sun ray that starts on a triangle never finds the ground above it.
class GroundSamples {
 public:
  explicit GroundSamples(const HeightField& field);
  float operator()(float x, float z) const;
  // The heights the grid stays under, over `squares` x `squares` squares of its extent.
  HeightCeiling Ceiling(int squares) const;

 private:
  // One axis's grid lines, and where to start looking for a value's cell among them, so that
  // finding it takes a step or two.
  class Axis {
   public:
    explicit Axis(std::vector<float> lines);
    // The cell the value lies in, clamped to the grid, and how far across it lies.
    size_t Cell(float value, float& t) const;
    const std::vector<float>& Lines() const { return m_lines; }

   private:
    size_t firstAbove(float value) const;
    std::vector<float> m_lines;
    std::vector<uint32_t> m_start;
    float m_scale = 0;
  };
  static std::vector<float> gridLines(const HeightField& field, bool alongX);

  Axis m_xs, m_zs;
  std::vector<float> m_heights;
};

// Occluders whose ground is the grid's, as its triangles draw it.
Occluders GroundOccluders(const HeightField& field);

// A dome about the board's middle seen from inside, its rim `dip` radians below the level of
// `baseY`; v runs from the horizon (1) to the zenith (0) and u once round.
Mesh SkyDomeMesh(float radius, float baseY, float dip = 0.08f, int segments = 40, int bands = 10);

// A ring of ground about the board's middle, its points by angle and distance; u runs round
// once and v from the inner (0) to the outer edge (1).
Mesh RingMesh(const std::function<Vec3(float angle, float radius)>& point, float inner, float outer, int segments,
              int rings);

// The ring's surface normal at a point, turned up: for the light painted into its texture.
Vec3 RingNormal(const std::function<Vec3(float angle, float radius)>& point, float angle, float radius);

// The far ground round an arena: a ring from kFarRingInner, just inside the level's own ground,
// kFarRingDepth out, its texture 1024 x 64 (a column an angle round, a row a distance out).
constexpr float kFarRingInner = 5100, kFarRingDepth = 3300;
using RingPoint = std::function<Vec3(float angle, float radius)>;

// How far out across the far ring a distance from the board's middle lies: 0 at its inner edge,
// 1 at its outer.
float FarRingAcross(float radius);
Vec3 FarRingPoint(float angle, float radius, float height);
Mesh FarRingMesh(const RingPoint& point, int segments = 144, int rings = 6);

// A texel of the far ring's texture: its place in the image, its place on the ring and the
// ring's normal there.
struct FarRingTexel {
  float x, y, angle, radius;
  Vec3 normal;
};
Image FarRingTexture(const RingPoint& point, const std::function<Rgba(const FarRingTexel& texel)>& shade);

// Hills rolling round the far ring. They start 40 below the level's ground, so that no gap opens
// between the two, climb `rise` over the ring's inner quarter and swell, further out, by crests
// of `crestLow` to `crestLow + crestRange`, their noise `waves` cells a radian round.
struct FarHills {
  float ground;
  float rise;
  float crestLow, crestRange;
  float waves;
  uint32_t seed;
};
float FarHillHeight(const FarHills& hills, float angle, float radius);
RingPoint FarHillPoints(const FarHills& hills);

// A sky texture for SkyDomeMesh, 512 x 256: each texel from the direction it looks in (unit,
// y up) and its place in the texture.
Image PaintSky(const std::function<Rgba(const Vec3& direction, float x, float y)>& shade);

// A square slab `half` either way about the board's middle, from `slabLow` up to `top`, with a
// kerb `kerb` wide round it a step down, from `low` up to `slabLow` (a ring, so that no face
// lies hidden under another).
Mesh SteppedSlab(float half, float top, float slabLow, float low, float kerb);

// A lumpy stone on the ground at (x, ground, z).
Mesh Rock(float x, float ground, float z, float size, uint32_t seed = 41);

// A palm from its foot: a trunk bowed towards `turn` (radians about y) in four lengths, `lean`
// off the upright at its top, and a crown of drooping fronds.
void Palm(const Vec3& foot, float height, float lean, float turn, Mesh& trunk, Mesh& fronds, Random& random);
Image PalmBarkTexture();
Image PalmFrondTexture();

// The mesh's triangles as occluders of a bake, in groups of at most `perGroup` in their order,
// so that a ray tests only the groups whose boxes it meets.
void AddOccluders(Occluders& occluders, const Mesh& mesh, size_t perGroup = 64);

}  // namespace contentgen
