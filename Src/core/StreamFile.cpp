/*
 * Gives loose files and archive members one stream interface. FileOpen tries the C library first
 * and then the archives; afterwards each call checks stream->file, passing to the C library when
 * it is set and otherwise working on the member's bytes in memory through position and size. The
 * two archive indexes are shared by all lookups and built when first needed, and FileClose must
 * end each opened stream.
 */
#include "core/StreamFile.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/CPakIndex.h"
#include "core/CZipArchive.h"
#include "platform/crt/CrtFile.h"

namespace {
// Opened on the first lookup that needs them and kept for the run, so later lookups only seek
// and read. Main thread only.
std::unique_ptr<CPakIndex> pakIndex;
std::unique_ptr<CZipArchive> zipArchive;

const CPakIndex& paks() {
  if (!pakIndex) {
    pakIndex = std::make_unique<CPakIndex>();
    pakIndex->Build();
  }
  return *pakIndex;
}

const CZipArchive& zip() {
  if (!zipArchive) {
    zipArchive = std::make_unique<CZipArchive>();
    zipArchive->Open("data.zip");
  }
  return *zipArchive;
}

// Copies one line from the member, advancing its position. The bytes a, \, \, b, \r, \n come out
// as a, \, b, \n.
char* memberGets(char* buffer, int bufferSize, StreamFile* stream) {
  const unsigned char* data = stream->data;
  int32_t end = stream->data ? stream->size : 0;
  int32_t& at = stream->position;
  int out = 0;
  // One byte of the buffer is kept for the terminator, so a longer line continues in the next
  // call.
  while (out < bufferSize - 1 && at < end) {
    unsigned char c = data[at];
    bool hasNext = at + 1 < end;
    if (c == '\\' && hasNext && data[at + 1] == '\\') {
      buffer[out++] = '\\';
      at += 2;
      continue;
    }
    ++at;
    // Only a carriage return directly before a line feed is dropped; position is already past it,
    // so data[at] is the next byte.
    if (c == '\r' && hasNext && data[at] == '\n') continue;
    buffer[out++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[out] = '\0';
  return buffer;
}
}  // namespace

StreamFile* FileOpen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  auto stream = std::make_unique<StreamFile>();
  stream->file = crt::fopen(path, mode);
  // A mode starting with w must not fall back to a read-only archive member when the file can't be
  // created.
  bool writing = mode[0] == 'w' || mode[0] == 'W';
  if (stream->file || (!writing && ArchiveLookup(path, stream.get(), &stream->size))) return stream.release();
  return nullptr;
}

int FileClose(StreamFile* stream) {
  if (!stream) return 0;
  if (stream->file) std::fclose(stream->file);
  delete[] stream->data;
  delete stream;
  return 1;
}

size_t FileRead(void* buffer, size_t elementSize, size_t count, StreamFile* stream) {
  if (!stream) return 0;
  if (stream->file) return std::fread(buffer, elementSize, count, stream->file);
  if (!stream->data || elementSize == 0 || count == 0 || stream->position >= stream->size) return 0;
  size_t left = static_cast<size_t>(stream->size - stream->position);
  // Only whole elements are taken: with 10 bytes left and elements of 4, two are read, and
  // position stays 2 bytes short of the end.
  size_t elements = std::min(count, left / elementSize);
  size_t bytes = elements * elementSize;
  std::copy_n(stream->data + stream->position, bytes, static_cast<unsigned char*>(buffer));
  stream->position += static_cast<int32_t>(bytes);
  return elements;
}

int FileSeek(StreamFile* stream, long offset, int origin) {
  if (!stream) return -1;
  if (stream->file) return std::fseek(stream->file, offset, origin) == 0 ? 0 : -1;
  int64_t base;
  switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = stream->position; break;
    case SEEK_END: base = stream->size; break;
    default: return -1;
  }
  // Tested before adding, since signed overflow is undefined. base is never negative, so a
  // negative offset can't overflow the sum.
  if (offset > INT64_MAX - base) return -1;
  int64_t target = base + offset;
  // A refused seek leaves the position where it was.
  if (target < 0 || target > stream->size) return -1;
  stream->position = static_cast<int32_t>(target);
  return 0;
}

long FileTell(StreamFile* stream) {
  if (!stream) return -1;
  return stream->file ? std::ftell(stream->file) : stream->position;
}

char* FileGets(char* buffer, int bufferSize, StreamFile* stream) {
  if (!stream || !buffer || bufferSize <= 0) return nullptr;
  if (stream->file) return std::fgets(buffer, bufferSize, stream->file);
  return memberGets(buffer, bufferSize, stream);
}

bool FileReadWhole(const char* path, std::vector<uint8_t>& bytes, size_t limit) {
  StreamFile* stream = FileOpen(path, "rb");
  if (!stream) return false;
  const long size = FileSeek(stream, 0, SEEK_END) == 0 ? FileTell(stream) : -1;
  // The limit is checked before the resize, so an oversized file costs no memory and leaves bytes
  // untouched.
  bool whole = size >= 0 && static_cast<unsigned long>(size) <= limit && FileSeek(stream, 0, SEEK_SET) == 0;
  if (whole) {
    bytes.resize(static_cast<size_t>(size));
    // A short read returns false but leaves bytes already resized.
    whole = FileRead(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  }
  FileClose(stream);
  return whole;
}

bool FileEOF(StreamFile* stream) {
  if (!stream) return true;
  // The two kinds differ: feof turns true only after a read has run into the end, a member as soon
  // as its last byte is consumed.
  return stream->file ? std::feof(stream->file) != 0 : stream->position >= stream->size;
}

bool ArchiveLookup(const char* path, StreamFile* stream, int* sizeOut) {
  // The zip is not even opened while the paks answer every lookup.
  return PakLookup(path, stream, sizeOut) || zip().Lookup(path, stream, sizeOut);
}

bool PakLookup(const char* path, StreamFile* stream, int* sizeOut) { return paks().Lookup(path, stream, sizeOut); }

void FileArchivesReset() {
  pakIndex.reset();
  zipArchive.reset();
}
