#include "frontend/NetworkLine.h"

#include "platform/crt/CrtString.h"

CommandLine SplitCommand(const std::string& line) {
  const size_t blank = line.find(' ', 1);
  if (blank == std::string::npos) return {line.substr(1), ""};
  return {line.substr(1, blank - 1), line.substr(blank + 1)};
}

bool IsWord(const CommandLine& command, const char* word) { return crt::stricmp(command.word.c_str(), word) == 0; }
