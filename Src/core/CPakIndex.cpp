/*
 * Opens the pak archives, indexes their members by normalized name and loads single members into
 * memory on request. Build keeps each archive it finds open and passes it to AddArchive, which
 * works backwards from the trailer to the directory and fills m_entries. Lookup then reads through
 * the handle stored in the entry, so the handles must stay open as long as the index, and the
 * destructor closes them.
 */
#include "core/CPakIndex.h"

#include <climits>
#include <cstring>
#include <new>

#include "core/ArchiveName.h"
#include "core/GamePath.h"
#include "core/StreamFile.h"
#include "platform/crt/CrtFile.h"

namespace {
constexpr size_t kMaxRequestLength = 259;

uint32_t readU32(const unsigned char* bytes) {
  // The top byte is widened first, since shifting 0x80 or more by 24 would overflow an int.
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

long fileSize(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  return std::ftell(file);
}

bool readAt(FILE* file, long offset, unsigned char* buffer, size_t count) {
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(buffer, 1, count, file) == count;
}
}  // namespace

void PakScramble(unsigned char* bytes, size_t count, uint32_t archiveOffset) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t offset = archiveOffset + static_cast<uint32_t>(i);
    // The unsigned arithmetic wraps by design: offset 0 gives the key byte 0x7F, offset 1 gives
    // 0x1D.
    bytes[i] ^= static_cast<unsigned char>((offset * 0x9E3779B1u + 0x7F4A7C15u) >> 24);
  }
}

CPakIndex::~CPakIndex() {
  for (FILE* pak : m_paks) std::fclose(pak);
}

void CPakIndex::Build() {
  for (int j = 0; j < 10; ++j) {
    char name[16];
    if (j == 0)
      std::snprintf(name, sizeof name, "data.pak");
    else
      std::snprintf(name, sizeof name, "data%d.pak", j);
    if (FILE* pak = crt::fopen(name, "rb")) {
      // Stored before its directory is read, so an archive that adds no entries is closed as well.
      // A missing number does not end the search.
      m_paks.push_back(pak);
      AddArchive(pak);
    }
  }
}

// A directory or a record that points outside the archive contributes nothing.
void CPakIndex::AddArchive(FILE* pak) {
  long size = fileSize(pak);
  unsigned char trailer[4];
  if (size < 4 || !readAt(pak, size - 4, trailer, sizeof trailer)) return;
  // Widened before negating, because the smallest 32-bit value has no positive counterpart.
  // Trailer bytes FE FF FF FF read as -2 and give 2 records; in an archive of 1000 bytes the
  // directory then starts at 1000 - 4 - 288 = 708.
  int64_t count = -static_cast<int64_t>(static_cast<int32_t>(readU32(trailer)));
  // Bounding the count by the file size keeps directoryStart from going negative and limits the
  // allocation below.
  if (count <= 0 || count > (size - 4) / static_cast<int64_t>(kPakRecordSize)) return;
  long directoryStart = size - 4 - static_cast<long>(count * kPakRecordSize);
  std::vector<unsigned char> directory(static_cast<size_t>(count) * kPakRecordSize);
  if (!readAt(pak, directoryStart, directory.data(), directory.size())) return;
  PakScramble(directory.data(), directory.size(), static_cast<uint32_t>(directoryStart));
  for (size_t at = 0; at < directory.size(); at += kPakRecordSize) {
    const unsigned char* record = &directory[at];
    const char* rawName = reinterpret_cast<const char*>(record);
    if (!std::memchr(rawName, '\0', kPakNameSize)) continue;
    uint32_t offset = readU32(record + kPakNameSize), memberSize = readU32(record + kPakNameSize + 4);
    // The sum is taken in 64 bits so that a large offset cannot wrap round and pass the check.
    if (memberSize > INT32_MAX || static_cast<int64_t>(offset) + memberSize > size) continue;
    std::string name = NormalizeMemberName(rawName, 0);
    if (!IsInsideGameFolders(name)) continue;
    m_entries[name] = Entry{pak, offset, memberSize};
  }
}

bool CPakIndex::Lookup(const char* path, StreamFile* stream, int* sizeOut) const {
  if (!path || !stream || m_entries.empty() || std::strlen(path) > kMaxRequestLength) return false;
  auto found = m_entries.find(NormalizeMemberName(path, '\\'));
  if (found == m_entries.end()) return false;
  const Entry& entry = found->second;
  // An empty member is a valid result: it gets a one-byte block and a size of 0.
  auto* data = new (std::nothrow) unsigned char[entry.size ? entry.size : 1];
  if (!data || !readAt(entry.pak, static_cast<long>(entry.offset), data, entry.size)) {
    delete[] data;
    return false;
  }
  // The key follows the position in the archive, so the member's own offset is passed, not 0. The
  // stream is written only from here on, and a failed lookup leaves it untouched.
  PakScramble(data, entry.size, entry.offset);
  stream->data = data;
  stream->size = static_cast<int32_t>(entry.size);
  stream->position = 0;
  if (sizeOut) *sizeOut = stream->size;
  return true;
}
