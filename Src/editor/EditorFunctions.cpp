// The engine functions of the level editor: the floor grid a level script lays and the grid map
// editor with its categories of objects.
#include <algorithm>
#include <cmath>

#include "core/qorScene.h"
#include "editor/CCheckedFloorGrid.h"
#include "editor/CGridEditor.h"
#include "gui/CGUIManager.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/PlaceInLevel.h"
#include "script/ScriptBounds.h"

namespace {

// --- The floor grid.

// Larger grids are no terrain a level script means, and would only exhaust memory; cells need
// a size for the editor to divide by.
bool isGridShape(int32_t columns, int32_t rows, double cellSize) {
  return columns > 0 && rows > 0 && columns <= CFloorGrid::kMaxCells && rows <= CFloorGrid::kMaxCells &&
         std::isfinite(cellSize) && cellSize > 0.0;
}

// What the level's floor grids hold, with a new one of that many cells.
size_t gridCellsWith(const CLevel& level, size_t cells) {
  for (CSceneObject* object : level.CollectFloorGrids()) {
    const CFloorGrid* grid = object->AsFloorGrid();
    cells += size_t{grid->GetColumns()} * grid->GetRows();
  }
  return cells;
}

void AddGrid(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  CLevel* level = scene->GetLevel();
  int32_t columns = call.Int(4), rows = call.Int(5);
  if (!level || !isGridShape(columns, rows, call.Number(6)) || !ScriptMayMake(scene, ScriptBound::kObjects) ||
      !ScriptMayMake(scene, ScriptBound::kNameLength, std::max(call.TextLength(7), call.TextLength(8))) ||
      !ScriptMayMake(scene, ScriptBound::kGridCells,
                     gridCellsWith(*level, static_cast<size_t>(columns) * static_cast<size_t>(rows))))
    return call.PushNumber(0);
  Vec3 origin(static_cast<float>(call.Number(1)), static_cast<float>(call.Number(2)),
              static_cast<float>(call.Number(3)));
  auto* grid =
      new CCheckedFloorGrid(origin, columns, rows, static_cast<float>(call.Number(6)), call.Text(7), call.Text(8));
  PlaceInLevel(scene, level, grid);
  grid->CreateDeviceObjects(scene->GetDevice(), scene);
  call.PushNumber(1);
}

// --- The grid map editor, a window of the GUI found by its name.

constexpr const char* kEditorWindow = "EDITOR WINDOW";

CGridEditor* findGridEditor(qorScene* scene) {
  return scene->GetGUIManager()->FindWindow<CGridEditor>(kEditorWindow);
}

void CreateGridEditor(EngineCall&) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene || !scene->GetLevel()) return;
  const D3DVIEWPORT8& viewport = scene->GetViewport();
  const auto width = static_cast<int32_t>(viewport.Width), height = static_cast<int32_t>(viewport.Height);
  if (CGridEditor* editor = findGridEditor(scene)) return editor->Enter(scene, 0, 0, width, height);
  scene->GetGUIManager()->AddWindow(new CGridEditor(scene, 0, 0, width, height, kEditorWindow));
}

// Each takes effect on an existing editor and a text that is not empty.
template <typename Act>
void withGridEditor(EngineCall& call, int texts, Act act) {
  qorScene* scene = qorScene::GetInstance();
  for (int i = 1; i <= texts; ++i)
    if (call.TextLength(i) == 0) return;
  if (CGridEditor* editor = scene ? findGridEditor(scene) : nullptr) act(scene, *editor);
}

void AddEditorCategory(EngineCall& call) {
  withGridEditor(call, 1, [&](qorScene* scene, CGridEditor& editor) { editor.AddCategory(scene, call.Text(1)); });
}

void AddObjectInEditorCategory(EngineCall& call) {
  withGridEditor(call, 2, [&](qorScene* scene, CGridEditor& editor) {
    editor.AddObjectInCategory(scene, call.Text(1), call.Text(2));
  });
}

void EditorCmd(EngineCall& call) {
  withGridEditor(call, 1, [&](qorScene* scene, CGridEditor& editor) { editor.Command(scene, call.Text(1)); });
}

constexpr EngineFunction kFunctions[] = {
    {"AddGrid", AddGrid, {kNum, kNum, kNum, kNum, kNum, kNum, kText, kText}},
    {"CreateGridEditor", CreateGridEditor, {}},
    {"AddEditorCategory", AddEditorCategory, {kText}},
    {"AddObjectInEditorCategory", AddObjectInEditorCategory, {kText, kText}},
    {"EditorCmd", EditorCmd, {kText}},
};

const EngineFunctionFamily kFamily(kFunctions);

}  // namespace
