// The command bus: every console line is split into words, offered to every receiver, then run
// as a built-in command or read as a setting name.
#include <cstdio>
#include <cstring>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/CScriptHost.h"
#include "core/ConsoleCommand.h"
#include "core/StringUtil.h"
#include "platform/crt/CrtFile.h"
#include "platform/crt/CrtString.h"
#include "platform/win32/MessageQueue.h"
#include "core/qorScene.h"

namespace {
// Lines of a command file are read up to this length; a longer line ends the file.
constexpr size_t kMaxFileLine = 255;

constexpr int kMinTextSize = 10;
constexpr int kMaxTextSize = 300;

// Drops the "@" that silences a line from code; false when nothing is left to run.
bool stripSilencer(std::vector<std::string>& words) {
  std::string& first = words.front();
  first.erase(0, first.find_first_not_of('@'));
  if (first.empty()) words.erase(words.begin());
  return !words.empty();
}

bool needParameter(CConsole* console, const std::vector<std::string>& words, size_t count) {
  if (words.size() >= count) return false;
  LogMessage(console, "Err: Need parameter!\n");
  return true;
}
// "load empty level <name>"; true when the level loaded.
bool loadEmptyLevel(CConsole* console, qorScene* scene, const std::vector<std::string>& words) {
  if (needParameter(console, words, 2) || words[1] != "empty" || needParameter(console, words, 3) ||
      words[2] != "level" || needParameter(console, words, 4) || !scene)
    return false;
  if (scene->LoadEmptyLevel(words[3].c_str())) return true;
  LogMessage(console, "Err: Can't load level!\n");
  return false;
}

// "kill level [<name>]": without a name, the current level.
void killLevel(CConsole* console, qorScene* scene, const std::vector<std::string>& words) {
  if (needParameter(console, words, 2) || words[1] != "level" || !scene) return;
  if (words.size() >= 3) {
    scene->RequestUnloadLevel(words[2].c_str());
  } else if (scene->GetLevel()) {
    scene->RequestUnloadLevel(scene->GetLevel()->GetBaseName().c_str());
  }
}

void frustum(CConsole* console, qorScene* scene, const std::vector<std::string>& words) {
  if (!scene) return;
  if (words.size() < 2) {
    LogMessage(console, scene->IsFrustumLocked() ? "Frustum locked." : "Frustum unlocked.");
  } else if (words[1] == "lock" || words[1] == "unlock") {
    scene->SetFrustumLocked(words[1] == "lock");
  } else {
    LogMessage(console, "Unknown option!");
  }
}
}  // namespace

void CConsole::Execute(const char* text, bool fromCode, qorScene* scene) {
  // A copy: a receiver may log, which rewrites the lines the text may come from.
  std::string line = text ? text : "";
  if (line.empty()) return;
  if (m_holdingLines) {
    m_heldLines.push_back({line, fromCode});
    return;
  }
  RaiseTimeout();
  ConsoleCommand command{Words(line), fromCode};
  if (command.tokens.empty() || command.tokens.front()[0] == ';') return;
  if (!fromCode) {
    if (m_history.empty() || m_history.front() != line) m_history.push_front(line);
    m_historyIndex = -1;
    m_cursor = -1;
  } else if (command.tokens.front()[0] == '@') {
    if (!stripSilencer(command.tokens)) return;
  } else {
    LogMessage(this, "%s", line.c_str());
  }
  Broadcast(scene, command);
  if (!RunBuiltIn(scene, command)) ShowOrSetSetting(scene, command);
}

void CConsole::Broadcast(qorScene* scene, ConsoleCommand& command) {
  if (!scene) return;
  scene->OnCommand(scene, kCommandConsole, &command);
  scene->GetScriptHost()->OnCommand(scene, kCommandConsole, &command);
  if (CSceneObject* water = scene->GetLevelWaterObject()) water->OnCommand(scene, kCommandConsole, &command);
  CLevel* level = scene->GetLevel();
  if (!level) return;
  // Objects join and leave through the pending lists, so the list holds still; the count is
  // taken first all the same.
  size_t count = level->GetObjectCount();
  for (size_t i = 0; i < count && i < level->GetObjectCount(); ++i) {
    level->GetObjectAt(i)->OnCommand(scene, kCommandConsole, &command);
  }
}

bool CConsole::RunBuiltIn(qorScene* scene, const ConsoleCommand& command) {
  const std::vector<std::string>& words = command.tokens;
  const std::string& verb = words[0];
  if (verb == "console") {
    RunConsoleSize(command);
  } else if (verb == "exit") {
    PostQuitMessage(0);
  } else if (verb == "load") {
    if (loadEmptyLevel(this, scene, words)) m_consoleHeight = m_textHeight * 3 / 5;
  } else if (verb == "kill") {
    killLevel(this, scene, words);
  } else if (verb == "set") {
    if (!needParameter(this, words, 2) && words[1] == "level" && !needParameter(this, words, 3) && scene) {
      scene->RequestSwitchLevel(words[2].c_str());
      m_holdingLines = true;
    }
  } else if (verb == "fly") {
    if (scene) scene->ToggleFreeFly();
  } else if (verb == "frustum") {
    frustum(this, scene, words);
  } else {
    return false;
  }
  return true;
}

void CConsole::RunConsoleSize(const ConsoleCommand& command) {
  const std::vector<std::string>& words = command.tokens;
  if (words.size() < 2) {
    LogMessage(this, "Console On-Line!\n");
    return;
  }
  struct Size {
    const char* word;
    const char* format;
    int* value;
    int low, high;
  };
  const Size sizes[] = {
      {"twidth", "Text width = %d\n", &m_textWidth, kMinTextSize, kMaxTextSize},
      {"theight", "Text height = %d\n", &m_textHeight, kMinTextSize, kMaxTextSize},
      {"cheight", "Console height = %d\n", &m_consoleHeight, 0, m_textHeight},
  };
  for (const Size& size : sizes) {
    if (words[1] != size.word) continue;
    if (words.size() < 3) {
      LogMessage(this, size.format, *size.value);
      return;
    }
    // Typed lines may only look: the sizes are the application's.
    if (!command.fromCode) {
      LogMessage(this, "Access denied\n");
      return;
    }
    int value = crt::atoi(words[2].c_str());
    if (value < size.low) {
      LogMessage(this, "Err: Too low!\n");
    } else if (value > size.high) {
      LogMessage(this, "Err: Too high!\n");
    } else {
      *size.value = value;
      if (size.value == &m_textHeight && m_consoleHeight > value) m_consoleHeight = value;
    }
    return;
  }
}

void CConsole::ShowOrSetSetting(qorScene* scene, const ConsoleCommand& command) {
  if (!scene) return;
  const std::string& name = command.tokens[0];
  std::string value = scene->GetSetting(name);
  // The console never creates a setting.
  if (value.empty()) return;
  if (command.tokens.size() == 1) {
    LogMessage(this, "  %s = %s", name.c_str(), value.c_str());
  } else {
    scene->SetSetting(name, command.tokens[1]);
  }
}

void CConsole::RunHeldLines(qorScene* scene) {
  std::deque<HeldLine> lines;
  lines.swap(m_heldLines);
  m_holdingLines = false;
  // A held "set level" holds the lines after it again, for its own switch.
  for (const HeldLine& held : lines) Execute(held.text.c_str(), held.fromCode, scene);
}

void CConsole::ExecFile(const char* path, bool fromCode, qorScene* scene) {
  FILE* file = crt::fopen(path, "rt");
  if (!file) {
    LogMessage(this, "File [%s] not found", path);
    return;
  }
  // The longest line, its line break and the terminator: a longer line fills it without a break.
  char buffer[kMaxFileLine + 2];
  while (std::fgets(buffer, sizeof buffer, file)) {
    size_t length = std::strlen(buffer);
    bool ended = length > 0 && buffer[length - 1] == '\n';
    if (ended) buffer[--length] = '\0';
    bool overlong = length > kMaxFileLine;
    if (overlong) buffer[kMaxFileLine] = '\0';
    Execute(buffer, fromCode, scene);
    if (overlong) break;
  }
  std::fclose(file);
}
