#pragma once
// A disk that takes no byte more, for the scope's life: this process may make files but not grow
// them (a file-size limit of 0, with SIGXFSZ ignored so a write fails with EFBIG instead of ending
// the process). Pipes, such as the test's output, are not limited.
#include <signal.h>
#include <sys/resource.h>

class FullDisk {
 public:
  FullDisk() {
    getrlimit(RLIMIT_FSIZE, &m_limit);
    m_signal = signal(SIGXFSZ, SIG_IGN);
    rlimit full = m_limit;
    full.rlim_cur = 0;
    m_full = setrlimit(RLIMIT_FSIZE, &full) == 0;
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &m_limit);
    signal(SIGXFSZ, m_signal);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // False when the limit could not be set: the test cannot show anything then.
  bool IsFull() const { return m_full; }

 private:
  rlimit m_limit{};
  void (*m_signal)(int) = SIG_DFL;
  bool m_full = false;
};
