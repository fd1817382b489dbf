// The editor's map files byte by byte: what the writer lays down, what the reader gives back,
// and the damaged files it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "editor/EditorMapFile.h"

namespace {

// Copies the bytes out, because reading through a cast pointer would break the aliasing rules and
// might be misaligned. The offset is not checked against the size, so callers first assert that
// encoding succeeded.
template <typename T>
T readAt(const std::string& bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}
// Overwrites in place and never grows the string, so the field must already lie wholly inside it.
template <typename T>
void writeAt(std::string& bytes, size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

bool Decode(const std::string& bytes, EditorMap& map, std::string& reason) {
  return DecodeEditorMap(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), map, reason);
}

// Each height tells its cell, 500 + 10c + r: cell (1, 2) holds 512 and cell (2, 1) holds 521, so
// swapped columns and rows would show. This works for up to ten rows; beyond that values repeat.
EditorMap Grid(int32_t columns, int32_t rows) {
  EditorMap map;
  map.title = "HILLS";
  map.columns = columns;
  map.rows = rows;
  map.heights.resize(static_cast<size_t>(columns * rows));
  for (int32_t c = 0; c < columns; ++c)
    for (int32_t r = 0; r < rows; ++r) map.HeightAt(c, r) = 500.0f + 10.0f * c + r;
  return map;
}

Matrix4 placed(float yaw, const Vec3& at) {
  Matrix4 m;
  m.RotationY(yaw);
  m.SetTranslation(at);
  return m;
}

// Three tiles of two models on a 3 x 2 grid.
EditorMap threeTiles() {
  // NameIndex adds a name at its first use and afterwards returns the index it has, so both walls
  // share 0 and the tree gets 1. The order of these lines is the order of the name table.
  EditorMap map = Grid(3, 2);
  map.objects.push_back({map.NameIndex("models\\wall"), placed(0.3f, Vec3(50, 500, 50))});
  map.objects.push_back({map.NameIndex("models\\wall"), placed(1.5707964f, Vec3(150.0001f, 600, 50))});
  map.objects.push_back({map.NameIndex("models\\tree"), placed(0, Vec3(250, 500, 150))});
  return map;
}

TEST(EditorMapFile, AnEmptyMapOfTwoByThreeCellsIsSixtyBytes) {
  EditorMap map = Grid(2, 3);
  std::string bytes;
  ASSERT_TRUE(EncodeEditorMap(map, bytes));
  // 20 bytes of title, 4 each for columns and rows, 6 heights of 4, then two counts of 4: 20 + 8 +
  // 24 + 8 = 60.
  ASSERT_EQ(bytes.size(), 60u);
  EXPECT_EQ(bytes.substr(0, 20), std::string("HILLS") + std::string(15, '\0'));
  EXPECT_EQ(readAt<int32_t>(bytes, 20), 2);
  EXPECT_EQ(readAt<int32_t>(bytes, 24), 3);
  // Column by column: cell (c, r) at 28 + 4 (c R + r).
  for (int32_t c = 0; c < 2; ++c)
    for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(readAt<float>(bytes, 28 + 4 * (c * 3 + r)), 500.0f + 10.0f * c + r);
  // The name count and the object count, which are written even when both tables are empty.
  EXPECT_EQ(readAt<int32_t>(bytes, 52), 0);
  EXPECT_EQ(readAt<int32_t>(bytes, 56), 0);
}

TEST(EditorMapFile, NamesAreListedOnceInTheOrderOfFirstUseAndEverythingReadsBackExactly) {
  const EditorMap map = threeTiles();
  std::string bytes;
  ASSERT_TRUE(EncodeEditorMap(map, bytes));
  // The header takes 28 bytes and the 3 x 2 heights 24, so the name count lies at 52.
  const size_t names = 28 + 4 * 6;
  EXPECT_EQ(readAt<int32_t>(bytes, names), 2);
  EXPECT_EQ(std::string(bytes.data() + names + 4), "models\\wall");
  EXPECT_EQ(std::string(bytes.data() + names + 4 + 256), "models\\tree");
  // Each name fills a field of 256 bytes whatever its length, which puts the object count at 52 +
  // 4 + 512 = 568.
  const size_t objects = names + 4 + 2 * 256;
  EXPECT_EQ(readAt<int32_t>(bytes, objects), 3);
  // The name indices of all the objects come first, followed by all the matrices, not an index and
  // a matrix in turn.
  EXPECT_EQ(readAt<int32_t>(bytes, objects + 4), 0);
  EXPECT_EQ(readAt<int32_t>(bytes, objects + 8), 0);
  EXPECT_EQ(readAt<int32_t>(bytes, objects + 12), 1);
  // The translation in the fourth row.
  EXPECT_EQ(readAt<float>(bytes, objects + 16 + 64 + 48), 150.0001f);
  EXPECT_EQ(bytes.size(), objects + 4 + 3 * (4 + 64));

  EditorMap read;
  std::string reason;
  ASSERT_TRUE(Decode(bytes, read, reason)) << reason;
  EXPECT_EQ(read.title, "HILLS");
  EXPECT_EQ(read.heights, map.heights);
  EXPECT_EQ(read.names, map.names);
  ASSERT_EQ(read.objects.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read.objects[i].nameIndex, map.objects[i].nameIndex);
    // Compared as bytes, since a matrix has to come back bit for bit; a tolerance would hide a
    // rounded 150.0001.
    EXPECT_EQ(std::memcmp(read.objects[i].world.m, map.objects[i].world.m, sizeof(Matrix4)), 0);
  }
}

TEST(EditorMapFile, FieldsTakeWhatFitsThem) {
  EditorMap map = Grid(1, 1);
  std::string bytes;
  map.title = "ABCDEFGHIJKLMNOPQRST";  // twenty: the field holds it without a terminator
  ASSERT_TRUE(EncodeEditorMap(map, bytes));
  EditorMap read;
  std::string reason;
  ASSERT_TRUE(Decode(bytes, read, reason));
  EXPECT_EQ(read.title, map.title);
  // The twenty-first character does not fit, and the map is refused rather than its title cut.
  map.title += "U";
  EXPECT_FALSE(EncodeEditorMap(map, bytes));
  map.title = "T";
  // A name, unlike the title, needs its terminator: 255 characters fill the field of 256, and one
  // more is refused below.
  map.objects.push_back({map.NameIndex(std::string(255, 'n')), Matrix4()});
  EXPECT_TRUE(EncodeEditorMap(map, bytes));
  // Lengthens the name in the table directly, so the object's index 0 stays valid and only the
  // length can be the cause.
  map.names[0].push_back('n');
  EXPECT_FALSE(EncodeEditorMap(map, bytes));
  map.names[0].pop_back();
  // The table holds one name, so 1 is the first index outside it.
  map.objects[0].nameIndex = 1;
  EXPECT_FALSE(EncodeEditorMap(map, bytes));
}

// Each damage, made to a whole file, and whether the reader must refuse it.
TEST(EditorMapFile, DamagedFilesAreRefused) {
  std::string whole;
  ASSERT_TRUE(EncodeEditorMap(threeTiles(), whole));
  // With this map names is 52, objects 568 and matrices 584, after the count and three indices.
  const size_t names = 28 + 4 * 6, objects = names + 4 + 2 * 256, matrices = objects + 4 + 3 * 4;
  const float nan = std::numeric_limits<float>::quiet_NaN(), infinite = std::numeric_limits<float>::infinity();
  const struct {
    const char* damage;
    std::function<void(std::string&)> apply;
  } cases[] = {
      {"a header cut short", [](std::string& b) { b.resize(24); }},
      {"columns -1", [](std::string& b) { writeAt<int32_t>(b, 20, -1); }},
      {"columns 0", [](std::string& b) { writeAt<int32_t>(b, 20, 0); }},
      {"columns 1000000", [](std::string& b) { writeAt<int32_t>(b, 20, 1000000); }},
      {"rows 1025", [](std::string& b) { writeAt<int32_t>(b, 24, 1025); }},
      {"rows that need more heights than the file holds", [](std::string& b) { writeAt<int32_t>(b, 24, 1000); }},
      {"a height that is not a number", [&](std::string& b) { writeAt<float>(b, 32, nan); }},
      {"names past the end", [&](std::string& b) { writeAt<int32_t>(b, names, 3); }},
      {"a negative name count", [&](std::string& b) { writeAt<int32_t>(b, names, -2); }},
      {"objects past the end", [&](std::string& b) { writeAt<int32_t>(b, objects, 4); }},
      {"a negative object count", [&](std::string& b) { writeAt<int32_t>(b, objects, INT32_MIN); }},
      {"name index 5 of 2", [&](std::string& b) { writeAt<int32_t>(b, objects + 8, 5); }},
      {"name index -1", [&](std::string& b) { writeAt<int32_t>(b, objects + 4, -1); }},
      {"a matrix cut short", [](std::string& b) { b.resize(b.size() - 1); }},
      {"bytes after the last matrix", [](std::string& b) { b += "more"; }},
      // The heights then run on into the short name, which reads as small numbers, and the
      // counts after them as 0: what is left over is no part of any field.
      {"a row more than the heights",
       [](std::string& b) {
         // With 3 rows the reader takes 2 x 3 heights, from 28 to 52, which swallows the name
         // count at 44 and the first four bytes of the name. Both counts then come out of the
         // name's zero padding, at 52 and 56, so reading ends at 60 of 376 bytes. Only the check
         // for leftover bytes refuses this file.
         EditorMap map = Grid(2, 2);
         map.objects.push_back({map.NameIndex("x"), Matrix4()});
         ASSERT_TRUE(EncodeEditorMap(map, b));
         writeAt<int32_t>(b, 24, 3);
       }},
      {"an infinite matrix cell", [&](std::string& b) { writeAt<float>(b, matrices + 64 + 52, infinite); }},
  };
  for (const auto& c : cases) {
    std::string bytes = whole;
    c.apply(bytes);
    // None of the damaged files has 1 column, so a reader that filled the map before it found the
    // damage would show in the last check.
    EditorMap read = Grid(1, 1);
    std::string reason;
    EXPECT_FALSE(Decode(bytes, read, reason)) << c.damage;
    EXPECT_FALSE(reason.empty()) << c.damage;
    EXPECT_EQ(read.columns, 1) << c.damage << ": the map read into must stay as it was";
  }
}

TEST(EditorMapFile, ANameWithoutTerminatorStopsAtItsField) {
  std::string bytes;
  EditorMap map = Grid(1, 1);
  map.objects.push_back({map.NameIndex("x"), Matrix4()});
  ASSERT_TRUE(EncodeEditorMap(map, bytes));
  // The one height and the name count put the name at 28 + 4 + 4 = 36. All 256 bytes are
  // overwritten, its terminator included.
  std::memset(bytes.data() + 28 + 4 + 4, 'n', 256);
  EditorMap read;
  std::string reason;
  ASSERT_TRUE(Decode(bytes, read, reason)) << reason;
  // The last byte of the field is dropped, yet the field still counts as 256 bytes: otherwise the
  // object after it would not be found.
  EXPECT_EQ(read.names[0], std::string(255, 'n'));
  EXPECT_EQ(read.objects.size(), 1u);
}

}  // namespace
