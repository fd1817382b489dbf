// The grid map editor through its script functions, its controls, the mouse and the keys:
// entering, the palette, placing, turning, raising, lowering and picking tiles up, the camera,
// and the commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "../physics/TestGame.h"
#include "EditorTestUtil.h"
#include "core/ObjectHandle.h"
#include "editor/CEditorSaveDialog.h"
#include "gui/CGUILabel.h"
#include "gui/CGUIMenuItem.h"
#include "gui/CGUIModelView.h"
#include "physics/CPhysicsObject.h"
#include "platform/crt/Rand.h"
#include "render/CPMTemplate.h"

namespace {

const std::string& templateName(const CEditorTile* tile) { return tile->GetTemplate()->GetName(); }

TEST_F(EditorTest, EnteringLevelsTheGridAimsTheCameraAndSelectsTheFirstCategory) {
  CGridEditor* editor = Open();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->visible);
  EXPECT_TRUE(editor->IsEntered());
  EXPECT_TRUE(scene->IsPaused());
  EXPECT_TRUE(scene->GetConsole()->IsListening(editor));
  for (uint32_t c = 0; c < 10; ++c)
    for (uint32_t r = 0; r < 10; ++r) ASSERT_EQ(Grid()->GetHeight(c, r), 500.0f);
  EXPECT_EQ(editor->GetEye(), Vec3(0, 3000, 0));
  EXPECT_EQ(editor->GetTarget(), Vec3(500, 0, 500));
  EXPECT_NEAR((scene->GetCameraPosition() - Vec3(0, 3000, 0)).Length(), 0.0f, 1e-3f);
  EXPECT_EQ(editor->GetSelectedCategory(), 0);
  EXPECT_EQ(editor->GetCategoryLabel()->text, "A");
  for (int place = 0; place < CGridEditor::kRingPlaces; ++place)
    EXPECT_EQ(editor->GetRingPlace(place)->visible, place < 2) << place;
  // No tile is chosen yet: the cursor is not drawn and nothing is placed by a click.
  ClickCell(3, 3);
  EXPECT_FALSE(editor->GetCursorTile()->IsRenderable());
  EXPECT_TRUE(editor->GetPlacedTiles().empty());
}

TEST_F(EditorTest, WithoutAFloorGridTheEditorStaysHidden) {
  // A grid that trusts its callers with the cells is no grid the editor may write beyond.
  scene->GetLevel()->QueueObject(new CFloorGrid(Vec3(), 4, 4, 100, "top", "side"), true);
  scene->GetLevel()->ProcessPendingObjects(scene.get());
  ASSERT_TRUE(Run("CreateGridEditor()"));
  ASSERT_NE(Editor(), nullptr);
  EXPECT_FALSE(Editor()->visible);
  EXPECT_FALSE(Editor()->IsEntered());
  EXPECT_FALSE(scene->GetConsole()->IsListening(Editor()));
}

// A player that notes when its bodies are told to rest.
class RestingPlayer : public CPhysicsObject {
 public:
  void DisableBodies() override {
    ++rested;
    CPhysicsObject::DisableBodies();
  }
  int rested = 0;
};

TEST_F(EditorTest, EnteringPutsTheGamesPlayerOutOfSightAndOutOfThePhysics) {
  auto* player = new RestingPlayer;
  scene->AddObjectToLevel(player, scene->GetLevel(), true);
  scene->GetLevel()->ProcessPendingObjects(scene.get());
  auto game = std::make_unique<TestGame>();
  game->SetTestPlayer(player);
  scene->SetGame(std::move(game));
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(player->IsRenderable());
  EXPECT_FALSE(player->IsUpdatable());
  EXPECT_EQ(player->rested, 1);
  EXPECT_EQ(Count("run scripts\\guihide.lua"), 1);
}

TEST_F(EditorTest, ARingPlacePicksTheTileAndTheCategoryButtonsGoRound) {
  CGridEditor* editor = Open();
  ChooseTile(1);
  EXPECT_EQ(editor->GetCategories()[0].selectedTile, 1);
  EXPECT_EQ(editor->GetRingPlace(1)->ringColour, 0x64FF0000u);
  EXPECT_EQ(editor->GetRingPlace(0)->ringColour, 0x6400FFA6u);
  EXPECT_EQ(editor->GetCursorTile()->GetTemplate(), editor->GetCategories()[0].tiles[1]->GetTemplate());
  Frame(320, 240);
  EXPECT_TRUE(editor->GetCursorTile()->IsRenderable());

  ClickControl(editor->GetButton(">"));
  EXPECT_EQ(editor->GetSelectedCategory(), 1);
  EXPECT_EQ(editor->GetCategoryLabel()->text, "B");
  ClickControl(editor->GetButton(">"));
  EXPECT_EQ(editor->GetSelectedCategory(), 0);
  ClickControl(editor->GetButton("<"));
  EXPECT_EQ(editor->GetSelectedCategory(), 1);
  // PLAY does nothing; a press on a button places nothing.
  ClickControl(editor->GetButton("PLAY"));
  EXPECT_TRUE(editor->visible);
  EXPECT_TRUE(editor->GetPlacedTiles().empty());
}

TEST_F(EditorTest, EnteringAgainDropsTheSelectionAndTheButtonsGoInert) {
  CGridEditor* editor = Open();
  ChooseTile(0);
  ClickCell(1, 1);
  ASSERT_EQ(editor->GetPlacedTiles().size(), 1u);
  ASSERT_TRUE(Run("CreateGridEditor()"));
  EXPECT_EQ(Editor(), editor);
  EXPECT_EQ(editor->GetSelectedCategory(), -1);
  EXPECT_EQ(editor->GetCategories().size(), 2u);
  EXPECT_TRUE(editor->GetPlacedTiles().empty());
  ClickControl(editor->GetButton(">"));
  EXPECT_EQ(editor->GetSelectedCategory(), -1);
  ClickControl(editor->GetButton("SAVE"));
  EXPECT_TRUE(editor->visible);
  EXPECT_FALSE(editor->GetSaveDialog()->visible);
}

TEST_F(EditorTest, ACategoryHoldsNoMoreTilesThanTheRingShows) {
  CGridEditor* editor = Open();
  std::string lua = "AddEditorCategory('C')";
  for (int i = 0; i < 12; ++i) lua += " AddObjectInEditorCategory('C', 'models\\\\one')";
  // Names past 127 characters are cut; an unknown category and a missing model add nothing.
  lua += " AddEditorCategory('" + std::string(140, 'x') + "')";
  lua += " AddObjectInEditorCategory('D', 'models\\\\one') AddObjectInEditorCategory('A', 'models\\\\none')";
  ASSERT_TRUE(Run(lua));
  ASSERT_EQ(editor->GetCategories().size(), 4u);
  EXPECT_EQ(editor->GetCategories()[2].tiles.size(), 10u);
  EXPECT_EQ(Count("Editor: the category C holds 10 tiles already; models\\one is not added"), 2);
  EXPECT_EQ(editor->GetCategories()[3].name, std::string(127, 'x'));
  EXPECT_EQ(editor->GetCategories()[0].tiles.size(), 2u);
  ClickControl(editor->GetButton(">"));
  ClickControl(editor->GetButton(">"));
  ASSERT_EQ(editor->GetSelectedCategory(), 2);
  for (int place = 0; place < CGridEditor::kRingPlaces; ++place) EXPECT_TRUE(editor->GetRingPlace(place)->visible);
  // Palette tiles are never seen in the level.
  for (const CEditorTile* tile : editor->GetCategories()[2].tiles) EXPECT_FALSE(tile->IsRenderable());
}

TEST_F(EditorTest, ADroppedTileTakesItsCellsAndAClickThereTakesItBackUp) {
  CGridEditor* editor = Open();
  ChooseTile(0);
  HoverCell(2, 3);
  EXPECT_TRUE(editor->IsOverPlane());
  EXPECT_TRUE(editor->IsPlaceAllowed());
  ClickCell(2, 3);
  ASSERT_EQ(editor->GetPlacedTiles().size(), 1u);
  CEditorTile* placed = editor->GetPlacedTiles()[0];
  EXPECT_TRUE(placed->IsRenderable());
  const Vec3 at = placed->GetWorldMatrix().GetTranslation();
  EXPECT_NEAR(at.x, 250.0001f, 1e-3f);
  EXPECT_NEAR(at.z, 350.0001f, 1e-3f);
  EXPECT_EQ(at.y, 500.0f);  // on the cell's top
  EXPECT_EQ(TakenCells(), 1);
  EXPECT_EQ(Grid()->GetFlag(2, 3), CGridEditor::kTaken);

  // Over a taken cell the cursor is blocked, drawn in wireframe, at once and after moving, and
  // a click picks up.
  EXPECT_FALSE(editor->IsPlaceAllowed());
  EXPECT_TRUE(editor->GetCursorTile()->blocked);
  HoverCell(2, 2);
  EXPECT_TRUE(editor->IsPlaceAllowed());
  HoverCell(2, 3);
  EXPECT_FALSE(editor->IsPlaceAllowed());
  EXPECT_TRUE(editor->GetCursorTile()->blocked);
  ChooseTile(1);
  ClickCell(2, 3);
  EXPECT_TRUE(editor->GetPlacedTiles().empty());
  EXPECT_EQ(TakenCells(), 0);
  EXPECT_EQ(editor->GetCategories()[0].selectedTile, 0);
  EXPECT_EQ(templateName(editor->GetCursorTile()), "models\\one");
}

// The pixels of a colour, near enough, in the 3D view: below and right of the palette's views
// in the top left corner, which show the tiles too, of a frame of 640 x 480.
long countColour(const std::vector<D3DCOLOR>& pixels, D3DCOLOR colour) {
  auto near = [](D3DCOLOR a, D3DCOLOR b) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 40) return false;
    return true;
  };
  long count = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      count += (x > 170 || y > 170) && near(pixels[static_cast<size_t>(y) * 640 + x], colour);
  return count;
}

TEST_F(EditorTest, TilesShowInTheirTexturesAndABlockedCursorInWireframe) {
  CGridEditor* editor = Open();
  ASSERT_TRUE(Run("SetBGColor(0, 0, 0, 1)"));
  ChooseTile(0);
  ClickCell(5, 5);
  RightClick(320, 240);
  scene->RenderFrame();
  std::vector<D3DCOLOR> placed = ShownFrame();
  const POINT top = PixelOf(Vec3(550, 550, 550));
  EXPECT_EQ(placed[static_cast<size_t>(top.y) * kWidth + top.x] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(countColour(placed, 0xFF0000FF), 0);

  ChooseTile(1);
  HoverCell(2, 2);
  ASSERT_FALSE(editor->GetCursorTile()->blocked);
  scene->RenderFrame();
  const long solid = countColour(ShownFrame(), 0xFF0000FF);
  HoverCell(5, 5);
  ASSERT_TRUE(editor->GetCursorTile()->blocked);
  scene->RenderFrame();
  const long wire = countColour(ShownFrame(), 0xFF0000FF);
  EXPECT_GT(solid, 400);
  EXPECT_GT(wire, 20);
  EXPECT_LT(wire * 4, solid);
}

TEST_F(EditorTest, PickingUpTakesTheNearestTileAndSelectsItsCategory) {
  CGridEditor* editor = Open();
  ClickControl(editor->GetButton(">"));
  ChooseTile(1);  // "three", in B
  ClickCell(4, 5);
  ClickControl(editor->GetButton("<"));
  ChooseTile(0);  // "one", in A
  ClickCell(7, 5);
  ASSERT_EQ(editor->GetPlacedTiles().size(), 2u);
  EXPECT_EQ(TakenCells(), 4);
  // A right press lets the selection go; a click over the long tile then picks it up.
  RightClick(320, 240);
  EXPECT_EQ(editor->GetCategories()[0].selectedTile, -1);
  EXPECT_FALSE(editor->IsPlaceAllowed());
  ClickCell(4, 5);
  ASSERT_EQ(editor->GetPlacedTiles().size(), 1u);
  EXPECT_EQ(templateName(editor->GetPlacedTiles()[0]), "models\\one");
  EXPECT_EQ(editor->GetSelectedCategory(), 1);
  EXPECT_EQ(editor->GetCategories()[1].selectedTile, 1);
  EXPECT_EQ(TakenCells(), 1);
}

TEST_F(EditorTest, SpaceTurnsTheCursorAQuarterAndItsCellsWithIt) {
  CGridEditor* editor = Open();
  ChooseTile(1);  // two cells along x
  HoverCell(4, 4);
  CEditorTile* cursor = editor->GetCursorTile();
  Vec3 min, max;
  ASSERT_TRUE(cursor->GetWorldBox(min, max));
  EXPECT_NEAR(max.x - min.x, 200, 1e-2f);
  Key(VK_SPACE);
  EXPECT_NEAR(editor->GetCursorYaw(), 1.5707964f, 1e-6f);
  ASSERT_TRUE(cursor->GetWorldBox(min, max));
  EXPECT_NEAR(max.x - min.x, 100, 1e-2f);
  EXPECT_NEAR(max.z - min.z, 200, 1e-2f);
  ClickCell(4, 4);
  EXPECT_EQ(TakenCells(), 2);
  for (int i = 0; i < 3; ++i) Key(VK_SPACE);
  EXPECT_NEAR(editor->GetCursorYaw(), 0.0f, 1e-5f);
  const Matrix4& turned = cursor->GetWorldMatrix();
  EXPECT_NEAR(turned.m[0][0], 1.0f, 1e-5f);
  EXPECT_NEAR(turned.m[0][2], 0.0f, 1e-5f);
}

TEST_F(EditorTest, PlusAndMinusLevelTheCellsUnderTheCursorThenStepThem) {
  CGridEditor* editor = Open();
  ClickControl(editor->GetButton(">"));
  ChooseTile(1);  // "three": three cells along x
  HoverCell(5, 5);
  Grid()->SetHeight(4, 5, 500);
  Grid()->SetHeight(5, 5, 600);
  Grid()->SetHeight(6, 5, 700);
  HoverCell(5, 5);
  Key(VK_ADD);
  for (int c : {4, 5, 6}) EXPECT_EQ(Grid()->GetHeight(c, 5), 600.0f) << c;
  Key(VK_ADD);
  for (int c : {4, 5, 6}) EXPECT_EQ(Grid()->GetHeight(c, 5), 700.0f) << c;
  EXPECT_EQ(Grid()->GetHeight(3, 5), 500.0f);
  EXPECT_EQ(Grid()->GetHeight(5, 6), 500.0f);
  // The cursor rests on the raised cells.
  EXPECT_EQ(editor->GetCursorTile()->GetWorldMatrix().GetTranslation().y, 700.0f);
  Key(VK_SUBTRACT);
  for (int c : {4, 5, 6}) EXPECT_EQ(Grid()->GetHeight(c, 5), 600.0f) << c;
  // Neither past the limits.
  for (int c : {4, 5, 6}) Grid()->SetHeight(c, 5, -100000);
  HoverCell(5, 5);
  Key(VK_SUBTRACT);
  for (int c : {4, 5, 6}) EXPECT_EQ(Grid()->GetHeight(c, 5), -100000.0f);
  for (int c : {4, 5, 6}) Grid()->SetHeight(c, 5, 99950);
  Key(VK_ADD);
  for (int c : {4, 5, 6}) EXPECT_EQ(Grid()->GetHeight(c, 5), 99950.0f);
  // Without a tile the keys do nothing.
  RightClick(320, 240);
  Key(VK_ADD);
  EXPECT_EQ(Grid()->GetHeight(5, 5), 99950.0f);
}

TEST_F(EditorTest, TheKeysMoveTheCameraOverTheGridTurnItAndKeepItAboveTheGround) {
  CGridEditor* editor = Open();
  Frame(300, 300);
  // Page Down lowers it no nearer than 150 above the cells under it (at 500).
  RecordKey(VK_NEXT, VK_NEXT, true);
  for (int i = 0; i < 200; ++i) Frame(300, 300);
  RecordKey(VK_NEXT, VK_NEXT, false);
  EXPECT_NEAR(editor->GetEye().y, 650.0f, 1e-2f);
  RecordKey(VK_PRIOR, VK_PRIOR, true);
  Frame(300, 300);
  RecordKey(VK_PRIOR, VK_PRIOR, false);
  EXPECT_NEAR(editor->GetEye().y, 675.0f, 1e-2f);

  const Vec3 start = editor->GetEye();
  const Vec3 forward = Vec3(500, 0, 500).Normalized();
  RecordKey(VK_UP, VK_UP, true);
  Frame(300, 300);
  EXPECT_NEAR((editor->GetEye() - (start + forward * 45)).Length(), 0, 1e-2f);
  // Forward until the eye would leave the grid's surroundings: there it stays.
  for (int i = 0; i < 200; ++i) Frame(300, 300);
  const Vec3 stopped = editor->GetEye();
  Frame(300, 300);
  EXPECT_EQ(editor->GetEye(), stopped);
  EXPECT_TRUE(editor->GetFrame().IsOverGrid(stopped));
  EXPECT_GT(stopped.x, 2900);
  RecordKey(VK_UP, VK_UP, false);

  // Left turns the target about the eye by 5 degrees a frame, keeping distance and height.
  const Vec3 before = editor->GetTarget() - editor->GetEye();
  RecordKey(VK_LEFT, VK_LEFT, true);
  Frame(300, 300);
  RecordKey(VK_LEFT, VK_LEFT, false);
  const Vec3 after = editor->GetTarget() - editor->GetEye();
  EXPECT_NEAR(after.y, before.y, 1e-3f);
  EXPECT_NEAR(std::hypot(after.x, after.z), std::hypot(before.x, before.z), 1e-2f);
  EXPECT_NEAR(std::atan2(after.x, after.z) - std::atan2(before.x, before.z), -0.08726646f, 1e-4f);
}

TEST_F(EditorTest, FillLaysATileOnEveryBlockOfFourByFourCells) {
  CGridEditor* editor = Open();
  crt::srand(7);
  ASSERT_TRUE(Run("EditorCmd('fill 0')"));
  ASSERT_EQ(editor->GetPlacedTiles().size(), 9u);
  EXPECT_EQ(TakenCells(), 100);
  for (uint32_t c = 0; c < 10; ++c) EXPECT_EQ(Grid()->GetWorldHeight(c, 9 - c), 0.0f);
  for (CEditorTile* tile : editor->GetPlacedTiles()) {
    EXPECT_EQ(templateName(tile), "models\\one");
    const Vec3 at = tile->GetWorldMatrix().GetTranslation();
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_TRUE(at.x > 0 && at.x < 1000 && at.z > 0 && at.z < 1000) << at.x << " " << at.z;
  }
  // The first block's tile starts at (200, 200) and snaps half way down to the line at 100.
  const Vec3 first = editor->GetPlacedTiles()[0]->GetWorldMatrix().GetTranslation();
  EXPECT_NEAR(first.x, 150.0001f, 1e-3f);
  EXPECT_NEAR(first.z, 150.0001f, 1e-3f);
  // Beyond the heights the editor raises and lowers cells to: a map saved so would not load.
  for (const char* beyond : {"100000.5", "-100001", "nan"}) {
    ASSERT_TRUE(Run(std::string("EditorCmd('Fill ") + beyond + "')"));
    EXPECT_EQ(editor->GetPlacedTiles().size(), 9u) << beyond;
    EXPECT_EQ(Grid()->GetWorldHeight(0, 0), 0.0f) << beyond;
  }
}

TEST_F(EditorTest, FillWithoutATileInTheFirstCategoryIsRefused) {
  ASSERT_TRUE(Run("AddGrid(0, 0, 0, 8, 8, 100, 'top', 'side') CreateGridEditor() EditorCmd('Fill 0')"
                  " AddEditorCategory('EMPTY') EditorCmd('Fill 0')"));
  EXPECT_TRUE(Editor()->GetPlacedTiles().empty());
  EXPECT_EQ(TakenCells(), 0);
  EXPECT_EQ(Count("Editor: Fill needs a floor grid and a tile in the first category"), 2);
  EXPECT_EQ(Grid()->GetHeight(0, 0), 500.0f);
}

TEST_F(EditorTest, FinalizeHandsEveryPlacedTileToTheScriptEvenWhenItDestroysThem) {
  CGridEditor* editor = Open();
  ASSERT_TRUE(Run("EditorCmd('Fill 100')"));
  ASSERT_TRUE(Run("finalized = 0 function tile_Finalize(tile) finalized = finalized + 1 Destroy(tile) end"
                  " EditorCmd('FINALIZE')"));
  EXPECT_EQ(scene->GetScriptSystem()->GetGlobalNumber("finalized"), 9.0f);
  scene->GetLevel()->ProcessPendingObjects(scene.get());
  // The editor lets the destroyed tiles go before it touches them again.
  Frame(100, 100);
  EXPECT_TRUE(editor->GetPlacedTiles().empty());
  ASSERT_TRUE(Run("EditorCmd('Fill 0') EditorCmd('Save AFTER')"));
  EXPECT_EQ(editor->GetPlacedTiles().size(), 9u);
}

// A script destroys palette tiles while the views show them: at once, before the frame, or in
// the level's update, after the editor's own update in that frame.
struct PaletteDestroyed {
  const char* name;
  const char* lua;
};

class EditorPaletteDestroyedTest : public EditorTest, public testing::WithParamInterface<PaletteDestroyed> {};

TEST_P(EditorPaletteDestroyedTest, ViewsOfDestroyedTilesDrawNothingAndLetThemGo) {
  CGridEditor* editor = Open();
  ASSERT_TRUE(Run("SetBGColor(0, 0, 0, 1)"));
  ChooseTile(0);
  const auto shownRed = [&] {
    scene->RenderFrame();
    const std::vector<D3DCOLOR> pixels = ShownFrame();
    long red = 0;
    for (int y = 0; y < 170; ++y)
      for (int x = 0; x < 170; ++x) red += (pixels[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFF) == 0xFF0000;
    return red;
  };
  ASSERT_GT(shownRed(), 50) << "the preview and the first ring place show the red tile";
  ASSERT_TRUE(Run(GetParam().lua));
  scene->Update(scene.get());
  EXPECT_EQ(shownRed(), 0);
  EXPECT_EQ(editor->GetRingPlace(0)->GetObject(), nullptr);
  // The editor forgets them too, and its palette takes new tiles.
  Frame(320, 240);
  EXPECT_TRUE(editor->GetCategories()[0].tiles.empty());
  ASSERT_TRUE(Run("AddObjectInEditorCategory('A', 'models\\\\one')"));
  EXPECT_EQ(editor->GetCategories()[0].tiles.size(), 1u);
  scene->Update(scene.get());
  scene->RenderFrame();
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, EditorPaletteDestroyedTest,
    testing::Values(PaletteDestroyed{"PaletteTilesAtOnce",
                                     "for i = 0, NumObjects() - 1 do local o = ObjectAtIdx(i) local t = GetTemplate(o) "
                                     "if t == 'models\\\\one' or t == 'models\\\\two' then Destroy(o) end end"},
                    PaletteDestroyed{"EveryObjectInTheLevelsUpdate",
                                     "function _editor_Update() "
                                     "for i = 0, NumObjects() - 1 do Destroy(ObjectAtIdx(i)) end _editor_Update = nil end"}),
    [](const testing::TestParamInfo<PaletteDestroyed>& info) { return std::string(info.param.name); });

TEST_F(EditorTest, AnEditorOutlivesItsLevelAndEntersTheNextOne) {
  CGridEditor* editor = Open();
  ChooseTile(0);
  ClickCell(1, 1);
  ASSERT_TRUE(scene->LoadEmptyLevel("next"));
  ASSERT_TRUE(scene->SwitchLevel("next"));
  ASSERT_TRUE(scene->UnloadLevel("editor"));
  Frame(200, 200);
  EXPECT_TRUE(editor->GetPlacedTiles().empty());
  EXPECT_EQ(editor->GetGrid(), nullptr);
  for (const EditorCategory& category : editor->GetCategories()) EXPECT_TRUE(category.tiles.empty());
  ASSERT_TRUE(Run("AddGrid(0, 0, 0, 4, 4, 100, 'top', 'side') CreateGridEditor()"
                  " AddObjectInEditorCategory('A', 'models\\\\one')"));
  EXPECT_NE(editor->GetGrid(), nullptr);
  EXPECT_EQ(editor->GetFrame().columns, 4);
  EXPECT_EQ(editor->GetCursorTile()->GetOwnerLevel(), scene->GetLevel());
  EXPECT_EQ(editor->GetCategories()[0].tiles.size(), 1u);
}

}  // namespace
