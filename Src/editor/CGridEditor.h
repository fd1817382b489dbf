#pragma once
// The grid map editor: a full-screen, see-through window over the floor grid of the current
// level in which a level author picks tile models from a palette of named categories, moves
// them over the grid with the mouse, turns them, drops copies onto the grid, picks placed ones
// up again, raises and lowers the cells under a tile, and saves and loads the map.
//
// Scripts create and enter it (CreateGridEditor), fill the palette (AddEditorCategory,
// AddObjectInEditorCategory) and drive it (EditorCmd). While it is entered the scene stays
// paused and the editor owns the camera. Tiles are CEditorTile objects owned by the level;
// a cell whose flag has bit 0 set is taken by a placed tile.
#include <string>
#include <vector>

#include "core/CKeyListener.h"
#include "core/Vec3.h"
#include "editor/CEditorTile.h"
#include "editor/CFloorGrid.h"
#include "editor/GridFrame.h"
#include "editor/LevelObjectLink.h"
#include "gui/CGUIWindow.h"

class CEditorLoadDialog;
class CEditorSaveDialog;
class CGUILabel;
class CGUIMenuItem;
class CGUIModelViewEx;
class CLevel;
class CTexture;
struct EditorMap;

struct EditorCategory {
  static constexpr size_t kNameLength = 127;
  std::string name;  // at most kNameLength characters
  std::vector<LevelObjectLink<CEditorTile>> tiles;  // the palette models, owned by their level
  int32_t selectedTile = -1;
};

class CGridEditor : public CGUIWindow, public CKeyListener {
 public:
  // One palette place for each tile a category may hold.
  static constexpr int kRingPlaces = 10;
  // The editing plane lies this far above the grid's origin.
  static constexpr float kPlaneHeight = 500.0f;
  static constexpr uint32_t kTaken = 1;  // the cell flag of a cell under a placed tile
  // The heights, relative to the grid's origin, that cells are raised and lowered within.
  static constexpr float kHighestCell = 100000.0f, kLowestCell = -100000.0f;

  // Builds the controls, the two dialogs (added to the GUI manager) and the cursor tile, then
  // enters.
  CGridEditor(qorScene* scene, int32_t x, int32_t y, int32_t width, int32_t height, const char* caption);
  ~CGridEditor() override;

  // --- What the script functions call.
  // Without a floor grid in the level, says so in a message box and stays hidden.
  void Enter(qorScene* scene, int32_t x, int32_t y, int32_t width, int32_t height);
  void AddCategory(qorScene* scene, const char* name);
  // A template that does not load, and a category whose ring is full, add no tile.
  void AddObjectInCategory(qorScene* scene, const char* category, const char* templateName);
  // "Save NAME", "Load PATH", "Finalize" or "Fill HEIGHT"; the word in any case.
  void Command(qorScene* scene, const char* text);
  // "EditorMaps\NAME.qorm", NAME of letters and digits only, at most 20 of them. False, and the
  // old file kept, when anything fails.
  bool SaveMap(const char* name);
  // False, changing nothing, for a file that does not open, is no whole map, or has cells
  // beyond the heights the editor keeps.
  bool LoadMap(const char* path);

  // --- The window.
  bool IsActive() override { return visible; }
  // Only while a category is selected: the buttons and the ring.
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  // While shown: the cursor tile, the camera by keys, then the controls.
  void Update(qorScene* scene) override;
  // The key listener is registered exactly while the editor is shown.
  void Hide(qorScene* scene) override;
  void Show(qorScene* scene) override;
  void OnLeftDown(int32_t px, int32_t py) override;
  void OnRightDown(int32_t px, int32_t py) override;
  void OnMouseMove(int32_t px, int32_t py) override;
  // Numeric-pad plus and minus raise and lower the cells under the cursor tile, Space turns it.
  void OnKeyDown(int32_t virtualKey, int32_t repeatCount, int32_t scanCode, bool extended) override;

  // --- Tile placement.
  void UpdateCursorTile();
  // A placed copy of the tile at its world matrix, in the current level.
  CEditorTile* CloneTile(CEditorTile* source);
  // Removes every placed tile from its level; the cell flags stay.
  void ClearPlacedTiles();
  void SnapBoxToGrid(Vec3& position, Vec3& min, Vec3& max) const { m_frame.SnapBoxToGrid(position, min, max); }
  CellRange CollectCells(const Vec3& min, const Vec3& max) const { return m_frame.CollectCells(min, max); }
  // The highest world height of the cells under the box, -100000 when it covers none.
  float MaxHeightOver(const Vec3& min, const Vec3& max) const;
  void SetCellFlags(const Vec3& min, const Vec3& max, uint32_t bits);
  void ClearCellFlags(const Vec3& min, const Vec3& max, uint32_t bits);
  // The ground under a point: the grid's base outside it, else the cell's top, or the top of
  // the placed tile standing over the point.
  float GroundHeightAt(const Vec3& point);
  // The first palette tile, categories and tiles in order, whose template has the name.
  CEditorTile* FindTileByTemplateName(const std::string& name) const;

  // --- State, for the dialogs and the tests.
  const std::vector<EditorCategory>& GetCategories() const { return m_categories; }
  int32_t GetSelectedCategory() const { return m_selectedCategory; }
  const std::vector<LevelObjectLink<CEditorTile>>& GetPlacedTiles() const { return m_placedTiles; }
  CEditorTile* GetCursorTile() const { return m_cursorTile; }
  CFloorGrid* GetGrid() const { return m_grid; }
  const GridFrame& GetFrame() const { return m_frame; }
  const Vec3& GetEye() const { return m_eye; }
  const Vec3& GetTarget() const { return m_target; }
  bool IsEntered() const { return m_entered; }
  bool IsPlaceAllowed() const { return m_placeAllowed; }
  bool IsOverPlane() const { return m_overPlane; }
  float GetCursorYaw() const { return m_cursorYaw; }
  CEditorSaveDialog* GetSaveDialog() const { return m_saveDialog; }
  CEditorLoadDialog* GetLoadDialog() const { return m_loadDialog; }
  CGUIModelViewEx* GetRingPlace(int place) const { return m_ring[place]; }
  CGUILabel* GetCategoryLabel() const { return m_categoryLabel; }
  CGUIMenuItem* GetButton(const char* caption) const;

 private:
  // Construction.
  void BuildControls(qorScene* scene);
  void BuildRing(qorScene* scene);
  void BuildDialogs(qorScene* scene);
  void MakeCursorTile(qorScene* scene);

  // Objects the level or a script may have deleted since the last frame are let go.
  void ForgetDeadObjects();
  bool FindGrid(qorScene* scene);
  void CopyGridFrame();
  EditorCategory* SelectedCategory();
  CEditorTile* SelectedTile();
  void ShowCategory();
  void SelectNextCategory(int step);
  void RemoveFromLevel(CEditorTile* tile);

  // Camera.
  void MoveCameraByKeys();
  void OrbitByArrowKeys();
  void KeepCameraAboveGround();

  // Placement.
  bool PickOnPlane(Vec3& nearPoint, Vec3& farPoint, Vec3& hit) const;
  void PlaceCursorAtMouse();
  void CheckBlocked();
  bool IsOverButton(int32_t px, int32_t py) const;
  void PickUpTile();
  void RaiseCells();
  void LowerCells();
  // Every cell of the range to the lowest height among them, then moved by `step` where that
  // stays within +-100000.
  void LevelAndStepCells(const CellRange& cells, float step);
  void RotateCursorTile();

  // Commands and maps.
  void Finalize();
  void Fill(float height);
  EditorMap BuildMap(const std::string& title) const;
  void ApplyMap(const EditorMap& map);

  qorScene* m_scene;
  // Controls, owned.
  CGUIMenuItem* m_saveButton = nullptr;
  CGUIMenuItem* m_loadButton = nullptr;
  CGUIMenuItem* m_playButton = nullptr;
  CGUIMenuItem* m_nextButton = nullptr;
  CGUIMenuItem* m_prevButton = nullptr;
  CGUIModelViewEx* m_preview = nullptr;
  CGUIModelViewEx* m_ring[kRingPlaces] = {};
  CGUILabel* m_categoryLabel = nullptr;
  // Windows of the GUI manager.
  CEditorSaveDialog* m_saveDialog = nullptr;
  CEditorLoadDialog* m_loadDialog = nullptr;

  LevelObjectLink<CFloorGrid> m_grid;
  GridFrame m_frame;
  Vec3 m_planeNormal{0.0f, 1.0f, 0.0f};
  std::vector<EditorCategory> m_categories;
  int32_t m_selectedCategory = -1;
  std::vector<LevelObjectLink<CEditorTile>> m_placedTiles;
  LevelObjectLink<CEditorTile> m_cursorTile;
  float m_cursorYaw = 0.0f;
  Vec3 m_cursorBoxMin, m_cursorBoxMax;
  Vec3 m_cursorHit;
  bool m_overPlane = false;
  bool m_placeAllowed = false;
  Vec3 m_eye, m_target;
  float m_mouseX = 0.0f, m_mouseY = 0.0f;
  bool m_entered = false;
};
