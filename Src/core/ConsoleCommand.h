#pragma once
// What every receiver of a console line gets through OnCommand with id 0.
#include <string>
#include <vector>

struct ConsoleCommand {
  std::vector<std::string> tokens;  // never empty when receivers are called
  bool fromCode = false;            // false for a typed line, autoexec.cfg included
};
