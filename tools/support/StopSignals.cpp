#include "StopSignals.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "platform/ProcessEnd.h"

namespace {

std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

// Never destroyed: a signal may come while the program's statics are being torn down.
std::recursive_mutex& Guard() {
  static auto* guard = new std::recursive_mutex;
  return *guard;
}

std::list<std::function<void()>>& Actions() {
  static auto* actions = new std::list<std::function<void()>>;
  return *actions;
}

extern "C" void OnStopSignal(int signal) {
  std::signal(signal, SIG_DFL);
  stopSignal.store(signal);
}

// A handler may do next to nothing, so the work of a stop is done here, on a thread of its own.
[[noreturn]] void WatchForStop() {
  constexpr auto kPoll = std::chrono::milliseconds(20);
  while (stopSignal.load() == 0) std::this_thread::sleep_for(kPoll);
  Guard().lock();  // kept: nothing the program does after this is to outlast the stop
  for (auto action = Actions().rbegin(); action != Actions().rend(); ++action) (*action)();
  std::fflush(stdout);
  EndProcessBySignal(stopSignal.load());
}

}  // namespace

void InstallStopSignals() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    std::signal(SIGTERM, OnStopSignal);
    if (std::signal(SIGINT, OnStopSignal) == SIG_IGN) std::signal(SIGINT, SIG_IGN);
    std::thread(WatchForStop).detach();
  });
}

StopHold::StopHold() : m_hold(Guard()) {}

StopAction::StopAction(std::function<void()> action) {
  std::lock_guard<std::recursive_mutex> hold(Guard());
  m_entry = Actions().insert(Actions().end(), std::move(action));
}

StopAction::~StopAction() {
  std::lock_guard<std::recursive_mutex> hold(Guard());
  Actions().erase(m_entry);
}
