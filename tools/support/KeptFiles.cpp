/*
 * Keeps the named files' bytes in memory from construction on, and rewrites or removes only those
 * that differ by then, so PutBack can run more than once.
 */
#include "KeptFiles.h"

#include <cstdio>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/PathResolver.h"

KeptFiles::KeptFiles(const std::vector<std::string>& names) {
  std::error_code error;
  const std::string here = std::filesystem::current_path(error).string();
  for (const std::string& name : names) {
    Kept kept{ResolvePath(here + "/" + NormalizePath(name))};
    // One that cannot be read is left to the scene: nothing could put it back.
    if (ReadWholeFile(kept.path, kept.bytes, kept.existed)) m_files.push_back(std::move(kept));
  }
}

void KeptFiles::PutBack() {
  // The lock is recursive, so the watcher thread, which already holds it when it runs this as a
  // stop action, does not block itself.
  StopHold hold;
  for (const Kept& kept : m_files) {
    std::string now;
    bool exists = false;
    const bool read = ReadWholeFile(kept.path, now, exists);
    if (!kept.existed && exists)
      std::remove(kept.path.c_str());
    else if (kept.existed && (!read || !exists || now != kept.bytes) && !ReplaceFile(kept.path, kept.bytes))
      std::fprintf(stderr, "cannot put %s back as it was\n", kept.path.c_str());
  }
}
