// The editor's text commands and its map files.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/MathHelpers.h"
#include "core/ParseValue.h"
#include "core/StreamFile.h"
#include "core/StringUtil.h"
#include "core/qorScene.h"
#include "editor/CEditorTile.h"
#include "editor/CFloorGrid.h"
#include "editor/CGridEditor.h"
#include "editor/EditorMapFile.h"
#include "platform/AtomicFile.h"
#include "platform/PathResolver.h"
#include "platform/crt/CrtString.h"
#include "platform/crt/Rand.h"
#include "platform/win32/Directories.h"
#include "render/CPMTemplate.h"
#include "script/CScriptSystem.h"

namespace {

// Carries out the text commands and turns the edited grid into a map file and back. Command picks
// the action by its first word. SaveMap gathers heights and placed tiles through BuildMap, encodes
// them and replaces the file; LoadMap reads, decodes and checks a file before ApplyMap changes
// anything. Cell flags are not written: ApplyMap works them out again from the boxes of the tiles
// it places.
constexpr int32_t kFillBlock = 4;

// A name the save dialog could have typed: letters and digits, at most a title long. Anything
// else could lead the file out of the folder.
bool isMapName(const char* name) {
  const size_t length = std::strlen(name);
  if (length == 0 || length > kEditorMapTitleSize) return false;
  // The cast matters: isalnum is undefined for negative values, which a plain char above 127 can
  // have.
  for (size_t i = 0; i < length; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace

void CGridEditor::Command(qorScene* scene, const char* text) {
  ForgetDeadObjects();
  const std::vector<std::string> words = CommandWords(text);
  if (words.empty()) return;
  const char* command = words[0].c_str();
  // A missing argument becomes an empty string, which SaveMap refuses as a name.
  const std::string argument = words.size() > 1 ? words[1] : "";
  if (crt::stricmp(command, "Save") == 0) {
    SaveMap(argument.c_str());
  } else if (crt::stricmp(command, "Load") == 0) {
    LoadMap(argument.c_str());
    // Carries out the level's pending additions now instead of leaving them waiting.
    if (CLevel* level = scene->GetLevel()) level->ProcessPendingAdditions(scene);
  } else if (crt::stricmp(command, "Finalize") == 0) {
    Finalize();
  } else if (crt::stricmp(command, "Fill") == 0) {
    Fill(ParseFloat(argument, 0.0f));
  }
}

// Scripts may destroy tiles or reload the map from the event: each tile is asked only while
// it lives.
void CGridEditor::Finalize() {
  CScriptSystem* scripts = m_scene->GetScriptSystem();
  if (!scripts || !scripts->GetState()) return;
  // A copy, because an event that changes m_placedTiles would break a loop running over it. The
  // copied links still turn empty when their tile dies.
  const std::vector<LevelObjectLink<CEditorTile>> placed = m_placedTiles;
  for (const LevelObjectLink<CEditorTile>& tile : placed)
    if (tile) scripts->CallEvent("tile_Finalize", {tile.GetHandle()});
}

// Blocks of 4 x 4 cells at the height, taken, each with a copy of the first tile of the first
// category in its middle, turned a random quarter.
void CGridEditor::Fill(float height) {
  CEditorTile* tile = m_categories.empty() || m_categories[0].tiles.empty() ? nullptr : m_categories[0].tiles[0];
  if (!tile || !m_grid) {
    LogMessage(m_scene->GetConsole(), "Editor: Fill needs a floor grid and a tile in the first category");
    return;
  }
  // A map saved with cells beyond them would not load again.
  const float raised = height - m_frame.origin.y;
  // Written as a negated range so that a NaN height, which fails both comparisons, is refused too.
  if (!(raised >= kLowestCell && raised <= kHighestCell)) {
    LogMessage(m_scene->GetConsole(), "Editor: Fill %g lies beyond the heights the editor keeps", height);
    return;
  }
  const float cell = m_frame.cellSize;
  CFloorGrid* grid = m_grid;
  // Blocks may run past the edge: with 10 columns the last starts at 8 and covers 8 to 11. This
  // relies on FindGrid accepting only a grid that checks its cells.
  for (int32_t bc = 0; bc < m_frame.columns; bc += kFillBlock) {
    for (int32_t br = 0; br < m_frame.rows; br += kFillBlock) {
      for (int32_t c = bc; c < bc + kFillBlock; ++c)
        for (int32_t r = br; r < br + kFillBlock; ++r) {
          grid->SetWorldHeight(c, r, height);
          // The old flags are kept and the taken bit is added to them.
          grid->SetFlag(c, r, grid->GetFlag(c, r) | kTaken);
        }
      CEditorTile* placed = CloneTile(tile);
      if (!placed) return;
      Matrix4 world;
      // The remainder is 0, 1 or 2, so the turn is 0, 90 or 180 degrees.
      world.RotationY(kHalfPi * static_cast<float>(crt::rand() % 3));
      // Two cells in is the middle of a block: for bc 4 and cells of 100, x is 600 from the
      // origin, halfway between 400 and 800.
      Vec3 position = m_frame.origin + Vec3(static_cast<float>(bc + 2) * cell, 0.0f, static_cast<float>(br + 2) * cell);
      world.SetTranslation(position);
      // The matrix is set first so that the world box is that of the turned tile in its place.
      // Snapping then adjusts the position, the height is put in, and the matrix is set again.
      placed->SetLocalMatrix(world);
      Vec3 min, max;
      if (placed->GetWorldBox(min, max)) SnapBoxToGrid(position, min, max);
      position.y = height;
      world.SetTranslation(position);
      placed->SetLocalMatrix(world);
      m_placedTiles.push_back(placed);
    }
  }
}

// Needs a live grid, which SaveMap checks before calling.
EditorMap CGridEditor::BuildMap(const std::string& title) const {
  EditorMap map;
  map.title = title;
  map.columns = m_frame.columns;
  map.rows = m_frame.rows;
  map.heights.resize(static_cast<size_t>(map.columns) * static_cast<size_t>(map.rows));
  CFloorGrid* grid = m_grid;
  for (int32_t c = 0; c < map.columns; ++c)
    for (int32_t r = 0; r < map.rows; ++r) map.HeightAt(c, r) = grid->GetWorldHeight(c, r);
  for (CEditorTile* tile : m_placedTiles) {
    // Objects are stored by template name, so a tile without a template cannot be written.
    if (!tile->GetTemplate()) continue;
    map.objects.push_back({map.NameIndex(tile->GetTemplate()->GetName()), tile->GetWorldMatrix()});
  }
  return map;
}

bool CGridEditor::SaveMap(const char* name) {
  ForgetDeadObjects();
  CConsole* console = m_scene->GetConsole();
  if (!isMapName(name)) {
    LogMessage(console, "Editor: a map name is 1 to 20 letters and digits, not \"%s\"", name);
    return false;
  }
  if (!m_grid) return false;
  std::string bytes;
  // Encoding finishes in memory before the disk is touched, so a failure here leaves an older file
  // as it was.
  if (!EncodeEditorMap(BuildMap(name), bytes)) {
    LogMessage(console, "Editor: a model name is too long for a map file; %s is not saved", name);
    return false;
  }
  // A fresh install may not have the folder yet.
  CreateDirectory("EditorMaps", nullptr);
  const std::string path = std::string("EditorMaps\\") + name + ".qorm";
  if (!ReplaceFile(ResolvePath(path), bytes)) {
    LogMessage(console, "Editor: %s could not be written", path.c_str());
    return false;
  }
  return true;
}

bool CGridEditor::LoadMap(const char* path) {
  ForgetDeadObjects();
  std::vector<uint8_t> bytes;
  if (!m_grid || !FileReadWhole(path, bytes, kEditorMapMaxFileSize)) return false;
  EditorMap map;
  std::string reason;
  if (!DecodeEditorMap(bytes.data(), bytes.size(), map, reason)) {
    LogMessage(m_scene->GetConsole(), "Editor: %s is no map: %s", path, reason.c_str());
    return false;
  }
  const float base = m_grid->GetOrigin().y;
  // The file holds world heights, so the limits are moved by the origin: with a base of 200 they
  // run from -99800 to 100200.
  if (!map.HeightsWithin(base + kLowestCell, base + kHighestCell)) {
    LogMessage(m_scene->GetConsole(), "Editor: %s is no map: a cell beyond the heights the editor keeps", path);
    return false;
  }
  ApplyMap(map);
  return true;
}

void CGridEditor::ApplyMap(const EditorMap& map) {
  // The old tiles go first; their cell flags stay behind and are zeroed in the loop below.
  ClearPlacedTiles();
  CFloorGrid* grid = m_grid;
  grid->Resize(static_cast<uint32_t>(map.columns), static_cast<uint32_t>(map.rows));
  // The grid's size is the map's from now on.
  CopyGridFrame();
  for (int32_t c = 0; c < map.columns; ++c)
    for (int32_t r = 0; r < map.rows; ++r) {
      grid->SetWorldHeight(c, r, map.HeightAt(c, r));
      grid->SetFlag(c, r, 0);
    }
  for (const EditorMapObject& object : map.objects) {
    // Models come from the palette, so it must be filled before loading: an object whose name no
    // palette tile has is left out.
    CEditorTile* palette = FindTileByTemplateName(map.names[static_cast<size_t>(object.nameIndex)]);
    CEditorTile* placed = palette ? CloneTile(palette) : nullptr;
    if (!placed) continue;
    placed->SetLocalMatrix(object.world);
    Vec3 min, max;
    // The box depends on the matrix just set. A tile without a box is placed but takes no cells.
    if (placed->GetWorldBox(min, max)) SetCellFlags(min, max, kTaken);
    m_placedTiles.push_back(placed);
  }
  // The ground has changed under both the cursor tile and the camera, so they are adjusted once
  // heights and tiles are in place.
  UpdateCursorTile();
  KeepCameraAboveGround();
}
