-- The grid map editor over a floor grid of 16 x 16 cells of 100 units, with the generated tiles
-- as its palette. It needs a level of its own; from the console:
--   load empty level editor
--   set level editor
--   run scripts\mapeditor.lua

-- Opened over the main menu: its windows close, as a game's start closes them.
Window("MainMenu", "hide")
Window("LOGO", "hide")

SkyDome("disable")
Weather("disable")
SetFog(0)
SetBGColor(24, 28, 40, 1)

AddGrid(0, 0, 0, 16, 16, 100, "editor\\grid_top", "editor\\grid_side")
CreateGridEditor()

-- Entering the editor again keeps its palette.
if not EDITOR_PALETTE then
  EDITOR_PALETTE = {
    { "FLOORS", { "slab", "checker", "lawn" } },
    { "WALLS", { "wall", "corner", "column" } },
    { "STAIRS", { "ramp", "stairs" } },
    { "PROPS", { "crate", "barrel", "tree" } },
  }
  for _, category in ipairs(EDITOR_PALETTE) do
    AddEditorCategory(category[1])
    for _, tile in ipairs(category[2]) do
      AddObjectInEditorCategory(category[1], "models\\editor\\" .. tile)
    end
  end
end

-- EditorCmd("Finalize") hands every placed tile to the level's static geometry, which line
-- tests and the camera's ground queries meet.
function tile_Finalize(tile)
  SetAsStatic(tile)
end
