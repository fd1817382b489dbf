#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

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
  std::string temporary = target + ".tmp" + std::to_string(getpid()) + "." + std::to_string(sequence++);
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
