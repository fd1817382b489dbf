/*
 * Turns received lines into a table entry with its handler, and kinds with arguments into lines to
 * send. NetworkWordOf does the reading: it splits a command, then chooses the entry by the word or
 * by the shape of a move. NetworkLineText does the writing from the same table, and
 * SendNetworkLine passes its result to the peer.
 */
#include "frontend/NetworkLine.h"

#include <cstdio>
#include <iterator>
#include <string_view>
#include <utility>

#include "frontend/CNetworkPeer.h"
#include "platform/crt/CrtString.h"

namespace {
using Receiver = NetworkLineReceiver;

// The kUnknown row must stay last, since entryOf falls back to the last row. Rows with a null word
// are reached by kind alone.
const NetworkWord kTable[] = {
    {NetworkLineKind::kJoined, "JOINED", &Receiver::OnJoinedLine},
    {NetworkLineKind::kMap, "MAP", &Receiver::OnMapLine},
    // The host's name, which the joiner's game does not show.
    {NetworkLineKind::kOpponent, "OPPONENT", &Receiver::OnOpponentLine},
    {NetworkLineKind::kWhiteTime, "WHITETIME", &Receiver::OnWhiteClockLine},
    {NetworkLineKind::kDarkTime, "DARKTIME", &Receiver::OnDarkClockLine},
    {NetworkLineKind::kMove, nullptr, &Receiver::OnMoveLine},
    {NetworkLineKind::kChat, nullptr, &Receiver::OnChatLine},
    {NetworkLineKind::kUnknown, nullptr, &Receiver::OnUnknownLine},
};

const NetworkWord& entryOf(NetworkLineKind kind) {
  for (const NetworkWord& entry : kTable)
    if (entry.kind == kind) return entry;
  return kTable[std::size(kTable) - 1];
}

// Needs a line that starts with "#". In "#MAP 3" the blank is at 4, so the word is the three
// characters from 1 and the argument starts at 5.
CommandLine splitCommand(const std::string& line) {
  const size_t blank = line.find(' ', 1);
  if (blank == std::string::npos) return {line.substr(1), ""};
  return {line.substr(1, blank - 1), line.substr(blank + 1)};
}

bool isWord(const CommandLine& command, const char* word) { return crt::stricmp(command.word.c_str(), word) == 0; }

// The board's move text: origin and target square, and a promotion's piece letter.
bool isMoveText(const std::string& word) {
  // Checks the shape alone: "e2e4" and "e7e8q" pass, "e7e8Q" and "e2e9" do not. Whether the move
  // is legal is not decided here.
  if (word.size() != 4 && word.size() != 5) return false;
  for (const size_t square : {0u, 2u})
    if (word[square] < 'a' || word[square] > 'h' || word[square + 1] < '1' || word[square + 1] > '8') return false;
  return word.size() == 4 || std::string_view("qnrb").find(word[4]) != std::string_view::npos;
}
}  // namespace

const NetworkWord& NetworkWordOf(const std::string& line, CommandLine* parts) {
  CommandLine command = IsCommand(line) ? splitCommand(line) : CommandLine{"", line};
  const NetworkWord* found = &entryOf(NetworkLineKind::kChat);
  if (IsCommand(line)) {
    // The shape of a move gives the first guess; a word of the table found by the loop below
    // replaces it.
    found = &entryOf(isMoveText(command.word) ? NetworkLineKind::kMove : NetworkLineKind::kUnknown);
    for (const NetworkWord& entry : kTable)
      if (entry.word && isWord(command, entry.word)) found = &entry;
  }
  // Moved out last, because the matching above still reads the word.
  if (parts) *parts = std::move(command);
  return *found;
}

NetworkLineKind NetworkLineKindOf(const std::string& line) { return NetworkWordOf(line).kind; }

std::string NetworkLineText(NetworkLineKind kind, const std::string& argument) {
  if (kind == NetworkLineKind::kChat) return argument;
  if (kind == NetworkLineKind::kMove) return "#" + argument;
  const char* word = entryOf(kind).word;
  // A kind without a word, such as kUnknown, gives an empty line.
  return word ? "#" + std::string(word) + " " + argument : std::string();
}

HRESULT SendNetworkLine(CNetworkPeer& peer, NetworkLineKind kind, const std::string& argument) {
  return peer.SendText("%s", NetworkLineText(kind, argument).c_str());
}

std::string ClockLineText(bool white, float seconds) {
  char text[32];
  // 12.5 seconds for White becomes "#WHITETIME 12.500".
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return NetworkLineText(white ? NetworkLineKind::kWhiteTime : NetworkLineKind::kDarkTime, text);
}
