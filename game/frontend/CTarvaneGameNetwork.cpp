// The lines the opponent's machine sent, handled once a frame on the main thread: chat goes to the
// chat window, "#" lines are the game's commands and moves. They come from outside: every line is
// checked against the state of the game before it changes anything.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <deque>
#include <string_view>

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
#include "frontend/NetworkLine.h"
#include "frontend/WindowLookup.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessFigure.h"

namespace {
constexpr D3DCOLOR kReceivedChat = 0xFFFF8080;
// Messages handled in one frame, of every kind: more than a game sends in a minute, few enough
// that a flood costs a frame little. The rest wait in the peer, which bounds them.
constexpr int kMessagesPerFrame = 64;
// Chat beyond what the history shows is dropped while it waits.
static_assert(CNetworkPeer::kWaitingChatLines == CChatWindow::kHistoryLines);

constexpr RefusalKind kRefusedClock{"A clock line from the network was refused",
                                    "clock lines from the network were refused"};
// A newer version's word, which this game does not know: the game goes on without it.
constexpr RefusalKind kRefusedWord{"A line of a kind this game does not know came from the network",
                                   "lines of kinds this game does not know came from the network"};

// A whole number and nothing else.
bool parseIndex(const std::string& text, int& value) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::atoi(text.c_str());
  return true;
}

// The whole argument a number of seconds that a clock can show.
bool parseClock(const std::string& text, float& seconds) {
  const char* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, seconds);
  return parsed.ec == std::errc() && parsed.ptr == end && IsClock(seconds);
}

CNewGameWindow* newGameWindow(qorScene* scene) { return FindGameWindow<CNewGameWindow>(scene, "NewGame"); }

bool startPending(qorScene* scene) {
  CNewGameWindow* newGame = newGameWindow(scene);
  return newGame && newGame->IsStarting();
}

}  // namespace

void CTarvaneGame::DispatchNetworkLines(qorScene* scene) {
  std::deque<NetworkMessage> kept;
  NetworkMessage message;
  m_chatShownThisFrame = 0;
  const uint32_t session = m_sessionsEnded;
  for (int taken = 0; taken < kMessagesPerFrame && m_network.TakeMessage(&message); ++taken) {
    // A leaving waits behind what came before it, which may be the leaver's last move.
    const bool waitsBehind = message.kind == NetworkMessage::Kind::kPlayerLeft && !kept.empty();
    const bool handled = !waitsBehind && HandleNetworkMessage(scene, message);
    // What was taken belonged to a session that has ended.
    if (m_sessionsEnded != session) return;
    if (!handled) kept.push_back(std::move(message));
  }
  if (!kept.empty()) m_network.KeepMessages(std::move(kept));
  // What came before the flood has had its turn.
  if (m_network.TakeOverflow()) OnOverflow(scene);
}

// More came than the peer keeps waiting: only the opponent's lines wait, and the game cannot go
// on with a machine that sends them.
void CTarvaneGame::OnOverflow(qorScene* scene) {
  if (m_network.InSession()) EndSession(scene, "the opponent's machine sends more than the game takes");
}

void CTarvaneGame::EndSession(qorScene* scene, const char* reason) {
  LogMessage(scene->GetConsole(), "Network game ended: %s", reason);
  ForgetSession(scene);
  ++m_sessionsEnded;
  m_networkWait = NetworkWait::kNone;
  if (CNewGameWindow* newGame = newGameWindow(scene)) newGame->CancelStart(scene);
  ShowMessageBox(scene, Translate("Session terminated. Connection lost."), "Ok", true);
}

void CTarvaneGame::ForgetSession(qorScene* scene) {
  m_network.Reset();
  m_refused.EndSession(scene->GetConsole());
}

bool CTarvaneGame::OnChatLine(qorScene* scene, const CommandLine& line) {
  // The start clears the chat: a line that comes while the arena is made waits for the game.
  if (m_chatShownThisFrame == kChatLinesPerFrame || startPending(scene)) return false;
  ++m_chatShownThisFrame;
  if (auto* chat = FindGameWindow<CChatWindow>(scene, "Chat")) chat->AddLine(scene, line.argument.c_str(), kReceivedChat);
  return true;
}

bool CTarvaneGame::HandleNetworkMessage(qorScene* scene, const NetworkMessage& message) {
  if (message.kind == NetworkMessage::Kind::kPlayerLeft) {
    OnPlayerLeft(scene);
    return true;
  }
  CommandLine line;
  const NetworkWord& word = NetworkWordOf(message.text, &line);
  NetworkLineReceiver& receiver = *this;
  return (receiver.*word.handle)(scene, line);
}

bool CTarvaneGame::OnOpponentLine(qorScene*, const CommandLine&) { return true; }

// "#TERMINATE" is one of them: only its own peer tells the game that a player left.
bool CTarvaneGame::OnUnknownLine(qorScene* scene, const CommandLine& line) {
  m_refused.Refuse(scene->GetConsole(), kRefusedWord, line.word);
  return true;
}

bool CTarvaneGame::OnWhiteClockLine(qorScene* scene, const CommandLine& line) { return OnClock(scene, true, line.argument); }

bool CTarvaneGame::OnDarkClockLine(qorScene* scene, const CommandLine& line) { return OnClock(scene, false, line.argument); }

// Whoever leaves while the host still waits for its opponent never started a game with it, and
// the host goes on waiting. Otherwise a game that is on or starting has lost its opponent.
void CTarvaneGame::OnPlayerLeft(qorScene* scene) {
  if (m_networkWait == NetworkWait::kForOpponent) return;
  if (scene->GetLevel() || startPending(scene) || m_networkWait == NetworkWait::kForHost)
    EndSession(scene, "the opponent left");
}

// Each machine runs the clock of its own side, from the network comes only the other side's, and
// only while their game is on. The host's clock runs from its own start, so what it sends while
// this machine still makes its board waits for the board, which starts both clocks at 0.
bool CTarvaneGame::OnClock(qorScene* scene, bool white, const std::string& argument) {
  if (startPending(scene)) return false;
  if (!scene->GetLevel() || white == m_hostsNetworkGame) return true;
  float seconds = 0.0f;
  if (!parseClock(argument, seconds)) {
    m_refused.Refuse(scene->GetConsole(), kRefusedClock, argument);
    return true;
  }
  if (auto* status = FindGameWindow<CGameStatusWindow>(scene, "Game Status"))
    (white ? status->whiteTime : status->blackTime) = seconds;
  return true;
}

// Only the host that waits for its opponent starts the game on "#JOINED", and only once.
bool CTarvaneGame::OnJoinedLine(qorScene* scene, const CommandLine&) {
  if (!m_network.IsHosting() || m_networkWait != NetworkWait::kForOpponent || scene->GetLevel() ||
      startPending(scene))
    return true;
  auto* host = FindGameWindow<CHostGameWindow>(scene, "HostGame");
  CNewGameWindow* newGame = newGameWindow(scene);
  if (!host || !newGame) return true;
  const int arena = std::clamp(host->GetArena(), 0, kArenaCount - 1);
  SendNetworkLine(m_network, NetworkLineKind::kMap, std::to_string(arena));
  SendNetworkLine(m_network, NetworkLineKind::kOpponent, host->nameField->GetText());
  StartNetworkGame(scene, newGame, arena);
  return true;
}

// Only the joiner that waits for its host starts the game on "#MAP".
bool CTarvaneGame::OnMapLine(qorScene* scene, const CommandLine& line) {
  if (m_network.IsHosting() || m_networkWait != NetworkWait::kForHost || scene->GetLevel() || startPending(scene))
    return true;
  int arena = -1;
  if (!parseIndex(line.argument, arena) || arena >= kArenaCount) {
    EndSession(scene, "the host named no arena of the game");
    return true;
  }
  if (CNewGameWindow* newGame = newGameWindow(scene)) StartNetworkGame(scene, newGame, arena);
  return true;
}

void CTarvaneGame::StartNetworkGame(qorScene* scene, CNewGameWindow* newGame, int arena) {
  HideMessageBox(scene);
  m_networkWait = NetworkWait::kNone;
  TakeNetworkSide();
  newGame->StartLevel(scene, arena, kModeNetwork, 0);
}

bool CTarvaneGame::OnMoveLine(qorScene* scene, const CommandLine& line) {
  const std::string& move = line.word;
  // The host may move before this machine's board is made and set up: the move waits for it.
  if (startPending(scene)) return false;
  CChessBoard* board = scene->GetLevel() ? FindLevelBoard(scene) : nullptr;
  if (!board || board->GetGameMode() != kModeNetwork) return true;
  if (!board->IsIdle(scene)) return false;
  // The remote side is to move: White when this machine joined, Black when it hosts, whichever
  // role the peer has taken since.
  if (board->IsWhiteTurn() == m_hostsNetworkGame) {
    EndSession(scene, "the opponent moved when it was not its turn");
    return true;
  }
  // Nothing else reaches the board, which logs a move it refuses.
  CChessFigure* figure = board->GetFigureOnSquare(move.substr(0, 2));
  const bool played = figure && board->MoveFigure(figure, move);
  if (auto* window = FindGameWindow<CChessBoardWindow>(scene, "ChessBoard")) window->UpdateFigurePositions(scene);
  if (!played) EndSession(scene, "the opponent's move is not legal here");
  return true;
}
