// Editor map files (".qorm"): the reader, then the editor loading what it lets through over a
// floor grid whose palette holds the model the seeds name, and saving that again, which must
// read back as it was loaded; the load dialog's entry reads the same file's title.
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "core/CLevel.h"
#include "core/StreamFile.h"
#include "core/qorScene.h"
#include "editor/CCheckedFloorGrid.h"
#include "editor/CEditorTile.h"
#include "editor/CGridEditor.h"
#include "editor/EditorMapEntry.h"
#include "editor/EditorMapFile.h"
#include "gui/CGUIManager.h"
#include "render/PMWriter.h"

namespace {

// A box of one cell, 50 high, as the editor scales it.
void writeTileModel() {
  PMModel box;
  box.fixedMesh = true;
  const float uv[3][2] = {{0, 0}, {1, 0}, {1, 1}};
  box.positions = {Vec3(-5, 0, -5), Vec3(5, 0, -5), Vec3(5, 5, 5), Vec3(-5, 5, 5)};
  box.triangles = {MakePMTriangle(0, 1, 2, 0, PMCornerMapping(uv)), MakePMTriangle(0, 2, 3, 0, PMCornerMapping(uv))};
  box.materials = {MakePMMaterial("tile", false)};
  const std::vector<uint8_t> bytes = EncodePMFile(box);
  std::filesystem::create_directories("models");
  fuzz::WriteScratchFile("models/tile.pm", bytes.data(), bytes.size());
}

// Never destroyed: the scene would outlive the scratch folder its console may write into.
CGridEditor& editor() {
  static CGridEditor& made = [] () -> CGridEditor& {
    fuzz::ScratchDirectory();
    writeTileModel();
    std::filesystem::create_directories("editormaps");
    auto* scene = new qorScene();
    scene->LoadEmptyLevel("fuzz");
    scene->SwitchLevel("fuzz");
    CLevel* level = scene->GetLevel();
    scene->AddObjectToLevel(new CCheckedFloorGrid(Vec3(), 8, 8, 100, "top", "side"), level, true);
    level->ProcessPendingObjects(scene);
    auto* window = new CGridEditor(scene, 0, 0, 640, 480, "EDITOR WINDOW");
    scene->GetGUIManager()->AddWindow(window);
    window->AddCategory(scene, "TILES");
    window->AddObjectInCategory(scene, "TILES", "models\\tile");
    return *window;
  }();
  return made;
}

EditorMap reread(const char* path) {
  std::vector<uint8_t> bytes;
  EditorMap map;
  std::string reason;
  if (!FileReadWhole(path, bytes, kEditorMapMaxFileSize) || !DecodeEditorMap(bytes.data(), bytes.size(), map, reason))
    std::abort();
  return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CGridEditor& map = editor();
  EditorMap read;
  std::string reason;
  // The grid stands at height 0, so the editor's heights are the file's.
  const bool whole = DecodeEditorMap(data, size, read, reason) &&
                     read.HeightsWithin(CGridEditor::kLowestCell, CGridEditor::kHighestCell);
  fuzz::WriteScratchFile("editormaps/input.qorm", data, size);
  ReadEditorMapEntry("input.qorm");
  if (map.LoadMap("editormaps/input.qorm") != whole) std::abort();
  if (!whole) return 0;
  // Only the objects of the palette's model are placed; the grid is the file's.
  size_t tiles = 0;
  for (const EditorMapObject& object : read.objects) tiles += read.names[size_t(object.nameIndex)] == "models\\tile";
  if (map.GetPlacedTiles().size() != tiles) std::abort();
  if (!map.SaveMap("FUZZ")) std::abort();
  const EditorMap saved = reread("EditorMaps/FUZZ.qorm");
  if (saved.columns != read.columns || saved.rows != read.rows || saved.heights != read.heights ||
      saved.objects.size() != tiles)
    std::abort();
  return 0;
}
