#pragma once
// The grid map editor's models: its default cursor (a pizza) and the tiles of its palette.
// Each tile stands on y = 0, centred on its origin, over whole cells of kEditorCell units as
// the editor draws it, so that it snaps onto the grid and turns in place; the files hold it at
// the tenth of that size that the editor scales up.
#include <string>
#include <vector>

#include "Image.h"
#include "mesh/Mesh.h"

namespace contentgen {

constexpr float kEditorCell = 100;

struct EditorModel {
  std::string name;  // the model name, "models\..." without ".pm"
  Mesh mesh;
  Image texture{1, 1};
};

struct EditorTileKind {
  const char* name;      // under "models\editor\"
  const char* category;  // the palette category the editor's script puts it in
  EditorModel (*build)();
};

const std::vector<EditorTileKind>& EditorTileKinds();
EditorModel BuildPizza();

}  // namespace contentgen
