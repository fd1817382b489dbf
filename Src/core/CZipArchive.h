#pragma once
// The standard zip archive "data.zip", read through minizip. Its entry names are listed once,
// lower-cased, so a miss costs no walk of the archive.
#include <string>
#include <unordered_set>

struct StreamFile;

class CZipArchive {
 public:
  CZipArchive() = default;
  ~CZipArchive();
  CZipArchive(const CZipArchive&) = delete;
  CZipArchive& operator=(const CZipArchive&) = delete;

  // Opens the archive (a Windows-style path) and lists its entries. False when it does not open.
  bool Open(const char* path);
  // Inflates the entry whole into the stream.
  bool Lookup(const char* path, StreamFile* stream, int* sizeOut) const;

 private:
  void ListNames();

  void* m_zip = nullptr;  // unzFile, kept out of this header
  std::unordered_set<std::string> m_names;
};
