#pragma once
// Library functions of a level script's state replaced by ones that stay within its budget: the
// pattern functions of the string table, string.rep, xpcall and table.insert.
struct lua_State;

// string.find, match, gmatch, gfind and gsub.
void OpenScriptPatterns(lua_State* state);
// xpcall, table.insert and string.rep.
void OpenBoundedCalls(lua_State* state);

inline void OpenBoundedLibrary(lua_State* state) {
  OpenScriptPatterns(state);
  OpenBoundedCalls(state);
}
