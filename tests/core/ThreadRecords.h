#pragma once
// The threads of this process as the kernel records them, read from /proc/self/task.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

struct ThreadRecord {
  std::string name;  // the program's own, unless the thread was given one
  char state = '?';  // 'R' running or ready to run, 'S' waiting, ...
  int nice = 0;
};

inline std::vector<ThreadRecord> ThreadRecords() {
  std::vector<ThreadRecord> records;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream file(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(file)), {});
    // The fields after the name (which may hold blanks) start at the last ')': the state is the
    // third, nice the nineteenth. A thread that ended meanwhile has no record left.
    size_t nameStart = stat.find('('), nameEnd = stat.rfind(')');
    if (nameStart == std::string::npos || nameEnd == std::string::npos) continue;
    std::istringstream fields(stat.substr(nameEnd + 2));
    std::vector<std::string> field{std::istream_iterator<std::string>(fields), {}};
    if (field.size() < 17) continue;
    records.push_back({stat.substr(nameStart + 1, nameEnd - nameStart - 1), field[0][0], std::stoi(field[16])});
  }
  return records;
}
