// The water's simulation as a level script drives it: "init" and its bounds, the surface built
// around the camera with its seams, maps and strips, foam, ripples, the queries and the
// console word "savebump". No device is needed for any of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "../core/SceneTestUtil.h"
#include "core/CConsole.h"
#include "core/ConsoleCommand.h"
#include "effects/COceanFFTChoppy.h"
#include "effects/CWaterRipples.h"
#include "effects/qorWater.h"
#include "platform/crt/Rand.h"
#include "script/CScriptSystem.h"

namespace {

// Each test starts with a fresh scene on the empty level "sea" and a raw pointer to that level's
// water, which is valid only while the scene lives. Tests set the water up through Init or a
// script, step it with the scene's Update and BuildSurface, then read its arrays back.
class WaterSimulation : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    MakeScene();
    ASSERT_TRUE(scene->LoadEmptyLevel("sea"));
    ASSERT_TRUE(scene->SwitchLevel("sea"));
    water = scene->GetLevelWater();
    water->SetRenderable(true);
    // The camera place matters: the mesh is laid around it, and the ripple test's vertex numbers
    // are worked out from x 1234 and z -777.
    scene->LookAt(Vec3(1234, 300, -777), Vec3(1234, 0, 0), 0);
  }

  // Seeding before each start makes the random sea the same on every run. An "init" sent through
  // Lua does not pass here and is not seeded.
  void Init(const WaterParams& params) {
    crt::srand(1);
    water->Init(scene.get(), params);
  }
  void Lua(const std::string& text) { scene->GetConsole()->Execute(text.c_str(), true, scene.get()); }
  float Global(const char* name) { return scene->GetScriptSystem()->GetGlobalNumber(name); }
  // rfind with position 0 can match only at the start of the line, so this counts prefixes. The
  // count covers the log so far, which is why the bounds test compares it before and after.
  long LogLinesStarting(const std::string& start) {
    std::vector<std::string> log = Log();
    return std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
  }

  qorWater* water = nullptr;
};

// An 8 x 8 grid with waves of no height. Index 9 is then row 1, column 1, an inner vertex, and
// whatever moves in a test comes from foam or ripples.
WaterParams calm() {
  WaterParams params;
  params.log2Size = 3;
  params.amplitude = 0.0f;
  return params;
}

TEST_F(WaterSimulation, InitWithoutArgumentsBuildsA32GridOf600UnitCellsInOneStrip) {
  EXPECT_EQ(water->GetHeight(Vec3(100, 0, 200)), 0.0f) << "no ocean yet";
  EXPECT_EQ(water->GetCell(100, 200).column, 0);
  Init(WaterParams{});
  EXPECT_EQ(water->GetSize(), 32);
  EXPECT_EQ(water->GetCellSize(), 600.0f);
  EXPECT_EQ(water->GetPositions().size(), 32u * 32u);
  EXPECT_EQ(Count("STRIPERRESULT: 1 "), 1);
  ASSERT_EQ(water->GetStrips().size(), 1u);
  const WaterStrip& strip = water->GetStrips()[0];
  // A strip of N triangles takes N + 2 indices. As separate triangles the grid would need 31 * 31
  // cells * 2 triangles * 3 indices = 5766.
  EXPECT_EQ(LogLinesStarting("indexcount: " + std::to_string(strip.primitiveCount + 2) + " (unstipped 5766)"), 1);
  EXPECT_EQ(strip.firstVertex, 0u);
  EXPECT_EQ(strip.vertexCount, 1024u);
  EXPECT_EQ(strip.startIndex, 0u);

  // Every cell's two triangles are in the strip, each facing the way the culling keeps.
  using Triangle = std::array<uint16_t, 3>;
  // Turns the triangle until its smallest index leads, without changing its winding: {33, 32, 1}
  // becomes {1, 33, 32}. The same corners wound the other way, {1, 32, 33}, stay different, so a
  // triangle facing the wrong way fails the comparison.
  auto canonical = [](Triangle t) {
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
  };
  std::set<Triangle> expected, drawn;
  for (int row = 0; row + 1 < 32; ++row)
    for (int column = 0; column + 1 < 32; ++column) {
      // The cell's first corner; + 1 is the next column and + 32 the next row. For cell 0 the
      // triangles are {0, 1, 32} and {1, 33, 32}, which share the edge from 1 to 32.
      auto e = static_cast<uint16_t>(row * 32 + column);
      expected.insert(canonical({e, uint16_t(e + 1), uint16_t(e + 32)}));
      expected.insert(canonical({uint16_t(e + 1), uint16_t(e + 33), uint16_t(e + 32)}));
    }
  const std::vector<uint16_t>& indices = water->GetIndices();
  for (uint32_t k = 0; k < strip.primitiveCount; ++k) {
    Triangle t = {indices[k], indices[k + 1], indices[k + 2]};
    // Triangles with a repeated index have no area and only link parts of the strip. They still
    // advance k, because the alternating winding counts them too.
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
    if (k & 1) std::swap(t[0], t[1]);  // a strip turns every other triangle
    drawn.insert(canonical(t));
  }
  EXPECT_EQ(drawn, expected);
}

TEST_F(WaterSimulation, SizesTheGridCannotTakeAndNonNumbersGiveACalmFiniteSea) {
  // Each row pairs the bad value with the grid that must come out. Sizes are held between 4 and
  // 256, and size times cell stays 19200: 4 * 4800, 32 * 600, 256 * 75. A bad world scale gives
  // the default cell of 600.
  const struct {
    const char* name;
    WaterParams params;
    int32_t size;
    float cell;
  } kCases[] = {
      {"log2 1", [] { WaterParams p; p.log2Size = 1; return p; }(), 4, 4800},
      {"log2 -3", [] { WaterParams p; p.log2Size = -3; return p; }(), 4, 4800},
      {"log2 9", [] { WaterParams p; p.log2Size = 9; return p; }(), 256, 75},
      {"world 0", [] { WaterParams p; p.worldScale = 0; return p; }(), 32, 600},
      {"world -5", [] { WaterParams p; p.worldScale = -5; return p; }(), 32, 600},
      {"world NaN", [] { WaterParams p; p.worldScale = NAN; return p; }(), 32, 600},
      {"patch 0", [] { WaterParams p; p.patchX = 0; p.patchZ = -1; return p; }(), 32, 600},
      {"amplitude NaN", [] { WaterParams p; p.amplitude = NAN; return p; }(), 32, 600},
      {"choppiness inf", [] { WaterParams p; p.choppiness = INFINITY; return p; }(), 32, 600},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    long before = LogLinesStarting("Water: ");
    Init(c.params);
    EXPECT_GT(LogLinesStarting("Water: "), before);
    EXPECT_EQ(water->GetSize(), c.size);
    EXPECT_EQ(water->GetCellSize(), c.cell);
    scene->Update(scene.get());
    water->BuildSurface(scene.get(), 6.0f, true);
    // One NaN or infinite coordinate makes the whole sum non-finite, so one check covers all
    // three.
    for (const Vec3& p : water->GetPositions()) ASSERT_TRUE(std::isfinite(p.x + p.y + p.z));
  }
  // No wind raises no wave at all.
  WaterParams still;
  still.windX = still.windZ = 0;
  Init(still);
  scene->Update(scene.get());
  water->BuildSurface(scene.get(), 6.0f, false);
  for (const Vec3& p : water->GetPositions()) ASSERT_EQ(p.y, 0.0f);
}

TEST_F(WaterSimulation, TheMeshFollowsTheCameraInWholeCellsAndItsCopiesJoin) {
  Init(WaterParams{});
  water->BuildSurface(scene.get(), 6.0f, false);
  const int n = 32;
  // 32 vertices span 31 cells, so the mesh is 18600 wide.
  const float cell = 600, width = (n - 1) * cell;
  const std::vector<Vec3>& p = water->GetPositions();
  // The last column and row must lie exactly one width from the first, and the last column must
  // repeat the first one's heights. Exact equality matters, since any difference would open a
  // crack between neighbouring copies.
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(p[i * n + n - 1].x, p[i * n].x + width);
    EXPECT_EQ(p[i * n + n - 1].y, p[i * n].y);
    EXPECT_EQ(p[(n - 1) * n + i].z, p[i].z + width);
  }
  // The same waves at the same world places after the camera moved by whole cells.
  scene->LookAt(Vec3(1234, 300, 777), Vec3(1234, 0, 1000), 0);
  water->BuildSurface(scene.get(), 6.0f, false);
  const float x = p[5 * n + 7].x, y = p[5 * n + 7].y, z = p[5 * n + 7].z;
  // Both camera places have positive z on purpose. The mesh origin is cut with fmod, which rounds
  // toward zero, so going from -777 to 1023 would shift it by two cells (-10200 to -9000) instead
  // of three.
  scene->LookAt(Vec3(1234 + 2 * cell, 300, 777 + 3 * cell), Vec3(1234 + 2 * cell, 0, 1000 + 3 * cell), 0);
  water->BuildSurface(scene.get(), 6.0f, false);
  // The mesh moved two cells in x and three in z, so the world place that was row 5, column 7 is
  // now row 2, column 5. Its height must match exactly; x and z may differ by float rounding.
  const Vec3& moved = water->GetPositions()[2 * n + 5];
  EXPECT_NEAR(moved.x, x, 1e-2);
  EXPECT_EQ(moved.y, y);
  EXPECT_NEAR(moved.z, z, 1e-2);
  for (const Vec3& normal : water->GetNormals()) ASSERT_NEAR(normal.Length(), 1.0f, 1e-5);
  EXPECT_EQ(water->GetNormals()[0].y, 1.0f);
  EXPECT_LT(water->GetNormals()[5 * n + 7].y, 1.0f) << "waves tilt the inner normals";
}

TEST_F(WaterSimulation, HeightsAndCellsAnswerForTheDrawnVerticesAndWrapOverTheGrid) {
  WaterParams params;
  params.log2Size = 4;
  params.choppiness = 0;  // every vertex then keeps a cell of its own
  params.cellMap = true;
  Init(params);
  water->BuildSurface(scene.get(), 6.0f, false);
  const int n = 16;
  const float cell = water->GetCellSize(), period = n * cell;
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      const Vec3& p = water->GetPositions()[row * n + column];
      ASSERT_EQ(water->GetHeight(p), p.y) << row << "," << column;
      WaterCell found = water->GetCell(p.x, p.z);
      ASSERT_EQ(found.column, column);
      ASSERT_EQ(found.row, row);
    }
  // Truncation puts (-G, G) into one cell, so the grid repeats from 0 up and from -G down.
  for (float x : {0.0f, 1.5f * cell, 7 * cell + 3, 30 * cell}) {
    for (float z : {0.0f, 2.5f * cell, 20 * cell - 1}) {
      EXPECT_EQ(water->GetHeight(Vec3(x, 0, z)), water->GetHeight(Vec3(x + period, 0, z))) << x << "," << z;
      EXPECT_EQ(water->GetHeight(Vec3(x, 0, z)), water->GetHeight(Vec3(x, 0, z + 3 * period))) << x << "," << z;
      // The negative side is checked from -cell down, because the cell around 0 is twice as wide
      // as the others and a shift across it would not land on the matching cell.
      EXPECT_EQ(water->GetHeight(Vec3(-x - cell, 0, -z - cell)), water->GetHeight(Vec3(-x - cell - period, 0, -z - cell)));
      EXPECT_EQ(water->GetCell(-x - cell, z).row, water->GetCell(-x - cell - 2 * period, z).row);
    }
  }
  EXPECT_EQ(water->GetHeight(Vec3(1e30f, 0, -1e30f)), water->GetHeight(Vec3(1e30f, 0, -1e30f))) << "far is finite";

  // A new "init" answers for its own cells at once, before the first frame rebuilds them.
  params.worldScale = 150;
  // No BuildSurface follows, so both the positions and the lookup behind GetHeight must already be
  // filled by the start itself.
  Init(params);
  for (const Vec3& p : water->GetPositions()) ASSERT_EQ(water->GetHeight(p), p.y);
}

TEST_F(WaterSimulation, EveryCellAnswersTheSurfaceOfThisFrameWhereverTheDisplacementLeftIt) {
  // The choppy sea leaves cells that no displaced vertex falls into, and folds put several
  // into one: the last one in answers, and an empty cell the vertex laid over it.
  WaterParams params;
  params.cellMap = true;
  Init(params);
  const int n = 32;
  const float cell = water->GetCellSize();
  const Vec3 camera = scene->GetCameraPosition();
  // The undisplaced mesh origin, which falls on a whole cell: for x 1234 and cell 600, fmod gives
  // 34 and the origin is 1234 - (9600 + 34) = -8400, or -14 cells.
  const float x0 = camera.x - (n * cell / 2 + std::fmod(camera.x, cell));
  const float z0 = camera.z - (std::fmod(camera.z, cell) + n * cell / 2);
  // The lookup rule worked out independently: truncate to a cell, then wrap with a mask. The mask
  // needs a power of two and also wraps negatives: cell -17 & 31 is 15.
  auto cellOf = [&](float x, float z) {
    return (static_cast<int>(std::trunc(z / cell)) & (n - 1)) * n + (static_cast<int>(std::trunc(x / cell)) & (n - 1));
  };
  for (int frame = 0; frame < 4; ++frame) {
    scene->Update(scene.get());
    water->BuildSurface(scene.get(), 6.0f, false);
    std::vector<int> vertexOf(n * n, -1);
    const std::vector<Vec3>& p = water->GetPositions();
    // Vertices go in by rising number, so where several share a cell the last one stays.
    for (int v = 0; v < n * n; ++v) vertexOf[cellOf(p[v].x, p[v].z)] = v;
    // Must be counted before the next loop, which fills the gaps. The undisplaced mesh has one
    // vertex for each cell, so no -1 remains after it.
    int empty = static_cast<int>(std::count(vertexOf.begin(), vertexOf.end(), -1));
    for (int row = 0; row < n; ++row)
      for (int column = 0; column < n; ++column) {
        int laidOver = cellOf(x0 + column * cell, z0 + row * cell);  // its place before the displacement
        if (vertexOf[laidOver] < 0) vertexOf[laidOver] = row * n + column;
      }
    ASSERT_GT(empty, 0) << "the case needs cells left empty";
    for (int row = 0; row < n; ++row)
      for (int column = 0; column < n; ++column) {
        // Asking at the middle of a cell keeps rounding at its edges out of the result.
        const float x = (column + 0.5f) * cell, z = (row + 0.5f) * cell;
        int v = vertexOf[cellOf(x, z)];
        ASSERT_EQ(water->GetHeight(Vec3(x, 0, z)), p[v].y) << frame << ": " << column << "," << row;
        WaterCell found = water->GetCell(x, z);
        ASSERT_EQ(found.row * n + found.column, v) << frame << ": " << column << "," << row;
      }
  }
}

TEST_F(WaterSimulation, FoamTimersCountDownAndFoldsStartEventsThatTheScriptTakes) {
  // Without displacement nothing folds: the timers only count down.
  Init(calm());
  for (int frame = 1; frame <= 6; ++frame) scene->Update(scene.get());
  const float dt = scene->GetDT();
  const std::vector<float>& timers = water->GetFoamTimers();
  EXPECT_NEAR(timers[2 * 8 + 3], -6 * dt, 1e-5);
  EXPECT_EQ(timers[7 * 8 + 3], 0.0f) << "the last row has no neighbour below";
  water->SetUpdatable(false);
  water->SetRenderable(false);
  EXPECT_FALSE(water->Update(scene.get()));
  EXPECT_NEAR(timers[2 * 8 + 3], -6 * dt, 1e-5);
  water->SetRenderable(true);

  // Strong choppiness overturns crests; each event is the size of its fold.
  WaterParams rough;
  rough.log2Size = 4;
  rough.amplitude = 2.0f;
  rough.choppiness = -400.0f;
  Init(rough);
  for (int frame = 0; frame < 5; ++frame) scene->Update(scene.get());
  // A copy, since the next update changes the timers in place and the check needs the values from
  // before it.
  std::vector<float> before = water->GetFoamTimers();
  scene->Update(scene.get());
  const int n = 16;
  const float cell = water->GetCellSize();
  const auto* dx = water->GetOcean()->GetDisplacementX();
  const auto* dz = water->GetOcean()->GetDisplacementZ();
  int events = 0;
  for (int i = 0; i + 1 < n; ++i)
    for (int j = 0; j + 1 < n; ++j) {
      float earlier = before[i * n + j], timer = water->GetFoamTimers()[i * n + j];
      // A positive timer is a waiting event whose value is the fold's size. It neither counts down
      // nor takes a newer fold until the surface has handed it over.
      if (earlier > 0) {
        EXPECT_EQ(timer, earlier) << "an event waits for the surface";
        continue;
      }
      float x = dx[i * n + j].real() + j * cell, xNext = dx[i * n + j + 1].real() + (j + 1) * cell;
      float z = dz[i * n + j].real() + i * cell, zNext = dz[(i + 1) * n + j].real() + (i + 1) * cell;
      // A fold is where a displaced vertex has passed its neighbour. Rows are tested first and
      // columns only if they did not fold: z 1250 against zNext 1210 gives 40, whatever x does.
      float fold = z > zNext ? z - zNext : (xNext < x ? x - xNext : 0.0f);
      // A fold starts an event only once the timer has run below -0.2, so a cell that has just had
      // one must wait. Otherwise the timer simply loses dt.
      if (earlier - dt >= -0.2f || fold == 0.0f) {
        EXPECT_FLOAT_EQ(timer, earlier - dt) << i << "," << j;
        continue;
      }
      ++events;
      EXPECT_FLOAT_EQ(timer, fold) << i << "," << j;
    }
  ASSERT_GT(events, 0);
  // Counted again over the whole grid, because events begun in earlier updates are still waiting
  // and will be handed on too.
  events = static_cast<int>(std::count_if(water->GetFoamTimers().begin(), water->GetFoamTimers().end(),
                                          [](float timer) { return timer > 0; }));

  // The surface hands each event on until the script says it took it.
  Lua("calls = 0 answer = 0 function SpawnFoamBubbles(x, y, z, size) calls = calls + 1 lastSize = size return answer end");
  water->BuildSurface(scene.get(), 6.0f, false);
  EXPECT_EQ(Global("calls"), events);
  EXPECT_GT(Global("lastSize"), 0.0f);
  water->BuildSurface(scene.get(), 6.0f, false);
  EXPECT_EQ(Global("calls"), 2 * events) << "a script answering 0 is asked again";
  Lua("answer = 1");
  water->BuildSurface(scene.get(), 6.0f, false);
  water->BuildSurface(scene.get(), 6.0f, false);
  // The first build after the answer became 1 makes the third round of calls and clears the
  // events, so the second build adds none.
  EXPECT_EQ(Global("calls"), 3 * events);
  for (float timer : water->GetFoamTimers()) EXPECT_LE(timer, 0.0f);
}

TEST_F(WaterSimulation, FoamGathersOnSteepWaterAndShowsAFrameLaterAsVertexAlpha) {
  Init(calm());
  Lua("FOAM_NORMALY = 2 FOAM_WHIP = 10 FOAM_FADEOUT = 4");
  const float dt = scene->GetDT();
  std::vector<WaterVertex> vertices(64);
  water->BuildSurface(scene.get(), 6.0f, false);
  // Foam grows by dt * (FOAM_NORMALY - normal y) * FOAM_WHIP. A threshold of 2 lies above any unit
  // normal's y, so even flat water gathers foam here.
  EXPECT_NEAR(water->GetFoamAmounts()[9], dt * (2 - 1) * 10, 1e-5);  // flat water: normal y = 1
  water->FillVertices(vertices.data(), scene->GetCameraPosition(), 1.0f);
  EXPECT_EQ(vertices[9].diffuse, 0x00FFFFFFu) << "the vertex shows the amount from before the frame";
  for (int frame = 0; frame < 4; ++frame) water->BuildSurface(scene.get(), 6.0f, false);
  EXPECT_EQ(water->GetFoamAmounts()[9], 1.0f);
  water->FillVertices(vertices.data(), scene->GetCameraPosition(), 1.0f);
  EXPECT_EQ(vertices[9].diffuse, 0xFFFFFFFFu);
  // With the threshold at 0 flat water no longer counts as steep, so foam fades by FOAM_FADEOUT *
  // dt a build and stops at 0, just as it stopped at 1 while growing.
  Lua("FOAM_NORMALY = 0");
  water->BuildSurface(scene.get(), 6.0f, false);
  EXPECT_NEAR(water->GetFoamAmounts()[9], 1 - 4 * dt, 1e-5);
  for (int frame = 0; frame < 10; ++frame) water->BuildSurface(scene.get(), 6.0f, false);
  EXPECT_EQ(water->GetFoamAmounts()[9], 0.0f);
}

TEST(WaterRipples, ADropPushesItsNeighboursAndTheBorderStays) {
  CWaterRipples ripples(6, 0.01f);
  ripples.Drop(2, 2);
  // A drop's height grows with the grid, at a fifth of its size: 1.2 for 6, 6.4 for 32 and 12.8
  // for 64. The later tests use the same rule.
  EXPECT_FLOAT_EQ(ripples.GetHeight(2, 2), 1.2f);
  ripples.Step();
  // By hand: the cell pulls on its eight neighbours and is pulled back by the three of them
  // that also lie in the inner square; diagonals weigh 0.70710677.
  const float h = 1.2f, d = 0.70710677f;
  // The centre's factor is 4 + 4d from its own eight neighbours plus 2 + d from the three that
  // pull back, hence 6 + 5d. Those three also receive their share twice; the rest get it once.
  const struct {
    uint32_t column, row;
    float force;
  } kCells[] = {
      {2, 2, -(6 + 5 * d) * h}, {3, 2, 2 * h}, {2, 3, 2 * h}, {3, 3, 2 * d * h},
      {1, 2, h},                {2, 1, h},     {1, 1, d * h}, {1, 3, d * h},
  };
  for (const auto& cell : kCells) {
    float start = cell.column == 2 && cell.row == 2 ? h : 0.0f;
    // The force is applied over 0.01 and the result damped by 0.99. Cell (3, 2) gets 2 * 1.2 *
    // 0.01 * 0.99 = 0.02376, and the centre falls from 1.2 to about 1.0747.
    EXPECT_NEAR(ripples.GetHeight(cell.column, cell.row), (start + cell.force * 0.01f) * 0.99f, 1e-6)
        << cell.column << "," << cell.row;
  }
  EXPECT_EQ(ripples.GetHeight(0, 2), 0.0f);
}

TEST(WaterRipples, RingsSpreadOutwardAndFade) {
  CWaterRipples ripples(32, 0.01f);
  ripples.Drop(16, 16);
  // Squares keep crests and troughs from cancelling, so the sum falls only when the waves really
  // fade.
  auto energy = [&] {
    double sum = 0;
    for (uint32_t r = 0; r < 32; ++r)
      for (uint32_t c = 0; c < 32; ++c) sum += ripples.GetHeight(c, r) * ripples.GetHeight(c, r);
    return sum;
  };
  double start = energy();
  for (int step = 0; step < 300; ++step) ripples.Step();
  EXPECT_NE(ripples.GetHeight(16, 6), 0.0f) << "ten cells out";
  EXPECT_LT(std::fabs(ripples.GetHeight(16, 16)), 6.4f * 0.1f);
  EXPECT_LT(energy(), start * 0.1);
  for (int step = 0; step < 3000; ++step) ripples.Step();
  EXPECT_LT(energy(), start * 1e-6);
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(ripples.GetHeight(i, 0) + ripples.GetHeight(31, i), 0.0f);
}

TEST_F(WaterSimulation, ScriptsDropRipplesOnCellsInsideTheBorderAndTheSurfaceRaisesThem) {
  Lua("Water('drop', 3, 3)");  // no ripples: nothing
  Lua("Water('init', 6, -40, 0, 30, 10, 100, 100, 300, 300, 0, 1)");
  CWaterRipples* ripples = water->GetRipples();
  ASSERT_NE(ripples, nullptr);
  EXPECT_NE(ripples->GetHeight(62, 62), 0.0f) << "a sea with ripples starts with its corner raised";
  EXPECT_EQ(ripples->GetHeight(40, 10), 0.0f);
  // Places outside are moved to the nearest inner cell, 1 to 62 on this grid, so 0 becomes 1 and
  // 1000 becomes 62. The border itself is never raised.
  Lua("Water('drop', 0, 1000)");
  EXPECT_FLOAT_EQ(ripples->GetHeight(1, 62), 12.8f);
  // Fractions are cut off and the range applied: -7.9 ends at 1 and 5.9 at 5.
  Lua("Water('drop', -7.9, 5.9)");
  EXPECT_FLOAT_EQ(ripples->GetHeight(1, 5), 12.8f);
  // Flat water carries the ripples at four times their height: the camera at x 1234, z -777
  // puts texel (column 1, row 5) under vertex (column 61, row 7) of 300-unit cells.
  water->BuildSurface(scene.get(), 6.0f, true);
  // The numbers fit the camera's cell plus the vertex's, wrapped at 64: 1234 / 300 gives 4, and 4
  // + 61 = 65 wraps to 1; -777 / 300 gives -2, and -2 + 7 = 5.
  EXPECT_FLOAT_EQ(water->GetPositions()[7 * 64 + 61].y, 4 * 12.8f);
  water->BuildSurface(scene.get(), 6.0f, false);
  EXPECT_EQ(water->GetPositions()[7 * 64 + 61].y, 0.0f);
}

TEST_F(WaterSimulation, SaveBumpWritesThirtyOneFramesOfTheFieldInGrey) {
  std::filesystem::create_directories("bumpmap");
  Lua("savebump 30 1 -80");  // four numbers are one too few
  EXPECT_TRUE(std::filesystem::is_empty("bumpmap"));
  // The same seed is set again before the ocean below is built, so both draw the same random
  // numbers and can be compared byte by byte.
  crt::srand(5);
  Lua("savebump 30 1 -80 0.05");
  for (int frame = 0; frame < 31; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "bumpmap/bumpmap%02d.tga", frame);
    ASSERT_TRUE(std::filesystem::exists(name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists("bumpmap/bumpmap31.tga"));
  // The same ocean by hand: 128 x 128, no choppiness, the wind along x.
  crt::srand(5);
  COceanFFTChoppy ocean(0.0f, 7, 7, 0.0008f, 30.0f, 0.0f, 100.0f, 100.0f);
  float t = 0;
  // Time is summed step by step rather than multiplied, so the rounding at frame 30 is that of a
  // running clock. Update takes the absolute time, which lets the frames between be skipped.
  for (int frame = 0; frame <= 30; ++frame, t += 0.05f) {
    if (frame != 0 && frame != 30) continue;
    ocean.Update(t);
    char name[32];
    std::snprintf(name, sizeof name, "bumpmap/bumpmap%02d.tga", frame);
    std::string file = ReadFile(name);
    // An 18-byte TGA header and three bytes a pixel make 49170. Width and height are stored low
    // byte first at 12 and 14, and the bit depth is at 16.
    ASSERT_EQ(file.size(), 18u + 128 * 128 * 3);
    EXPECT_EQ(uint8_t(file[12]) | uint8_t(file[13]) << 8, 128);
    EXPECT_EQ(uint8_t(file[14]) | uint8_t(file[15]) << 8, 128);
    EXPECT_EQ(file[16], 24);
    int grey = 0;
    for (int i = 0; i < 128 * 128; ++i) {
      // Subtracting the minimum of -80 makes height 0 grey 80. Values outside a byte wrap instead
      // of stopping at the ends: height 200 gives 280 & 0xFF = 24, and -100 gives 236.
      auto expected = static_cast<uint8_t>(static_cast<int>(ocean.GetHeights()[i].real() + 80.0f) & 0xFF);
      ASSERT_EQ(uint8_t(file[18 + 3 * i]), expected) << frame << ":" << i;
      ASSERT_EQ(file[18 + 3 * i], file[18 + 3 * i + 2]);
      grey += expected != 80;
    }
    EXPECT_GT(grey, 1000) << "waves, not a flat picture";
  }
  // The usage line must come from "help" alone, so neither the short command nor the complete one
  // may have printed it.
  EXPECT_EQ(Count("savebump [wind] [scale] [min] [timestep] - saving bump map"), 0);
  Lua("help");
  EXPECT_EQ(Count("savebump [wind] [scale] [min] [timestep] - saving bump map"), 1);
}

}  // namespace
