#pragma once
// A "#" line of the network game: "#WORD argument", the word running from the "#" to the first
// blank and read in any letter case, the argument all after that blank.
#include <string>

struct CommandLine {
  std::string word, argument;
};

// Any other line is chat.
inline bool IsCommand(const std::string& line) { return !line.empty() && line[0] == '#'; }

CommandLine SplitCommand(const std::string& line);
bool IsWord(const CommandLine& command, const char* word);
