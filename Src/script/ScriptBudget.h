#pragma once
// What the scripts of one Lua state may take: memory up to a cap, and processor time for each run
// of script code that the host starts. A precompiled chunk states the sizes of its own arrays and
// Lua allocates and clears them as stated, so a few bytes could ask for gigabytes; and a loop that
// never ends would hold the frame for good.
#include <chrono>
#include <cstddef>

struct lua_Debug;
struct lua_State;

class ScriptBudget {
 public:
  ScriptBudget(size_t memoryCap, double secondsPerRun);
  ScriptBudget(const ScriptBudget&) = delete;
  ScriptBudget& operator=(const ScriptBudget&) = delete;

  // A state that allocates from this budget and keeps its time; null when none can be made.
  lua_State* NewState();

  // Script code that the host runs in a protected call, a chunk or an event, from its start to
  // its end. The cap binds only inside a run, so that the host's own values between runs always
  // fit. A run started inside another shares its time: the outer run is stopped with the inner.
  class Run {
   public:
    Run(ScriptBudget& budget, lua_State* state);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    // Whether the run's time ran out: its code was stopped with a script error.
    bool WasStopped() const { return m_budget.m_overdue; }
    // A run started by no other: its time was its own.
    bool IsOutermost() const { return m_outermost; }

   private:
    ScriptBudget& m_budget;
    lua_State* m_state;
    bool m_capBound;
    bool m_outermost;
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
  bool IsOverdue();

  const size_t m_memoryCap;
  const double m_secondsPerRun;
  size_t m_memoryUsed = 0;
  bool m_refused = false;
  bool m_capBinds = false;
  int m_runDepth = 0;
  // Processor time is what a run is allowed; the wall clock, cheaper to read, tells when it is
  // worth reading the processor's.
  double m_cpuDeadline = 0;
  std::chrono::steady_clock::time_point m_nextCpuCheck;
  bool m_overdue = false;
};
