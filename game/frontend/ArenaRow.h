#pragma once
// The arena choice of the new-game and host windows: a row with the label "Arena:" and beside it
// the list "LEVELSELECT" of the arenas' translated captions in table order, the first chosen.
class CGUIScrollList;
class CGUIWindow;
class OwnedControls;
class qorScene;

CGUIScrollList* AddArenaRow(OwnedControls& owner, CGUIWindow* window, qorScene* scene);
