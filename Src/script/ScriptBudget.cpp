#include "script/ScriptBudget.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>

namespace {

// Instructions between two looks at the clock: a look costs little against a thousand of them,
// and an engine function called in a loop still comes back to the hook soon.
constexpr int kInstructionsPerCheck = 1000;
constexpr int kInstructionsWhenOverdue = 1;

ScriptBudget::Clock::duration Seconds(double seconds) {
  return std::chrono::duration_cast<ScriptBudget::Clock::duration>(std::chrono::duration<double>(seconds));
}

int collectGarbage(lua_State* state) {
  lua_gc(state, LUA_GCCOLLECT, 0);
  return 0;
}

}  // namespace

ScriptBudget::ScriptBudget(size_t memoryCap, double secondsPerRun, double secondsPerFrame)
    : m_memoryCap(memoryCap), m_secondsPerRun(secondsPerRun), m_perFrame(Seconds(secondsPerFrame)) {}

lua_State* ScriptBudget::NewState() {
  lua_State* state = lua_newstate(Allocate, this);
  // The threads that scripts make take the hook with them.
  if (state) lua_sethook(state, CountHook, LUA_MASKCOUNT, kInstructionsPerCheck);
  return state;
}

void* ScriptBudget::Allocate(void* context, void* block, size_t oldSize, size_t newSize) {
  auto* budget = static_cast<ScriptBudget*>(context);
  size_t held = block ? oldSize : 0;
  if (newSize == 0) {
    budget->m_memoryUsed -= held;
    std::free(block);
    return nullptr;
  }
  size_t room = budget->m_memoryCap - std::min(budget->m_memoryUsed, budget->m_memoryCap);
  if (budget->m_capBinds && newSize > held && newSize - held > room) {
    budget->m_refused = true;
    return nullptr;
  }
  void* grown = std::realloc(block, newSize);
  if (grown) budget->m_memoryUsed = budget->m_memoryUsed - held + newSize;
  return grown;
}

ScriptBudget& ScriptBudget::Of(lua_State* state) {
  void* context = nullptr;
  lua_getallocf(state, &context);
  return *static_cast<ScriptBudget*>(context);
}

void ScriptBudget::CountHook(lua_State* state, lua_Debug*) { Of(state).Enforce(state); }

void ScriptBudget::CheckTime(lua_State* state) {
  void* context = nullptr;
  // A state of another allocator keeps no budget.
  if (lua_getallocf(state, &context) == Allocate) Of(state).Enforce(state);
}

void ScriptBudget::Enforce(lua_State* state) {
  bool overdue = IsOverdue();
  int count = overdue ? kInstructionsWhenOverdue : kInstructionsPerCheck;
  if (lua_gethookcount(state) != count) lua_sethook(state, CountHook, LUA_MASKCOUNT, count);
  if (!overdue) return;
  if (m_stop == Stop::kFrameTime) {
    luaL_error(state, "stopped: the frame's scripts still running after %d ms",
               static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(m_perFrame).count()));
  }
  luaL_error(state, "stopped: still running after %d seconds", static_cast<int>(m_secondsPerRun));
}

bool ScriptBudget::IsOverdue() {
  if (m_runDepth == 0) return false;
  if (m_stop != Stop::kNone) return true;
  if (Clock::now() < m_deadline) return false;
  m_stop = m_stopAtDeadline;
  return true;
}

bool ScriptBudget::BeginFrame() {
  bool spent = m_frameSpent || m_frameUsed >= m_perFrame;
  m_frameUsed = {};
  m_frameSpent = false;
  return spent;
}

ScriptBudget::Run::Run(ScriptBudget& budget, lua_State* state, bool isEvent)
    : m_budget(budget),
      m_state(state),
      m_capBound(budget.m_capBinds),
      m_outermost(budget.m_runDepth == 0),
      m_isEvent(isEvent) {
  m_budget.m_capBinds = true;
  ++m_budget.m_runDepth;
  if (!m_outermost) return;
  m_start = Clock::now();
  m_budget.m_deadline = m_start + Seconds(m_budget.m_secondsPerRun);
  m_budget.m_stopAtDeadline = Stop::kRunTime;
  if (!isEvent) return;
  // An event raised after its frame's share is spent still gets a tenth of it: what runs long
  // itself is stopped, not every event that comes after it.
  Clock::duration frameLeft = std::max(m_budget.m_perFrame / 10, m_budget.m_perFrame - m_budget.m_frameUsed);
  if (m_start + frameLeft < m_budget.m_deadline) {
    m_budget.m_deadline = m_start + frameLeft;
    m_budget.m_stopAtDeadline = Stop::kFrameTime;
  }
}

ScriptBudget::Run::~Run() {
  m_budget.m_capBinds = m_capBound;
  if (--m_budget.m_runDepth > 0) return;
  if (m_isEvent) {
    m_budget.m_frameUsed += Clock::now() - m_start;
    if (m_budget.m_stop == Stop::kFrameTime) m_budget.m_frameSpent = true;
  }
  m_budget.m_stop = Stop::kNone;
  // Lua collects only as its heap grows: the garbage of a run refused at the cap would refuse
  // every run after it.
  if (m_budget.m_refused) lua_cpcall(m_state, collectGarbage, nullptr);
  m_budget.m_refused = false;
}
