#include "script/ScriptIoLibrary.h"

#include <lua.hpp>

#include <cstring>
#include <string>

#include "core/GamePath.h"

namespace {

// A path in a plain buffer: a script error leaves these frames by a long jump.
constexpr size_t kMaxPath = 4096;

// The library's function that a wrapper stands in for, kept as a plain pointer: the debug
// library shows a function's upvalues, and a pointer is nothing a script can call.
lua_CFunction libraryFunction(lua_State* state, int upvalue) {
  return reinterpret_cast<lua_CFunction>(lua_touserdata(state, lua_upvalueindex(upvalue)));
}

bool isReadMode(const char* mode) { return mode[0] == 'r' && !std::strchr(mode, '+'); }

// The disk path of the name, in `path`; false when the name leads outside the game's folders.
bool gameFilePath(const char* name, char (&path)[kMaxPath]) {
  std::string resolved = GameWritePath(name);
  if (resolved.empty() || resolved.size() >= kMaxPath) return false;
  std::memcpy(path, resolved.c_str(), resolved.size() + 1);
  return true;
}

// With the name and a writing mode at 1 and 2: the library's open of a new file inside the
// game's folders, made exclusively, so that a file that stands there in any letter case is never
// written; else nil and a message, as a failed open answers.
int openNewFile(lua_State* state, lua_CFunction libraryOpen) {
  const char* name = luaL_checkstring(state, 1);
  const char* mode = luaL_optstring(state, 2, "r");
  char path[kMaxPath];
  // "r+" writes only a file that stands.
  if ((mode[0] != 'w' && mode[0] != 'a') || !gameFilePath(name, path)) {
    lua_pushnil(state);
    lua_pushfstring(state, "%s: scripts write only new files inside the game's folders", name);
    return 2;
  }
  char exclusive[5] = {mode[0]};
  size_t length = 1;
  if (std::strchr(mode, '+')) exclusive[length++] = '+';
  if (std::strchr(mode, 'b')) exclusive[length++] = 'b';
  exclusive[length] = 'x';
  lua_settop(state, 0);
  lua_pushstring(state, path);
  lua_pushstring(state, exclusive);
  return libraryOpen(state);
}

int Open(lua_State* state) {
  lua_CFunction libraryOpen = libraryFunction(state, 1);
  if (isReadMode(luaL_optstring(state, 2, "r"))) return libraryOpen(state);
  return openNewFile(state, libraryOpen);
}

// io.output with a name opens it as io.open with "w" does.
int Output(lua_State* state) {
  lua_CFunction libraryOutput = libraryFunction(state, 1);
  if (lua_type(state, 1) != LUA_TSTRING) return libraryOutput(state);
  lua_settop(state, 1);
  lua_pushliteral(state, "w");
  int results = openNewFile(state, libraryFunction(state, 2));
  int first = lua_gettop(state) - results + 1;
  if (lua_isnil(state, first)) return luaL_error(state, "%s", lua_tostring(state, first + 1));
  lua_replace(state, first);
  lua_settop(state, 1);
  return libraryOutput(state);
}

// io[name] becomes the wrapper, with the library's own functions as its upvalues and the
// library's environment, in which its files find how they close.
void Wrap(lua_State* state, int io, const char* name, lua_CFunction wrapper, const char* alsoNeeded = nullptr) {
  lua_getfield(state, io, name);
  lua_getfenv(state, -1);
  lua_pushlightuserdata(state, reinterpret_cast<void*>(lua_tocfunction(state, -2)));
  int upvalues = 1;
  if (alsoNeeded) {
    lua_getfield(state, io, alsoNeeded);
    lua_pushlightuserdata(state, reinterpret_cast<void*>(lua_tocfunction(state, -1)));
    lua_remove(state, -2);
    ++upvalues;
  }
  lua_pushcclosure(state, wrapper, upvalues);
  lua_pushvalue(state, -2);
  lua_setfenv(state, -2);
  lua_setfield(state, io, name);
  lua_pop(state, 2);
}

// The files' metatable is their own __index in the library, so that any file handed a script
// would hand it the metatable, and a __gc set there runs in the collector, where no time budget
// reaches. Scripts get the methods alone, and getmetatable of a file gives false.
void hideFileMetatable(lua_State* state) {
  luaL_getmetatable(state, LUA_FILEHANDLE);
  int meta = lua_gettop(state);
  lua_newtable(state);
  lua_pushnil(state);
  while (lua_next(state, meta)) {
    const char* key = lua_type(state, -2) == LUA_TSTRING ? lua_tostring(state, -2) : nullptr;
    if (key && std::strncmp(key, "__", 2) != 0) {
      lua_pushvalue(state, -2);
      lua_insert(state, -2);
      lua_rawset(state, meta + 1);
    } else {
      lua_pop(state, 1);
    }
  }
  lua_setfield(state, meta, "__index");
  lua_pushboolean(state, 0);
  lua_setfield(state, meta, "__metatable");
  lua_pop(state, 1);
}

}  // namespace

void OpenScriptIoLibrary(lua_State* state) {
  lua_pushcfunction(state, luaopen_io);
  lua_pushstring(state, LUA_IOLIBNAME);
  lua_call(state, 1, 1);
  int io = lua_gettop(state);
  // Before open is wrapped: output opens through the library's own.
  Wrap(state, io, "output", Output, "open");
  Wrap(state, io, "open", Open);
  // A program, and a file outside the game's folders.
  for (const char* name : {"popen", "tmpfile"}) {
    lua_pushnil(state);
    lua_setfield(state, io, name);
  }
  hideFileMetatable(state);
  lua_pop(state, 1);
}
