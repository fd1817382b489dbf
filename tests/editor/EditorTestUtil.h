#pragma once
// A level with a 640 x 480 device for the floor grid and the grid map editor, box models of
// known sizes to make tiles of, and the mouse and keys as the GUI manager and the console hand
// them over.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../core/SceneTestUtil.h"
#include "../render/ModelFixture.h"
#include "core/CComboMap.h"
#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/WriteTGA24.h"
#include "editor/CEditorTile.h"
#include "editor/CFloorGrid.h"
#include "editor/CGridEditor.h"
#include "gui/CGUIManager.h"
#include "gui/CGUIMenuItem.h"
#include "gui/CGUIModelView.h"
#include "platform/win32/InputState.h"
#include "platform/win32/VirtualKeys.h"
#include "script/CScriptSystem.h"

// A texture of one texel, Textures/<name>.tga.
inline void WriteTexel(const std::string& name, D3DCOLOR colour) {
  std::filesystem::create_directories("Textures");
  ASSERT_EQ(WriteTGA32(("Textures/" + name + ".tga").c_str(), 1, 1, &colour), 1);
}

// A closed box from min to max, every face of the material "name", drawn with the texture
// Textures/<name>.tga of one texel of `colour`.
inline void WriteBoxModel(const std::string& model, const Vec3& a, const Vec3& b, const std::string& texture,
                          D3DCOLOR colour) {
  PMModel box;
  box.fixedMesh = true;
  const Vec3 c[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                     {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
  // Counter-clockwise seen from outside.
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
  for (const auto& f : faces) AddQuad(box, c[f[0]], c[f[1]], c[f[2]], c[f[3]]);
  box.materials.push_back(MakePMMaterial(texture, false));
  WriteModel(model, box);
  WriteTexel(texture, colour);
}

// A level "editor" with a 640 x 480 device, and the mouse and keys as the GUI manager and the
// console hand them over. The files the scene reads are put in place first.
class EditorSceneTest : public SceneTest {
 protected:
  static constexpr int kWidth = 640, kHeight = 480;

  void SetUp() override {
    SceneTest::SetUp();
    PrepareFiles();
    MakeScene();
    AddDefaultCombos(*scene->GetCombos());
    ASSERT_TRUE(scene->LoadEmptyLevel("editor"));
    ASSERT_TRUE(scene->SwitchLevel("editor"));
    MakeDevice(kWidth, kHeight);
    scene->SetFOVAndClipPlanes(60, 5, 20000);
  }
  virtual void PrepareFiles() {}
  void TearDown() override {
    for (int key : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT}) RecordKey(key, key, false);
    SceneTest::TearDown();
  }

  // Runs Lua as a level script would; false when it fails.
  bool Run(const std::string& lua) {
    return scene->GetScriptSystem()->RunBuffer(scene.get(), lua.data(), lua.size(), "test") == kScriptOk;
  }
  CGridEditor* Editor() { return scene->GetGUIManager()->FindWindow<CGridEditor>("EDITOR WINDOW"); }
  CFloorGrid* Grid() { return Editor()->GetGrid(); }

  // --- The GUI manager's frame with the mouse moved to a pixel and the buttons given.
  void Frame(int px, int py, uint32_t buttons = 0) {
    CGUIManager* gui = scene->GetGUIManager();
    scene->SetMouseDelta({px - gui->cursor.x, py - gui->cursor.y});
    scene->SetMouseButtons(buttons);
    gui->Update(scene.get());
  }
  void Click(int px, int py) {
    Frame(px, py);
    Frame(px, py, kMouseLeftPressed | kMouseLeftHeld);
    Frame(px, py, kMouseLeftReleased);
  }
  void RightClick(int px, int py) {
    Frame(px, py);
    Frame(px, py, kMouseRightPressed | kMouseRightHeld);
    Frame(px, py, kMouseRightReleased);
  }
  // The pixel under a world point, through the scene's camera.
  POINT PixelOf(const Vec3& world) const {
    Matrix4 viewProjection = scene->GetMatrix(qorScene::kMatrixView);
    viewProjection *= scene->GetMatrix(qorScene::kMatrixProjection);
    const Vec3 ndc = world.TransformCoord(viewProjection);
    return {static_cast<LONG>((ndc.x + 1.0f) * 0.5f * kWidth), static_cast<LONG>((1.0f - ndc.y) * 0.5f * kHeight)};
  }
  // The mouse over the middle of a cell, on the editing plane.
  POINT PixelOfCell(int column, int row) const {
    return PixelOf(Vec3(column * 100.0f + 50.0f, CGridEditor::kPlaneHeight, row * 100.0f + 50.0f));
  }
  void ClickCell(int column, int row) {
    const POINT at = PixelOfCell(column, row);
    Click(at.x, at.y);
  }
  void HoverCell(int column, int row) {
    const POINT at = PixelOfCell(column, row);
    Frame(at.x, at.y);
  }
  // The centre of a control.
  void ClickControl(const CGUIObject* control) { Click(control->x + control->width / 2, control->y + control->height / 2); }

  void Key(int virtualKey) {
    scene->GetConsole()->OnKeyDown(virtualKey, 0, scene.get());
    scene->GetConsole()->OnKeyUp(virtualKey, 0, scene.get());
  }
  void Type(const std::string& text) {
    for (char c : text) scene->GetConsole()->OnChar(static_cast<unsigned char>(c), 1, scene.get());
  }
  // Selects tile `tile` of the selected category by its ring place.
  void ChooseTile(int tile) { ClickControl(Editor()->GetRingPlace(tile)); }

  int TakenCells() {
    int taken = 0;
    for (uint32_t c = 0; c < Grid()->GetColumns(); ++c)
      for (uint32_t r = 0; r < Grid()->GetRows(); ++r) taken += Grid()->GetFlag(c, r) & CGridEditor::kTaken;
    return taken;
  }
};

// Box models of known sizes to make tiles of, and the editor over a grid of 10 x 10 cells.
class EditorTest : public EditorSceneTest {
 protected:
  // Tiles of one cell, 50 high, of two cells along x, 100 high, and of three, 30 high; the
  // cursor's model. Each is modelled at the tenth of that size that the editor scales up.
  void PrepareFiles() override {
    const auto tile = [](const char* model, const Vec3& a, const Vec3& b, const char* texture, D3DCOLOR colour) {
      WriteBoxModel(model, a * (1.0f / CEditorTile::kScale), b * (1.0f / CEditorTile::kScale), texture, colour);
    };
    tile("models\\one", Vec3(-50, 0, -50), Vec3(50, 50, 50), "red", 0xFFFF0000);
    tile("models\\two", Vec3(-100, 0, -50), Vec3(100, 100, 50), "blue", 0xFF0000FF);
    tile("models\\three", Vec3(-150, 0, -50), Vec3(150, 30, 50), "green", 0xFF00FF00);
    tile("models\\pizza", Vec3(-40, 0, -40), Vec3(40, 8, 40), "yellow", 0xFFFFFF00);
  }
  // A grid of cells of 100 at the origin and the editor over it, with the category "A" of the
  // tiles "one" and "two", and "B" of "two" and "three".
  CGridEditor* Open(int columns = 10, int rows = 10) {
    EXPECT_TRUE(Run("AddGrid(0, 0, 0, " + std::to_string(columns) + ", " + std::to_string(rows) +
                    ", 100, 'top', 'side') CreateGridEditor()"
                    " AddEditorCategory('A') AddObjectInEditorCategory('A', 'models\\\\one')"
                    " AddObjectInEditorCategory('A', 'models\\\\two')"
                    " AddEditorCategory('B') AddObjectInEditorCategory('B', 'models\\\\two')"
                    " AddObjectInEditorCategory('B', 'models\\\\three')"));
    return Editor();
  }
};
