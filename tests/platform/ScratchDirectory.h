#pragma once
// A fresh directory under the system's temporary folder, made the working directory for the
// test's life and removed afterwards.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class ScratchDirectory {
 public:
  ScratchDirectory()
      : m_root(std::filesystem::temp_directory_path() / ("qor_test_" + std::to_string(std::random_device{}()))),
        m_previous(std::filesystem::current_path()) {
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root);
    std::filesystem::current_path(m_root);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(m_previous);
    std::filesystem::remove_all(m_root);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& Root() const { return m_root; }

  static void Write(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path m_root;
  std::filesystem::path m_previous;
};
