#pragma once
// Read streams over loose files and data archives. Loose files under the working directory come
// first, so a file placed in the tree overrides the packaged one; then the pak archives
// ("data.pak", "data1.pak" .. "data9.pak"), then "data.zip". An archive member is read whole
// into memory on opening. Writing is only to loose files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct StreamFile {
  FILE* file = nullptr;           // a loose file
  int32_t position = 0;           // read position in the member
  int32_t size = 0;               // member size in bytes
  unsigned char* data = nullptr;  // the whole member, owned
};

// mode is a C library mode ("rb", "rt", "wb", ...). Null when the file exists nowhere.
StreamFile* FileOpen(const char* path, const char* mode);
// Frees the member or closes the file, then the stream. 1, or 0 for a null stream.
int FileClose(StreamFile* stream);
// Whole elements read.
size_t FileRead(void* buffer, size_t elementSize, size_t count, StreamFile* stream);
// origin 0 start, 1 current, 2 end. 0 on success, -1 on failure. A member can be positioned
// anywhere from 0 to its size inclusive.
int FileSeek(StreamFile* stream, long offset, int origin);
long FileTell(StreamFile* stream);
// One line like fgets. On a member, "\r\n" reads as "\n" and "\\\\" as one backslash, and the
// end gives an empty string rather than null, so callers stop at an empty line.
char* FileGets(char* buffer, int bufferSize, StreamFile* stream);
// The whole file, loose or archived, when it opens and holds at most `limit` bytes; an empty
// file reads as empty and succeeds.
bool FileReadWhole(const char* path, std::vector<uint8_t>& bytes, size_t limit);
// The end test callers use: the end-of-file flag of a loose file, position >= size of a member.
bool FileEOF(StreamFile* stream);

// Fills the stream's data and size from the pak archives, else from "data.zip".
bool ArchiveLookup(const char* path, StreamFile* stream, int* sizeOut);
// The pak step alone.
bool PakLookup(const char* path, StreamFile* stream, int* sizeOut);
// The archives are opened on the first lookup and kept for the run; this closes them so the next
// lookup reads them again from the working directory (tests change it).
void FileArchivesReset();
