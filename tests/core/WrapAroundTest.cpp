// Keeping a point within half a side of the camera by whole sides, however far it has drifted.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "core/WrapAround.h"

namespace {

TEST(WrapAround, BringsAnyFiniteOffsetBackWithinHalfASideByWholeSides) {
  constexpr float kHalf = 300.0f;  // a side of 600
  const struct {
    float point, centre, expected;
  } cases[] = {
      {1120, 1000, 1120},  // inside: untouched
      {1300, 1000, 1300},  // on the edge: untouched
      {700, 1000, 700},
      {1360, 1000, 760},  // just past either edge: one side
      {640, 1000, 1240},
      {1600, 1000, 1000},  // exact multiples land on the centre
      {400, 1000, 1000},
      {2200, 1000, 1000},
      {-800, 1000, 1000},
      {1720, 1000, 1120},  // 1.2 sides
      {280, 1000, 880},    // -1.2 sides
      {40, 1000, 1240},    // -1.6 sides
      {-860, 1000, 940},   // -3.1 sides
      {5440, 1000, 1240},  // 7.4 sides
      {-149180, 1000, 820},  // -250.3 sides
      {0x1p100f, 0, -224},   // 2^100 is 224 short of a whole number of sides
      {-0x1p100f, 0, 224},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(WrapAround(c.point, c.centre, kHalf), c.expected) << c.point << " about " << c.centre;
  EXPECT_FLOAT_EQ(WrapAround(0x1p70f, 0, 2500), -1576);  // the flocks' square
}

TEST(WrapAround, OffsetsBeyondTheFloatRangeStillLandNearTheCentre) {
  const float wrapped = WrapAround(FLT_MAX, -FLT_MAX, 300);
  EXPECT_TRUE(std::isfinite(wrapped));
  EXPECT_LE(std::fabs(double(wrapped) + double(FLT_MAX)), 300.0);
}

TEST(WrapAround, APointThatIsNoNumberOrInfiniteIsLeftAsItIs) {
  EXPECT_TRUE(std::isnan(WrapAround(std::numeric_limits<float>::quiet_NaN(), 0, 300)));
  EXPECT_EQ(WrapAround(INFINITY, 0, 300), INFINITY);
}

}  // namespace
