/*
 * Finds and inflates entries of a zip archive. Open lists the names that lie inside the game
 * folders, and Lookup checks that set before it touches the archive, so Open has to succeed first.
 * Lookups share the handle's one current entry, so they have to run one at a time.
 */
#include "core/CZipArchive.h"

#include <unzip.h>

#include <climits>
#include <new>
#include <vector>

#include "core/ArchiveName.h"
#include "core/GamePath.h"
#include "core/StreamFile.h"
#include "platform/PathResolver.h"

namespace {
constexpr uLong kMaxNameLength = 4096;

// False when the entry ends early or is damaged.
bool readCurrentEntry(unzFile zip, unsigned char* data, uint32_t size) {
  for (uint32_t done = 0; done < size;) {
    // One read may return less than asked, and 0 means the entry ended before size bytes came.
    int read = unzReadCurrentFile(zip, data + done, size - done);
    if (read <= 0) return false;
    done += static_cast<uint32_t>(read);
  }
  return true;
}
}  // namespace

CZipArchive::~CZipArchive() {
  if (m_zip) unzClose(static_cast<unzFile>(m_zip));
}

bool CZipArchive::Open(const char* path) {
  m_zip = unzOpen64(ResolvePath(path).c_str());
  if (!m_zip) return false;
  ListNames();
  return true;
}

void CZipArchive::ListNames() {
  auto zip = static_cast<unzFile>(m_zip);
  std::vector<char> name(kMaxNameLength + 1);
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK) break;
    // size_filename is the length stored in the archive, not what was copied, so this check also
    // keeps the terminator below inside the buffer.
    if (info.size_filename > kMaxNameLength) continue;
    name[info.size_filename] = '\0';
    std::string lowered = NormalizeMemberName(name.data(), 0);
    if (IsInsideGameFolders(lowered)) m_names.insert(lowered);
  }
}

bool CZipArchive::Lookup(const char* path, StreamFile* stream, int* sizeOut) const {
  if (!m_zip || !path || !stream || !sizeOut) return false;
  std::string name = NormalizeMemberName(path, '/');
  if (!m_names.count(name)) return false;
  auto zip = static_cast<unzFile>(m_zip);
  // 2 compares without regard to case, as the set holds lowered names while the archive keeps its
  // own spelling.
  if (unzLocateFile(zip, name.c_str(), 2) != UNZ_OK) return false;
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  if (info.uncompressed_size > INT32_MAX || unzOpenCurrentFile(zip) != UNZ_OK) return false;
  auto size = static_cast<uint32_t>(info.uncompressed_size);
  auto* data = new (std::nothrow) unsigned char[size ? size : 1];
  bool whole = data && readCurrentEntry(zip, data, size);
  // Closing checks the CRC of an entry read to its end, which also catches a size that is too small.
  bool intact = unzCloseCurrentFile(zip) == UNZ_OK;
  // Nothing is written to the stream until the entry has proved whole, so a failed lookup leaves
  // the caller's values alone.
  if (!whole || !intact) {
    delete[] data;
    return false;
  }
  stream->data = data;
  stream->size = static_cast<int32_t>(size);
  stream->position = 0;
  *sizeOut = stream->size;
  return true;
}
