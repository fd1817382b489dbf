// The scene and the console reach scripts through the host: globals, level events, keys.
#include <gtest/gtest.h>

#include "core/CLevel.h"
#include "ScriptTestUtil.h"

namespace {

using ScriptSceneTest = ScriptTest;

TEST_F(ScriptSceneTest, SceneSharesItsGlobalsWithScripts) {
  EXPECT_EQ(Global("MBALPHA"), 0.5f);
  // Unset, the level's dynamics world gets no error reduction, mixing or gravity.
  ASSERT_TRUE(scene->LoadEmptyLevel("plain"));
  EXPECT_EQ(dWorldGetERP(scene->FindLevel("plain")->GetWorld()), 0.0);
  EXPECT_EQ(dWorldGetCFM(scene->FindLevel("plain")->GetWorld()), 0.0);

  // The globals are set before the level is loaded: ERP and CFM are expected in its world straight
  // after loading, with no frame run in between.
  Typed("ERP = 0.25 CFM = 0.001 G_GRAVITY = -9.81");
  ASSERT_TRUE(scene->LoadEmptyLevel("tuned"));
  dWorldID world = scene->FindLevel("tuned")->GetWorld();
  EXPECT_FLOAT_EQ(dWorldGetERP(world), 0.25f);
  EXPECT_FLOAT_EQ(dWorldGetCFM(world), 0.001f);
  // Gravity is looked at only once the level is current and one Update has run. It is a single
  // number in the script and lands on the y axis, gravity[1].
  ASSERT_TRUE(scene->SwitchLevel("tuned"));
  scene->Update(scene.get());
  dVector3 gravity;
  dWorldGetGravity(world, gravity);
  EXPECT_FLOAT_EQ(gravity[1], -9.81f);
}

TEST_F(ScriptSceneTest, LevelEventsAreRaisedInOrderUnderTheLevelsBaseName) {
  Lua("order = '' "
      "function _a_SwitchLevel(entering) order = order .. 'a' .. entering .. ' ' end "
      "function _desert_InitialUpdate() order = order .. 'init ' end "
      "function _desert_SwitchLevel(entering) order = order .. 'desert' .. entering .. ' ' end "
      "function _desert_Update() order = order .. 'update ' end");
  ASSERT_TRUE(scene->LoadEmptyLevel("a"));
  ASSERT_TRUE(scene->LoadEmptyLevel("levels\\desert.lvl"));
  ASSERT_TRUE(scene->SwitchLevel("a"));
  // Drops what the first switch wrote, so the text holds only the change from "a" to "desert".
  Lua("order = ''");
  ASSERT_TRUE(scene->SwitchLevel("levels\\desert.lvl"));
  scene->Update(scene.get());
  // The level being left hears 0 first. The new one is then initialised, hears 1 and gets its
  // first update, its handlers found under "desert" without folder or extension.
  EXPECT_EQ(GlobalText("order"), "a0 init desert1 update ");
}

TEST_F(ScriptSceneTest, KeysReachScriptsOnlyWhileTheConsoleIsClosed) {
  Lua("keys = '' "
      "function OnKeyDn(k) keys = keys .. 'dn' .. k .. ' ' end "
      "function OnKeyUp(k) keys = keys .. 'up' .. k .. ' ' end "
      "function OnChar(c) keys = keys .. 'char' .. c .. ' ' end");
  console->OnKeyDown(65, 1, scene.get());
  console->OnChar('a', 1, scene.get());
  console->OnKeyUp(65, 1, scene.get());
  // From here key 66 goes down and up with the console open, and neither may add to the text,
  // which ends at "up65".
  console->Show(true);
  console->OnKeyDown(66, 1, scene.get());
  console->OnKeyUp(66, 1, scene.get());
  EXPECT_EQ(GlobalText("keys"), "dn65 char97 up65 ");
}

}  // namespace
