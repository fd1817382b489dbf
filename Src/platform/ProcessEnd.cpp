#include "platform/ProcessEnd.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Long enough for any thread of a loaded machine to leave; bounded in case none ever does.
constexpr int kHoldTicks = 3000;
constexpr timespec kTick{0, 10'000'000};

}  // namespace

void EndProcessBySignal(int signal) {
  // The last thread to leave releases the address space, which takes tens of milliseconds of
  // processor for a scene's memory. When that is an idle-priority worker on a loaded machine it
  // gets so little of the processor that the end takes seconds. A child that shares the memory
  // (vfork) holds it instead: the process's threads only leave, and the child, at this thread's
  // priority, releases the memory after the process has ended.
  const pid_t process = getpid();
  if (vfork() == 0) {
    // Only what is safe in a child that shares the parent's memory and stack.
    close_range(0, ~0U, 0);  // the pipes a caller reads until their end are not held open
    kill(process, signal);
    for (int tick = 0; tick < kHoldTicks && getppid() == process; ++tick) nanosleep(&kTick, nullptr);
    _exit(0);
  }
  // No child could be made, or the signal did not end the process.
  raise(signal);
  std::_Exit(128 + signal);
}
