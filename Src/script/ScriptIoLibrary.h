#pragma once
// Lua's io library as level scripts have it, which may come with a downloaded arena: files are
// read as the library reads them, but written only where a new file is made inside the game's
// folders, and no program is run.
struct lua_State;

void OpenScriptIoLibrary(lua_State* state);
