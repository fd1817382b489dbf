// Tile placement: the cursor tile follows the mouse over the editing plane, snaps to the cells
// and rests on the highest one under it; a left press drops a copy of it or picks a placed tile
// up, a right press lets the selection go, and keys raise, lower and turn.
#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <limits>

#include "core/CBoundingBox.h"
#include "core/CLevel.h"
#include "core/MathHelpers.h"
#include "core/ScreenRay.h"
#include "core/qorScene.h"
#include "editor/CEditorTile.h"
#include "editor/CFloorGrid.h"
#include "editor/CGridEditor.h"
#include "gui/CGUIMenuItem.h"
#include "gui/CGUIModelView.h"
#include "gui/GUIRect.h"
#include "platform/win32/VirtualKeys.h"
#include "render/CPMTemplate.h"

namespace {

constexpr float kNoCells = -100000.0f;
constexpr float kCellStep = 100.0f;

}  // namespace

float CGridEditor::MaxHeightOver(const Vec3& min, const Vec3& max) const {
  float highest = kNoCells;
  bool any = false;
  CollectCells(min, max).ForEach([&](int32_t c, int32_t r) {
    const float height = m_grid->GetWorldHeight(c, r);
    highest = any ? std::max(highest, height) : height;
    any = true;
  });
  return highest;
}

void CGridEditor::SetCellFlags(const Vec3& min, const Vec3& max, uint32_t bits) {
  if (!m_grid) return;
  CollectCells(min, max).ForEach([&](int32_t c, int32_t r) { m_grid->SetFlag(c, r, m_grid->GetFlag(c, r) | bits); });
}

void CGridEditor::ClearCellFlags(const Vec3& min, const Vec3& max, uint32_t bits) {
  if (!m_grid) return;
  CollectCells(min, max).ForEach([&](int32_t c, int32_t r) { m_grid->SetFlag(c, r, m_grid->GetFlag(c, r) & ~bits); });
}

float CGridEditor::GroundHeightAt(const Vec3& point) {
  int32_t column = 0, row = 0;
  if (!m_grid || !m_frame.CellAt(point, column, row)) return m_frame.origin.y;
  const float cell = m_grid->GetWorldHeight(column, row);
  for (CEditorTile* tile : m_placedTiles) {
    Vec3 min, max;
    if (tile->GetWorldBox(min, max) && min.x < point.x && point.x < max.x && min.z < point.z && point.z < max.z)
      return cell + (max.y - min.y);
  }
  return cell;
}

CEditorTile* CGridEditor::FindTileByTemplateName(const std::string& name) const {
  for (const EditorCategory& category : m_categories)
    for (CEditorTile* tile : category.tiles)
      if (tile->GetTemplate() && tile->GetTemplate()->GetName() == name) return tile;
  return nullptr;
}

bool CGridEditor::PickOnPlane(Vec3& nearPoint, Vec3& farPoint, Vec3& hit) const {
  if (!m_grid || !ScreenPickRay(*m_scene, m_mouseX, m_mouseY, nearPoint, farPoint)) return false;
  const Vec3 onPlane(m_frame.origin.x, m_frame.origin.y + kPlaneHeight, m_frame.origin.z);
  const Vec3 ray = farPoint - nearPoint;
  const float across = Vec3Dot(ray, m_planeNormal);
  // A ray along the plane never meets it.
  if (across == 0.0f) return false;
  const float t = Vec3Dot(onPlane - nearPoint, m_planeNormal) / across;
  if (!(t >= 0.0f && t <= 1.0f)) return false;
  hit = nearPoint + ray * t;
  return true;
}

void CGridEditor::UpdateCursorTile() {
  m_placeAllowed = true;
  if (!SelectedTile() || !m_cursorTile || !m_grid) return;
  m_cursorTile->blocked = false;
  PlaceCursorAtMouse();
  CheckBlocked();
}

void CGridEditor::PlaceCursorAtMouse() {
  Vec3 nearPoint, farPoint, hit;
  if (!PickOnPlane(nearPoint, farPoint, hit)) {
    m_overPlane = false;
    return;
  }
  m_overPlane = true;
  Matrix4 placed = m_cursorTile->GetWorldMatrix();
  placed.SetTranslation(hit);
  m_cursorTile->SetLocalMatrix(placed);
  Vec3 min, max;
  if (!m_cursorTile->GetWorldBox(min, max)) min = max = hit;
  SnapBoxToGrid(hit, min, max);
  hit.y = MaxHeightOver(min, max);
  placed.SetTranslation(hit);
  m_cursorTile->SetLocalMatrix(placed);
  m_cursorHit = hit;
  m_cursorBoxMin = min;
  m_cursorBoxMax = max;
}

void CGridEditor::CheckBlocked() {
  bool taken = false;
  CollectCells(m_cursorBoxMin, m_cursorBoxMax).ForEach([&](int32_t c, int32_t r) {
    if (m_grid->GetFlag(c, r) & kTaken) taken = true;
  });
  if (!taken) return;
  m_cursorTile->blocked = true;
  m_placeAllowed = false;
}

void CGridEditor::OnMouseMove(int32_t px, int32_t py) {
  ForgetDeadObjects();
  m_mouseX = static_cast<float>(px);
  m_mouseY = static_cast<float>(py);
  if (SelectedTile()) UpdateCursorTile();
}

bool CGridEditor::IsOverButton(int32_t px, int32_t py) const {
  for (const CGUIObject* control : std::initializer_list<const CGUIObject*>{m_nextButton, m_prevButton, m_playButton,
                                                                           m_saveButton, m_loadButton})
    if (RectContains(control->GetRect(), px, py)) return true;
  return std::any_of(std::begin(m_ring), std::end(m_ring),
                     [&](const CGUIModelViewEx* place) { return RectContains(place->GetRect(), px, py); });
}

void CGridEditor::OnLeftDown(int32_t px, int32_t py) {
  ForgetDeadObjects();
  if (IsOverButton(px, py)) return;
  if (!SelectedTile() || !m_placeAllowed) return PickUpTile();
  if (!m_overPlane) return;
  CEditorTile* placed = CloneTile(m_cursorTile);
  if (!placed) return;
  m_placedTiles.push_back(placed);
  SetCellFlags(m_cursorBoxMin, m_cursorBoxMax, kTaken);
  // The cursor now stands on taken cells: a second click without moving must not drop a second
  // tile onto them.
  UpdateCursorTile();
}

void CGridEditor::OnRightDown(int32_t, int32_t) {
  ForgetDeadObjects();
  EditorCategory* category = SelectedCategory();
  if (!category) return;
  category->selectedTile = -1;
  ShowCategory();
  m_placeAllowed = false;
  if (m_cursorTile) m_cursorTile->SetRenderable(false);
}

CEditorTile* CGridEditor::CloneTile(CEditorTile* source) {
  CLevel* level = m_scene->GetLevel();
  if (!source || !level) return nullptr;
  auto* tile = new CEditorTile;
  tile->SetTemplate(source->GetTemplate());
  tile->ResetObjectPose();
  tile->SetRenderable(true);
  tile->SetLocalMatrix(source->GetWorldMatrix());
  tile->InitialUpdate(m_scene, level);
  if (CPMTemplate* model = tile->GetTemplate()) {
    model->SetBumpMapping(true);
    model->SetUpdateInterval(100);
  }
  tile->SetCaustics(true);
  tile->SetGenNormals(true);
  tile->SetReflected(false);
  m_scene->AddObjectToLevel(tile, level, true);
  // In the level at once, so that a removal right after finds it there.
  level->ProcessPendingAdditions(m_scene);
  tile->CreateDeviceObjects(m_scene->GetDevice(), m_scene);
  return tile;
}

void CGridEditor::RemoveFromLevel(CEditorTile* tile) {
  CLevel* level = tile->GetOwnerLevel();
  if (!level) return;
  // The level lets it go at the frame's own application of its lists; until then it is not seen.
  tile->SetRenderable(false);
  m_scene->RemoveObjectFromLevel(tile, level, 0);
}

void CGridEditor::ClearPlacedTiles() {
  std::vector<LevelObjectLink<CEditorTile>> placed;
  placed.swap(m_placedTiles);
  for (CEditorTile* tile : placed) RemoveFromLevel(tile);
}

void CGridEditor::PickUpTile() {
  Vec3 nearPoint, farPoint, hit;
  if (!PickOnPlane(nearPoint, farPoint, hit)) return;
  const Vec3 direction = (farPoint - nearPoint).Normalized();
  CEditorTile* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::max();
  for (CEditorTile* tile : m_placedTiles) {
    CBoundingBox box;
    Vec3 met;
    if (!tile->GetWorldBox(box.min, box.max) || !box.IntersectRay(nearPoint, direction, met)) continue;
    const Vec3 centre = tile->GetTemplate()->GetCenter().TransformCoord(tile->GetModelMatrix());
    const float distance = (centre - nearPoint).Length();
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = tile;
    }
  }
  if (!nearest) return;
  for (size_t c = 0; c < m_categories.size(); ++c) {
    const std::vector<LevelObjectLink<CEditorTile>>& palette = m_categories[c].tiles;
    auto entry = std::find_if(palette.begin(), palette.end(),
                              [&](CEditorTile* tile) { return tile->GetTemplate() == nearest->GetTemplate(); });
    if (entry == palette.end()) continue;
    Vec3 min, max;
    nearest->GetWorldBox(min, max);
    ClearCellFlags(min, max, kTaken);
    m_selectedCategory = static_cast<int32_t>(c);
    m_categories[c].selectedTile = static_cast<int32_t>(entry - palette.begin());
    if (m_cursorTile) {
      m_cursorTile->SetTemplate(nearest->GetTemplate());
      m_cursorTile->SetLocalMatrix(nearest->GetWorldMatrix());
    }
    std::erase(m_placedTiles, nearest);
    RemoveFromLevel(nearest);
    ShowCategory();
    UpdateCursorTile();
    return;
  }
}

void CGridEditor::OnKeyDown(int32_t virtualKey, int32_t, int32_t, bool) {
  ForgetDeadObjects();
  const bool placing = SelectedTile() && m_placeAllowed && m_grid;
  if (virtualKey == VK_ADD && placing) RaiseCells();
  else if (virtualKey == VK_SUBTRACT && placing) LowerCells();
  else if (virtualKey == VK_SPACE && m_cursorTile) RotateCursorTile();
  else return;
  UpdateCursorTile();
}

void CGridEditor::RaiseCells() {
  Vec3 min, max;
  if (m_cursorTile->GetWorldBox(min, max)) LevelAndStepCells(CollectCells(min, max), kCellStep);
}

void CGridEditor::LowerCells() { LevelAndStepCells(CollectCells(m_cursorBoxMin, m_cursorBoxMax), -kCellStep); }

void CGridEditor::LevelAndStepCells(const CellRange& cells, float step) {
  float lowest = std::numeric_limits<float>::max();
  cells.ForEach([&](int32_t c, int32_t r) { lowest = std::min(lowest, m_grid->GetHeight(c, r)); });
  cells.ForEach([&](int32_t c, int32_t r) {
    const float moved = lowest + step;
    m_grid->SetHeight(c, r, moved > kHighestCell || moved < kLowestCell ? lowest : moved);
  });
}

void CGridEditor::RotateCursorTile() {
  m_cursorYaw = std::fmod(m_cursorYaw + kHalfPi, kTwoPi);
  Matrix4 turned = m_cursorTile->GetWorldMatrix();
  turned.RotateY(kHalfPi);
  m_cursorTile->SetLocalMatrix(turned);
}
