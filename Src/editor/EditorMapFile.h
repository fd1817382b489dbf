#pragma once
// The grid map editor's map file ("EditorMaps\<NAME>.qorm"), read by the editor and written by
// it and the content generator. Little-endian, with C columns, R rows, N names, M objects:
//
//   0                    20 bytes    title, zero-terminated when shorter, zero-filled
//   20                   i32 C, i32 R
//   28                   C * R f32   world heights column by column: cell (c, r) at 28 + 4 (c R + r)
//   28 + 4CR             i32 N, then N names of 256 bytes, zero-terminated and zero-filled
//   32 + 4CR + 256N      i32 M, then M i32 name indices, then M matrices of 16 f32, row by row
//
// Names are listed in the order of first use over the objects.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Matrix4.h"

constexpr size_t kEditorMapTitleSize = 20;
constexpr size_t kEditorMapNameSize = 256;
// Room for the largest grid with a one-cell tile on every cell: a larger file is no map, and
// is not read into memory.
constexpr size_t kEditorMapMaxFileSize = 128u << 20;

struct EditorMapObject {
  int32_t nameIndex = 0;
  Matrix4 world;
};

struct EditorMap {
  std::string title;  // at most kEditorMapTitleSize characters
  int32_t columns = 0;
  int32_t rows = 0;
  std::vector<float> heights;  // column by column
  std::vector<std::string> names;
  std::vector<EditorMapObject> objects;

  float& HeightAt(int32_t column, int32_t row) { return heights[static_cast<size_t>(column) * rows + row]; }
  float HeightAt(int32_t column, int32_t row) const { return heights[static_cast<size_t>(column) * rows + row]; }
  // The index of the name in the table, appended when it is new.
  int32_t NameIndex(const std::string& name);
  bool HeightsWithin(float lowest, float highest) const;
};

// False, writing nothing, when the title or a name does not fit its field, a name index does not
// name a name, or the counts and the heights disagree.
bool EncodeEditorMap(const EditorMap& map, std::string& bytes);

// False for bytes that are no whole map of a grid the engine would make: a column or row count
// outside 1..1024, counts that do not take exactly the bytes there are, a name index outside
// the table, a value that is not a finite number. `reason` says what was wrong.
bool DecodeEditorMap(const uint8_t* data, size_t size, EditorMap& map, std::string& reason);
