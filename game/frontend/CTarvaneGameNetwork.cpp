// The lines the opponent's machine sent, handled once a frame on the main thread: chat goes to the
// chat window, "#" lines are the game's commands and moves. They come from outside: every line is
// checked against the state of the game before it changes anything.
#include <algorithm>
#include <cstdlib>
#include <deque>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/qorScene.h"
#include "frontend/Arenas.h"
#include "frontend/CChatWindow.h"
#include "frontend/CChessBoardWindow.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CGameStatusWindow.h"
#include "frontend/CNetworkWindows.h"
#include "frontend/CNewGameWindow.h"
#include "frontend/CTarvaneErrorMessage.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessFigure.h"
#include "platform/crt/CrtString.h"

namespace {
constexpr D3DCOLOR kReceivedChat = 0xFFFF8080;
// Moves kept while the figures move; a peer that sends far more is flooding.
constexpr size_t kKeptLineLimit = 256;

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

// A whole number and nothing else.
bool ParseIndex(const std::string& text, int& value) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::atoi(text.c_str());
  return true;
}

bool StartPending(qorScene* scene) {
  auto* newGame = FindGameWindow<CNewGameWindow>(scene, "NewGame");
  return newGame && newGame->IsStarting();
}
}  // namespace

void CTarvaneGame::DispatchNetworkLines(qorScene* scene) {
  std::deque<std::string> kept;
  std::string line;
  while (m_network.TakeLine(&line))
    if (!HandleNetworkLine(scene, line)) kept.push_back(line);
  if (kept.size() > kKeptLineLimit) {
    EndSession(scene, "the opponent's machine sends more moves than the game can play");
    return;
  }
  if (!kept.empty()) m_network.KeepLines(std::move(kept));
}

void CTarvaneGame::EndSession(qorScene* scene, const char* reason) {
  LogMessage(scene->GetConsole(), "Network game ended: %s", reason);
  m_network.Reset();
  m_networkWait = NetworkWait::kNone;
  ShowMessageBox(scene, Translate("Session terminated. Connection lost."), "Ok", true);
}

bool CTarvaneGame::HandleNetworkLine(qorScene* scene, const std::string& line) {
  if (line.empty() || line[0] != '#') {
    if (auto* chat = FindGameWindow<CChatWindow>(scene, "Chat")) chat->AddLine(scene, line.c_str(), kReceivedChat);
    return true;
  }
  const CommandLine command = SplitCommand(line);
  if (IsWord(command, "DARKTIME") || IsWord(command, "WHITETIME")) {
    OnClock(scene, IsWord(command, "WHITETIME"), command.argument);
  } else if (IsWord(command, "JOINED")) {
    OnJoined(scene);
  } else if (IsWord(command, "MAP")) {
    OnMap(scene, command.argument);
  } else if (IsWord(command, "TERMINATE")) {
    // Also while the joiner waits for the host, which has no level yet.
    if (scene->GetLevel() || m_networkWait == NetworkWait::kForHost)
      ShowMessageBox(scene, Translate("Session terminated. Connection lost."), "Ok", true);
    m_networkWait = NetworkWait::kNone;
  } else if (!IsWord(command, "OPPONENT")) {
    return OnMove(scene, command.word);
  }
  return true;
}

void CTarvaneGame::OnClock(qorScene* scene, bool white, const std::string& argument) {
  const float seconds = std::strtof(argument.c_str(), nullptr);
  if (!IsClock(seconds)) {
    LogMessage(scene->GetConsole(), "A clock of %s from the network was refused", argument.c_str());
    return;
  }
  if (auto* status = FindGameWindow<CGameStatusWindow>(scene, "Game Status"))
    (white ? status->whiteTime : status->blackTime) = seconds;
}

// Only the host that waits for its opponent starts the game on "#JOINED", and only once.
void CTarvaneGame::OnJoined(qorScene* scene) {
  if (!m_network.IsHosting() || m_networkWait != NetworkWait::kForOpponent || scene->GetLevel() ||
      StartPending(scene))
    return;
  auto* host = FindGameWindow<CHostGameWindow>(scene, "HostGame");
  auto* newGame = FindGameWindow<CNewGameWindow>(scene, "NewGame");
  if (!host || !newGame) return;
  HideMessageBox(scene);
  m_networkWait = NetworkWait::kNone;
  const int arena = std::clamp(host->GetArena(), 0, kArenaCount - 1);
  m_network.SendText("#MAP %d", arena);
  m_network.SendText("#OPPONENT %s", host->nameField->GetText().c_str());
  newGame->StartLevel(scene, arena, kModeNetwork, 0);
}

// Only the joiner that waits for its host starts the game on "#MAP".
void CTarvaneGame::OnMap(qorScene* scene, const std::string& argument) {
  if (m_network.IsHosting() || m_networkWait != NetworkWait::kForHost || scene->GetLevel() || StartPending(scene))
    return;
  int arena = -1;
  if (!ParseIndex(argument, arena) || arena >= kArenaCount) {
    EndSession(scene, "the host named no arena of the game");
    return;
  }
  auto* newGame = FindGameWindow<CNewGameWindow>(scene, "NewGame");
  if (!newGame) return;
  HideMessageBox(scene);
  m_networkWait = NetworkWait::kNone;
  newGame->StartLevel(scene, arena, kModeNetwork, 0);
}

bool CTarvaneGame::OnMove(qorScene* scene, const std::string& move) {
  CChessBoard* board = scene->GetLevel() ? FindLevelBoard(scene) : nullptr;
  if (!board || board->GetGameMode() != kModeNetwork) return true;
  if (!board->IsIdle(scene)) return false;
  // The remote side is to move: White when this machine joined, Black when it hosts.
  if (board->IsWhiteTurn() == m_network.IsHosting()) {
    EndSession(scene, "the opponent moved when it was not its turn");
    return true;
  }
  CChessFigure* figure = board->GetFigureOnSquare(move.substr(0, 2));
  board->SetPromotionPrompt(false);
  const bool played = figure && board->MoveFigure(figure, move, true, nullptr);
  board->SetPromotionPrompt(true);
  if (played) board->SetWhiteTurn(!board->IsWhiteTurn());
  if (auto* window = FindGameWindow<CChessBoardWindow>(scene, "ChessBoard")) window->UpdateFigurePositions(scene);
  if (!played) EndSession(scene, "the opponent's move is not legal here");
  return true;
}
