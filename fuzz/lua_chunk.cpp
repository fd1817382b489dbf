// Scripts as the script host loads them: text or precompiled chunks (".luab"), compiled but not
// run.
#include <lua.hpp>

#include "FuzzSupport.h"
#include "script/ScriptBudget.h"

namespace {

// Below the host's cap, so that a chunk asking for much fails fast and the run goes on to what
// the loader does next.
constexpr size_t kMemoryCap = 64u << 20;
constexpr double kSecondsPerRun = 5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScriptBudget budget(kMemoryCap, kSecondsPerRun, kSecondsPerRun);
  lua_State* state = budget.NewState();
  if (!state) return 0;
  {
    ScriptBudget::Run run(budget, state);
    luaL_loadbuffer(state, reinterpret_cast<const char*>(data), size, "fuzz");
  }
  lua_close(state);
  return 0;
}
