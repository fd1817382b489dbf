/*
 * Makes the grid editor's palette tiles and its default cursor. A builder puts together boxes,
 * tubes, cones or flat faces in grid units, pairs each with a material and hands them to bake,
 * which paints them into one atlas and then shrinks the mesh by the editor's own scale. The
 * material patterns are measured in grid units too, so the shrinking has to come last.
 * EditorTileKinds lists the builders without running them: a tile is baked when a caller calls its
 * build function.
 */
#include "models/EditorTiles.h"

#include <cmath>

#include "Noise.h"
#include "editor/CEditorTile.h"
#include "mesh/Atlas.h"
#include "mesh/Primitives.h"
#include "models/Bake.h"
#include "models/Materials.h"

namespace contentgen {

namespace {

constexpr int kAtlas = 256;
constexpr float kHalf = kEditorCell / 2;

using Part = PaintedPart;

// A flat face through the points (in order around it), facing `outward`, with its own chart.
Mesh face(const std::vector<Vec3>& points, const Vec3& outward) {
  Mesh mesh;
  const Vec3 normal = outward.Normalized();
  for (const Vec3& p : points) mesh.vertices.push_back({p, normal, 0, 0, 0});
  // A fan from point 0: n points give n - 2 triangles, so the outline has to be convex. Fewer than
  // three points give none.
  for (uint32_t i = 1; i + 1 < points.size(); ++i) {
    std::array<uint32_t, 3> t{0, i, i + 1};
    // Turns a triangle whose winding faces against `outward`, so callers may list the points
    // either way round.
    if (Vec3Dot(Cross(points[t[1]] - points[t[0]], points[t[2]] - points[t[0]]), normal) < 0) std::swap(t[1], t[2]);
    mesh.triangles.push_back(t);
  }
  // Any axis not along the normal spans the chart with the one across both.
  const Vec3 first = std::fabs(normal.y) > 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
  // A level face takes x as its first axis, because y crossed with an upright normal is zero and
  // could not be normalized.
  ProjectPlanar(mesh, Cross(first, normal).Normalized(), first);
  return mesh;
}

// Shaped and painted at the size it takes on the grid, then written at the size the editor
// scales up to that.
EditorModel bake(const std::string& name, const std::vector<Part>& parts) {
  BakedModel baked = BakeParts(parts, kAtlas);
  // An even scale leaves the normals and texture coordinates valid, so only the positions change.
  for (MeshVertex& vertex : baked.mesh.vertices) vertex.position = vertex.position * (1.0f / CEditorTile::kScale);
  return EditorModel{name, std::move(baked.mesh), std::move(baked.texture)};
}

// Stone darkened to 0.55 on every other square in x and z. Height plays no part, so on the sides
// the squares run down as upright bands. The lambda holds its own copy of `stone`, which would
// otherwise be gone once this returns.
Material checker(uint32_t dark, uint32_t light, float square) {
  Material stone = Stone(dark, light, 41);
  return Material{[=](const Vec3& p, const Vec3& n) {
                    // floor keeps the squares even across zero, where a plain cast would make one
                    // of double width. With squares of 25, x = -10 and z = 10 give -1 + 0, which
                    // is odd and so dark.
                    const bool odd = (static_cast<int>(std::floor(p.x / square)) + static_cast<int>(std::floor(p.z / square))) & 1;
                    return Scaled(stone.albedo(p, n), odd ? 0.55f : 1.0f);
                  },
                  0.2f, false};
}

// Courses of bricks, their joints darker.
Material bricks(uint32_t rgb) {
  // Bricks 40 long in courses 20 high, every other course shifted by half a brick. At x = 10, y =
  // 25, z = 0 the course is 1.25, the shift 20 and `along` 30: inside a brick, not on a joint.
  return Material{[=](const Vec3& p, const Vec3&) {
                    const float course = p.y / 20.0f;
                    const float shift = static_cast<int>(std::floor(course)) % 2 ? 20.0f : 0.0f;
                    // x + z serves walls along either axis, since one of the two is constant on
                    // each upright face. Without fabs, fmod could turn negative and the test below
                    // would take whole bricks for joints.
                    const float along = std::fmod(std::fabs(p.x + p.z) + shift, 40.0f);
                    // The level joint is 0.12 of a course, 2.4 units; the upright one is 3.
                    const bool joint = course - std::floor(course) < 0.12f || along < 3.0f;
                    const float grain = 0.8f + 0.35f * Fractal3(p.x / 6, p.y / 6, p.z / 6, 57, 3);
                    return Scaled(FromHex(rgb), joint ? 0.45f : grain);
                  },
                  0.0f, false};
}

// One cell square and 20 thick. The parts are given the material's address, so it has to live
// until bake is done; being static, it is also made just once.
EditorModel slab() {
  static const Material stone = Stone(0x6E6A64, 0xB4AEA4, 31);
  return bake("models\\editor\\slab", {{Box(Vec3(-kHalf, 0, -kHalf), Vec3(kHalf, 20, kHalf)), &stone}});
}

EditorModel checkerSlab() {
  static const Material tiles = checker(0x3C4450, 0xD8D2C4, 25);
  return bake("models\\editor\\checker", {{Box(Vec3(-kHalf, 0, -kHalf), Vec3(kHalf, 20, kHalf)), &tiles}});
}

// Two cells each way: 4 units of grass lying on 12 of earth. The boxes meet at y = 12 without
// overlapping.
EditorModel lawn() {
  static const Material grass = Stone(0x2F5E22, 0x6FA445, 33);
  static const Material earth = Stone(0x4A3422, 0x7A5A3A, 34);
  return bake("models\\editor\\lawn", {{Box(Vec3(-kEditorCell, 12, -kEditorCell), Vec3(kEditorCell, 16, kEditorCell)), &grass},
                                      {Box(Vec3(-kEditorCell, 0, -kEditorCell), Vec3(kEditorCell, 12, kEditorCell)), &earth}});
}

// One cell long and two high, which is ten courses of brick, and 20 thick about the middle line z
// = 0.
EditorModel wall() {
  static const Material brick = bricks(0xA24A32);
  return bake("models\\editor\\wall", {{Box(Vec3(-kHalf, 0, -10), Vec3(kHalf, 200, 10)), &brick}});
}

// Two walls along the -z and -x edges. The second starts where the first one's thickness ends, so
// they don't overlap. On both outer faces x + z is -100 at the shared edge, so the bricks meet
// there.
EditorModel corner() {
  static const Material brick = bricks(0xA24A32);
  return bake("models\\editor\\corner", {{Box(Vec3(-kHalf, 0, -kHalf), Vec3(kHalf, 200, -kHalf + 20)), &brick},
                                        {Box(Vec3(-kHalf, 0, -kHalf + 20), Vec3(-kHalf + 20, 200, kHalf)), &brick}});
}

EditorModel column() {
  static const Material marble = Stone(0xB8B0A0, 0xF2EEE4, 35);
  return bake("models\\editor\\column", {{Box(Vec3(-35, 0, -35), Vec3(35, 20, 35)), &marble},
                                        {Tube(Vec3(0, 20, 0), Vec3(0, 230, 0), 24, 20, 16), &marble},
                                        {Box(Vec3(-32, 230, -32), Vec3(32, 250, 32)), &marble}});
}

// A wedge a cell wide and two deep, rising from nothing at -z to a cell's height at +z.
EditorModel ramp() {
  static const Material stone = Stone(0x6A5E50, 0xA8988A, 36);
  const float x0 = -kHalf, x1 = kHalf, z0 = -kEditorCell, z1 = kEditorCell, top = kEditorCell;
  // No face is needed at z0, where the height is nothing. The slope climbs 100 over 200, so its
  // normal is (0, 200, -100), square to the direction (0, 100, 200).
  std::vector<Part> parts = {
      {face({Vec3(x0, 0, z0), Vec3(x1, 0, z0), Vec3(x1, 0, z1), Vec3(x0, 0, z1)}, Vec3(0, -1, 0)), &stone},
      {face({Vec3(x0, 0, z1), Vec3(x1, 0, z1), Vec3(x1, top, z1), Vec3(x0, top, z1)}, Vec3(0, 0, 1)), &stone},
      {face({Vec3(x0, 0, z0), Vec3(x0, top, z1), Vec3(x1, top, z1), Vec3(x1, 0, z0)}, Vec3(0, z1 - z0, -top)), &stone},
      {face({Vec3(x0, 0, z0), Vec3(x0, 0, z1), Vec3(x0, top, z1)}, Vec3(-1, 0, 0)), &stone},
      {face({Vec3(x1, 0, z0), Vec3(x1, 0, z1), Vec3(x1, top, z1)}, Vec3(1, 0, 0)), &stone}};
  return bake("models\\editor\\ramp", parts);
}

// Five steps up to a cell's height over two cells' depth.
EditorModel stairs() {
  static const Material stone = Stone(0x5E5A56, 0xA6A09A, 37);
  std::vector<Part> parts;
  // Each step is 20 high and starts 40 further in, but runs on to the back edge, so that the next
  // one rests on it. Step 0 spans z -100 to 100, step 4 spans 60 to 100 and ends at height 100.
  for (int step = 0; step < 5; ++step) {
    const float z = -kEditorCell + 40.0f * static_cast<float>(step);
    parts.push_back({Box(Vec3(-kHalf, 20.0f * static_cast<float>(step), z), Vec3(kHalf, 20.0f * static_cast<float>(step + 1), kEditorCell)), &stone});
  }
  return bake("models\\editor\\stairs", parts);
}

// The band stands 2 units out from the wood on each side, so their faces never share a plane.
EditorModel crate() {
  static const Material wood = Wood(0x9A6A3A);
  static const Material band = Metal(0x5A5A60);
  return bake("models\\editor\\crate", {{Box(Vec3(-38, 0, -38), Vec3(38, 76, 38)), &wood},
                                       {Box(Vec3(-40, 34, -40), Vec3(40, 42, 40)), &band}});
}

// The hoops are 1 unit wider than the staves so that they show, and each sits 18 units from its
// end.
EditorModel barrel() {
  static const Material wood = Wood(0x7A4A2A);
  static const Material hoop = Metal(0x4A4A50);
  return bake("models\\editor\\barrel", {{Tube(Vec3(0, 0, 0), Vec3(0, 90, 0), 30, 30, 16), &wood},
                                        {Tube(Vec3(0, 18, 0), Vec3(0, 24, 0), 31, 31, 16), &hoop},
                                        {Tube(Vec3(0, 66, 0), Vec3(0, 72, 0), 31, 31, 16), &hoop}});
}

// The parts overlap to hide their ends: the trunk's top at 90 is inside the lower cone, and the
// upper cone starts at 150, below the lower one's tip at 200.
EditorModel tree() {
  static const Material bark = Wood(0x5A3A22);
  static const Material leaves = Stone(0x1E4A1A, 0x4E8A36, 38);
  return bake("models\\editor\\tree", {{Tube(Vec3(0, 0, 0), Vec3(0, 90, 0), 12, 9, 10), &bark},
                                      {Cone(Vec3(0, 70, 0), Vec3(0, 200, 0), 60, 14), &leaves},
                                      {Cone(Vec3(0, 150, 0), Vec3(0, 260, 0), 42, 14), &leaves}});
}

}  // namespace

// A name here has to match the last part of the name its builder gives to bake.
const std::vector<EditorTileKind>& EditorTileKinds() {
  static const std::vector<EditorTileKind> kinds = {
      {"slab", "FLOORS", slab},   {"checker", "FLOORS", checkerSlab}, {"lawn", "FLOORS", lawn},
      {"wall", "WALLS", wall},    {"corner", "WALLS", corner},        {"column", "WALLS", column},
      {"ramp", "STAIRS", ramp},   {"stairs", "STAIRS", stairs},
      {"crate", "PROPS", crate},  {"barrel", "PROPS", barrel},        {"tree", "PROPS", tree},
  };
  return kinds;
}

// The editor's cursor before a tile is chosen: a round of crust with cheese and a few toppings.
EditorModel BuildPizza() {
  static const Material crust = Wood(0xC88A44);
  // The noise is read at y = 0 whatever the height, so a spot on top carries on straight down the
  // rim.
  static const Material topping = Material{[](const Vec3& p, const Vec3&) {
                                            const float spot = ValueNoise3(p.x / 9, 0, p.z / 9, 71);
                                            return spot > 0.72f ? FromHex(0xA8281E) : FromHex(0xF2C850);
                                          },
                                          0.3f, false};
  // The topping's radius is 4 less than the crust's, which leaves a bare edge.
  return bake("models\\pizza", {{Tube(Vec3(0, 0, 0), Vec3(0, 6, 0), 40, 40, 24), &crust},
                               {Tube(Vec3(0, 6, 0), Vec3(0, 8, 0), 36, 36, 24), &topping}});
}

}  // namespace contentgen
