#include <lua.hpp>

#include <climits>

#include "script/ScriptBoundedLibrary.h"
#include "script/ScriptBudget.h"

namespace {

constexpr int kCopiesPerCheck = 1 << 16;

// xpcall (f, handler). Lua calls a handler before the unwinding, inside the hook when the hook
// raised the error, and there with hooks off: a handler that never returned would hold the game
// for good. This one calls it after the unwinding, under the count hook like any other code.
int ProtectedCallWithHandler(lua_State* state) {
  luaL_checkany(state, 2);
  lua_settop(state, 2);
  lua_insert(state, 1);  // handler, f
  int status = lua_pcall(state, 0, LUA_MULTRET, 0);
  if (status == 0) {
    lua_pushboolean(state, 1);
    lua_replace(state, 1);
    return lua_gettop(state);
  }
  // Lua runs no handler for a refused allocation, nor for an error inside a handler.
  if (status == LUA_ERRRUN) {
    lua_pushvalue(state, 1);
    lua_insert(state, -2);
    if (lua_pcall(state, 1, 1, 0) != 0) {
      // The time ran out in the handler: the stop goes on out of here.
      ScriptBudget::CheckTime(state);
      lua_pop(state, 1);
      lua_pushliteral(state, "error in error handling");
    }
  }
  lua_pushboolean(state, 0);
  lua_insert(state, -2);
  return 2;
}

// table.insert (t, [pos,] value), with a position of 1 or more: one far below would make the
// shift run for billions of moves. A shift within the table is bounded by the memory cap.
int TableInsert(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  int end = static_cast<int>(lua_objlen(state, 1)) + 1;
  int position = end;
  switch (lua_gettop(state)) {
    case 2:
      break;
    case 3: {
      lua_Number asked = luaL_checknumber(state, 2);
      luaL_argcheck(state, asked >= 1 && asked <= INT_MAX, 2, "position out of bounds");
      position = static_cast<int>(asked);
      if (position > end) end = position;
      for (int i = end; i > position; --i) {
        lua_rawgeti(state, 1, i - 1);
        lua_rawseti(state, 1, i);
      }
      break;
    }
    default:
      return luaL_error(state, "wrong number of arguments to 'insert'");
  }
  lua_rawseti(state, 1, position);
  return 0;
}

// string.rep (s, n). Lua's copies the text n times in one instruction, the empty text too: a
// rep of nothing two billion times takes seconds and makes nothing.
int RepeatText(lua_State* state) {
  size_t length = 0;
  const char* text = luaL_checklstring(state, 1, &length);
  int count = luaL_checkint(state, 2);
  luaL_Buffer buffer;
  luaL_buffinit(state, &buffer);
  // A long rep is bounded by the memory cap; its time is looked at now and then.
  for (int i = 0; length > 0 && i < count; ++i) {
    if (i % kCopiesPerCheck == kCopiesPerCheck - 1) ScriptBudget::CheckTime(state);
    luaL_addlstring(&buffer, text, length);
  }
  luaL_pushresult(&buffer);
  return 1;
}

}  // namespace

void OpenBoundedCalls(lua_State* state) {
  lua_pushcfunction(state, ProtectedCallWithHandler);
  lua_setglobal(state, "xpcall");
  lua_getglobal(state, LUA_TABLIBNAME);
  if (lua_istable(state, -1)) {
    lua_pushcfunction(state, TableInsert);
    lua_setfield(state, -2, "insert");
  }
  lua_pop(state, 1);
  lua_getglobal(state, LUA_STRLIBNAME);
  if (lua_istable(state, -1)) {
    lua_pushcfunction(state, RepeatText);
    lua_setfield(state, -2, "rep");
  }
  lua_pop(state, 1);
}
