/*
 * Runs scene frames by hand and checks what happens in them and in which order. A frame updates
 * the game, steps the level, brings in queued objects and updates them, then clears the one-frame
 * mouse bits and moves the elapsed time. The fixture loads two empty levels but switches to
 * neither, so a test that needs a current level must switch first. Requests to switch or unload a
 * level are only noted, and ProcessLevelRequests carries them out between frames. The remaining
 * tests cover pausing, the gravity command and the free camera.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/ConsoleCommand.h"
#include "core/EngineSettings.h"
#include "SceneObjectTestUtil.h"
#include "SceneTestUtil.h"

namespace {

// What an object saw of the scene when it was updated.
struct Seen {
  float levelTime;
  float elapsed;
  uint32_t buttons;
};

// Takes its snapshot before the base class counts the update, so there is one entry for each
// update and the values are those the object met on entry.
class WatchingObject : public RecordingObject {
 public:
  bool Update(qorScene* scene) override {
    seen.push_back({scene->GetTime(), scene->GetElapsedTime(), scene->GetMouseButtons()});
    return RecordingObject::Update(scene);
  }
  std::vector<Seen> seen;
};

// Puts an object into the current level from the game's update.
class SpawningGame : public CGameplay {
 public:
  bool Update(qorScene* scene) override {
    ++updates;
    if (spawn) scene->AddObjectToLevel(spawn, scene->GetLevel(), true);
    // Cleared so that the object is queued once. The level owns it from here on, and a second
    // frame must not add it again.
    spawn = nullptr;
    return true;
  }
  CSceneObject* spawn = nullptr;
  int updates = 0;
};

class SceneUpdate : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    MakeScene();
    auto owned = std::make_unique<SpawningGame>();
    // The scene takes the game over in the next line. This plain pointer stays good only as long
    // as the scene keeps that game.
    game = owned.get();
    scene->SetGame(std::move(owned));
    for (const char* name : {"one", "two"}) ASSERT_TRUE(scene->LoadEmptyLevel(name));
  }
  SpawningGame* game = nullptr;
};

TEST_F(SceneUpdate, AFrameRunsTheGameThenTheLevelStepThenItsObjectsThenClearsThePerFrameBits) {
  ASSERT_TRUE(scene->SwitchLevel("one"));
  auto* spawned = new WatchingObject;
  game->spawn = spawned;
  float dt = scene->GetDT();
  // Mixes bits that last with bits that hold for one frame. After the update only the two held
  // bits may remain. The middle button's release bit does not clear its held bit, since clearing
  // that is left to whoever sets the buttons.
  scene->SetMouseButtons(kMouseLeftHeld | kMouseLeftPressed | kMouseWheelUp | kMouseMiddleHeld | kMouseMiddleReleased);
  ASSERT_TRUE(scene->Update(scene.get()));

  EXPECT_EQ(game->updates, 1);
  // Queued by the game, applied before the objects' updates of the same frame.
  ASSERT_EQ(spawned->seen.size(), 1u);
  EXPECT_FLOAT_EQ(spawned->seen[0].levelTime, dt);  // the level's step ran first
  EXPECT_FLOAT_EQ(spawned->seen[0].elapsed, 0.0f);  // the elapsed time moves last
  EXPECT_EQ(spawned->seen[0].buttons,
            kMouseLeftHeld | kMouseLeftPressed | kMouseWheelUp | kMouseMiddleHeld | kMouseMiddleReleased);
  EXPECT_EQ(scene->GetMouseButtons(), kMouseLeftHeld | kMouseMiddleHeld);
  EXPECT_FLOAT_EQ(scene->GetElapsedTime(), dt);
}

TEST_F(SceneUpdate, APausedSceneUpdatesOnlyPausableObjectsAndStopsTheLevelClock) {
  ASSERT_TRUE(scene->SwitchLevel("one"));
  auto* plain = new WatchingObject;
  auto* pausable = new WatchingObject;
  pausable->SetSupportPauseMode(true);
  scene->AddObjectToLevel(plain, scene->GetLevel(), true);
  scene->AddObjectToLevel(pausable, scene->GetLevel(), true);
  // Both objects are still queued here. The paused frame must bring them in all the same, or the
  // pausable one would not get its update.
  scene->Pause();
  scene->Update(scene.get());
  EXPECT_EQ(plain->updates, 0);
  EXPECT_EQ(pausable->updates, 1);
  EXPECT_FLOAT_EQ(scene->GetTime(), 0.0f);
  scene->Resume();
  scene->Update(scene.get());
  EXPECT_EQ(plain->updates, 1);
  EXPECT_EQ(pausable->updates, 2);
  EXPECT_GT(scene->GetTime(), 0.0f);
}

TEST_F(SceneUpdate, LevelRequestsWaitForTheEndOfTheFrameAndTheLastOneWins) {
  // Without a device the switch would leave no device objects, and ProcessLevelRequests would
  // return false and keep the request.
  MakeDevice();
  scene->RequestSwitchLevel("one");
  scene->RequestSwitchLevel("two");
  scene->RequestSwitchLevel(nullptr);  // ignored
  scene->Update(scene.get());
  scene->RenderFrame();
  EXPECT_EQ(scene->GetLevel(), nullptr);
  EXPECT_TRUE(scene->ProcessLevelRequests());
  EXPECT_EQ(scene->GetLevel(), scene->FindLevel("two"));

  std::vector<std::string> log;
  scene->AddObjectToLevel(new RecordingObject(&log, "resident"), scene->GetLevel(), true);
  // Moves the resident out of the queue and into the level, so that the unload below acts on an
  // object that is really there.
  scene->Update(scene.get());
  log.clear();
  scene->RequestUnloadLevel("two");
  EXPECT_TRUE(scene->ProcessLevelRequests());
  EXPECT_EQ(scene->GetLevel(), nullptr);
  EXPECT_EQ(scene->FindLevel("two"), nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "resident:leave"), 0);  // no switch-level notices
  EXPECT_TRUE(scene->ProcessLevelRequests());  // nothing left to do
}

TEST_F(SceneUpdate, ASwitchThatLeavesNoDeviceObjectsIsTriedAgainAfterTheNextFrame) {
  scene->RequestSwitchLevel("one");
  EXPECT_FALSE(scene->ProcessLevelRequests());  // no device: no device objects
  EXPECT_EQ(scene->GetLevel(), scene->FindLevel("one"));
  MakeDevice();
  // A direct switch to the other level makes the kept request visible: the scene can only get back
  // to "one" if that request runs again.
  ASSERT_TRUE(scene->SwitchLevel("two"));
  EXPECT_TRUE(scene->ProcessLevelRequests());  // the kept request runs again
  EXPECT_EQ(scene->GetLevel(), scene->FindLevel("one"));
  EXPECT_TRUE(scene->ProcessLevelRequests());
  EXPECT_EQ(scene->GetLevel(), scene->FindLevel("one"));
}

TEST_F(SceneUpdate, GravityTogglesOnlyWithALevel) {
  ConsoleCommand tg{{"tg"}, false};
  // False marks the command as taken, even with no level to act on. Ids the scene does not handle
  // give true, as the last check shows.
  EXPECT_FALSE(scene->OnCommand(scene.get(), kCommandConsole, &tg));
  EXPECT_EQ(Count("Gravity OFF"), 0);
  ASSERT_TRUE(scene->SwitchLevel("one"));
  dWorldID world = scene->GetLevel()->GetWorld();
  dVector3 gravity;
  for (const char* expected : {"Gravity OFF", "Gravity ON", "Gravity OFF"}) {
    scene->OnCommand(scene.get(), kCommandConsole, &tg);
    EXPECT_EQ(Log().back(), expected);
  }
  // Gravity starts on, so three toggles end with it off. The setting and the physics world must
  // agree on that.
  EXPECT_EQ(scene->GetSetting("gravity"), "0");
  dWorldGetGravity(world, gravity);
  EXPECT_EQ(gravity[1], 0.0);
  // Other ids come back as they were sent.
  int32_t key = 65;
  EXPECT_TRUE(scene->OnCommand(scene.get(), kCommandKey, &key));
}

TEST_F(SceneUpdate, FreeFlyStartsAtTheCameraAndTurnsWithTheRightButton) {
  Matrix4 view;
  // The view matrix moves the world opposite to the camera, so this puts the camera at (-10, 20,
  // -30). Turning on the spot must leave that position alone, hence the -10 checked below.
  view.Translation(10.0f, -20.0f, 30.0f);
  scene->SetMatrix(qorScene::kMatrixView, view);
  EXPECT_TRUE(scene->ToggleFreeFly());
  EXPECT_EQ(Log().back(), "Free fly enabled");
  scene->SetMouseButtons(kMouseRightHeld);
  scene->SetMouseDelta({90, 0});
  scene->Update(scene.get());
  // Half a radian of yaw to the left, about the camera's own position.
  Matrix4 expected, yaw;
  expected.Translation(10.0f, -20.0f, 30.0f);
  // Ninety units of mouse movement give half a radian, so one unit is 1/180 of a radian.
  // Multiplied in after the translation, the yaw turns the view about the camera and not about the
  // world's origin.
  yaw.RotationY(-0.5f);
  expected *= yaw;
  const Matrix4& flown = scene->GetMatrix(qorScene::kMatrixView);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(flown.m[r][c], expected.m[r][c], 1e-4f) << r << c;
  EXPECT_NEAR(scene->GetCameraPosition().x, -10.0f, 1e-3f);
  scene->LookAt(Vec3(0, 0, 0), Vec3(0, 0, 1), 0.0f);  // ignored while flying
  EXPECT_NEAR(scene->GetMatrix(qorScene::kMatrixView).m[3][0], expected.m[3][0], 1e-4f);
  EXPECT_FALSE(scene->ToggleFreeFly());
  EXPECT_EQ(Log().back(), "Free fly disabled");
}

// FlySpeed is the player's text: NaN once put the camera nowhere, and infinity at the end of the
// world, at the first mouse movement.
TEST_F(SceneUpdate, FreeFlyKeepsTheCameraInTheWorldWhateverFlySpeedSays) {
  for (const char* speed : {"nan", "inf", "1e999", "-1e999", "fast", ""}) {
    scene->SetSetting("FlySpeed", speed);
    // Puts the camera back at the origin for each text, so the distance checked below comes from
    // this one movement.
    scene->SetMatrix(qorScene::kMatrixView, Matrix4());
    ASSERT_TRUE(scene->ToggleFreeFly());
    scene->SetMouseButtons(kMouseMiddleHeld);
    scene->SetMouseDelta({0, -3});
    scene->Update(scene.get());
    const Vec3& camera = scene->GetCameraPosition();
    EXPECT_TRUE(std::isfinite(camera.x) && std::isfinite(camera.y) && std::isfinite(camera.z)) << speed;
    // Three units of mouse movement at the highest speed allowed, with 1 to spare. Overflowing
    // texts such as 1e999 must be held to that limit.
    EXPECT_LE(std::fabs(camera.y), 3 * setting::kFlySpeed.highest + 1.0f) << speed;
    EXPECT_FALSE(scene->ToggleFreeFly());
  }
}

}  // namespace
