// The editor window: its controls, entering, the palette and the buttons.
#include "editor/CGridEditor.h"

#include <algorithm>
#include <initializer_list>
#include <cmath>

#include "core/CConsole.h"
#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/MathHelpers.h"
#include "core/qorScene.h"
#include "editor/CEditorLoadDialog.h"
#include "editor/CEditorSaveDialog.h"
#include "editor/CEditorTile.h"
#include "editor/CFloorGrid.h"
#include "editor/EditorControls.h"
#include "gui/CGUILabel.h"
#include "gui/CGUIManager.h"
#include "gui/CGUIMenuItem.h"
#include "gui/CGUIModelView.h"
#include "physics/CPhysicsObject.h"
#include "platform/win32/MessageBox.h"
#include "render/CMaterial.h"
#include "render/CPMTemplate.h"

namespace {

// Sets up the editing session and keeps the palette views, the selection and the cursor tile in
// step. The constructor builds the controls, dialogs and cursor tile, then calls Enter, which
// finds the grid, copies its frame, pauses the scene and shows the window. AddCategory and
// AddObjectInCategory fill the palette, OnEvent changes the selection, and both go through
// ShowCategory, which carries the selection to the ring, the preview and the cursor tile. Tiles
// and grid are held through links that turn empty when their object dies, so Enter, Update and the
// palette calls run ForgetDeadObjects first.
constexpr D3DCOLOR kRingSelected = 0x64FF0000;
constexpr D3DCOLOR kRingOther = 0x6400FFA6;
constexpr float kDegrees = kPi / 180.0f;

// A template loaded while its level runs: its materials are in the level now, but find their
// textures only when their device objects are made, which the level's start has done already.
CPMTemplate* prepareTemplate(qorScene* scene, CPMTemplate* model) {
  CLevel* level = scene->GetLevel();
  // A template that failed to load comes back as null, so callers that need a model must still
  // check the result.
  if (!model || !level) return model;
  model->CreateDeviceObjects(scene->GetDevice(), scene);
  level->ProcessPendingAdditions(scene);
  for (uint32_t i = 0; i < model->GetNumMaterials(); ++i) {
    const uint16_t index = model->GetLevelMaterialIndex(i);
    // An index outside the level's named objects belongs to no material there and is passed over.
    if (index < level->GetNamedObjectCount())
      level->GetNamedObjectAt(index)->CreateDeviceObjects(scene->GetDevice(), scene);
  }
  return model;
}

}  // namespace

CGridEditor::CGridEditor(qorScene* scene, int32_t left, int32_t top, int32_t w, int32_t h, const char* caption)
    : CGUIWindow(left, top, w, h, caption), m_scene(scene) {
  SetTitleBar(false);
  SetOpaque(false);
  SetBackColor(0);
  BuildControls(scene);
  BuildRing(scene);
  BuildDialogs(scene);
  MakeCursorTile(scene);
  // Show, at the end of Enter, is what registers the listener. If Enter finds no grid, the window
  // stays hidden and gets no keys.
  if (scene->GetConsole()) scene->GetConsole()->RemoveKeyListener(this);
  SetHidden();
  // Must come last: Enter hides the save dialog and fills the views, so both have to exist by now.
  Enter(scene, left, top, w, h);
}

// Deletes what was given to AddChild: the buttons, the preview, the ring and the label. The two
// dialogs went to the GUI manager and are not deleted here.
CGridEditor::~CGridEditor() {
  // The palette and the placed tiles belong to their level.
  for (CGUIObject* control : children) delete control;
}

void CGridEditor::BuildControls(qorScene* scene) {
  const EditorScreen screen(width, height);
  CTexture* font = LoadEditorFont(scene);
  m_saveButton = MakeEditorButton(screen, 50, 410, 150, 42, "SAVE", 22, 28, 17, font);
  m_loadButton = MakeEditorButton(screen, 245, 410, 150, 42, "LOAD", 22, 28, 17, font);
  m_playButton = MakeEditorButton(screen, 440, 410, 150, 42, "PLAY", 22, 28, 17, font);
  m_nextButton = MakeEditorButton(screen, 90, 125, 40, 30, ">", 40, 30, 25, font);
  m_prevButton = MakeEditorButton(screen, 30, 125, 40, 30, "<", 40, 30, 25, font);
  m_preview = new CGUIModelViewEx(screen.X(40), screen.Y(40), screen.X(80), screen.Y(80), nullptr, 80.0f);
  m_preview->visible = true;
  // The position goes through the screen mapping, while the label's size, 450 by 35, is passed as
  // it stands.
  m_categoryLabel = new CGUILabel(screen.X(290), screen.Y(20), 450, 35, "");
  m_categoryLabel->SetHeaderStyle(false);
  m_categoryLabel->SetDrawBackground(false);
  m_categoryLabel->SetBackColor(0x32FFB000);
  m_categoryLabel->SetTextAlign(CGUILabel::kAlignLeft);
  m_categoryLabel->SetCharSize(22, 30);
  m_categoryLabel->SetCharAdvance(15);
  m_categoryLabel->SetFont(font);
  m_categoryLabel->SetTextColor(0xFFE1FF00);
  m_categoryLabel->visible = true;
  for (CGUIObject* control : std::initializer_list<CGUIObject*>{m_saveButton, m_loadButton, m_playButton, m_nextButton,
                                                                m_prevButton, m_preview, m_categoryLabel})
    AddChild(control);
}

// Ten small views on a circle of radius 60 around the preview, from the left going clockwise.
void CGridEditor::BuildRing(qorScene*) {
  const EditorScreen screen(width, height);
  for (int place = 0; place < kRingPlaces; ++place) {
    // Angle 0 points up and grows clockwise. Place 0 is at 270 degrees, giving the corner (5, 65)
    // on the left; place 3 is at 375, which wraps to 15; place 9 ends at 225, lower left.
    const float angle = std::fmod(270.0f + 35.0f * static_cast<float>(place), 360.0f) * kDegrees;
    // These are top left corners: 65 plus half a view's 30 is 80, the centre of the preview, which
    // starts at 40 and is 80 wide.
    const float px = 65.0f + 60.0f * std::sin(angle), py = 65.0f - 60.0f * std::cos(angle);
    m_ring[place] = new CGUIModelViewEx(screen.X(px), screen.Y(py), screen.X(30), screen.Y(30), nullptr, 15.0f);
    AddChild(m_ring[place]);
  }
}

void CGridEditor::BuildDialogs(qorScene* scene) {
  m_saveDialog = new CEditorSaveDialog(scene, 0, 0, width, height, "EDITOR_SAVE_DLG");
  m_loadDialog = new CEditorLoadDialog(scene, 0, 0, width, height, "EDITOR_LOAD_DLG");
  m_saveDialog->editor = this;
  m_loadDialog->editor = this;
  scene->GetGUIManager()->AddWindow(m_saveDialog);
  scene->GetGUIManager()->AddWindow(m_loadDialog);
}

// Without a level no cursor tile is made; ForgetDeadObjects tries again once there is one.
void CGridEditor::MakeCursorTile(qorScene* scene) {
  CLevel* level = scene->GetLevel();
  if (!level) return;
  auto* cursor = new CEditorTile;
  // A stand-by model, shown to nobody: ShowCategory swaps in the template of the selected palette
  // tile.
  cursor->SetTemplate(prepareTemplate(scene, scene->LoadTemplate("models\\pizza", level, 0, true, false)));
  // Tiles are seen from far above the grid.
  cursor->EnableClipDistance(false);
  cursor->SetUpdatable(false);
  // Stays unseen until Update finds a palette tile selected.
  cursor->SetRenderable(false);
  scene->AddObjectToLevel(cursor, level, true);
  // The addition is carried out at once, so the tile is in the level before its device objects are
  // made.
  level->ProcessPendingAdditions(scene);
  cursor->CreateDeviceObjects(scene->GetDevice(), scene);
  m_cursorTile = cursor;
}

void CGridEditor::ForgetDeadObjects() {
  const auto dead = [](const LevelObjectLink<CEditorTile>& tile) { return !tile; };
  std::erase_if(m_placedTiles, dead);
  bool paletteChanged = false;
  for (EditorCategory& category : m_categories) {
    if (std::erase_if(category.tiles, dead) == 0) continue;
    paletteChanged = true;
    // The selection is an index, so it is dropped when the shortened list no longer reaches it.
    // With five tiles and index 4 selected, losing one leaves four and the selection becomes -1.
    if (category.selectedTile >= static_cast<int32_t>(category.tiles.size())) category.selectedTile = -1;
  }
  const bool cursorRemade = !m_cursorTile && m_scene->GetLevel();
  if (cursorRemade) MakeCursorTile(m_scene);
  // ShowCategory returns early when no category is selected, so the views are emptied here first.
  if (paletteChanged) {
    // The views must not show what is gone.
    m_preview->SetObject(nullptr);
    for (CGUIModelViewEx* place : m_ring) {
      place->SetObject(nullptr);
      place->visible = false;
    }
  }
  // A remade cursor tile also needs this call, to get the selected tile's template back.
  if (paletteChanged || cursorRemade) ShowCategory();
}

// Only a grid that checks its cells: the editor's boxes reach a cell past the edges.
bool CGridEditor::FindGrid(qorScene* scene) {
  // The link is kept while its grid lives; the level is searched again only after the grid has
  // died. The first checked grid found wins.
  if (m_grid) return true;
  CLevel* level = scene->GetLevel();
  for (size_t i = 0; level && i < level->GetObjectCount(); ++i) {
    CSceneObject* object = level->GetObjectAt(i);
    CFloorGrid* grid = object->GetKind() == kKindFloorGrid ? object->AsFloorGrid() : nullptr;
    if (grid && grid->IsCheckedGrid()) {
      m_grid = grid;
      return true;
    }
  }
  return false;
}

// The frame is a copy, so it must be taken again whenever the grid is resized, as ApplyMap does.
// Needs a live m_grid.
void CGridEditor::CopyGridFrame() {
  m_frame.origin = m_grid->GetOrigin();
  m_frame.cellSize = m_grid->GetCellSize();
  m_frame.columns = static_cast<int32_t>(m_grid->GetColumns());
  m_frame.rows = static_cast<int32_t>(m_grid->GetRows());
}

// Starts a fresh session: placed tiles are removed and the heights reset, while the palette is
// kept. The position and size arguments are not used. The placed tiles go before the grid is
// looked for, so they are gone even when none is found.
void CGridEditor::Enter(qorScene* scene, int32_t, int32_t, int32_t, int32_t) {
  ForgetDeadObjects();
  m_placeAllowed = false;
  ClearPlacedTiles();
  if (!FindGrid(scene)) {
    MessageBox(nullptr, "Not found floor grid class!", "ERROR", MB_OK);
    return;
  }
  m_grid->SetAllHeights(kPlaneHeight);
  CopyGridFrame();
  m_planeNormal = Vec3(0.0f, 1.0f, 0.0f);
  m_selectedCategory = -1;
  m_cursorYaw = 0.0f;
  m_overPlane = false;
  m_entered = true;
  m_mouseX = static_cast<float>(scene->GetGUIManager()->cursor.x);
  m_mouseY = static_cast<float>(scene->GetGUIManager()->cursor.y);
  m_saveDialog->Hide(scene);
  ShowCategory();
  scene->Pause();
  const Vec3& o = m_frame.origin;
  // The eye hangs 3000 above the grid's origin corner and looks at the grid's middle. With 40
  // columns of 100 units the target lies 2000 along x from the origin.
  m_eye = Vec3(o.x, o.y + 3000.0f, o.z);
  m_target = Vec3(o.x + static_cast<float>(m_frame.columns) * m_frame.cellSize * 0.5f, o.y,
                  o.z + static_cast<float>(m_frame.rows) * m_frame.cellSize * 0.5f);
  scene->LookAt(m_eye, m_target, 0.0f);
  if (CSceneObject* player = scene->GetGame() ? scene->GetGame()->GetPlayer() : nullptr) {
    player->SetRenderable(false);
    player->SetUpdatable(false);
    // A player out of sight takes no part in the physics either.
    if (CPhysicsObject* body = player->AsPhysicsObject()) body->DisableBodies();
    scene->GetConsole()->Execute("run scripts\\guihide.lua", true, scene);
  }
  Show(scene);
}

void CGridEditor::AddCategory(qorScene*, const char* name) {
  ForgetDeadObjects();
  EditorCategory category;
  // Longer names are cut to fit; AddObjectInCategory compares against this stored name, and the
  // first of two equal names gets the tiles.
  category.name = std::string(name).substr(0, EditorCategory::kNameLength);
  m_categories.push_back(std::move(category));
  // The first category selects itself; later ones leave the selection alone.
  if (m_categories.size() == 1) m_selectedCategory = 0;
  ShowCategory();
}

void CGridEditor::AddObjectInCategory(qorScene* scene, const char* categoryName, const char* templateName) {
  ForgetDeadObjects();
  auto category = std::find_if(m_categories.begin(), m_categories.end(),
                               [&](const EditorCategory& c) { return c.name == categoryName; });
  CLevel* level = scene->GetLevel();
  if (category != m_categories.end() && level) {
    // The ring has one view per tile, so a full category is turned away before the template is
    // loaded.
    if (category->tiles.size() >= kRingPlaces) {
      LogMessage(scene->GetConsole(), "Editor: the category %s holds %d tiles already; %s is not added",
                 category->name.c_str(), kRingPlaces, templateName);
      return;
    }
    CPMTemplate* model = prepareTemplate(scene, scene->LoadTemplate(templateName, level, 0, true, true));
    if (!model) return;
    model->SetSeparateTransparentBatches(true);
    auto* tile = new CEditorTile;
    tile->SetTemplate(model);
    tile->SetReflected(false);
    tile->InitialUpdate(scene, level);
    model->SetBumpMapping(true);
    tile->SetCaustics(true);
    tile->SetGenNormals(true);
    scene->AddObjectToLevel(tile, level, true);
    level->ProcessPendingAdditions(scene);
    tile->CreateDeviceObjects(scene->GetDevice(), scene);
    tile->ResetObjectPose();
    // The level owns the tile; the category keeps just a link, which ForgetDeadObjects drops once
    // the tile is gone.
    category->tiles.push_back(tile);
  }
  ShowCategory();
}

// The pointer leads into m_categories and is good only until a category is added.
EditorCategory* CGridEditor::SelectedCategory() {
  if (m_selectedCategory < 0 || m_selectedCategory >= static_cast<int32_t>(m_categories.size())) return nullptr;
  return &m_categories[static_cast<size_t>(m_selectedCategory)];
}

CEditorTile* CGridEditor::SelectedTile() {
  EditorCategory* category = SelectedCategory();
  if (!category || category->selectedTile < 0 || category->selectedTile >= static_cast<int32_t>(category->tiles.size()))
    return nullptr;
  return category->tiles[static_cast<size_t>(category->selectedTile)];
}

void CGridEditor::ShowCategory() {
  EditorCategory* category = SelectedCategory();
  if (!category) return;
  m_categoryLabel->text = category->name;
  for (int place = 0; place < kRingPlaces; ++place) {
    CGUIModelViewEx* view = m_ring[place];
    // With three tiles, places 0 to 2 show them and places 3 to 9 are emptied and hidden.
    const bool used = static_cast<size_t>(place) < category->tiles.size();
    view->SetObject(used ? category->tiles[static_cast<size_t>(place)] : nullptr);
    view->visible = used;
    view->ringColour = place == category->selectedTile ? kRingSelected : kRingOther;
  }
  CEditorTile* selected = SelectedTile();
  m_preview->SetObject(selected);
  // With no tile selected the cursor keeps its last template, and Update hides it instead.
  if (selected && m_cursorTile) {
    m_cursorTile->SetTemplate(selected->GetTemplate());
    m_cursorTile->CreateDeviceObjects(m_scene->GetDevice(), m_scene);
  }
}

void CGridEditor::SelectNextCategory(int step) {
  const auto count = static_cast<int32_t>(m_categories.size());
  // Adding count keeps the sum from going negative: from 0 with step -1 and three categories, (0 -
  // 1 + 3) % 3 is 2. The list must not be empty, which OnEvent ensures by requiring a selected
  // category.
  m_selectedCategory = (m_selectedCategory + step + count) % count;
  ShowCategory();
}

CGUIMenuItem* CGridEditor::GetButton(const char* caption) const {
  for (CGUIMenuItem* button : {m_saveButton, m_loadButton, m_playButton, m_nextButton, m_prevButton})
    if (button->name == caption) return button;
  return nullptr;
}

bool CGridEditor::OnEvent(qorScene* scene, const GUIEvent& event) {
  EditorCategory* category = SelectedCategory();
  if (category && event.code == kGUIEventClick) {
    if (event.source == m_nextButton) SelectNextCategory(1);
    if (event.source == m_prevButton) SelectNextCategory(-1);
    if (event.source == m_saveButton || event.source == m_loadButton) {
      // Hiding the editor first takes its key listener away, so keys typed into the dialog do not
      // also turn tiles or change cells.
      Hide(scene);
      if (event.source == m_saveButton) m_saveDialog->Show(scene);
      else m_loadDialog->Show(scene);
    }
    for (int place = 0; place < kRingPlaces; ++place) {
      // A ring place beyond the category's tiles has nothing to select.
      if (event.source != m_ring[place] || static_cast<size_t>(place) >= category->tiles.size()) continue;
      category->selectedTile = place;
      ShowCategory();
      UpdateCursorTile();
    }
  }
  // The base window gets the event as well, whether or not it was handled above.
  return CGUIWindow::OnEvent(scene, event);
}

void CGridEditor::Update(qorScene* scene) {
  // Runs while hidden too, so links to deleted objects are cleared and a lost cursor tile is
  // remade even when the window is not shown.
  ForgetDeadObjects();
  if (!visible) return;
  if (m_cursorTile) m_cursorTile->SetRenderable(SelectedTile() != nullptr);
  // Both camera steps change m_eye and m_target, so they come before LookAt for the view to follow
  // in the same frame.
  MoveCameraByKeys();
  OrbitByArrowKeys();
  scene->LookAt(m_eye, m_target, 0.0f);
  CGUIWindow::Update(scene);
}

void CGridEditor::Show(qorScene* scene) {
  if (CConsole* console = scene ? scene->GetConsole() : nullptr) console->AddKeyListener(this);
  CGUIWindow::Show(scene);
}

// Also used by OnEvent before a dialog opens. A null scene or console just skips the listener
// step.
void CGridEditor::Hide(qorScene* scene) {
  if (CConsole* console = scene ? scene->GetConsole() : nullptr) console->RemoveKeyListener(this);
  CGUIWindow::Hide(scene);
}
