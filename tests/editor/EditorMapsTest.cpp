// The editor's maps on disk: saved and loaded by command and through the two dialogs, damaged
// files refused with the open map kept, and save names that stay file names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../platform/FullDisk.h"
#include "EditorTestUtil.h"
#include "editor/CEditorLoadDialog.h"
#include "editor/CEditorSaveDialog.h"
#include "editor/EditorMapFile.h"
#include "gui/CGUILabel.h"
#include "core/CComboMap.h"
#include "gui/CGUIMenuItem.h"
#include "platform/crt/Rand.h"
#include "render/CPMTemplate.h"

namespace {

// Paths here are relative to the working directory, and some tests need EditorMaps to be absent at
// first, so each has to start in a directory without leftovers. Most of the checks compare the
// open map before and after an action through Take and ExpectSame.
class EditorMaps : public EditorTest {
 protected:
  // A map worth keeping: a few tiles by hand, cells raised under one of them.
  void BuildMap() {
    ChooseTile(0);
    ClickCell(1, 1);
    ClickCell(8, 2);
    ChooseTile(1);
    Key(VK_SPACE);
    HoverCell(4, 6);
    Key(VK_ADD);
    ClickCell(4, 6);
    // AMapSavedByCommandLoadsBackWhole relies on these three tiles of two models when it works out
    // the file's size.
    ASSERT_EQ(Editor()->GetPlacedTiles().size(), 3u);
  }
  struct Snapshot {
    uint32_t columns = 0, rows = 0;
    std::vector<float> heights;
    std::vector<uint32_t> flags;
    std::vector<std::string> models;
    std::vector<Matrix4> worlds;
  };
  // Copies model names and matrices instead of keeping tile pointers, so a snapshot stays usable
  // after the tiles it describes have been replaced.
  Snapshot Take() {
    Snapshot s;
    s.columns = Grid()->GetColumns();
    s.rows = Grid()->GetRows();
    for (uint32_t c = 0; c < s.columns; ++c)
      for (uint32_t r = 0; r < s.rows; ++r) {
        s.heights.push_back(Grid()->GetWorldHeight(c, r));
        s.flags.push_back(Grid()->GetFlag(c, r));
      }
    for (CEditorTile* tile : Editor()->GetPlacedTiles()) {
      s.models.push_back(tile->GetTemplate()->GetName());
      s.worlds.push_back(tile->GetWorldMatrix());
    }
    return s;
  }
  // Tiles are compared in order, so a load has to place them in the order in which they were
  // saved. The matrices must agree bit for bit.
  static void ExpectSame(const Snapshot& a, const Snapshot& b) {
    EXPECT_EQ(a.columns, b.columns);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.heights, b.heights);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.models, b.models);
    // Stops here on a difference, because the loop below indexes both lists by the length of the
    // first.
    ASSERT_EQ(a.worlds.size(), b.worlds.size());
    for (size_t i = 0; i < a.worlds.size(); ++i) EXPECT_EQ(std::memcmp(a.worlds[i].m, b.worlds[i].m, sizeof(Matrix4)), 0);
  }
  CEditorSaveDialog* SaveDialog() { return Editor()->GetSaveDialog(); }
  CEditorLoadDialog* LoadDialog() { return Editor()->GetLoadDialog(); }
  // A map of the grid's size with these titles, straight to disk.
  static void WriteMap(const std::string& file, const std::string& title) {
    EditorMap map;
    map.title = title;
    // The tests open larger grids, so 2 columns and a height of 250 show that a map written here
    // has been loaded.
    map.columns = map.rows = 2;
    map.heights.assign(4, 250.0f);
    std::string bytes;
    ASSERT_TRUE(EncodeEditorMap(map, bytes));
    WriteFile("EditorMaps/" + file, bytes);
  }
};

TEST_F(EditorMaps, AMapSavedByCommandLoadsBackWhole) {
  Open();
  BuildMap();
  const Snapshot saved = Take();
  // The folder does not exist yet: the save makes it.
  ASSERT_FALSE(std::filesystem::exists("EditorMaps"));
  ASSERT_TRUE(Run("EditorCmd('save HILLS')"));
  ASSERT_TRUE(std::filesystem::exists("EditorMaps/HILLS.qorm"));
  // 36 is the header of 28 bytes plus the two counts. Then come 10 x 10 heights of 4 bytes, two
  // name fields of 256, and three objects of 4 + 64 bytes: 1152 in all.
  EXPECT_EQ(std::filesystem::file_size("EditorMaps/HILLS.qorm"), 36u + 400 + 2 * 256 + 3 * 68);
  // Changes the open map first; otherwise the comparison would pass even if the load did nothing.
  ASSERT_TRUE(Run("EditorCmd('Fill 0')"));
  ASSERT_TRUE(Run("EditorCmd('LOAD EditorMaps/HILLS.qorm')"));
  ExpectSame(Take(), saved);
  // Loaded tiles have to belong to the scene's level, which the snapshot does not cover.
  for (CEditorTile* tile : Editor()->GetPlacedTiles()) EXPECT_EQ(tile->GetOwnerLevel(), scene->GetLevel());
}

TEST_F(EditorMaps, AMapOfAnotherSizeResizesTheGridAndItsModelsOutsideThePaletteStayOff) {
  Open(20, 20);
  EditorMap map;
  map.title = "SMALL";
  map.columns = map.rows = 10;
  map.heights.assign(100, 300.0f);
  // This model is not in the palette. Its object is left out and the rest of the map still loads.
  map.objects.push_back({map.NameIndex("models\\ghost"), Matrix4()});
  Matrix4 at;
  at.SetTranslation(Vec3(250.0001f, 300, 250.0001f));
  map.objects.push_back({map.NameIndex("models\\two"), at});
  std::string bytes;
  ASSERT_TRUE(EncodeEditorMap(map, bytes));
  WriteFile("EditorMaps/SMALL.qorm", bytes);
  // The case differs from that of the file just written, so the lookup has to ignore it.
  ASSERT_TRUE(Editor()->LoadMap("editormaps/small.qorm"));
  EXPECT_EQ(Grid()->GetColumns(), 10u);
  EXPECT_EQ(Grid()->GetRows(), 10u);
  // The editor's frame has to follow the new grid size as well, not only the grid.
  EXPECT_EQ(Editor()->GetFrame().columns, 10);
  EXPECT_EQ(Grid()->GetWorldHeight(9, 9), 300.0f);
  ASSERT_EQ(Editor()->GetPlacedTiles().size(), 1u);
  // Both cells belong to the one tile that was placed; the object left out must take none.
  EXPECT_EQ(TakenCells(), 2);
  // The OR equals kTaken only if neither cell carries any other flag.
  EXPECT_EQ(Grid()->GetFlag(1, 2) | Grid()->GetFlag(2, 2), CGridEditor::kTaken);
}

TEST_F(EditorMaps, ADamagedMapIsRefusedAndTheOpenMapKept) {
  Open();
  BuildMap();
  const Snapshot open = Take();
  std::string whole;
  {
    EditorMap map;
    map.title = "BAD";
    map.columns = map.rows = 10;
    map.heights.assign(100, 0.0f);
    map.objects.push_back({map.NameIndex("models\\one"), Matrix4()});
    ASSERT_TRUE(EncodeEditorMap(map, whole));
  }
  // The object count lies at 688 and the first name index 4 bytes on; the name count is at 428,
  // after 100 heights. Offset 60 in the last two cases is height (60 - 28) / 4 = 8, the cell in
  // column 0, row 8.
  const size_t objects = 28 + 400 + 4 + 256;
  const struct {
    const char* damage;
    std::function<void(std::string&)> apply;
  } cases[] = {
      {"columns -1", [](std::string& b) { std::memcpy(b.data() + 20, "\xFF\xFF\xFF\xFF", 4); }},
      {"a million columns", [](std::string& b) { int32_t n = 1000000; std::memcpy(b.data() + 20, &n, 4); }},
      {"names past the end", [](std::string& b) { int32_t n = 9; std::memcpy(b.data() + 428, &n, 4); }},
      {"name index 5 of 1", [&](std::string& b) { int32_t n = 5; std::memcpy(b.data() + objects + 4, &n, 4); }},
      {"a matrix cut short", [](std::string& b) { b.resize(b.size() - 10); }},
      {"nothing at all", [](std::string& b) { b.clear(); }},
      // The heights run on into the name's bytes.
      {"a row more than the heights", [](std::string& b) { int32_t n = 11; std::memcpy(b.data() + 24, &n, 4); }},
      {"a cell higher than the editor raises one", [](std::string& b) { float h = 100000.5f; std::memcpy(b.data() + 60, &h, 4); }},
      {"a cell lower than it lowers one", [](std::string& b) { float h = -100001.0f; std::memcpy(b.data() + 60, &h, 4); }},
  };
  for (const auto& c : cases) {
    std::string bytes = whole;
    c.apply(bytes);
    WriteFile("EditorMaps/BAD.qorm", bytes);
    EXPECT_FALSE(Editor()->LoadMap("EditorMaps/BAD.qorm")) << c.damage;
    // Checked after each case, so a load that cleared or resized the grid before refusing the file
    // is caught with its own damage.
    ExpectSame(Take(), open);
  }
  EXPECT_FALSE(Editor()->LoadMap("EditorMaps/MISSING.qorm"));
  ExpectSame(Take(), open);
  // The log line names the path as it was passed in, followed by the reader's reason.
  EXPECT_GE(Count("Editor: EditorMaps/BAD.qorm is no map: a name index outside the name table"), 1);
}

TEST_F(EditorMaps, ASaveNameIsAFileNameOfLettersAndDigits) {
  Open();
  // Separators and dots are refused, so a name can neither leave the folder nor bring its own
  // extension. Twenty-one letters are one more than the title field holds, and \xC4 is a letter
  // only outside ASCII.
  const char* refused[] = {"", "../OUT", "A/B", "A\\B", "NAME.QORM", "ABCDEFGHIJKLMNOPQRSTU", "\xC4LT"};
  for (const char* name : refused) EXPECT_FALSE(Editor()->SaveMap(name)) << name;
  // Where "../OUT" would have ended up, had it been joined to the folder.
  EXPECT_FALSE(std::filesystem::exists("OUT.qorm"));
  EXPECT_TRUE(Editor()->SaveMap("ABCDEFGHIJKLMNOPQRST"));
  EXPECT_TRUE(Editor()->SaveMap("lower1"));
  EXPECT_EQ(std::filesystem::directory_iterator("EditorMaps")->path().extension(), ".qorm");
  // A failed save keeps the map that was there: the old file stays whole.
  const std::string before = ReadFile("EditorMaps/lower1.qorm");
  std::filesystem::permissions("EditorMaps", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // A user such as root may write in spite of the permissions, so creating a file is tried out. If
  // that works, the read-only part is skipped, and the full disk below tests the same rule.
  const bool writable = std::filesystem::exists("EditorMaps/probe") || [] {
    std::ofstream probe("EditorMaps/probe");
    return probe.good();
  }();
  if (!writable) {
    // Changes the map, so that a save which did get through would leave other bytes than before.
    Run("EditorCmd('Fill 0')");
    EXPECT_FALSE(Editor()->SaveMap("lower1"));
    EXPECT_EQ(ReadFile("EditorMaps/lower1.qorm"), before);
  }
  // The rights have to come back before anything can be removed from or saved to the folder again.
  std::filesystem::permissions("EditorMaps", std::filesystem::perms::owner_all);
  // A probe left behind would appear in the directory listing below.
  std::filesystem::remove("EditorMaps/probe");
  // So does a full disk, for any user, and the dialog stays open for another try.
  Run("EditorCmd('Fill 0')");
  {
    FullDisk full;
    // If the disk were not really full, the save would succeed and the next check would blame the
    // editor.
    ASSERT_TRUE(full.IsFull());
    EXPECT_FALSE(Editor()->SaveMap("lower1"));
  }
  EXPECT_EQ(ReadFile("EditorMaps/lower1.qorm"), before);
  // The listing shows that a failed save leaves no partly written file beside the old one. It is
  // sorted because directory order is unspecified; capitals come first.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator("EditorMaps")) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"ABCDEFGHIJKLMNOPQRST.qorm", "lower1.qorm"}));
  EXPECT_GE(Count("Editor: EditorMaps\\lower1.qorm could not be written"), 1);
}

TEST_F(EditorMaps, TheSaveDialogTakesLettersAndDigitsAndSavesOnEnter) {
  Open();
  BuildMap();
  ClickControl(Editor()->GetButton("SAVE"));
  ASSERT_TRUE(SaveDialog()->visible);
  EXPECT_FALSE(Editor()->visible);
  // The key listener moves together with visibility. If the editor went on listening, letters
  // typed into the name would also reach it as keys.
  EXPECT_TRUE(scene->GetConsole()->IsListening(SaveDialog()));
  EXPECT_FALSE(scene->GetConsole()->IsListening(Editor()));
  Type("ab 1-\xE9");
  // The space, the minus and \xE9 are dropped, and letters become capitals.
  EXPECT_EQ(SaveDialog()->GetName(), "AB1");
  EXPECT_EQ(SaveDialog()->nameLabel->text, "AB1");
  Key(VK_BACK);
  Type("2");
  EXPECT_EQ(SaveDialog()->GetName(), "AB2");
  Type(std::string(30, 'x'));
  // After "AB2" only 17 of the 30 letters fit, as a name stops at 20, the length of the title
  // field. The 17 backspaces below therefore leave "AB2" again.
  EXPECT_EQ(SaveDialog()->GetName().size(), 20u);
  for (int i = 0; i < 17; ++i) Key(VK_BACK);
  Key(VK_RETURN);
  EXPECT_TRUE(std::filesystem::exists("EditorMaps/AB2.qorm"));
  EXPECT_FALSE(SaveDialog()->visible);
  EXPECT_TRUE(Editor()->visible);
  EXPECT_TRUE(scene->GetConsole()->IsListening(Editor()));
  EXPECT_FALSE(scene->GetConsole()->IsListening(SaveDialog()));
  // The typed name becomes the title inside the file too, not only the file name.
  EXPECT_EQ(ReadEditorMapEntry("AB2.qorm").title, "AB2");
}

TEST_F(EditorMaps, AFailedSaveLeavesTheDialogOpenAndEscapeReturnsWithoutSaving) {
  Open();
  // A file where the folder should be: nothing can be saved.
  WriteFile("EditorMaps", "in the way");
  ClickControl(Editor()->GetButton("SAVE"));
  Type("HILLS");
  Key(VK_RETURN);
  EXPECT_TRUE(SaveDialog()->visible);
  EXPECT_FALSE(Editor()->visible);
  // The menu key returns to the editor while it is held; its states are cleared after.
  scene->GetConsole()->OnKeyDown(VK_ESCAPE, 0, scene.get());
  Frame(320, 240);
  EXPECT_FALSE(SaveDialog()->visible);
  EXPECT_TRUE(Editor()->visible);
  // Escape is released only after this check, so the combo reads as up because its state was
  // cleared, not because the key was let go.
  EXPECT_FALSE(scene->GetCombos()->ComboDown('~' | CComboMap::kQueryPressed));
  scene->GetConsole()->OnKeyUp(VK_ESCAPE, 0, scene.get());
  // Shown again, it starts with an empty name.
  ClickControl(Editor()->GetButton("SAVE"));
  // The "HILLS" typed before is gone, although that save never succeeded.
  EXPECT_EQ(SaveDialog()->GetName(), "");
}

TEST_F(EditorMaps, TheLoadDialogListsTheMapsSortedFourAtATimeAndLoadsTheOneClicked) {
  Open();
  // Made out of order; the list is by file name.
  const char* files[] = {"G.qorm", "a.qorm", "E.qorm", "c.qorm", "B.qorm", "f.qorm", "D.qorm"};
  for (const char* file : files) WriteMap(file, std::string("MAP ") + static_cast<char>(std::toupper(file[0])));
  // Neither a file with another extension nor a directory named like a map may be listed, so the
  // list stays at the seven maps.
  WriteFile("EditorMaps/notes.txt", "not a map");
  std::filesystem::create_directory("EditorMaps/folder.qorm");
  ClickControl(Editor()->GetButton("LOAD"));
  ASSERT_TRUE(LoadDialog()->visible);
  ASSERT_EQ(LoadDialog()->GetEntries().size(), 7u);
  const char* sorted[] = {"MAP A", "MAP B", "MAP C", "MAP D", "MAP E", "MAP F", "MAP G"};
  // The order ignores case: a, B, c, D, E, f, G. Sorted by bytes, the capitals would come before
  // a, c and f.
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(LoadDialog()->GetEntries()[i].title, sorted[i]);
  // The entry's path has the folder in lower case, and loading finds the file all the same.
  EXPECT_EQ(LoadDialog()->GetEntries()[0].path, "editormaps/a.qorm");
  // Collects the visible rows only, as a row out of use is hidden.
  auto shownRows = [&] {
    std::vector<std::string> shown;
    for (const CGUILabel* row : LoadDialog()->rows)
      if (row->visible) shown.push_back(row->text);
    return shown;
  };
  EXPECT_EQ(shownRows(), (std::vector<std::string>{"MAP A", "MAP B", "MAP C", "MAP D"}));
  // Five clicks, but the list stops at 7 - 4 = 3, where the last map stands in the last row.
  for (int i = 0; i < 5; ++i) ClickControl(LoadDialog()->downButton);
  EXPECT_EQ(LoadDialog()->GetFirstShown(), 3);
  EXPECT_EQ(shownRows(), (std::vector<std::string>{"MAP D", "MAP E", "MAP F", "MAP G"}));
  ClickControl(LoadDialog()->upButton);
  EXPECT_EQ(shownRows(), (std::vector<std::string>{"MAP C", "MAP D", "MAP E", "MAP F"}));
  // A click on a row loads that map and returns to the editor.
  ClickControl(LoadDialog()->rows[1]);
  EXPECT_FALSE(LoadDialog()->visible);
  EXPECT_TRUE(Editor()->visible);
  // The size and height that WriteMap gives its maps, so the click did load one.
  EXPECT_EQ(Grid()->GetColumns(), 2u);
  EXPECT_EQ(Grid()->GetWorldHeight(1, 1), 250.0f);
}

TEST_F(EditorMaps, AShortListDoesNotScrollAndARowThatWillNotLoadKeepsTheDialog) {
  Open();
  WriteMap("ONE.qorm", "ONE");
  // Exactly 20 bytes: enough for a title, so the file is listed, but with nothing after it the
  // load has to fail.
  WriteFile("EditorMaps/TWO.qorm", "TWO and nothing more");
  ClickControl(Editor()->GetButton("LOAD"));
  ClickControl(LoadDialog()->downButton);
  // Two entries fit into the four rows, so the first one shown stays 0 and may not go below it.
  EXPECT_EQ(LoadDialog()->GetFirstShown(), 0);
  EXPECT_FALSE(LoadDialog()->rows[2]->visible);
  EXPECT_EQ(LoadDialog()->rows[1]->text, "TWO and nothing more");
  ClickControl(LoadDialog()->rows[1]);
  EXPECT_TRUE(LoadDialog()->visible);
  // The grid is still the one from Open, so the failed load changed nothing.
  EXPECT_EQ(Grid()->GetColumns(), 10u);
}

}  // namespace
