// A level script destroys one of the editor's objects, the level deletes it, and the script
// inserts objects of its own until one is made where the deleted one lived: the editor must
// never take that one for its own grid or tile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTestUtil.h"
#include "core/ObjectHandle.h"
#include "core/StreamFile.h"
#include "editor/EditorMapFile.h"
#include "render/CPMTemplate.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_purge_allocator();
#endif

namespace {

class EditorReusedAddressTest : public EditorTest {
 protected:
  // The object the script made at the address of `object` after the level deleted it, or null
  // when the allocator handed that room to none of them.
  CSceneObject* DestroyAndReuse(CSceneObject* object, const std::string& insert) {
    const void* freed = object;
    EXPECT_TRUE(Run("Destroy(" + std::to_string(static_cast<long long>(ObjectToHandle(object))) + ")"));
    scene->Update(scene.get());
    HandFreedRoomOut();
    EXPECT_TRUE(Run("for i = 1, 64 do " + insert + " end"));
    CLevel* level = scene->GetLevel();
    for (size_t i = 0; i < level->GetObjectCount(); ++i)
      if (level->GetObjectAt(i) == freed) return level->GetObjectAt(i);
    return nullptr;
  }
  // The address sanitizer holds freed memory back from new objects for a while; the game's own
  // allocator hands it out again at once.
  static void HandFreedRoomOut() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
  }
  static constexpr const char* kInsertModel = "InsertObject('models\\\\three', 5000, 0, 5000)";
};

TEST_F(EditorReusedAddressTest, NoPaletteViewShowsAnObjectMadeWhereAPaletteTileWas) {
  CGridEditor* editor = Open();
  CSceneObject* made = DestroyAndReuse(editor->GetCategories()[0].tiles[0], kInsertModel);
  ASSERT_NE(made, nullptr) << "no object was made where the palette tile lived";
  Frame(320, 240);
  ChooseTile(0);
  EXPECT_EQ(editor->GetCategories()[0].tiles.size(), 1u);
  for (int place = 0; place < CGridEditor::kRingPlaces; ++place)
    EXPECT_NE(editor->GetRingPlace(place)->GetObject(), made) << place;
  EXPECT_EQ(editor->GetCursorTile()->GetTemplate()->GetName(), "models\\two");
}

TEST_F(EditorReusedAddressTest, TheMouseNeverMovesAnObjectMadeWhereTheCursorTileWas) {
  CGridEditor* editor = Open();
  ChooseTile(0);
  HoverCell(2, 2);
  CSceneObject* made = DestroyAndReuse(editor->GetCursorTile(), kInsertModel);
  ASSERT_NE(made, nullptr) << "no object was made where the cursor tile lived";
  Frame(320, 240);
  ChooseTile(0);
  HoverCell(6, 6);
  EXPECT_NE(editor->GetCursorTile(), made);
  CTemplateObject* model = made->AsTemplateObject();
  EXPECT_EQ(model->GetWorldMatrix().GetTranslation(), Vec3(5000, 0, 5000));
  EXPECT_EQ(model->GetTemplate()->GetName(), "models\\three");
  // A cursor of its own follows the mouse.
  const Vec3 cursor = editor->GetCursorTile()->GetWorldMatrix().GetTranslation();
  EXPECT_NEAR(cursor.x, 650.0f, 1.0f);
  EXPECT_NEAR(cursor.z, 650.0f, 1.0f);
}

TEST_F(EditorReusedAddressTest, AMapNeverSavesAnObjectMadeWhereAPlacedTileWas) {
  CGridEditor* editor = Open();
  ChooseTile(0);
  ClickCell(1, 1);
  ClickCell(8, 2);
  ASSERT_EQ(editor->GetPlacedTiles().size(), 2u);
  CSceneObject* made = DestroyAndReuse(editor->GetPlacedTiles()[0], kInsertModel);
  ASSERT_NE(made, nullptr) << "no object was made where the placed tile lived";
  Frame(320, 240);
  ASSERT_TRUE(Run("EditorCmd('Save REUSED')"));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(FileReadWhole("EditorMaps/REUSED.qorm", bytes, kEditorMapMaxFileSize));
  EditorMap map;
  std::string reason;
  ASSERT_TRUE(DecodeEditorMap(bytes.data(), bytes.size(), map, reason)) << reason;
  ASSERT_EQ(map.objects.size(), 1u);
  EXPECT_EQ(map.names[static_cast<size_t>(map.objects[0].nameIndex)], "models\\one");
}

TEST_F(EditorReusedAddressTest, TheEditorNeverTakesAGridMadeWhereItsGridWas) {
  CGridEditor* editor = Open();
  CSceneObject* made = DestroyAndReuse(editor->GetGrid(), "AddGrid(0, 0, 0, 4, 4, 100, 'top', 'side')");
  ASSERT_NE(made, nullptr) << "no grid was made where the editor's grid lived";
  Frame(320, 240);
  EXPECT_EQ(editor->GetGrid(), nullptr);
  // Entering again finds the level's grid.
  ASSERT_TRUE(Run("CreateGridEditor()"));
  EXPECT_NE(editor->GetGrid(), nullptr);
  EXPECT_EQ(editor->GetFrame().columns, 4);
}

}  // namespace
