#pragma once
// Records, in order, the names of the files that are opened in a few directories: what the
// engine reads shows the order of the steps that read it.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

class FileOpenRecorder {
 public:
  explicit FileOpenRecorder(const std::vector<std::filesystem::path>& directories)
      : m_fd(inotify_init1(IN_NONBLOCK)) {
    EXPECT_GE(m_fd, 0);
    for (const auto& directory : directories) EXPECT_GE(inotify_add_watch(m_fd, directory.c_str(), IN_OPEN), 0);
  }
  ~FileOpenRecorder() { close(m_fd); }
  FileOpenRecorder(const FileOpenRecorder&) = delete;
  FileOpenRecorder& operator=(const FileOpenRecorder&) = delete;

  // The files opened since the last call, once for each run of opens of the same file.
  std::vector<std::string> Opened() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t size; (size = read(m_fd, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + size;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        std::string name = event->len ? event->name : "";
        if (!(event->mask & IN_ISDIR) && !name.empty() && (names.empty() || names.back() != name))
          names.push_back(name);
        at += sizeof(inotify_event) + event->len;
      }
    }
    return names;
  }

 private:
  int m_fd;
};
