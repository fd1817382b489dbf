#pragma once
// The chess game's functions for level scripts: the board and the tornado, a figure by square,
// the screen fades and the 2D board's refresh.
struct lua_State;

void RegisterChessFunctions(lua_State* state);
