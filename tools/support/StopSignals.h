#pragma once
// A bench or tool ended from outside, by SIGTERM or by Ctrl+C (SIGINT), ends within a moment
// wherever it is, a frame, a level load or a bake: a watcher thread sees the signal, waits for
// any StopHold to end, runs the stop actions still registered, newest first, and ends the
// process by that signal. The same signal again ends it at once. A SIGINT ignored at the start
// (a background job of a shell) stays ignored.
#include <functional>
#include <list>
#include <mutex>

void InstallStopSignals();

// While one lives, a stop waits: a write that must not be cut off half-way, or work after which
// the stop actions have something to put back.
class StopHold {
 public:
  StopHold();
  StopHold(const StopHold&) = delete;
  StopHold& operator=(const StopHold&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> m_hold;
};

// What a stop runs while this lives: what puts back the files or folders its owner changed.
class StopAction {
 public:
  explicit StopAction(std::function<void()> action);
  ~StopAction();
  StopAction(const StopAction&) = delete;
  StopAction& operator=(const StopAction&) = delete;

 private:
  std::list<std::function<void()>>::iterator m_entry;
};
