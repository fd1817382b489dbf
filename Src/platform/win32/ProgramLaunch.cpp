#include "platform/win32/ProgramLaunch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/PathResolver.h"
#include "platform/win32/LastError.h"

extern char** environ;

namespace {

// Words of a command line: 2n backslashes before a quote give n and the quote groups; 2n + 1 give
// n and a literal quote; backslashes before anything else stay as they are.
std::vector<std::string> splitCommandLine(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\\') {
      size_t end = line.find_first_not_of('\\', i);
      size_t count = (end == std::string::npos ? line.size() : end) - i;
      if (i + count < line.size() && line[i + count] == '"') {
        word.append(count / 2, '\\');
        if (count % 2) word += '"';
        i += count - (count % 2 ? 0 : 1);
      } else {
        word.append(count, '\\');
        i += count - 1;
      }
    } else if (c == '"') {
      quoted = !quoted;
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// Started programs are collected once they end, the next time a program is started.
std::vector<pid_t> running;

void collectEnded() {
  std::erase_if(running, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}

}  // namespace

UINT WinExec(LPCSTR commandLine, UINT) {
  collectEnded();
  std::vector<std::string> words = splitCommandLine(commandLine ? commandLine : "");
  if (words.empty()) return ERROR_FILE_NOT_FOUND;
  // The line comes in the code page; the program hears the file system's UTF-8.
  const bool named = words[0].find_first_of("/\\") != std::string::npos;
  words[0] = named ? ResolvePath(words[0]) : AnsiToDiskName(words[0]);
  for (size_t i = 1; i < words.size(); ++i) words[i] = AnsiToDiskName(words[i]);
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  int error = posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error == 0) {
    running.push_back(child);
    return 33;
  }
  if (error == ENOEXEC) return ERROR_BAD_FORMAT;
  return error == ENOENT || error == EACCES || error == ENOTDIR ? ERROR_FILE_NOT_FOUND : 0;
}
