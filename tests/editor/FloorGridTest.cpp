// The floor grid: its cells through the checked accessors, the triangles its tops and walls
// take, and what they look like on the device.
#include <gtest/gtest.h>

#include "EditorTestUtil.h"
#include "editor/CCheckedFloorGrid.h"

namespace {

TEST(FloorGrid, CellsOutsideTheCheckedGridReadAsTheBaseAndIgnoreWrites) {
  CCheckedFloorGrid grid(Vec3(10, 20, 30), 3, 2, 100, "top", "side");
  grid.SetWorldHeight(2, 1, 70);
  EXPECT_EQ(grid.GetHeight(2, 1), 50.0f);
  EXPECT_EQ(grid.GetWorldHeight(2, 1), 70.0f);
  grid.SetFlag(0, 0, 5);
  const struct {
    int32_t column, row;
  } outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT32_MIN, 1}};
  for (const auto& cell : outside) {
    grid.SetHeight(cell.column, cell.row, 999);
    grid.SetWorldHeight(cell.column, cell.row, 999);
    grid.SetFlag(cell.column, cell.row, 7);
    EXPECT_EQ(grid.GetHeight(cell.column, cell.row), 0.0f);
    EXPECT_EQ(grid.GetWorldHeight(cell.column, cell.row), 20.0f);
    EXPECT_EQ(grid.GetFlag(cell.column, cell.row), 0u);
  }
  uint32_t flags = 0;
  float heights = 0;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r) {
      flags += grid.GetFlag(c, r);
      heights += grid.GetHeight(c, r);
    }
  EXPECT_EQ(flags, 5u);
  EXPECT_EQ(heights, 50.0f);

  grid.Resize(4, 5);
  EXPECT_EQ(grid.GetColumns(), 4u);
  EXPECT_EQ(grid.GetRows(), 5u);
  EXPECT_EQ(grid.GetHeight(3, 4), 0.0f);
  EXPECT_EQ(grid.GetFlag(0, 0), 0u);
}

class FloorGridDrawing : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    WriteTexel("top", 0xFFFF0000);
    WriteTexel("side", 0xFF00FF00);
  }
  CFloorGrid* AddGrid(int columns, int rows, const char* top = "top", const char* side = "side") {
    EXPECT_TRUE(Run("AddGrid(0, 0, 0, " + std::to_string(columns) + ", " + std::to_string(rows) + ", 100, '" + top +
                    "', '" + side + "')"));
    CLevel* level = scene->GetLevel();
    return level->GetObjectAt(level->GetObjectCount() - 1)->AsFloorGrid();
  }
  int32_t Draw(CFloorGrid* grid, uint32_t passFlags = 3) {
    IDirect3DDevice8* device = scene->GetDevice();
    scene->SetPassFlags(passFlags);
    device->BeginScene();
    const int32_t drawn = grid->Render(device, scene.get());
    device->EndScene();
    return drawn;
  }
  // The grid alone on black, from the eye, with the culling of the level's objects: faces
  // wound clockwise are seen.
  std::vector<D3DCOLOR> Shoot(CFloorGrid* grid, const Vec3& eye, const Vec3& target) {
    IDirect3DDevice8* device = scene->GetDevice();
    scene->LookAt(eye, target, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    Draw(grid);
    return BackBuffer();
  }
  D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, const Vec3& world) const {
    const POINT p = PixelOf(world);
    EXPECT_TRUE(p.x >= 0 && p.x < kWidth && p.y >= 0 && p.y < kHeight) << "off screen";
    return pixels[static_cast<size_t>(std::clamp<LONG>(p.y, 0, kHeight - 1)) * kWidth +
                  static_cast<size_t>(std::clamp<LONG>(p.x, 0, kWidth - 1))];
  }
};

TEST_F(FloorGridDrawing, TopsAndWallsTakeTheTrianglesTheirHeightsCallFor) {
  const struct {
    int columns, rows;
    float heights[4];  // row by row
    int32_t triangles;
  } cases[] = {
      {1, 1, {100}, 2 + 8},       // a raised cell: its top and a wall down to the base on each side
      {1, 1, {0}, 2},             // a cell at the base: no walls
      {2, 1, {60, 60}, 4 + 12},   // equal neighbours: no wall between them
      {2, 1, {60, 90}, 4 + 14},   // unequal: one more
      {2, 2, {0, 0, 0, 0}, 8},
      {2, 2, {0, -50, 0, 0}, 8 + 8},  // a sunken cell has walls down to it too
  };
  for (const auto& c : cases) {
    CFloorGrid* grid = AddGrid(c.columns, c.rows);
    for (int r = 0; r < c.rows; ++r)
      for (int k = 0; k < c.columns; ++k) grid->SetHeight(k, r, c.heights[r * c.columns + k]);
    EXPECT_EQ(Draw(grid), c.triangles) << c.columns << "x" << c.rows << " " << c.heights[0];
  }
}

TEST_F(FloorGridDrawing, AGridWithoutItsTexturesOrCellsDrawsNothingOfThem) {
  CFloorGrid* noSide = AddGrid(1, 1, "top", "nowhere");
  noSide->SetAllHeights(100);
  EXPECT_EQ(Draw(noSide), 2);
  CFloorGrid* noTop = AddGrid(1, 1, "nowhere", "side");
  noTop->SetAllHeights(100);
  EXPECT_EQ(Draw(noTop), 8);
  CFloorGrid* empty = AddGrid(3, 3);
  empty->Resize(0, 0);
  EXPECT_EQ(Draw(empty), 0);
  // Without cells there are no walls either, whichever count is 0.
  for (const auto& [columns, rows] : {std::pair{3, 0}, std::pair{0, 3}}) {
    CCheckedFloorGrid line(Vec3(), columns, rows, 100, "top", "side");
    line.CreateDeviceObjects(scene->GetDevice(), scene.get());
    EXPECT_EQ(Draw(&line), 0) << columns << "x" << rows;
  }
  // A large grid takes more than one batch of the buffer.
  CFloorGrid* large = AddGrid(40, 40);
  EXPECT_EQ(Draw(large), 40 * 40 * 2);
}

TEST_F(FloorGridDrawing, UnderAProjectorItDrawsTheSameTrianglesWithTheStagesItFinds) {
  CFloorGrid* grid = AddGrid(2, 2);
  grid->SetHeight(1, 0, 100);
  IDirect3DDevice8* device = scene->GetDevice();
  IDirect3DTexture8* projected = nullptr;
  ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &projected), D3D_OK);
  device->SetTexture(0, projected);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  const int32_t normal = Draw(grid);
  device->SetTexture(0, projected);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  EXPECT_EQ(Draw(grid, 0), normal);
  IDirect3DBaseTexture8* bound = nullptr;
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, projected);
  if (bound) bound->Release();
  DWORD op = 0;
  device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_SELECTARG1));
  device->SetTexture(0, nullptr);
  projected->Release();
}

// A 2 x 2 grid whose cell (0, 0) stands 100 high: its top shows the top texture, and its walls
// towards -z and +x (the lower sides) the side texture, seen from in front of them.
TEST_F(FloorGridDrawing, TheTopsShowTheTopTextureAndTheWallsAtAHeightStepTheSideTexture) {
  CFloorGrid* grid = AddGrid(2, 2);
  grid->SetHeight(0, 0, 100);
  std::vector<D3DCOLOR> above = Shoot(grid, Vec3(100, 600, -200), Vec3(100, 0, 100));
  EXPECT_EQ(At(above, Vec3(50, 100, 50)) & 0xFFFFFF, 0xFF0000u);    // the raised top
  EXPECT_EQ(At(above, Vec3(150, 0, 150)) & 0xFFFFFF, 0xFF0000u);    // a top at the base
  EXPECT_EQ(At(above, Vec3(50, 50, 0)) & 0xFFFFFF, 0x00FF00u);      // the border wall facing -z
  std::vector<D3DCOLOR> front = Shoot(grid, Vec3(50, 50, -300), Vec3(50, 50, 0));
  EXPECT_EQ(At(front, Vec3(50, 50, 0)) & 0xFFFFFF, 0x00FF00u);
  std::vector<D3DCOLOR> side = Shoot(grid, Vec3(400, 50, 50), Vec3(100, 50, 50));
  EXPECT_EQ(At(side, Vec3(100, 50, 50)) & 0xFFFFFF, 0x00FF00u);     // the step between the two cells
  // From inside the raised cell the -z wall faces away, and nothing lies behind it.
  std::vector<D3DCOLOR> behind = Shoot(grid, Vec3(50, 50, 30), Vec3(50, 50, -100));
  EXPECT_EQ(At(behind, Vec3(50, 50, 0)) & 0xFFFFFF, 0u);
}

}  // namespace
