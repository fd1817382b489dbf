#pragma once
#include <cstdint>

// The arena choice of the new-game and host windows: a row with the label "Arena:" and beside it
// the list "LEVELSELECT" of the arenas' translated captions in table order, the first chosen.
// The list's arrows end at `listEnd` across the row, so a narrower window keeps them off its frame.
class CGUIScrollList;
class CGUIWindow;
class OwnedControls;
class qorScene;

CGUIScrollList* AddArenaRow(OwnedControls& owner, CGUIWindow* window, qorScene* scene, int32_t listEnd);
