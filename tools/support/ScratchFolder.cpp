#include "ScratchFolder.h"

#include <random>

ScratchFolder::ScratchFolder(const std::string& prefix)
    : m_path(std::filesystem::temp_directory_path() / (prefix + std::to_string(std::random_device{}()))) {
  std::filesystem::create_directories(m_path);
}

void ScratchFolder::Enter() const { std::filesystem::current_path(m_path); }

void ScratchFolder::Remove() {
  StopHold hold;
  std::error_code error;
  // Left first, so that the folder is not the one the program works in.
  if ((std::filesystem::current_path(error) / "").string().rfind((m_path / "").string(), 0) == 0)
    std::filesystem::current_path(m_path.parent_path(), error);
  std::filesystem::remove_all(m_path, error);
}
