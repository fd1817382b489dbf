// Scripts as the script host loads them: text or precompiled chunks (".luab"), compiled but not
// run.
#include <lua.hpp>

#include <cstdlib>

#include "FuzzSupport.h"

namespace {

// A precompiled chunk states the sizes of its own arrays and Lua allocates and clears them as
// stated, so a few bytes can ask for gigabytes. The cap makes such a chunk fail to load, and the
// run goes on to what the loader does next.
constexpr size_t kMemoryCap = 64u << 20;

struct Budget {
  size_t used = 0;
};

void* allocate(void* context, void* block, size_t oldSize, size_t newSize) {
  auto* budget = static_cast<Budget*>(context);
  if (newSize == 0) {
    budget->used -= block ? oldSize : 0;
    std::free(block);
    return nullptr;
  }
  size_t held = block ? oldSize : 0;
  if (newSize > held && newSize - held > kMemoryCap - budget->used) return nullptr;
  void* grown = std::realloc(block, newSize);
  if (grown) budget->used = budget->used - held + newSize;
  return grown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Budget budget;
  lua_State* state = lua_newstate(allocate, &budget);
  if (!state) return 0;
  luaL_loadbuffer(state, reinterpret_cast<const char*>(data), size, "fuzz");
  lua_close(state);
  return 0;
}
