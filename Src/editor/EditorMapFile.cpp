#include "editor/EditorMapFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "editor/CFloorGrid.h"

static_assert(std::endian::native == std::endian::little, "map fields are copied as they lie in memory");

bool EditorMap::HeightsWithin(float lowest, float highest) const {
  return std::all_of(heights.begin(), heights.end(), [&](float h) { return h >= lowest && h <= highest; });
}

int32_t EditorMap::NameIndex(const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int32_t>(i);
  names.push_back(name);
  return static_cast<int32_t>(names.size() - 1);
}

namespace {

template <typename T>
void append(std::string& bytes, const T& value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The text in a zero-filled field; false when it does not fit with its terminator, unless the
// field may be full without one.
bool appendField(std::string& bytes, const std::string& text, size_t size, bool mayFill) {
  if (text.size() > size || (text.size() == size && !mayFill)) return false;
  bytes.append(text);
  bytes.append(size - text.size(), '\0');
  return true;
}

bool consistent(const EditorMap& map) {
  if (map.columns < 0 || map.rows < 0) return false;
  if (map.heights.size() != static_cast<size_t>(map.columns) * static_cast<size_t>(map.rows)) return false;
  for (const EditorMapObject& object : map.objects)
    if (object.nameIndex < 0 || static_cast<size_t>(object.nameIndex) >= map.names.size()) return false;
  return true;
}

// Reads the file front to back; every read is checked against what is left.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  size_t Left() const { return m_size - m_at; }
  bool Bytes(void* out, size_t count) {
    if (count > Left()) return false;
    std::memcpy(out, m_data + m_at, count);
    m_at += count;
    return true;
  }
  bool I32(int32_t& value) { return Bytes(&value, sizeof value); }
  // A field of `size` bytes read up to its first zero byte, and no further than `longest`.
  bool Text(std::string& text, size_t size, size_t longest) {
    if (size > Left()) return false;
    const char* field = reinterpret_cast<const char*>(m_data + m_at);
    text.assign(field, strnlen(field, longest));
    m_at += size;
    return true;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

bool finite(const float* values, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

bool fail(std::string& reason, const char* why) {
  reason = why;
  return false;
}

bool readGrid(Reader& in, EditorMap& map, std::string& reason) {
  if (!in.Text(map.title, kEditorMapTitleSize, kEditorMapTitleSize) || !in.I32(map.columns) || !in.I32(map.rows))
    return fail(reason, "shorter than its header");
  if (map.columns <= 0 || map.rows <= 0 || map.columns > CFloorGrid::kMaxCells || map.rows > CFloorGrid::kMaxCells)
    return fail(reason, "a grid size outside 1..1024");
  const size_t cells = static_cast<size_t>(map.columns) * static_cast<size_t>(map.rows);
  if (cells > in.Left() / sizeof(float)) return fail(reason, "shorter than its heights");
  map.heights.resize(cells);
  in.Bytes(map.heights.data(), cells * sizeof(float));
  if (!finite(map.heights.data(), cells)) return fail(reason, "a height that is not a number");
  return true;
}

bool readNames(Reader& in, EditorMap& map, std::string& reason) {
  int32_t count = 0;
  if (!in.I32(count) || count < 0 || static_cast<size_t>(count) > in.Left() / kEditorMapNameSize)
    return fail(reason, "a name count the file cannot hold");
  map.names.resize(static_cast<size_t>(count));
  for (std::string& name : map.names) in.Text(name, kEditorMapNameSize, kEditorMapNameSize - 1);
  return true;
}

bool readObjects(Reader& in, EditorMap& map, std::string& reason) {
  constexpr size_t kObjectBytes = sizeof(int32_t) + sizeof(Matrix4);
  int32_t count = 0;
  if (!in.I32(count) || count < 0 || static_cast<size_t>(count) > in.Left() / kObjectBytes)
    return fail(reason, "an object count the file cannot hold");
  map.objects.resize(static_cast<size_t>(count));
  for (EditorMapObject& object : map.objects) {
    in.I32(object.nameIndex);
    if (object.nameIndex < 0 || static_cast<size_t>(object.nameIndex) >= map.names.size())
      return fail(reason, "a name index outside the name table");
  }
  for (EditorMapObject& object : map.objects) {
    in.Bytes(object.world.m, sizeof object.world.m);
    if (!finite(&object.world.m[0][0], 16)) return fail(reason, "a matrix that is not a number");
  }
  return true;
}

}  // namespace

bool EncodeEditorMap(const EditorMap& map, std::string& bytes) {
  if (!consistent(map)) return false;
  std::string out;
  out.reserve(36 + map.heights.size() * 4 + map.names.size() * kEditorMapNameSize + map.objects.size() * 68);
  if (!appendField(out, map.title, kEditorMapTitleSize, true)) return false;
  append(out, map.columns);
  append(out, map.rows);
  out.append(reinterpret_cast<const char*>(map.heights.data()), map.heights.size() * sizeof(float));
  append(out, static_cast<int32_t>(map.names.size()));
  for (const std::string& name : map.names)
    if (!appendField(out, name, kEditorMapNameSize, false)) return false;
  append(out, static_cast<int32_t>(map.objects.size()));
  for (const EditorMapObject& object : map.objects) append(out, object.nameIndex);
  for (const EditorMapObject& object : map.objects) append(out, object.world.m);
  bytes.swap(out);
  return true;
}

bool DecodeEditorMap(const uint8_t* data, size_t size, EditorMap& map, std::string& reason) {
  Reader in(data, size);
  EditorMap read;
  if (!readGrid(in, read, reason) || !readNames(in, read, reason) || !readObjects(in, read, reason)) return false;
  // Counts that disagree with the bytes, such as one more row, can still read as a whole map of
  // the wrong fields: only one that ends with the file is the map that was written.
  if (in.Left() != 0) return fail(reason, "more bytes than its counts take");
  map = std::move(read);
  return true;
}
