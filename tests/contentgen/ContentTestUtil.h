#pragma once
// The run directory the suite's fixture test filled with the contentgen program.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace content_test {

inline std::filesystem::path RunDirectory() { return QOR_CONTENT_RUN; }

// The run directory's folders, linked into `folder`, so that the engine's relative paths find
// the generated files there.
inline void LinkRunFolders(const std::filesystem::path& folder = ".") {
  for (const auto& entry : std::filesystem::directory_iterator(RunDirectory()))
    if (entry.is_directory()) std::filesystem::create_directory_symlink(entry.path(), folder / entry.path().filename());
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every generated file under the run directory (the stamp aside), as relative paths.
inline std::vector<std::filesystem::path> GeneratedFiles(const std::filesystem::path& root,
                                                         const std::string& extension = "") {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().filename() == "contentgen.stamp") continue;
    if (!extension.empty() && entry.path().extension() != extension) continue;
    files.push_back(std::filesystem::relative(entry.path(), root));
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace content_test
