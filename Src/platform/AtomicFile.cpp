#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/crt/CrtString.h"
#include "platform/win32/FileSearch.h"

namespace {

bool writeAll(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t written = write(fd, content.data() + done, content.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

std::string followLink(const std::string& path) {
  char target[PATH_MAX];
  if (realpath(path.c_str(), target)) return target;
  return path;
}

constexpr char kTemporaryMark[] = ".tmp";

std::string temporaryName(const std::string& target, pid_t pid, unsigned sequence) {
  return target + kTemporaryMark + std::to_string(pid) + "." + std::to_string(sequence);
}

// Digits as std::to_string writes them: no sign, no leading zero.
bool isWrittenNumber(const std::string& text) {
  if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) return false;
  return text.find_first_not_of("0123456789") == std::string::npos;
}

// The target and the writer of a name that temporaryName gives; false for any other name.
bool parseTemporaryName(const std::string& name, std::string& target, pid_t& pid) {
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == 0 || mark == std::string::npos) return false;
  const size_t digits = mark + sizeof kTemporaryMark - 1, dot = name.find('.', digits);
  if (dot == std::string::npos) return false;
  const std::string process = name.substr(digits, dot - digits);
  if (!isWrittenNumber(process) || !isWrittenNumber(name.substr(dot + 1))) return false;
  const unsigned long number = std::strtoul(process.c_str(), nullptr, 10);
  if (number == 0 || number > INT_MAX) return false;
  target = name.substr(0, mark);
  pid = static_cast<pid_t>(number);
  return true;
}

// A process that exists, whether or not this user may signal it.
bool isRunning(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// Unlinks each regular file of the folder whose name and status `doomed` accepts.
template <typename Doomed>
void removeFiles(const std::string& folder, Doomed doomed) {
  DIR* directory = opendir(folder.c_str());
  if (!directory) return;
  std::vector<std::string> paths;
  while (dirent* entry = readdir(directory)) {
    const std::string path = folder + "/" + entry->d_name;
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && doomed(entry->d_name, info)) paths.push_back(path);
  }
  closedir(directory);
  for (const std::string& path : paths) unlink(path.c_str());
}

template <typename TargetMatches>
void removeLeftovers(const std::string& folder, TargetMatches targetMatches) {
  removeFiles(folder, [&](const std::string& name, const struct stat&) {
    std::string target;
    pid_t pid = 0;
    return parseTemporaryName(name, target, pid) && targetMatches(target) && !isRunning(pid);
  });
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& content, bool& exists) {
  content.clear();
  exists = false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  exists = true;
  char chunk[8192];
  for (;;) {
    ssize_t count = read(fd, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      int error = errno;
      close(fd);
      errno = error;
      return count == 0;
    }
    content.append(chunk, static_cast<size_t>(count));
  }
}

bool ReplaceFile(const std::string& path, const std::string& content) {
  static std::atomic<unsigned> sequence{0};
  std::string target = followLink(path);
  std::string temporary = temporaryName(target, getpid(), sequence++);
  struct stat info {};
  bool existed = stat(target.c_str(), &info) == 0;
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = writeAll(fd, content) && (!existed || fchmod(fd, info.st_mode & 07777) == 0);
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temporary.c_str(), target.c_str()) == 0) return true;
  if (ok) error = errno;
  unlink(temporary.c_str());
  errno = error;
  return false;
}

void RemoveReplaceLeftovers(const std::string& path) {
  const std::string target = followLink(path);
  const size_t cut = target.rfind('/');
  const std::string folder = cut == std::string::npos ? "." : target.substr(0, cut == 0 ? 1 : cut);
  const std::string name = cut == std::string::npos ? target : target.substr(cut + 1);
  // Names compare without case, as the platform's do: a write of "config.ini" makes "Config.ini".
  removeLeftovers(folder, [&](const std::string& leftoverOf) {
    return crt::stricmp(leftoverOf.c_str(), name.c_str()) == 0;
  });
}

void RemoveReplaceLeftovers(const std::string& folder, const std::string& pattern) {
  removeLeftovers(folder, [&](const std::string& leftoverOf) {
    return MatchesFilePattern(leftoverOf.c_str(), pattern.c_str());
  });
}

void RemoveStaleFiles(const std::string& folder, const std::string& pattern, std::chrono::seconds age) {
  const time_t now = std::time(nullptr);
  removeFiles(folder, [&](const std::string& name, const struct stat& info) {
    const time_t written = info.st_mtim.tv_sec;
    const time_t apart = written > now ? written - now : now - written;
    return MatchesFilePattern(name.c_str(), pattern.c_str()) && apart >= age.count();
  });
}
