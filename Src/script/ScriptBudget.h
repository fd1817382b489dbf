#pragma once
// What the scripts of one Lua state may take: memory up to a cap, and time for each run of script
// code that the host starts and for all the events of one frame together. A precompiled chunk
// states the sizes of its own arrays and Lua allocates and clears them as stated, so a few bytes
// could ask for gigabytes; and a loop that never ends would hold the frame for good.
// Time is the steady clock's: work a script makes the engine do, on any thread, or waiting it
// causes, is the script's time too.
#include <chrono>
#include <cstddef>

struct lua_Debug;
struct lua_State;

class ScriptBudget {
 public:
  using Clock = std::chrono::steady_clock;

  ScriptBudget(size_t memoryCap, double secondsPerRun, double secondsPerFrame);
  ScriptBudget(const ScriptBudget&) = delete;
  ScriptBudget& operator=(const ScriptBudget&) = delete;

  // A state that allocates from this budget and keeps its time; null when none can be made.
  lua_State* NewState();

  // For library code that runs long inside one instruction, where the count hook never comes:
  // raises the script error that stops the run once its time is out.
  static void CheckTime(lua_State* state);

  // Starts the next frame's share of event time. True when the frame that ends used all of its
  // own (an event was stopped at the frame's bound, or the events ran past it).
  bool BeginFrame();

  // Why a run was stopped.
  enum class Stop { kNone, kRunTime, kFrameTime };

  // Script code that the host runs in a protected call, a chunk or an event, from its start to
  // its end. The cap binds only inside a run, so that the host's own values between runs always
  // fit. A run started inside another shares its time: the outer run is stopped with the inner.
  // An event's time also comes out of its frame's.
  class Run {
   public:
    Run(ScriptBudget& budget, lua_State* state, bool isEvent = false);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    // Whether the run's time ran out: its code was stopped with a script error.
    bool WasStopped() const { return m_budget.m_stop != Stop::kNone; }
    Stop GetStop() const { return m_budget.m_stop; }
    // A run started by no other: its time was its own.
    bool IsOutermost() const { return m_outermost; }

   private:
    ScriptBudget& m_budget;
    lua_State* m_state;
    bool m_capBound;
    bool m_outermost;
    bool m_isEvent;
    Clock::time_point m_start;
  };

  // The host's own pushes and reads around a run, outside the cap also when the run is started
  // inside another (by an engine function that a script called): a refusal there would raise an
  // error through the engine's own frames.
  class HostValues {
   public:
    explicit HostValues(ScriptBudget& budget) : m_budget(budget), m_capBound(budget.m_capBinds) {
      budget.m_capBinds = false;
    }
    ~HostValues() { m_budget.m_capBinds = m_capBound; }
    HostValues(const HostValues&) = delete;
    HostValues& operator=(const HostValues&) = delete;

   private:
    ScriptBudget& m_budget;
    bool m_capBound;
  };

 private:
  static void* Allocate(void* budget, void* block, size_t oldSize, size_t newSize);
  static void CountHook(lua_State* state, lua_Debug*);
  static ScriptBudget& Of(lua_State* state);
  // Raises the stop when the time is out; keeps the hook at every instruction after it, so a
  // script that catches the error (pcall) cannot go on.
  void Enforce(lua_State* state);
  bool IsOverdue();

  const size_t m_memoryCap;
  const double m_secondsPerRun;
  const Clock::duration m_perFrame;
  size_t m_memoryUsed = 0;
  bool m_refused = false;
  bool m_capBinds = false;
  int m_runDepth = 0;
  Clock::time_point m_deadline;
  Stop m_stopAtDeadline = Stop::kNone;
  Stop m_stop = Stop::kNone;
  Clock::duration m_frameUsed{};
  bool m_frameSpent = false;
};
