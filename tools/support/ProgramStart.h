#pragma once
// How every program of bench/ and tools/ begins. "--help" or "-h" prints the usage on stdout
// and ends it with status 0. An option it does not know (an argument that starts with "-", but
// "-" alone, which names no folder) or a count of other arguments outside its range prints the
// usage on stderr and ends it with status 2, before it writes anything. Then a stop from
// outside is taken over (StopSignals.h).
#include <initializer_list>
#include <optional>
#include <string_view>

struct ProgramUsage {
  const char* text;  // the lines --help prints, the first "usage: <name> <arguments>"
  int fewest = 0, most = 0;  // arguments besides the options
  // The program's own options, each matched as the start of an argument.
  std::initializer_list<std::string_view> options = {};
};

// The status to end with, or nothing when the program goes on.
std::optional<int> StartProgram(int argc, char** argv, const ProgramUsage& usage);
