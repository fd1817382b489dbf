#pragma once
// The index of the pak archives "data.pak" and "data1.pak" .. "data9.pak".
//
// Layout (integers little-endian): the members' bytes at the offsets the directory gives; the
// directory, N records of 144 bytes {name[128] NUL-terminated with '\' separators, offset u32,
// size u32, two reserved u32}, directly before the trailer; the trailer, the signed 32-bit -N.
// The directory records and the members are scrambled with PakScramble; the trailer is not.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

struct StreamFile;

constexpr size_t kPakRecordSize = 144;
constexpr size_t kPakNameSize = 128;

// Every byte is XORed with a key byte that depends only on its offset in the archive, so a
// member can be unscrambled on its own. The routine is its own inverse.
void PakScramble(unsigned char* bytes, size_t count, uint32_t archiveOffset);

class CPakIndex {
 public:
  CPakIndex() = default;
  ~CPakIndex();
  CPakIndex(const CPakIndex&) = delete;
  CPakIndex& operator=(const CPakIndex&) = delete;

  // Reads the directories of the archives in the working directory. A record of a later archive
  // replaces an earlier one of the same name.
  void Build();
  // Reads the member whole into the stream.
  bool Lookup(const char* path, StreamFile* stream, int* sizeOut) const;

 private:
  struct Entry {
    FILE* pak;
    uint32_t offset;
    uint32_t size;
  };
  void AddArchive(FILE* pak);

  std::vector<FILE*> m_paks;
  std::unordered_map<std::string, Entry> m_entries;
};
