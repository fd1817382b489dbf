#include "platform/PathResolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win32/CodePage.h"

namespace {

bool isAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool isUtf8(const std::string& text) {
  const int length = static_cast<int>(text.size());
  return isAscii(text) || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0) > 0;
}

// Through UTF-16; false when the source is not well formed in its code page. `lossy` tells whether
// a character had no place in the target and became '?'.
bool convert(const std::string& text, UINT from, UINT to, std::string& out, BOOL* lossy = nullptr) {
  const int length = static_cast<int>(text.size());
  std::u16string wide(static_cast<size_t>(length), u'\0');  // never more units than bytes
  const DWORD strict = from == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
  const int units = MultiByteToWideChar(from, strict, text.data(), length, wide.data(), length);
  if (units == 0) return false;
  out.assign(static_cast<size_t>(units) * 4, '\0');
  const int bytes = WideCharToMultiByte(to, 0, wide.data(), units, out.data(), units * 4, "?", lossy);
  out.resize(static_cast<size_t>(bytes));
  return true;
}

// The code page's name for a disk name, with '?' for each character the code page lacks; false
// when there is one.
bool faithfulAnsi(const std::string& disk, std::string& ansi) {
  BOOL lossy = FALSE;
  if (isAscii(disk) || !convert(disk, CP_UTF8, CP_ACP, ansi, &lossy)) ansi = disk;
  return !lossy;
}

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Directory listings keyed by directory path, dropped when the directory's modification time
// changes, so files created after a lookup are found.
class DirectoryCache {
 public:
  bool find(const std::string& dir, const std::string& name, std::string& actual) {
    struct stat info {};
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    Listing& listing = m_listings[dir];
    if (!listing.valid || listing.mtimeSec != info.st_mtim.tv_sec || listing.mtimeNsec != info.st_mtim.tv_nsec)
      refill(dir, info, listing);
    auto it = listing.names.find(lowerAscii(name));
    if (it == listing.names.end()) return false;
    actual = it->second;
    return true;
  }

 private:
  struct Listing {
    bool valid = false;
    long mtimeSec = 0;
    long mtimeNsec = 0;
    std::unordered_map<std::string, std::string> names;
  };

  static void refill(const std::string& dir, const struct stat& info, Listing& listing) {
    listing.names.clear();
    listing.valid = true;
    listing.mtimeSec = info.st_mtim.tv_sec;
    listing.mtimeNsec = info.st_mtim.tv_nsec;
    DIR* handle = opendir(dir.c_str());
    if (!handle) return;
    while (dirent* entry = readdir(handle)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      // Two names differing only in case: keep the first listed, as a Windows disk could hold only one.
      // A name shown with '?' is left out: it would answer for every name of that shape.
      std::string ansi;
      if (faithfulAnsi(name, ansi)) listing.names.emplace(lowerAscii(ansi), name);
    }
    closedir(handle);
  }

  std::mutex m_lock;
  std::unordered_map<std::string, Listing> m_listings;
};

DirectoryCache& cache() {
  static DirectoryCache instance;
  return instance;
}

std::vector<std::string> splitComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!current.empty() && current != ".") parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty() && current != ".") parts.push_back(current);
  return parts;
}

bool isAbsolute(const std::string& path) { return !path.empty() && (path[0] == '/' || path[0] == '\\'); }

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir == "/") return "/" + name;
  return dir + "/" + name;
}

bool exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The name in `dir` ("" for the working directory) that a name in the code page opens: its UTF-8
// form, the bytes as given when they are no UTF-8 (a name made in a single-byte code page), or
// the one that matches it without regard to case. Bytes that are UTF-8 are never taken as they
// stand: read in the code page they name another file than the one they spell on disk.
bool findOnDisk(const std::string& dir, const std::string& part, std::string& name) {
  name = AnsiToDiskName(part);
  if (exists(join(dir, name))) return true;
  if (name != part && !isUtf8(part) && exists(join(dir, part))) {
    name = part;
    return true;
  }
  return cache().find(dir.empty() ? "." : dir, part, name);
}

}  // namespace

std::string AnsiToDiskName(const std::string& ansi) {
  std::string disk;
  if (isAscii(ansi) || !convert(ansi, CP_ACP, CP_UTF8, disk)) return ansi;
  return disk;
}

std::string DiskNameToAnsi(const std::string& disk) {
  std::string ansi;
  faithfulAnsi(disk, ansi);
  return ansi;
}

bool ShowDiskName(const std::string& folder, const std::string& disk, std::string& ansi) {
  if (!faithfulAnsi(disk, ansi) || ansi.find_first_of("/\\") != std::string::npos) return false;
  std::string opened;
  return ansi != "." && ansi != ".." && findOnDisk(folder, ansi, opened) && opened == disk;
}

namespace {

// The path with every symbolic link followed; empty when it cannot be, `missing` telling
// whether a part of it does not exist.
std::string realPath(const std::string& path, bool& missing) {
  char* real = realpath(path.c_str(), nullptr);
  missing = !real && errno == ENOENT;
  std::string result = real ? real : "";
  std::free(real);
  return result;
}

}  // namespace

bool LiesInsideWorkingDirectory(const std::string& diskPath) {
  bool missing = false;
  const std::string root = realPath(".", missing);
  if (root.empty()) return false;
  std::string folder = diskPath;
  for (;;) {
    size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos) {
      folder = ".";
    } else {
      folder.resize(slash == 0 ? 1 : slash);
    }
    std::string real = realPath(folder, missing);
    if (!real.empty()) {
      const std::string inside = root == "/" ? root : root + "/";
      return real == root || real.compare(0, inside.size(), inside) == 0;
    }
    if (!missing || folder == "." || folder == "/") return false;
  }
}

std::string NormalizePath(const std::string& windowsPath) {
  std::string result = isAbsolute(windowsPath) ? "/" : "";
  for (const std::string& part : splitComponents(windowsPath)) result = join(result, part);
  return result;
}

std::string ResolvePath(const std::string& windowsPath) {
  std::vector<std::string> parts = splitComponents(windowsPath);
  std::string resolved = isAbsolute(windowsPath) ? "/" : "";
  bool onDisk = true;
  for (const std::string& part : parts) {
    std::string name = part;
    if (part != ".." && (!onDisk || !findOnDisk(resolved, part, name))) {
      name = AnsiToDiskName(part);
      onDisk = false;
    }
    resolved = join(resolved, name);
  }
  return resolved.empty() ? "." : resolved;
}
