// Boxes over the grid's cells: the rounding, which cells a box covers and where it snaps to.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/GridFrame.h"

namespace {

// 10 x 10 cells of 100 at the origin.
GridFrame tenByTen(Vec3 origin = Vec3()) { return GridFrame{origin, 100.0f, 10, 10}; }

TEST(GridFrame, RoundingCountsAFractionAboveItsThreshold) {
  const struct {
    double v, round01, roundHalf;
  } cases[] = {{2.0, 2, 2}, {2.05, 2, 2}, {2.11, 3, 2}, {2.5, 3, 2}, {2.51, 3, 3}, {0.05, 0, 0}, {-0.7, -0.0, -0.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Round01(c.v), c.round01) << c.v;
    EXPECT_EQ(RoundHalf(c.v), c.roundHalf) << c.v;
  }
}

TEST(GridFrame, ABoxSnapsJustPastTheNearestCellLineAndInsideTheGrid) {
  const struct {
    float minX, width, snappedX;
  } cases[] = {
      {130, 200, 100.0001f},   // nearest line below
      {160, 200, 200.0001f},   // nearest line above
      {930, 200, 800.0001f},   // moved back inside the ten columns
      {-75, 100, 0.0001f},     // left of the grid: onto its first column
      {860, 100, 900.0001f},   // the last column
      {850, 100, 800.0001f},   // half way rounds down
  };
  for (const auto& c : cases) {
    Vec3 position(c.minX + c.width / 2, 7, 40), min(c.minX, 0, 0), max(c.minX + c.width, 50, 100);
    tenByTen().SnapBoxToGrid(position, min, max);
    EXPECT_NEAR(min.x, c.snappedX, 1e-3f) << c.minX;
    EXPECT_NEAR(max.x - min.x, c.width, 1e-3f);
    EXPECT_NEAR(position.x - min.x, c.width / 2, 1e-3f);
    EXPECT_NEAR(min.z, 0.0001f, 1e-4f);
    EXPECT_EQ(position.y, 7);
  }
  // Off the origin the lines move with it.
  Vec3 position, min(-730, 0, 1030), max(-630, 10, 1130);
  tenByTen(Vec3(-800, 0, 1000)).SnapBoxToGrid(position, min, max);
  EXPECT_NEAR(min.x, -700.0f, 1e-3f);
  EXPECT_NEAR(min.z, 1000.0f, 1e-3f);
}

TEST(GridFrame, ABoxCoversTheCellsFromItsCornerAsFarAsItReaches) {
  const struct {
    Vec3 min, max;
    CellRange cells;
  } cases[] = {
      {Vec3(100.0001f, 0, 0.0001f), Vec3(300.0001f, 0, 100.0001f), {1, 3, 0, 1}},
      {Vec3(100, 0, 200), Vec3(115, 0, 215), {1, 2, 2, 3}},   // a sliver still takes its cell
      {Vec3(850, 0, 850), Vec3(1150, 0, 950), {8, 11, 8, 9}},  // past the edge: one cell beyond stays
      {Vec3(-1e30f, 0, -1e30f), Vec3(1e30f, 0, 1e30f), {-1, 11, -1, 11}},
      {Vec3(5000, 0, 5000), Vec3(5100, 0, 5100), {-1, 0, -1, 0}},  // wholly off: one cell off stands for it
  };
  for (const auto& c : cases) {
    const CellRange cells = tenByTen().CollectCells(c.min, c.max);
    EXPECT_EQ(cells.c0, c.cells.c0);
    EXPECT_EQ(cells.c1, c.cells.c1);
    EXPECT_EQ(cells.r0, c.cells.r0);
    EXPECT_EQ(cells.r1, c.cells.r1);
  }
  // Less than a tenth of a cell wide takes none.
  EXPECT_TRUE(tenByTen().CollectCells(Vec3(100, 0, 200), Vec3(105, 0, 205)).Empty());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(tenByTen().CollectCells(Vec3(nan, 0, 0), Vec3(100, 0, 100)).Empty());
}

TEST(GridFrame, TheCameraMayGoTwoThousandBeyondTheGrid) {
  const GridFrame frame = tenByTen();
  EXPECT_TRUE(frame.IsOverGrid(Vec3(-1999, 0, 500)));
  EXPECT_FALSE(frame.IsOverGrid(Vec3(-2000, 0, 500)));
  EXPECT_TRUE(frame.IsOverGrid(Vec3(2999, 0, 2999)));
  EXPECT_FALSE(frame.IsOverGrid(Vec3(500, 0, 3000)));
  int32_t column = -5, row = -5;
  EXPECT_TRUE(frame.CellAt(Vec3(250, 0, 999), column, row));
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 9);
  EXPECT_FALSE(frame.CellAt(Vec3(-1, 0, 50), column, row));
  EXPECT_FALSE(frame.CellAt(Vec3(50, 0, 1000), column, row));
}

}  // namespace
