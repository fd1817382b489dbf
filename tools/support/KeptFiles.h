#pragma once
// Files of a run directory that an engine scene writes while a tool runs it (the settings every
// window saves at the scene's end, the level's log), put back as they were found when this ends
// or a stop ends the program first: the same bytes, or no file where there was none.
#include <string>
#include <vector>

#include "StopSignals.h"

class KeptFiles {
 public:
  // Names as the engine gives them, relative to the current directory.
  explicit KeptFiles(const std::vector<std::string>& names);
  ~KeptFiles() { PutBack(); }
  KeptFiles(const KeptFiles&) = delete;
  KeptFiles& operator=(const KeptFiles&) = delete;

  void PutBack();

 private:
  struct Kept {
    std::string path;  // on disk, absolute: the tool may change its directory
    bool existed = false;
    std::string bytes;
  };
  std::vector<Kept> m_files;
  StopAction m_onStop{[this] { PutBack(); }};  // last: gone before the files it puts back
};
