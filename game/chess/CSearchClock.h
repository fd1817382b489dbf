#pragma once
// The search's timer over the process clock in milliseconds.
namespace chess {

class CSearchClock {
 public:
  void Start();
  void Stop();
  // From the start to now while running, to the stop after Stop.
  long ElapsedMs() const;
  bool IsRunning() const { return m_running; }

 private:
  bool m_running = false;
  long m_startMs = 0;
  long m_stopMs = 0;
};

}  // namespace chess
