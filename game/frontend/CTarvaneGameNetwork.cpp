// The lines the opponent's machine sent, handled once a frame on the main thread: chat goes to the
// chat window, "#" lines are the game's commands and moves. They come from outside: every line is
// checked against the state of the game before it changes anything.
#include <algorithm>
#include <charconv>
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
constexpr size_t kKeptMoveLimit = 256;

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

bool IsChat(const NetworkMessage& message) {
  return message.kind == NetworkMessage::Kind::kLine && (message.text.empty() || message.text[0] != '#');
}

// A whole number and nothing else.
bool ParseIndex(const std::string& text, int& value) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::atoi(text.c_str());
  return true;
}

// The whole argument a number of seconds that a clock can show.
bool ParseClock(const std::string& text, float& seconds) {
  const char* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, seconds);
  return parsed.ec == std::errc() && parsed.ptr == end && IsClock(seconds);
}

CNewGameWindow* NewGameWindow(qorScene* scene) { return FindGameWindow<CNewGameWindow>(scene, "NewGame"); }

bool StartPending(qorScene* scene) {
  CNewGameWindow* newGame = NewGameWindow(scene);
  return newGame && newGame->IsStarting();
}

// Of the chat lines waiting for a later frame only as many as the history keeps can still be
// seen: the oldest of the others go.
void DropUnseenChat(std::deque<NetworkMessage>& kept) {
  auto waiting = static_cast<size_t>(std::count_if(kept.begin(), kept.end(), IsChat));
  for (auto it = kept.begin(); waiting > CChatWindow::kHistoryLines && it != kept.end();) {
    if (IsChat(*it)) {
      it = kept.erase(it);
      --waiting;
    } else {
      ++it;
    }
  }
}

size_t CountMoves(const std::deque<NetworkMessage>& kept) {
  return static_cast<size_t>(std::count_if(kept.begin(), kept.end(), [](const auto& m) { return !IsChat(m); }));
}
}  // namespace

void CTarvaneGame::DispatchNetworkLines(qorScene* scene) {
  std::deque<NetworkMessage> kept;
  NetworkMessage message;
  int chatShown = 0;
  const uint32_t session = m_sessionsEnded;
  while (m_network.TakeMessage(&message)) {
    // A leaving waits behind what came before it, which may be the leaver's last move.
    const bool waitsBehind = message.kind == NetworkMessage::Kind::kPlayerLeft && !kept.empty();
    const bool handled = !waitsBehind && (IsChat(message) ? ShowChat(scene, message.text, chatShown)
                                                          : HandleNetworkMessage(scene, message));
    // What was taken belonged to a session that has ended.
    if (m_sessionsEnded != session) return;
    if (!handled) kept.push_back(std::move(message));
  }
  DropUnseenChat(kept);
  if (CountMoves(kept) > kKeptMoveLimit) {
    EndSession(scene, "the opponent's machine sends more moves than the game can play");
    return;
  }
  if (!kept.empty()) m_network.KeepMessages(std::move(kept));
}

void CTarvaneGame::EndSession(qorScene* scene, const char* reason) {
  LogMessage(scene->GetConsole(), "Network game ended: %s", reason);
  m_network.Reset();
  ++m_sessionsEnded;
  m_networkWait = NetworkWait::kNone;
  if (CNewGameWindow* newGame = NewGameWindow(scene)) newGame->CancelStart(scene);
  ShowMessageBox(scene, Translate("Session terminated. Connection lost."), "Ok", true);
}

bool CTarvaneGame::ShowChat(qorScene* scene, const std::string& line, int& shownThisFrame) {
  if (shownThisFrame == kChatLinesPerFrame) return false;
  ++shownThisFrame;
  if (auto* chat = FindGameWindow<CChatWindow>(scene, "Chat")) chat->AddLine(scene, line.c_str(), kReceivedChat);
  return true;
}

bool CTarvaneGame::HandleNetworkMessage(qorScene* scene, const NetworkMessage& message) {
  if (message.kind == NetworkMessage::Kind::kPlayerLeft) {
    OnPlayerLeft(scene);
    return true;
  }
  const CommandLine command = SplitCommand(message.text);
  if (IsWord(command, "DARKTIME") || IsWord(command, "WHITETIME")) {
    OnClock(scene, IsWord(command, "WHITETIME"), command.argument);
  } else if (IsWord(command, "JOINED")) {
    OnJoined(scene);
  } else if (IsWord(command, "MAP")) {
    OnMap(scene, command.argument);
  } else if (!IsWord(command, "OPPONENT") && !IsWord(command, "TERMINATE")) {
    // "#TERMINATE" is no line a peer sends: only its own peer tells the game that a player left.
    return OnMove(scene, command.word);
  }
  return true;
}

// Whoever leaves while the host still waits for its opponent never joined the game, and the
// host goes on waiting. Otherwise a game that is on or starting has lost its opponent.
void CTarvaneGame::OnPlayerLeft(qorScene* scene) {
  if (m_networkWait == NetworkWait::kForOpponent) return;
  if (scene->GetLevel() || StartPending(scene) || m_networkWait == NetworkWait::kForHost)
    EndSession(scene, "the opponent left");
}

// Each machine runs the clock of its own side, from the network comes only the other side's, and
// only while their game is on.
void CTarvaneGame::OnClock(qorScene* scene, bool white, const std::string& argument) {
  if (!scene->GetLevel() || white == m_hostsNetworkGame) return;
  float seconds = 0.0f;
  if (!ParseClock(argument, seconds)) {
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
  CNewGameWindow* newGame = NewGameWindow(scene);
  if (!host || !newGame) return;
  const int arena = std::clamp(host->GetArena(), 0, kArenaCount - 1);
  m_network.SendText("#MAP %d", arena);
  m_network.SendText("#OPPONENT %s", host->nameField->GetText().c_str());
  StartNetworkGame(scene, newGame, arena);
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
  if (CNewGameWindow* newGame = NewGameWindow(scene)) StartNetworkGame(scene, newGame, arena);
}

void CTarvaneGame::StartNetworkGame(qorScene* scene, CNewGameWindow* newGame, int arena) {
  HideMessageBox(scene);
  m_networkWait = NetworkWait::kNone;
  TakeNetworkSide();
  newGame->StartLevel(scene, arena, kModeNetwork, 0);
}

bool CTarvaneGame::OnMove(qorScene* scene, const std::string& move) {
  CChessBoard* board = scene->GetLevel() ? FindLevelBoard(scene) : nullptr;
  if (!board || board->GetGameMode() != kModeNetwork) return true;
  if (!board->IsIdle(scene)) return false;
  // The remote side is to move: White when this machine joined, Black when it hosts, whichever
  // role the peer has taken since.
  if (board->IsWhiteTurn() == m_hostsNetworkGame) {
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
