// The grid map editor as the console opens it over the generated data: scripts\mapeditor.lua
// lays the grid and fills the palette with the generated tiles, which stand on whole cells;
// tiles placed with the mouse show on the device, and the map saves and loads back through the
// dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "../editor/EditorTestUtil.h"
#include "ContentTestUtil.h"
#include "editor/CEditorLoadDialog.h"
#include "editor/CEditorSaveDialog.h"
#include "gui/CGUILabel.h"
#include "gui/CGUIManager.h"
#include "models/EditorTiles.h"
#include "render/CPMTemplate.h"

namespace {

class EditorContent : public EditorSceneTest {
 protected:
  void PrepareFiles() override {
    content_test::LinkRunFolders();
    std::filesystem::create_directory_symlink(QOR_DATA_DIR "/scripts", "scripts");
  }
  void TearDown() override {
    for (const std::string& line : Log())
      for (const char* failure : {"Can't load", "failed to open", "error"}) EXPECT_EQ(line.find(failure), std::string::npos) << line;
    EditorSceneTest::TearDown();
  }
  CGridEditor* OpenEditor() {
    scene->GetConsole()->Execute("run scripts\\mapeditor.lua", true, scene.get());
    return Editor();
  }
  // The category of that name, selected with the buttons, and its tile of that model chosen.
  void ChooseModel(const std::string& category, const std::string& model) {
    CGridEditor* editor = Editor();
    for (size_t tries = 0; editor->GetCategories()[static_cast<size_t>(editor->GetSelectedCategory())].name != category;
         ++tries) {
      ASSERT_LT(tries, editor->GetCategories().size());
      ClickControl(editor->GetButton(">"));
    }
    const auto& tiles = editor->GetCategories()[static_cast<size_t>(editor->GetSelectedCategory())].tiles;
    for (size_t i = 0; i < tiles.size(); ++i)
      if (tiles[i]->GetTemplate()->GetName() == "models\\editor\\" + model) return ChooseTile(static_cast<int>(i));
    FAIL() << "no " << model << " in " << category;
  }
  std::vector<D3DCOLOR> Shot() {
    scene->RenderFrame();
    return ShownFrame();
  }
  static D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, POINT p) {
    return pixels[static_cast<size_t>(p.y) * kWidth + static_cast<size_t>(p.x)] & 0xFFFFFF;
  }
};

TEST_F(EditorContent, TheScriptOpensTheEditorOverAGridWithThePaletteOfTheGeneratedTiles) {
  CGridEditor* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->visible);
  EXPECT_EQ(Grid()->GetColumns(), 16u);
  EXPECT_NE(scene->FindTexture("font_01"), nullptr);
  EXPECT_NE(scene->FindTexture("editor\\grid_top"), nullptr);
  EXPECT_NE(scene->FindTexture("editor\\grid_side"), nullptr);
  EXPECT_EQ(editor->GetCursorTile()->GetTemplate()->GetName(), "models\\pizza");
  // Every generated tile, in the category the generator gives it.
  std::map<std::string, std::vector<std::string>> expected, found;
  for (const contentgen::EditorTileKind& kind : contentgen::EditorTileKinds())
    expected[kind.category].push_back(std::string("models\\editor\\") + kind.name);
  for (const EditorCategory& category : editor->GetCategories())
    for (const CEditorTile* tile : category.tiles) found[category.name].push_back(tile->GetTemplate()->GetName());
  EXPECT_EQ(found, expected);
  EXPECT_GE(found.size(), 3u);
}

// Each tile stands on y = 0, centred, and covers the cells its shape asks for at the size the
// editor draws it.
TEST_F(EditorContent, EveryTileStandsOnTheGroundOverWholeCells) {
  const std::map<std::string, std::pair<int, int>> cells = {
      {"slab", {1, 1}},  {"checker", {1, 1}}, {"lawn", {2, 2}},   {"wall", {1, 1}},  {"corner", {1, 1}},  {"column", {1, 1}},
      {"ramp", {1, 2}},  {"stairs", {1, 2}},  {"crate", {1, 1}},  {"barrel", {1, 1}}, {"tree", {2, 2}}};
  ASSERT_EQ(cells.size(), contentgen::EditorTileKinds().size());
  for (const contentgen::EditorTileKind& kind : contentgen::EditorTileKinds()) {
    CPMTemplate* model = scene->LoadTemplate(std::string("models\\editor\\") + kind.name, scene->GetLevel(), 0, true, true);
    ASSERT_NE(model, nullptr) << kind.name;
    const Vec3 low = model->GetBoxMin() * CEditorTile::kScale, high = model->GetBoxMax() * CEditorTile::kScale;
    EXPECT_NEAR(low.y, 0.0f, 0.01f) << kind.name;
    EXPECT_NEAR(low.x + high.x, 0.0f, 0.01f) << kind.name;
    EXPECT_NEAR(low.z + high.z, 0.0f, 0.01f) << kind.name;
    EXPECT_EQ(Round01((high.x - low.x) / 100), cells.at(kind.name).first) << kind.name;
    EXPECT_EQ(Round01((high.z - low.z) / 100), cells.at(kind.name).second) << kind.name;
  }
}

TEST_F(EditorContent, TilesPlacedWithTheMouseShowAndTheMapSavesAndLoadsBackThroughTheDialogs) {
  CGridEditor* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  Frame(320, 240);
  // Where the front of a wall on cell (6, 9) will be seen, before and after it stands there.
  const POINT wallTop = PixelOf(Vec3(650, CGridEditor::kPlaneHeight + 100, 900.5f));
  const std::vector<D3DCOLOR> before = Shot();
  ChooseModel("FLOORS", "checker");
  ClickCell(5, 9);
  ChooseModel("WALLS", "wall");
  ClickCell(6, 9);
  ChooseModel("PROPS", "tree");
  ClickCell(8, 8);
  ASSERT_EQ(editor->GetPlacedTiles().size(), 3u);
  RightClick(320, 240);
  const std::vector<D3DCOLOR> after = Shot();
  EXPECT_NE(At(after, wallTop), At(before, wallTop));
  EXPECT_NE(At(after, wallTop), 0x181C28u);  // the background

  ClickControl(editor->GetButton("SAVE"));
  Type("TOWN");
  Key(VK_RETURN);
  ASSERT_TRUE(std::filesystem::exists("EditorMaps/TOWN.qorm"));
  ASSERT_TRUE(editor->visible);
  ASSERT_TRUE(Run("EditorCmd('Fill 0')"));
  ASSERT_EQ(editor->GetPlacedTiles().size(), 3u + 16u);  // tiles placed before stay
  ClickControl(editor->GetButton("LOAD"));
  ASSERT_EQ(editor->GetLoadDialog()->GetEntries().size(), 1u);
  EXPECT_EQ(editor->GetLoadDialog()->rows[0]->text, "TOWN");
  ClickControl(editor->GetLoadDialog()->rows[0]);
  ASSERT_EQ(editor->GetPlacedTiles().size(), 3u);
  EXPECT_EQ(editor->GetPlacedTiles()[1]->GetTemplate()->GetName(), "models\\editor\\wall");
  const std::vector<D3DCOLOR> loaded = Shot();
  EXPECT_EQ(At(loaded, wallTop), At(after, wallTop));
}

// The route README gives to the editor, typed into the console over the main menu that the
// game opens with.
class EditorFromTheMenu : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    content_test::LinkRunFolders();
    std::filesystem::create_directory_symlink(QOR_DATA_DIR "/scripts", "scripts");
    MakeScene();
    MakeDevice(640, 480);
    scene->Start();
  }
  long BackgroundPixels() {
    scene->RenderFrame();
    const std::vector<D3DCOLOR> pixels = ShownFrame();
    return std::count_if(pixels.begin(), pixels.end(), [](D3DCOLOR c) { return (c & 0xFFFFFF) == 0x181C28u; });
  }
};

TEST_F(EditorFromTheMenu, TheReadmesRouteClosesTheMenusWindowsAndShowsTheEditorOverItsGrid) {
  CGUIManager* gui = scene->GetGUIManager();
  ASSERT_TRUE(gui->FindWindow("MainMenu")->visible);
  // Each line typed, then a frame, at whose end a requested level switch runs.
  for (const char* line : {"load empty level editor", "set level editor", "run scripts\\mapeditor.lua"}) {
    scene->GetConsole()->Execute(line, true, scene.get());
    scene->Update(scene.get());
    scene->ProcessLevelRequests();
  }
  CGridEditor* editor = gui->FindWindow<CGridEditor>("EDITOR WINDOW");
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->visible);
  EXPECT_FALSE(gui->FindWindow("MainMenu")->visible);
  EXPECT_FALSE(gui->FindWindow("LOGO")->visible);
  // The editor's see-through window shows the level's background round the grid.
  EXPECT_GT(BackgroundPixels(), 640 * 480 / 4);
}

}  // namespace
