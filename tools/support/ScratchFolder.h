#pragma once
// A fresh folder under the system's temporary folder for a bench's own files, removed with all
// it holds when this ends or a stop ends the program first.
#include <filesystem>
#include <string>

#include "StopSignals.h"

class ScratchFolder {
 public:
  // Named by the prefix and a random number.
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder() { Remove(); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  // Made current, as the engine's relative names want.
  void Enter() const;

 private:
  void Remove();

  std::filesystem::path m_path;
  StopAction m_onStop{[this] { Remove(); }};
};
