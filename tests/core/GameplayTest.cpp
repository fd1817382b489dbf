/*
 * Exercises a scene's game object at level entry and on update: the scripts it runs, the level
 * actions it works through and the player's arrival at a teleport. Most tests load levels into a
 * qorScene, switch to one and read the outcome from console lines, from a log the actions write or
 * from the command record an object received. SwitchLevel starts the level, so objects and the
 * target teleport must be in place before it. The scene owns the game, but the objects added here
 * belong to the tests and must outlive their level.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "core/CConsole.h"
#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/CTeleport.h"
#include "core/CommandRecord.h"
#include "SceneObjectTestUtil.h"
#include "core/StripPathAndExtension.h"
#include "physics/CCharacter.h"
#include "platform/win32/Cursor.h"
#include "core/qorScene.h"

namespace {

using Log = std::vector<std::string>;

class GameplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<CGameplay>();
    // The scene takes ownership below, so this raw pointer is good only as long as the scene keeps
    // this game.
    game = owned.get();
    scene.SetGame(std::move(owned));
  }

  // The console lines that ran, oldest first.
  Log RunLines() const {
    Log lines;
    // The lines come newest first, so inserting each match at the front restores the order in
    // which they ran. Comparing rfind(..., 0) with 0 is a prefix test: a line with "run " further
    // in does not count.
    for (const std::string& line : scene.GetConsole()->GetLines()) {
      if (line.rfind("run ", 0) == 0) lines.insert(lines.begin(), line);
    }
    return lines;
  }

  qorScene scene;
  CGameplay* game = nullptr;
};

TEST(StripPathAndExtension, KeepsTheNameBetweenTheLastSeparatorAndTheLastDot) {
  // The less obvious rows: without a dot nothing is stripped, so the noext row keeps its
  // directory, and when the only dot lies in the directory part the name ends there, which leaves
  // just "a".
  const std::pair<const char*, const char*> cases[] = {
      {"levels\\arena.lvl", "arena"}, {"a/b/c.d.e", "c.d"}, {"a.b\\c", "a"},
      {"plain", "plain"},             {"dir\\noext", "dir\\noext"}, {"x.lua", "x"},
  };
  for (const auto& [name, base] : cases) EXPECT_EQ(StripPathAndExtension(name), base) << name;
}

TEST_F(GameplayTest, TheMainScriptRunsOnTheFirstEntryAndTheStartScriptOnEvery) {
  ASSERT_TRUE(scene.LoadEmptyLevel("levels\\arena.lvl"));
  ASSERT_TRUE(scene.LoadEmptyLevel("empty"));
  // Arena is entered twice. Its second entry adds only the _s script, because the main script has
  // already run for that level. Script names come from the level name without its directory and
  // extension.
  for (const char* name : {"levels\\arena.lvl", "empty", "levels\\arena.lvl"}) ASSERT_TRUE(scene.SwitchLevel(name));
  EXPECT_EQ(RunLines(), (Log{"run scripts\\arena.lua", "run scripts\\arena_s.lua", "run scripts\\empty.lua",
                             "run scripts\\empty_s.lua", "run scripts\\arena_s.lua"}));
}

TEST_F(GameplayTest, TheBaseWantsTheSystemArrow) {
  EXPECT_TRUE(game->WantsCursor());
  // Keeps two null handles from passing as equal in the next check.
  EXPECT_NE(game->GetCursor(), nullptr);
  EXPECT_EQ(game->GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(GameplayTest, WithoutALevelTheGameDoesNothing) {
  // Called on the game directly, since this scene has no level to switch to.
  EXPECT_FALSE(game->OnLevelStart(&scene));
  EXPECT_FALSE(game->Update(&scene));
  EXPECT_TRUE(RunLines().empty());
}

class Action : public CLevelAction {
 public:
  Action(CLevel* level, bool result, Log* log, const char* tag)
      : CLevelAction(tag, level), m_result(result), m_log(log) {}
  // Logs before returning, so an action shows up whatever its result. Returning true keeps it
  // queued for the next update; returning false means it is done, which removes it and ends this
  // update's walk.
  bool Run(qorScene*) override {
    m_log->push_back(GetText());
    return m_result;
  }

 private:
  bool m_result;
  Log* m_log;
};

TEST_F(GameplayTest, QueuedActionsRunUntilTheFirstOneThatIsDone) {
  ASSERT_TRUE(scene.LoadEmptyLevel("here"));
  ASSERT_TRUE(scene.LoadEmptyLevel("elsewhere"));
  ASSERT_TRUE(scene.SwitchLevel("here"));
  CLevel* here = scene.FindLevel("here");
  Log ran;
  // First in the queue and returning false, this one would end the walk at once if it ran. It is
  // passed over and stays queued because its level is not the current one.
  game->QueueLevelAction(std::make_unique<Action>(scene.FindLevel("elsewhere"), false, &ran, "other"));
  game->QueueLevelAction(std::make_unique<Action>(here, true, &ran, "first"));
  game->QueueLevelAction(std::make_unique<Action>(here, false, &ran, "second"));
  game->QueueLevelAction(std::make_unique<Action>(here, true, &ran, "third"));

  EXPECT_TRUE(game->Update(&scene));
  EXPECT_EQ(ran, (Log{"first", "second"}));
  // Four were queued and only "second" was done, so "other", "first" and "third" remain. The next
  // update therefore gets past "first" to "third".
  EXPECT_EQ(game->GetLevelActionCount(), 3u);
  ran.clear();
  game->Update(&scene);
  EXPECT_EQ(ran, (Log{"first", "third"}));
}

class PlacedObject : public RecordingObject {
 public:
  bool OnCommand(qorScene*, int32_t id, void* data) override {
    // Copies the record out of the command data, so that a test can read it after the call. A type
    // still at 0 means that no placing command came.
    if (id == kCommandRecord) record = *static_cast<CommandRecord*>(data);
    return false;
  }
  CommandRecord record{};
};

class Player : public PlacedObject {
 public:
  // This override is all that sets a player apart from a PlacedObject, and the game finds its
  // player by it.
  CSceneObject* AsPlayer() override { return this; }
};

TEST(Teleport, PlacesTheArrivalSixtyUnitsAlongItsHorizontalForward) {
  const float half = std::sqrt(0.5f);
  struct Case {
    Quaternion rotation;
    Vec3 expected;
  };
  // The forward direction is the teleport's up axis laid flat; an upright teleport has none
  // and falls back to (0, 1, 0).
  const Case cases[] = {
      {Quaternion(half, 0, 0, half), Vec3(10, 20, 90)},  // a quarter turn about x
      {Quaternion(0, 0, -half, half), Vec3(70, 20, 30)},  // a quarter turn about z
      {Quaternion(), Vec3(10, 80, 30)},
  };
  for (const Case& c : cases) {
    qorScene scene;
    CTeleport teleport;
    // The scale of 2 must not stretch the distance: in the first case z goes from 30 to 90, which
    // is 60 units and not 120.
    teleport.SetTransform(Vec3(10, 20, 30), Vec3(2, 2, 2), c.rotation);
    PlacedObject arriving;
    EXPECT_TRUE(teleport.Arrive(&scene, &arriving));
    EXPECT_EQ(arriving.record.type, kRecordPlaceAt);
    EXPECT_NEAR(arriving.record.position.x, c.expected.x, 1e-3);
    EXPECT_NEAR(arriving.record.position.y, c.expected.y, 1e-3);
    EXPECT_NEAR(arriving.record.position.z, c.expected.z, 1e-3);
    EXPECT_EQ(arriving.record.value, 0.0f);
    EXPECT_EQ(arriving.record.box, nullptr);
  }
}

class TeleportArrival : public GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    // The target plays the teleport being left: it names the level and the number of the gate to
    // arrive at, and is itself never added to the arena.
    std::strcpy(target.GetParams().levelName, "arena");
    target.GetParams().targetNumber = 3;
    ASSERT_TRUE(scene.LoadEmptyLevel("arena"));
    arena = scene.FindLevel("arena");
  }
  // The level goes before the objects it does not own.
  void TearDown() override { scene.UnloadLevel("arena"); }

  // Two teleports of the arena; the second is the one numbered 3.
  void AddTeleports() {
    gates[0].GetParams().ownNumber = 2;
    gates[1].GetParams().ownNumber = 3;
    gates[1].SetTransform(Vec3(500, 0, 0), Vec3(1, 1, 1), Quaternion());
    // The gates are only queued here. The tests call AddToArena next, whose ProcessPendingObjects
    // puts them in place along with the player.
    for (CTeleport& gate : gates) scene.AddObjectToLevel(&gate, arena, false);
  }
  // What a level script does while the level starts: its objects are in place before the
  // player is looked for.
  void AddToArena(CSceneObject* object) {
    scene.AddObjectToLevel(object, arena, false);
    arena->ProcessPendingObjects(&scene);
  }

  // These members are destroyed before the base fixture's scene, so the level must let go of them
  // in TearDown, while they still exist.
  CTeleport target, gates[2];
  PlacedObject travelling;
  Player player;
  CLevel* arena = nullptr;
};

TEST_F(TeleportArrival, ThePlayerArrivesAtTheTeleportThatTheTargetLeadsTo) {
  AddTeleports();
  AddToArena(&player);
  game->SetTargetTeleport(&target, &travelling);
  ASSERT_TRUE(scene.SwitchLevel("arena"));
  EXPECT_EQ(game->GetPlayer(), &player);
  EXPECT_EQ(player.record.type, kRecordPlaceAt);
  // Gate 3 stands at x = 500, and gate 2 at the origin would give 0. The gate is upright, so the
  // 60 units of arrival distance go into y and leave x exact.
  EXPECT_FLOAT_EQ(player.record.position.x, 500);
}

// A character that is the player turns toward the point 70 units past the gate it arrives at;
// the gate's forward is +x, and the character, without a body, stays at the origin.
TEST_F(TeleportArrival, ACharacterPlayerTurnsTowardThePointAheadOfTheGate) {
  class Walker : public CCharacter {
   public:
    CSceneObject* AsPlayer() override { return this; }
  } walker;
  AddTeleports();
  const float half = std::sqrt(0.5f);
  gates[1].SetTransform(Vec3(500, 0, 0), Vec3(1, 1, 1), Quaternion(0, 0, -half, half));
  AddToArena(&walker);
  game->SetTargetTeleport(&target, &travelling);
  ASSERT_TRUE(scene.SwitchLevel("arena"));
  ASSERT_EQ(game->GetPlayer(), &walker);
  // The gate's x of 500 plus 70 gives 570, with no offset in z, so the heading is a quarter turn.
  EXPECT_NEAR(walker.targetHeading, std::atan2(570.0f, 0.0f), 1e-5f);
  scene.UnloadLevel("arena");  // before the walker goes
}

TEST_F(TeleportArrival, AMissingDestinationIsReportedAndTheTargetForgotten) {
  AddToArena(&player);
  game->SetTargetTeleport(&target, &travelling);
  ASSERT_TRUE(scene.SwitchLevel("arena"));
  const auto& lines = scene.GetConsole()->GetLines();
  // Searched for among all the lines, because entering the level also writes its script lines to
  // the console.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "WARNING: Target teleport 3 could not be located in arena level"),
            lines.end());
  player.record = {};
  scene.SwitchLevel("arena");
  EXPECT_EQ(player.record.type, 0);
}

TEST_F(TeleportArrival, WithoutAPlayerNoArrivalRuns) {
  AddTeleports();
  // The travelling object is in the level and is also handed to the game, but it does not present
  // itself as a player. Gate 3 exists, yet nothing is placed there.
  AddToArena(&travelling);
  game->SetTargetTeleport(&target, &travelling);
  ASSERT_TRUE(scene.SwitchLevel("arena"));
  EXPECT_EQ(game->GetPlayer(), nullptr);
  EXPECT_EQ(travelling.record.type, 0);
}

}  // namespace
