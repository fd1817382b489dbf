// The lines the opponent's machine sent, handled once a frame on the main thread: chat goes to the
// chat window, "#" lines are the game's commands and moves.
#include <deque>

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "frontend/CChatWindow.h"
#include "frontend/CTarvaneErrorMessage.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"
#include "platform/crt/CrtString.h"

namespace {
constexpr D3DCOLOR kReceivedChat = 0xFFFF8080;

struct CommandLine {
  std::string word, argument;
};

// "#WORD argument": the word runs to the first blank, the argument is what follows it.
CommandLine SplitCommand(const std::string& line) {
  const size_t blank = line.find(' ', 1);
  if (blank == std::string::npos) return {line.substr(1), ""};
  return {line.substr(1, blank - 1), line.substr(blank + 1)};
}

bool IsWord(const CommandLine& command, const char* word) { return crt::stricmp(command.word.c_str(), word) == 0; }
}  // namespace

void CTarvaneGame::DispatchNetworkLines(qorScene* scene) {
  std::deque<std::string> kept;
  std::string line;
  while (m_network.TakeLine(&line))
    if (!HandleNetworkLine(scene, line)) kept.push_back(line);
  if (!kept.empty()) m_network.KeepLines(std::move(kept));
}

bool CTarvaneGame::HandleNetworkLine(qorScene* scene, const std::string& line) {
  if (line.empty() || line[0] != '#') {
    if (auto* chat = FindGameWindow<CChatWindow>(scene, "Chat")) chat->AddLine(scene, line.c_str(), kReceivedChat);
    return true;
  }
  const CommandLine command = SplitCommand(line);
  if (IsWord(command, "TERMINATE")) {
    if (scene->GetLevel()) ShowMessageBox(scene, Translate("Session terminated. Connection lost."), "Ok", true);
    return true;
  }
  if (IsWord(command, "OPPONENT")) return true;
  LogMessage(scene->GetConsole(), "Network line not handled: %s", line.c_str());
  return true;
}
