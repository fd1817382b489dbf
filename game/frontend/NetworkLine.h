#pragma once
// The lines of the network game. A "#" line is a command, "#WORD argument", the word running from
// the "#" to the first blank and read in any letter case, the argument all after that blank; a
// move is "#" and the move's text; any other line is chat. One table holds every word, its kind
// and what the game does on receiving it, so that both ends spell the words alike.
#include <string>

#include "platform/win32/WinTypes.h"

class CNetworkPeer;
class qorScene;

struct CommandLine {
  std::string word, argument;
};

enum class NetworkLineKind { kJoined, kMap, kOpponent, kWhiteTime, kDarkTime, kMove, kChat, kUnknown };

// What the receiving game does with each kind of line: false when the line must wait for a later
// frame. Chat comes as the argument, a move as the word.
class NetworkLineReceiver {
 public:
  virtual bool OnJoinedLine(qorScene* scene, const CommandLine& line) = 0;
  virtual bool OnMapLine(qorScene* scene, const CommandLine& line) = 0;
  virtual bool OnOpponentLine(qorScene* scene, const CommandLine& line) = 0;
  virtual bool OnWhiteClockLine(qorScene* scene, const CommandLine& line) = 0;
  virtual bool OnDarkClockLine(qorScene* scene, const CommandLine& line) = 0;
  virtual bool OnMoveLine(qorScene* scene, const CommandLine& line) = 0;
  virtual bool OnChatLine(qorScene* scene, const CommandLine& line) = 0;
  virtual bool OnUnknownLine(qorScene* scene, const CommandLine& line) = 0;

 protected:
  ~NetworkLineReceiver() = default;
};

struct NetworkWord {
  NetworkLineKind kind;
  const char* word;  // after the "#"; null for moves, chat and words of no kind
  bool (NetworkLineReceiver::*handle)(qorScene* scene, const CommandLine& line);
};

inline bool IsCommand(const std::string& line) { return !line.empty() && line[0] == '#'; }

// The table's entry for a received line; a word of none of its kinds, such as a newer version
// may send, is kUnknown. The line's parts go to `parts` when given.
const NetworkWord& NetworkWordOf(const std::string& line, CommandLine* parts = nullptr);
NetworkLineKind NetworkLineKindOf(const std::string& line);
// The line to send: "#WORD argument" ("#MAP 3", "#JOINED " for an empty name), a move as "#"
// and its text, chat as it is.
std::string NetworkLineText(NetworkLineKind kind, const std::string& argument = {});
// A player's clock in seconds, to the millisecond.
std::string ClockLineText(bool white, float seconds);
// The line of the kind sent to the other machine; the argument is never read as a format.
HRESULT SendNetworkLine(CNetworkPeer& peer, NetworkLineKind kind, const std::string& argument = {});
