/*
 * Checks which notices the game, the model templates and the level's objects receive, and in what
 * order, when levels are switched, requested or unloaded. The recording classes append a line to
 * one shared log from their callbacks, and the tests compare that log with an expected sequence.
 * The fixture puts x in level "one" and y in level "two", so a name in the log also tells which
 * level was left, entered or emptied. Requests are only noted until ProcessLevelRequests runs,
 * while SwitchLevel and UnloadLevel act at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "render/CPMTemplate.h"
#include "script/CScriptSystem.h"
#include "SceneObjectTestUtil.h"
#include "core/qorScene.h"

namespace {

using Log = std::vector<std::string>;

class RecordingGame : public CGameplay {
 public:
  explicit RecordingGame(Log* log) : m_log(log) {}
  bool InitialUpdate(qorScene*, CLevel*) override {
    m_log->push_back("game:initial");
    return true;
  }
  bool OnLevelStart(qorScene* scene) override {
    m_log->push_back("game:start");
    // By now the scene's current level is already the new one, so the object lands in the level
    // being entered. Passing false leaves ownership with the fixture, whose member it is.
    if (spawn) scene->AddObjectToLevel(spawn, scene->GetLevel(), false);
    return CGameplay::OnLevelStart(scene);
  }
  CSceneObject* spawn = nullptr;

 private:
  Log* m_log;
};

// Notes the level it is given and whether the level's entry event ran before it.
class RecordingTemplate : public CPMTemplate {
 public:
  RecordingTemplate(Log* log, const std::string& name) : CPMTemplate(name), m_log(log) {}
  bool InitialUpdate(qorScene* scene, CLevel* level) override {
    // The global is set to 1 by a script event in the test, so the suffix proves that the event
    // ran before this notice.
    std::string event = scene->GetScriptGlobal("entered") != 0.0f ? " after event" : "";
    m_log->push_back(GetModelName() + ":initial " + level->GetName() + event);
    if (spawn) scene->AddObjectToLevel(spawn, level, false);
    return true;
  }
  CSceneObject* spawn = nullptr;

 private:
  Log* m_log;
};

class LevelSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<RecordingGame>(&log);
    game = owned.get();
    scene.SetGame(std::move(owned));
    for (const char* name : {"one", "two"}) ASSERT_TRUE(scene.LoadEmptyLevel(name));
    scene.AddObjectToLevel(&x, scene.FindLevel("one"), false);
    scene.AddObjectToLevel(&y, scene.FindLevel("two"), false);
  }

  // The notices, without the device-object releases in between.
  Log Notices() const {
    Log notices;
    // Drops lines such as "x:release" and keeps "x:leave", so the tests can compare the notices as
    // one exact list.
    std::copy_if(log.begin(), log.end(), std::back_inserter(notices),
                 [](const std::string& line) { return line.find(":release") == std::string::npos; });
    return notices;
  }

  Log log;
  RecordingObject x{&log, "x"}, y{&log, "y"}, spawned{&log, "spawned"};
  // Declared after the log and the objects, so it is destroyed before them: the scene may still
  // call objects that write to the log.
  qorScene scene;
  RecordingGame* game = nullptr;
};

TEST_F(LevelSwitch, RunsTheEventsInOrder) {
  ASSERT_TRUE(scene.SwitchLevel("one"));
  // Forgets what entering "one" logged, leaving the second switch alone to be compared.
  log.clear();
  game->spawn = &spawned;
  ASSERT_TRUE(scene.SwitchLevel("two"));
  EXPECT_EQ(scene.GetLevel(), scene.FindLevel("two"));
  // Objects queued by the level start are in the level before it is entered.
  EXPECT_EQ(Notices(), (Log{"x:leave", "game:initial", "game:start", "y:enter", "spawned:enter"}));
  // Every device object is released between the level start and the entering notices.
  auto start = std::find(log.begin(), log.end(), "game:start");
  auto enter = std::find(log.begin(), log.end(), "y:enter");
  // The search covers the lines from the start up to the entering notice and yields its end when
  // nothing is found, so a release logged after y:enter would not count.
  EXPECT_NE(std::find(start, enter, "y:release"), enter);
}

TEST_F(LevelSwitch, EnteringALevelGivesEveryTemplateItsInitialUpdateAfterTheLevelsEvent) {
  // The level's name is part of the function's name, which ties this event to level "two".
  const std::string script = "function _two_InitialUpdate() entered = 1 end";
  scene.GetScriptSystem()->RunBuffer(&scene, script.data(), script.size(), nullptr);
  auto rook = std::make_unique<RecordingTemplate>(&log, "rook");
  rook->spawn = &spawned;
  scene.RegisterTemplate(std::move(rook));
  // Registered after rook but expected before it in the log, so the notices do not follow the
  // order of registration.
  scene.RegisterTemplate(std::make_unique<RecordingTemplate>(&log, "pawn"));
  ASSERT_TRUE(scene.SwitchLevel("two"));
  // What a template queues is in the level before the level is entered.
  EXPECT_EQ(Notices(), (Log{"game:initial", "game:start", "pawn:initial two after event",
                            "rook:initial two after event", "y:enter", "spawned:enter"}));
  // The removal is only queued here; the next call carries it out.
  scene.RemoveObjectFromLevel(&spawned, scene.GetLevel(), 0);
  scene.GetLevel()->ProcessPendingObjects(&scene);
}

TEST_F(LevelSwitch, NoNameOrAnUnknownNameLeavesNoLevelCurrent) {
  ASSERT_TRUE(scene.SwitchLevel("one"));
  // A name without a level counts as success: the current level is left and none takes its place.
  EXPECT_TRUE(scene.SwitchLevel("nowhere"));
  EXPECT_EQ(scene.GetLevel(), nullptr);
  ASSERT_TRUE(scene.SwitchLevel("one"));
  EXPECT_TRUE(scene.SwitchLevel(nullptr));
  EXPECT_EQ(scene.GetLevel(), nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "x:leave"), 2);
}

TEST_F(LevelSwitch, OnlyTheLastRequestOfAFrameIsCarriedOut) {
  scene.RequestSwitchLevel("one");
  scene.RequestSwitchLevel("two");
  scene.ProcessLevelRequests();
  EXPECT_EQ(scene.GetLevel(), scene.FindLevel("two"));
  // x lives in level "one", so a count of zero shows that the replaced request never entered that
  // level.
  EXPECT_EQ(std::count(log.begin(), log.end(), "x:enter"), 0);
}

TEST_F(LevelSwitch, UnloadingTheCurrentLevelRaisesNoSwitchEvents) {
  ASSERT_TRUE(scene.SwitchLevel("two"));
  log.clear();
  scene.RequestUnloadLevel("two");
  scene.ProcessLevelRequests();
  EXPECT_EQ(scene.GetLevel(), nullptr);
  EXPECT_EQ(scene.FindLevel("two"), nullptr);
  // The object hears that it is removed, but neither a leave notice nor a game event is raised.
  EXPECT_EQ(Notices(), (Log{"y:remove"}));
  // The name went with the level, so unloading it a second time reports failure.
  EXPECT_FALSE(scene.UnloadLevel("two"));
}

TEST_F(LevelSwitch, UnloadingAnotherLevelKeepsTheCurrentOne) {
  ASSERT_TRUE(scene.SwitchLevel("two"));
  ASSERT_TRUE(scene.UnloadLevel("one"));
  EXPECT_EQ(scene.GetLevel(), scene.FindLevel("two"));
}

}  // namespace
