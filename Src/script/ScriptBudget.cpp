#include "script/ScriptBudget.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>

#include "platform/ThreadTime.h"

namespace {

// Instructions between two looks at the clock: a look costs little against a thousand of them,
// and an engine function called in a loop still comes back to the hook soon.
constexpr int kInstructionsPerCheck = 1000;
// Once the time is out, every instruction raises the error again, so a script that catches it
// (pcall) cannot go on.
constexpr int kInstructionsWhenOverdue = 1;

std::chrono::steady_clock::duration Seconds(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

int CollectGarbage(lua_State* state) {
  lua_gc(state, LUA_GCCOLLECT, 0);
  return 0;
}

}  // namespace

ScriptBudget::ScriptBudget(size_t memoryCap, double secondsPerRun)
    : m_memoryCap(memoryCap), m_secondsPerRun(secondsPerRun) {}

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

void ScriptBudget::CountHook(lua_State* state, lua_Debug*) {
  void* context = nullptr;
  lua_getallocf(state, &context);
  auto* budget = static_cast<ScriptBudget*>(context);
  bool overdue = budget->IsOverdue();
  int count = overdue ? kInstructionsWhenOverdue : kInstructionsPerCheck;
  if (lua_gethookcount(state) != count) lua_sethook(state, CountHook, LUA_MASKCOUNT, count);
  if (overdue) luaL_error(state, "stopped: still running after %d seconds", static_cast<int>(budget->m_secondsPerRun));
}

bool ScriptBudget::IsOverdue() {
  if (m_runDepth == 0) return false;
  if (m_overdue) return true;
  auto now = std::chrono::steady_clock::now();
  if (now < m_nextCpuCheck) return false;
  double left = m_cpuDeadline - ThreadCpuSeconds();
  if (left > 0) {
    // A busy machine gives the thread less than the wall clock's time: look again when the
    // rest could be spent.
    m_nextCpuCheck = now + Seconds(left);
    return false;
  }
  m_overdue = true;
  return true;
}

ScriptBudget::Run::Run(ScriptBudget& budget, lua_State* state)
    : m_budget(budget), m_state(state), m_capBound(budget.m_capBinds), m_outermost(budget.m_runDepth == 0) {
  m_budget.m_capBinds = true;
  ++m_budget.m_runDepth;
  if (!m_outermost) return;
  m_budget.m_cpuDeadline = ThreadCpuSeconds() + m_budget.m_secondsPerRun;
  m_budget.m_nextCpuCheck = std::chrono::steady_clock::now() + Seconds(m_budget.m_secondsPerRun);
}

ScriptBudget::Run::~Run() {
  m_budget.m_capBinds = m_capBound;
  if (--m_budget.m_runDepth > 0) return;
  m_budget.m_overdue = false;
  // Lua collects only as its heap grows: the garbage of a run refused at the cap would refuse
  // every run after it.
  if (m_budget.m_refused) lua_cpcall(m_state, CollectGarbage, nullptr);
  m_budget.m_refused = false;
}
