/*
 * Scans the arguments once, noting the first unknown option and counting the non-options, and
 * installs the stop signals only when the program goes on.
 */
#include "ProgramStart.h"

#include <cstdio>

#include "StopSignals.h"

namespace {

bool isOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

bool known(std::string_view argument, const ProgramUsage& usage) {
  // With "--size=" listed, "--size=64" matches, since only its first seven characters are
  // compared.
  for (std::string_view option : usage.options)
    if (argument.substr(0, option.size()) == option) return true;
  return false;
}

}  // namespace

std::optional<int> StartProgram(int argc, char** argv, const ProgramUsage& usage) {
  const char* unknown = nullptr;
  int others = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Help wins even after an unknown option, which is reported only once the loop ends.
    if (argument == "--help" || argument == "-h") {
      std::fputs(usage.text, stdout);
      return 0;
    }
    if (!isOption(argument))
      ++others;
    else if (!unknown && !known(argument, usage))
      unknown = argv[i];
  }
  if (unknown) std::fprintf(stderr, "unknown option %s\n", unknown);
  if (unknown || others < usage.fewest || others > usage.most) {
    std::fputs(usage.text, stderr);
    return 2;
  }
  InstallStopSignals();
  return std::nullopt;
}
