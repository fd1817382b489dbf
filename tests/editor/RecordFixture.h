#pragma once
// Helpers for tests that write typed-record files: a scratch folder, and a little-endian byte
// builder for files the writer would never make.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "editor/CRecordFile.h"

// Packed like record buffers; members are checked by value (+x), as references to them may be
// misaligned.
#pragma pack(push, 1)
struct Note {
  int32_t id;
  char* text;
  int32_t size;
};
#pragma pack(pop)

inline CRecordType NoteType() {
  CRecordType type("NOTE_T");
  type.AddField("id", 4);
  type.AddVarField("text", "size");
  type.AddField("size", 4);
  return type;
}

// The names of the nodes under the file's current node.
inline std::vector<std::string> Children(const CRecordFile& file) {
  std::vector<std::string> names;
  file.ForEachChild([](const char* name, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(name);
  }, &names);
  return names;
}

class ScratchDir {
 public:
  ScratchDir() {
    m_root = std::filesystem::temp_directory_path() /
             ("qor_records_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(m_root);
  }
  ~ScratchDir() { std::filesystem::remove_all(m_root); }
  std::string Path(const char* name) const { return (m_root / name).string(); }

 private:
  std::filesystem::path m_root;
};

using Bytes = std::vector<uint8_t>;

inline Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Appends format values at the end; Patch rewrites an i32 in place.
struct ByteBuilder {
  Bytes bytes;

  ByteBuilder& I32(int32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    return *this;
  }
  ByteBuilder& U8(uint8_t value) {
    bytes.push_back(value);
    return *this;
  }
  ByteBuilder& Raw(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  ByteBuilder& Text(const std::string& text) { return Raw(text).U8(0); }
  // A type-table name: i32 length with the NUL, then the bytes.
  ByteBuilder& Name(const std::string& text) { return I32(int32_t(text.size() + 1)).Text(text); }
  int32_t Size() const { return int32_t(bytes.size()); }
  void Patch(size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(uint32_t(value) >> (8 * i));
  }
};
