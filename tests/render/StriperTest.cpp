/*
 * Checks CStriper, which turns a triangle list into triangle strips, and RankSorter, which orders
 * keys by index. Request wraps a face list, strip runs Init and then Compute on a fresh striper,
 * and Read copies the output into vectors the tests can compare. Small inputs are held against
 * exact index sequences; the strips of larger grids are unrolled into triangles again and compared
 * with the input as sorted lists. Compute depends on an Init that succeeded, and the failure tests
 * pin that order.
 */
#include "render/CStriper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "render/RankSorter.h"

namespace {

using Face = std::array<uint32_t, 3>;

// Strips lie back to back in indices, so each starts at the sum of the lengths before it.
struct Strips {
  std::vector<uint32_t> lengths;
  std::vector<uint32_t> indices;
};

// The request borrows faces.data(), so the vector has to outlive it and must not be resized
// meanwhile.
StripRequest Request(const std::vector<uint32_t>& faces, bool keepWinding = false, bool join = false) {
  StripRequest request;
  request.faceCount = static_cast<uint32_t>(faces.size() / 3);
  request.faces32 = faces.data();
  request.keepWinding = keepWinding;
  request.joinStrips = join;
  return request;
}

// Copies the result out, reading 16- or 32-bit indices.
Strips Read(const STRIPERRESULT& result, bool output16) {
  Strips strips;
  strips.lengths.assign(result.lengths, result.lengths + result.stripCount);
  size_t total = 0;
  for (uint32_t length : strips.lengths) total += length;
  for (size_t i = 0; i < total; ++i) {
    if (output16) {
      uint16_t index;
      std::memcpy(&index, static_cast<const uint8_t*>(result.indices) + 2 * i, 2);
      strips.indices.push_back(index);
    } else {
      strips.indices.push_back(static_cast<const uint32_t*>(result.indices)[i]);
    }
  }
  return strips;
}

// Copies the result while the striper is still in scope, so the returned vectors do not depend on
// its lifetime.
Strips strip(const StripRequest& request) {
  CStriper striper;
  EXPECT_TRUE(striper.Init(request));
  STRIPERRESULT result;
  EXPECT_TRUE(striper.Compute(result));
  return Read(result, request.output16);
}

struct ExampleCase {
  const char* name;
  std::vector<uint32_t> faces;
  bool keepWinding, join;
  std::vector<uint32_t> lengths, indices;
};

// Joining repeats the last index of one strip and the first of the next: 2 1 0 and 5 4 3 become 2
// 1 0 0 5 5 4 3, with the second strip starting at the odd position 5. Winding flips at odd
// positions, so when it is kept a third 5 moves that start to position 6, for 9 indices.
TEST(Striper, Examples) {
  const ExampleCase cases[] = {
      {"one triangle", {0, 1, 2}, false, false, {3}, {2, 1, 0}},
      {"one triangle, winding kept", {0, 1, 2}, true, false, {3}, {2, 0, 1}},
      {"two neighbours", {0, 1, 2, 2, 1, 3}, false, false, {4}, {3, 2, 1, 0}},
      {"two neighbours, winding kept", {0, 1, 2, 2, 1, 3}, true, false, {4}, {3, 2, 1, 0}},
      {"two apart", {0, 1, 2, 3, 4, 5}, false, false, {3, 3}, {2, 1, 0, 5, 4, 3}},
      {"two apart, joined", {0, 1, 2, 3, 4, 5}, false, true, {8}, {2, 1, 0, 0, 5, 5, 4, 3}},
      {"two apart, joined, winding kept", {0, 1, 2, 3, 4, 5}, true, true, {9}, {2, 0, 1, 1, 5, 5, 5, 3, 4}},
  };
  for (const ExampleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Strips strips = strip(Request(c.faces, c.keepWinding, c.join));
    EXPECT_EQ(strips.lengths, c.lengths);
    EXPECT_EQ(strips.indices, c.indices);
  }
}

TEST(Striper, InitFailures) {
  CStriper striper;
  STRIPERRESULT result;
  // 77 is a marker: a refused Compute has to leave the caller's result as it was.
  result.stripCount = 77;
  EXPECT_FALSE(striper.Compute(result)) << "without Init";
  EXPECT_EQ(result.stripCount, 77u);

  std::vector<uint32_t> fan = {0, 1, 2, 1, 0, 3, 0, 1, 4};
  EXPECT_FALSE(striper.Init(Request(fan))) << "three faces on one edge";
  EXPECT_FALSE(striper.Compute(result)) << "a failed Init keeps no table";

  StripRequest unset;
  // With neither list set the vertices count up from 0 within each face, so the same face comes
  // three times and each of its edges has three faces, as in the fan.
  unset.faceCount = 3;
  EXPECT_FALSE(striper.Init(unset)) << "no lists: three faces 0, 1, 2";

  std::vector<uint32_t> wide = {0, 1, 70000};
  StripRequest narrow = Request(wide);
  narrow.output16 = true;
  EXPECT_FALSE(striper.Init(narrow)) << "an index that 16 bits cannot hold";
  narrow.output16 = false;
  EXPECT_TRUE(striper.Init(narrow));
}

TEST(Striper, NoFacesGiveNoStrips) {
  CStriper striper;
  StripRequest request;
  ASSERT_TRUE(striper.Init(request));
  STRIPERRESULT result;
  ASSERT_TRUE(striper.Compute(result));
  EXPECT_EQ(result.stripCount, 0u);
  EXPECT_EQ(result.indices, nullptr);
}

TEST(Striper, SixteenBitInputAndOutput) {
  const uint16_t faces[] = {0, 1, 2, 2, 1, 3};
  StripRequest request;
  request.faceCount = 2;
  request.faces16 = faces;
  request.output16 = true;
  CStriper striper;
  ASSERT_TRUE(striper.Init(request));
  STRIPERRESULT result;
  ASSERT_TRUE(striper.Compute(result));
  ASSERT_EQ(result.stripCount, 1u);
  EXPECT_EQ(result.lengths[0], 4u);
  const uint16_t expected[] = {3, 2, 1, 0};
  EXPECT_EQ(std::memcmp(result.indices, expected, sizeof expected), 0);
}

// The faces of a w x h grid of quads, two triangles each, all wound the same way.
std::vector<uint32_t> Grid(uint32_t w, uint32_t h) {
  std::vector<uint32_t> faces;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // A row has w + 1 vertices. For w = 4, x = 1, y = 1 the corners are a = 6, b = 7, c = 11, d
      // = 12; both triangles share the edge b-c.
      uint32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
      faces.insert(faces.end(), {a, b, c, c, b, d});
    }
  return faces;
}

// The smallest rotation of a triangle: equal for equal windings.
Face rotated(Face f) {
  while (f[0] != *std::min_element(f.begin(), f.end())) std::rotate(f.begin(), f.begin() + 1, f.end());
  return f;
}

// The triangles the strips draw, degenerate ones dropped, each in strip winding.
std::vector<Face> stripTriangles(const Strips& strips) {
  std::vector<Face> triangles;
  size_t start = 0;
  for (uint32_t length : strips.lengths) {
    // Written as k + 2 < length because length - 2 would wrap round for a strip shorter than 2.
    for (size_t k = 0; k + 2 < length; ++k) {
      const uint32_t* v = &strips.indices[start + k];
      // Every second triangle of a strip runs the other way, so its first two corners are swapped
      // back. In 2 1 0 0 5 5 4 3 the four windows across the joint repeat an index and drop out,
      // leaving 2 1 0 and, swapped, 4 5 3.
      Face f = (k & 1) ? Face{v[1], v[0], v[2]} : Face{v[0], v[1], v[2]};
      if (f[0] != f[1] && f[1] != f[2] && f[0] != f[2]) triangles.push_back(rotated(f));
    }
    start += length;
  }
  return triangles;
}

std::vector<Face> Faces(const std::vector<uint32_t>& list) {
  std::vector<Face> faces;
  for (size_t i = 0; i < list.size(); i += 3) faces.push_back(rotated({list[i], list[i + 1], list[i + 2]}));
  return faces;
}

Face unordered(Face f) {
  std::sort(f.begin(), f.end());
  return f;
}

TEST(Striper, StripsCoverExactlyTheInputTriangles) {
  struct Case {
    uint32_t w, h;
    bool keepWinding, fewestFirst, join, output16;
  };
  const Case cases[] = {{4, 4, false, false, false, false}, {4, 4, true, false, false, false},
                        {4, 4, false, true, true, true},    {7, 3, true, true, true, false},
                        {1, 9, true, false, true, true},    {16, 16, false, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " winding " << c.keepWinding << " fewest "
                                    << c.fewestFirst << " join " << c.join << " 16 " << c.output16);
    std::vector<uint32_t> list = Grid(c.w, c.h);
    StripRequest request = Request(list, c.keepWinding, c.join);
    request.fewestNeighboursFirst = c.fewestFirst;
    request.output16 = c.output16;
    Strips strips = strip(request);
    std::vector<Face> drawn = stripTriangles(strips);
    std::vector<Face> faces = Faces(list);
    // Without keepWinding a strip may draw a triangle turned over, so only the corner sets are
    // compared.
    if (!c.keepWinding) {
      std::transform(drawn.begin(), drawn.end(), drawn.begin(), unordered);
      std::transform(faces.begin(), faces.end(), faces.begin(), unordered);
    }
    // Sorting removes the strip order but keeps duplicates, so a triangle drawn twice fails as a
    // missing one does.
    std::sort(drawn.begin(), drawn.end());
    std::sort(faces.begin(), faces.end());
    EXPECT_EQ(drawn, faces);
    if (c.join) {
      EXPECT_EQ(strips.lengths.size(), 1u);
    } else {
      // A grid has long runs: far fewer strips than faces.
      EXPECT_LE(strips.lengths.size(), faces.size() / 2);
    }
  }
}

TEST(RankSorter, SignedUnsignedAndChained) {
  const uint32_t keys[] = {5, 0xFFFFFFFF, 3, 0x80000000, 3, 0};
  RankSorter sorter;
  // Ranks are key indices in ascending key order. As signed numbers 0x80000000 is the lowest and
  // 0xFFFFFFFF is -1, so indices 3 and 1 lead; the equal keys at 2 and 4 stay in input order.
  ASSERT_TRUE(sorter.Sort(keys, 6, true));
  EXPECT_EQ(std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + 6), (std::vector<uint32_t>{3, 1, 5, 2, 4, 0}));
  RankSorter unsignedSorter;
  ASSERT_TRUE(unsignedSorter.Sort(keys, 6, false));
  EXPECT_EQ(std::vector<uint32_t>(unsignedSorter.GetRanks(), unsignedSorter.GetRanks() + 6),
            (std::vector<uint32_t>{5, 2, 4, 0, 3, 1}));

  // Secondary key first, then the primary: ties of the primary keep the secondary order.
  const uint32_t secondary[] = {2, 1, 0, 1};
  const uint32_t primary[] = {1, 1, 0, 0};
  RankSorter chained;
  // This sort gives 2 1 3 0, and the next one starts from that order: within primary key 1, index
  // 1 stays before 0. The primary key alone would give 2 3 0 1.
  chained.Sort(secondary, 4, true);
  chained.Sort(primary, 4, true);
  EXPECT_EQ(std::vector<uint32_t>(chained.GetRanks(), chained.GetRanks() + 4), (std::vector<uint32_t>{2, 3, 1, 0}));

  // A shorter list after a longer one does not reuse its ranks.
  const uint32_t two[] = {9, 4};
  chained.Sort(two, 2, true);
  EXPECT_EQ(std::vector<uint32_t>(chained.GetRanks(), chained.GetRanks() + 2), (std::vector<uint32_t>{1, 0}));
}

}  // namespace
