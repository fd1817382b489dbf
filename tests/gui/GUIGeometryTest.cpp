// Rectangles, the polygon clipper and the shapes, without a device.
#include <gtest/gtest.h>

#include <vector>

#include "GUITestUtil.h"
#include "gui/GUIDraw.h"
#include "gui/GUIRect.h"
#include "gui/GUIShape.h"

namespace {

// Checks the arithmetic under the GUI's drawing: rectangle containment and intersection, polygon
// clipping, and the outlines of shapes. The clipper works in place on a vertex array, taking the
// number of vertices and the room in the array and returning the new number, with 0 for nothing
// visible or no room. Shapes are made in two steps: a Build call fills the points, then
// BuildVertices turns them into drawable vertices.
TEST(GUIRectTest, ContainsIsHalfOpen) {
  const GUIRect rect{10, 20, 30, 40};
  struct Case {
    int px, py;
    bool inside;
  };
  // The rectangle covers x 10 to 39 and y 20 to 59, so 40 and 60 are the first coordinates
  // outside.
  for (const Case& c : {Case{10, 20, true}, Case{39, 59, true}, Case{40, 30, false}, Case{20, 60, false},
                        Case{9, 30, false}, Case{20, 19, false}}) {
    EXPECT_EQ(RectContains(rect, c.px, c.py), c.inside) << c.px << "," << c.py;
  }
}

TEST(GUIRectTest, IntersectionAndClipping) {
  GUIRect out{1, 2, 3, 4};
  // A failed intersection must leave the output as it was, so it starts with values that no result
  // here would give.
  EXPECT_FALSE(IntersectRectangles(out, {0, 0, 10, 10}, {10, 0, 10, 10}));  // touching edges
  EXPECT_EQ(out, (GUIRect{1, 2, 3, 4}));
  // The overlap runs from x 5 to 10 and from y 0 to 5.
  EXPECT_TRUE(IntersectRectangles(out, {0, 0, 10, 10}, {5, -5, 10, 10}));
  EXPECT_EQ(out, (GUIRect{5, 0, 5, 5}));

  GUIRect rect{0, 0, 100, 100};
  ClipRectTo(rect, nullptr);
  EXPECT_EQ(rect, (GUIRect{0, 0, 100, 100}));
  const GUIRect limit{50, 50, 100, 100};
  ClipRectTo(rect, &limit);
  EXPECT_EQ(rect, (GUIRect{50, 50, 50, 50}));
  GUIRect apart{0, 0, 10, 10};
  // Clipping to a rectangle that lies apart reports no failure; the non-positive width is the sign
  // that nothing is left.
  ClipRectTo(apart, &limit);
  EXPECT_LE(apart.width, 0);
}

// Corners run clockwise from the top left with texture coordinates from 0 to 1. The room must be
// at least 4, and more where clipping may add vertices, because the result is written back into
// the same array.
std::vector<GUIVertex> quad(float left, float top, float right, float bottom, size_t room) {
  std::vector<GUIVertex> vertices(room);
  vertices[0] = {left, top, 1, 1, 0xFFFFFFFF, 0, 0};
  vertices[1] = {right, top, 1, 1, 0xFFFFFFFF, 1, 0};
  vertices[2] = {right, bottom, 1, 1, 0xFFFFFFFF, 1, 1};
  vertices[3] = {left, bottom, 1, 1, 0xFFFFFFFF, 0, 1};
  return vertices;
}

TEST(GUIClipTest, OutsideOrOnlyTouchingGivesNothing) {
  const GUIRect clip{10, 10, 20, 20};
  struct Case {
    float left, top, right, bottom;
  };
  // The clip spans 10 to 30 both ways. The first quad lies apart; the others share only its right,
  // left and bottom edge.
  for (const Case& c : {Case{40, 40, 50, 50}, Case{30, 10, 40, 30}, Case{0, 10, 10, 30}, Case{10, 30, 30, 40}}) {
    std::vector<GUIVertex> vertices = quad(c.left, c.top, c.right, c.bottom, 8);
    EXPECT_EQ(ClipPolygonToRect(vertices.data(), 4, &clip, 8), 0) << c.left << "," << c.top;
  }
}

TEST(GUIClipTest, ACutEdgeInterpolatesTheTextureCoordinates) {
  const GUIRect clip{15, 0, 100, 100};
  std::vector<GUIVertex> vertices = quad(10, 10, 20, 20, 8);
  // Corner 0 is cut away by the clip, so its colour can survive only in the crossing on the top
  // edge. The cut at 15 is halfway from 10 to 20, hence u 0.5.
  vertices[0].colour = 0xFF112233;
  ASSERT_EQ(ClipPolygonToRect(vertices.data(), 4, &clip, 8), 4);
  float minU = 1.0f;
  for (int i = 0; i < 4; ++i) {
    EXPECT_GE(vertices[i].x, 15.0f);
    if (vertices[i].x == 15.0f) {
      EXPECT_FLOAT_EQ(vertices[i].u, 0.5f);
    }
    minU = std::min(minU, vertices[i].u);
  }
  EXPECT_FLOAT_EQ(minU, 0.5f);
  // A crossing takes the colour of the corner it leaves from.
  EXPECT_EQ(vertices[0].colour, 0xFF112233u);
  // The last vertex is the crossing on the bottom edge, which is left from a white corner.
  EXPECT_EQ(vertices[3].colour, 0xFFFFFFFFu);
  std::vector<GUIVertex> unclipped = quad(10, 10, 20, 20, 4);
  EXPECT_EQ(ClipPolygonToRect(unclipped.data(), 4, nullptr, 4), 4);
}

// A zigzag drawn as a strip but clipped as a polygon crosses the clip edge at every tooth, so the
// output grows by about one vertex per input vertex.
std::vector<GUIVertex> zigzag(int count) {
  std::vector<GUIVertex> vertices(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    vertices[static_cast<size_t>(i)] = {static_cast<float>(i), i % 2 ? 30.0f : 10.0f, 1, 1, 0, 0, 0};
  return vertices;
}

TEST(GUIClipTest, AnOutputThatDoesNotFitItsRoomGivesNothing) {
  const GUIRect clip{-1, 0, 5000, 20};
  std::vector<GUIVertex> small = zigzag(8);
  // Four of the 8 points lie inside at y 10, and all 8 edges, the closing one included, cross y
  // 20. That makes 12 vertices: too many for 8, but fine for the room of 16 below.
  const int grown = ClipPolygonToRect(small.data(), 8, &clip, 8);
  EXPECT_EQ(grown, 0);  // more than 8 vertices would be needed
  small = zigzag(8);
  small.resize(16);
  EXPECT_GT(ClipPolygonToRect(small.data(), 8, &clip, 16), 8);

  // Past the work buffers: the edge pass itself refuses.
  std::vector<GUIVertex> big = zigzag(4000);
  std::vector<GUIVertex> out(kGUIClipBufferSize);
  // The coefficients keep the side where y is at most 20. The 4000 points would grow to 6000, and
  // calling the pass directly shows that the refusal is its own and not the final check against
  // the room.
  EXPECT_EQ(ClipPolygonEdge(big.data(), 4000, 0.0f, -1.0f, -20.0f, out.data()), 0);
  EXPECT_EQ(ClipPolygonToRect(big.data(), 4000, &clip, 4000), 0);
}

TEST(GUIShapeTest, RoundedRectangleRunsClockwiseFromTheTopEdge) {
  GUIShape shape;
  shape.BuildRoundedRect(100, 50, 16, 32);
  // Four corners of 8 steps make 32 segments and so 33 points. The first is at 100 - 16 = 84 on
  // the top edge and the last at 16 on the same edge, so that edge itself closes the outline.
  ASSERT_EQ(shape.points.size(), 33u);
  struct Case {
    size_t index;
    float x, y;
  };
  // The corner groups: top right up to index 7, bottom right from 8, bottom left from 16, top left
  // from 24.
  for (const Case& c : {Case{0, 84, 0}, Case{8, 100, 34}, Case{16, 16, 50}, Case{24, 0, 16}, Case{32, 16, 0}}) {
    EXPECT_NEAR(shape.points[c.index].x, c.x, 1e-3) << c.index;
    EXPECT_NEAR(shape.points[c.index].y, c.y, 1e-3) << c.index;
  }
  EXPECT_TRUE(shape.vertices.empty());
  // Set to another type beforehand to show that BuildVertices chooses the fan itself.
  shape.primitiveType = D3DPT_TRIANGLESTRIP;
  shape.BuildVertices();
  EXPECT_EQ(shape.vertices.size(), 33u);
  EXPECT_EQ(shape.primitiveType, D3DPT_TRIANGLEFAN);
  EXPECT_FLOAT_EQ(shape.vertices[8].x, 100.0f);
  EXPECT_FLOAT_EQ(shape.vertices[8].z, 1.0f);
}

TEST(GUIShapeTest, ArcFromStartToEndDegrees) {
  GUIShape shape;
  shape.BuildArc(10, 2, 90, 270);
  // Two segments over 180 degrees step by 90, and both ends are included, which makes three
  // points.
  ASSERT_EQ(shape.points.size(), 3u);
  EXPECT_NEAR(shape.points[0].x, 10, 1e-4);  // 90: right
  EXPECT_NEAR(shape.points[1].y, 10, 1e-4);  // 180: down
  EXPECT_NEAR(shape.points[2].x, -10, 1e-4);
  Vec2 sum, difference;
  Vec2Add(sum, {1, 2}, {3, 5});
  Vec2Subtract(difference, {1, 2}, {3, 5});
  EXPECT_FLOAT_EQ(sum.y, 7);
  EXPECT_FLOAT_EQ(difference.x, -2);
}

}  // namespace
