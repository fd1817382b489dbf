// Characters on the test ground, stepped at a fixed frame time: walking and running to commanded
// points, damage and death, and their reactions to a test player; the road network's geometry;
// the traffic pool made by a game object's hook.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "PhysicsTestUtil.h"
#include "core/CGameplay.h"
#include "core/CommandRecord.h"
#include "physics/CCharacter.h"
#include "physics/CRoadNetwork.h"
#include "physics/CTrafficManager.h"
#include "platform/crt/Rand.h"

namespace {

constexpr float kDt = 0.02f;

// A game object with a player and a hook that makes characters for the traffic.
class TestGame : public CGameplay {
 public:
  void SetTestPlayer(CSceneObject* player) { SetPlayer(player); }
  void CreateObject(qorScene*, const char* model, CPMTemplate** modelTemplate, CSceneObject** object) override {
    ++asked;
    if (!hookTemplate) return;
    *modelTemplate = hookTemplate;
    *object = std::strcmp(model, "nothing") == 0 ? nullptr : new CCharacter;
  }
  CPMTemplate* hookTemplate = nullptr;
  int asked = 0;
};

class CharacterTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Gravity(-9.81f);
    scene.SmoothDT(kDt);
    for (int i = 0; i < 100; ++i) scene.SmoothDT(kDt);
    auto owned = std::make_unique<TestGame>();
    game = owned.get();
    scene.SetGame(std::move(owned));
  }
  void TearDown() override {
    scene.DeleteGame();
    PhysicsTest::TearDown();
  }
  CCharacter* Character(float x, float z) {
    auto* c = new CCharacter;
    c->SetLocalMatrix(At(x, 40, z));
    return Enter(c);
  }
  void Say(CCharacter* c, const char* line) { c->OnCommand(&scene, kCommandText, const_cast<char*>(line)); }
  static float Distance(CCharacter* c, float x, float z) {
    Vec3 p = c->GetPosition();
    return std::hypot(p.x - x, p.z - z);
  }
  // Frames until the character stands again, or the limit.
  int WalkUntilStanding(CCharacter* c, int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (!c->walkingToTarget && c->GetState() == CCharacter::kStand) return frame;
    }
    return limit;
  }

  TestGame* game = nullptr;
};

TEST_F(CharacterTest, AMoveWalksToThePointAndStopsThere) {
  TestGround ground(*level);
  CCharacter* c = Character(0, 0);
  Say(c, "move 1000 0 0 0");
  EXPECT_EQ(c->GetState(), CCharacter::kWalk);
  const int frames = WalkUntilStanding(c, 15 * 50);
  EXPECT_LT(frames, 15 * 50) << "it never arrived";
  EXPECT_LE(Distance(c, 1000, 0), std::sqrt(200.0f) + 1.0f);
  const float speed = 1000.0f / (frames * kDt);
  EXPECT_GT(speed, 50.0f);
  EXPECT_LT(speed, 200.0f);
}

TEST_F(CharacterTest, ARunIsFasterThanAWalkAndAPathOfFourCornersEndsWhereItBegan) {
  TestGround ground(*level);
  CCharacter* walker = Character(0, 0);
  CCharacter* runner = Character(0, 2000);
  Say(walker, "move 600 0 0 0");
  Say(runner, "move 600 0 2000 1");
  EXPECT_EQ(runner->GetState(), CCharacter::kRun);
  for (int frame = 0; frame < 100; ++frame) Frame();
  EXPECT_GT(runner->GetPosition().x, walker->GetPosition().x * 1.5f);

  const float corners[4][2] = {{500, 2000}, {500, 2500}, {0, 2500}, {0, 2000}};
  for (const auto& corner : corners) {
    char line[64];
    std::snprintf(line, sizeof line, "move %g 0 %g 0", corner[0], corner[1]);
    Say(runner, line);
    EXPECT_LT(WalkUntilStanding(runner, 20 * 50), 20 * 50);
  }
  EXPECT_LT(Distance(runner, 0, 2000), 15.0f);
}

TEST_F(CharacterTest, StandingIsRefusedWhileWalkingAndASeatedCharacterNeverWalks) {
  CCharacter* c = Character(0, 0);
  Say(c, "move 500 0 0 0");
  c->SetState(CCharacter::kStand);
  EXPECT_EQ(c->GetState(), CCharacter::kWalk);
  c->walkingToTarget = false;
  c->SetState(CCharacter::kStand);
  CCharacter seat;
  c->SetParent(&seat);
  for (int state : {CCharacter::kWalk, CCharacter::kRun}) {
    c->SetState(state);
    EXPECT_EQ(c->GetState(), CCharacter::kStand) << state;
  }
  c->SetParent(nullptr);
}

TEST_F(CharacterTest, DamageHurtsThenKillsAndTheDeadTakeNoMore) {
  TestGround ground(*level);
  CCharacter* c = Character(0, 0);
  EXPECT_EQ(c->Damage(&scene, 30, Vec3(0, 0, 100), nullptr), 1);
  EXPECT_FLOAT_EQ(c->GetHealth(), 70.0f);
  EXPECT_EQ(c->Damage(&scene, 150, Vec3(0, 0, 100), nullptr), 1);
  EXPECT_LE(c->GetHealth(), 0.0f);
  EXPECT_EQ(c->Damage(&scene, 10, Vec3(0, 0, 100), nullptr), 0);
  Frame();
  ASSERT_NE(c->GetBody(), nullptr);
  EXPECT_FALSE(dBodyIsEnabled(c->GetBody()->body));
}

TEST_F(CharacterTest, APlayersFelonyIsNoticedWithinItsRadius) {
  struct Case {
    float distance;
    bool seated;
    bool reacts;
  };
  const Case cases[] = {{1510, false, true}, {1520, false, false}, {1850, true, true}, {1860, true, false}};
  for (const Case& k : cases) {
    level->Clear();
    CCharacter* player = Character(0, 0);
    player->SetNumber("felony", 1);
    game->SetTestPlayer(player);
    CCharacter* c = Character(k.distance, 0);
    CCharacter seat;
    if (k.seated) {
      c->SetParent(&seat);
      c->SetLocalMatrix(At(k.distance, 40, 0));
    }
    c->idleWalk = false;
    c->Think(&scene);
    EXPECT_EQ(c->attitude != CCharacter::kNeutral, k.reacts) << k.distance;
    c->SetParent(nullptr);
  }
}

TEST_F(CharacterTest, AHurtCharacterFleesWithoutCourageAndAttacksWithIt) {
  TestGround ground(*level);
  CCharacter* player = Character(0, 0);
  game->SetTestPlayer(player);
  player->SetNumber("felony", 1);
  CCharacter* coward = Character(400, 0);
  coward->idleWalk = false;
  Say(coward, "Damage 10 400 0 0");
  coward->Think(&scene);
  EXPECT_EQ(coward->attitude, CCharacter::kAfraid);
  EXPECT_EQ(coward->GetState(), CCharacter::kRun);
  EXPECT_FLOAT_EQ(coward->attackRange, 1500.0f);

  CCharacter* brave = Character(-400, 0);
  brave->idleWalk = false;
  Say(brave, "courage 5");
  Say(brave, "Damage 10 -400 0 0");
  brave->Think(&scene);
  EXPECT_EQ(brave->attitude, CCharacter::kHate);
  EXPECT_EQ(brave->GetState(), CCharacter::kAttack) << "within the attack range of 500 it attacks at once";

  // The player dies: the hater gives up.
  player->SetHealth(0);
  brave->Think(&scene);
  EXPECT_EQ(brave->attitude, CCharacter::kNeutral);
  EXPECT_EQ(brave->GetState(), CCharacter::kStand);
}

TEST_F(CharacterTest, WithoutAPlayerNobodyWanders) {
  TestGround ground(*level);
  CCharacter* c = Character(0, 0);
  crt::srand(7);
  for (int frame = 0; frame < 200; ++frame) Frame();
  EXPECT_FALSE(c->wandering);
  EXPECT_LT(Distance(c, 0, 0), 5.0f);
  CCharacter* player = Character(3000, 3000);
  game->SetTestPlayer(player);
  bool wandered = false;
  for (int frame = 0; frame < 400 && !wandered; ++frame) {
    Frame();
    wandered = c->wandering;
  }
  EXPECT_TRUE(wandered);
}

TEST(RoadNetworkTest, LanesNearestSegmentsAndLaneChoices) {
  CRoadNetwork network;
  CJunction* centre = network.AddJunction(Vec3(0, 0, 0));
  CJunction* east = network.AddJunction(Vec3(4000, 0, 0));
  CJunction* north = network.AddJunction(Vec3(0, 0, 4000));
  CRoadSegment* narrow = network.AddSegment(centre, east, 1000);
  CRoadSegment* wide = network.AddSegment(centre, north, 1600);
  EXPECT_EQ(narrow->GetLaneCount(), 2);
  EXPECT_EQ(wide->GetLaneCount(), 4);
  Vec3 start, end;
  ASSERT_TRUE(narrow->GetLaneEnds(2, start, end));  // wraps to lane 0
  EXPECT_NEAR(start.z, -250.0f, 1e-3f);
  EXPECT_NEAR(end.x, 4000.0f, 1e-3f);

  Vec3 closest;
  CRoadSegment* segment = nullptr;
  EXPECT_NEAR(network.FindNearestSegment(Vec3(5000, 0, 300), closest, segment), std::hypot(1000.0f, 300.0f), 0.1f);
  EXPECT_EQ(segment, narrow);
  EXPECT_NEAR(network.FindNearestSegment(Vec3(-300, 0, 2000), closest, segment), 300.0f, 0.1f);
  EXPECT_EQ(segment, wide);
  CRoadNetwork empty;
  EXPECT_GT(empty.FindNearestSegment(Vec3(), closest, segment), 1e18f);
  EXPECT_EQ(segment, nullptr);

  // Both start at the centre: going from one to the other turns the direction of travel.
  EXPECT_EQ(CRoadNetwork::ChooseLane(*narrow, *narrow, 0), 1);
  const int lane = CRoadNetwork::ChooseLane(*narrow, *wide, 0);
  EXPECT_GE(lane, 2) << "the second half of the wide road";

  Vec3 hits[2];
  EXPECT_EQ(IntersectLineCircle(Vec3(5, 0, 5), Vec3(5, 0, 5), Vec3(), 100, hits), 0) << "a lane of no length";
  CRoadSegment bare(centre, east, 1000);
  Vec3 untouched(7, 7, 7);
  EXPECT_FALSE(bare.GetLaneEnds(0, untouched, untouched));
  EXPECT_EQ(untouched, Vec3(7, 7, 7));
}

TEST(RoadNetworkTest, SpawnSpotsLieAheadOfTheCameraAtTheDistanceAsked) {
  CRoadNetwork network;
  CJunction* centre = network.AddJunction(Vec3(0, 0, 0));
  for (const Vec3& arm : {Vec3(8000, 0, 0), Vec3(-8000, 0, 0), Vec3(0, 0, 8000), Vec3(0, 0, -8000)})
    network.AddSegment(centre, network.AddJunction(arm), 1000);
  crt::srand(3);
  for (bool side : {false, true}) {
    Vec3 spot;
    CRoadSegment* segment = nullptr;
    int32_t strip = -1, lane = -1;
    network.ChooseRoute(spot, segment, strip, 3000, Vec3(), Vec3(1, 0, 0), side, lane, false);
    ASSERT_NE(segment, nullptr) << side;
    EXPECT_NEAR(std::hypot(spot.x, spot.z), 3000.0f, 1.0f);
    EXPECT_GT(spot.x, 2000.0f) << "on the arm the camera looks down";
  }
  CJunction::greenIndexFour = 2;
  EXPECT_TRUE(centre->IsSegmentGreen(centre->segments[2]));
  EXPECT_FALSE(centre->IsSegmentGreen(centre->segments[0]));
  CJunction::greenIndexFour = 0;
}

TEST_F(CharacterTest, TheTrafficPoolComesFromTheHookAndLetsDestroyedMembersGo) {
  std::unique_ptr<CPMTemplate> model = BoxModel("walker", Cube(40));
  game->hookTemplate = model.get();
  auto* traffic = new CTrafficManager;
  traffic->AddMemberKind({8, "walker", "", {}});
  traffic->AddMemberKind({2, "nothing", "", {}});
  traffic->InitialUpdate(&scene, level.get());
  level->QueueObject(traffic, true);
  level->ProcessPendingObjects(&scene);
  ASSERT_EQ(traffic->GetPool().size(), 8u) << "the hook's empty answers are skipped";
  for (const auto& entry : traffic->GetPool()) EXPECT_FALSE(entry.object.Get()->IsRenderable());
  // No setting: nobody comes out.
  for (int frame = 0; frame < 50; ++frame) traffic->Update(&scene);
  auto active = [&] {
    int n = 0;
    for (const auto& entry : traffic->GetPool()) n += entry.object.Get() && entry.object.Get()->IsRenderable();
    return n;
  };
  EXPECT_EQ(active(), 0);
  // A script destroys a member: the pool lets it go.
  CSceneObject* gone = traffic->GetPool().front().object.Get();
  Remove(gone);
  traffic->Update(&scene);
  EXPECT_EQ(traffic->GetPool().size(), 7u);
}

}  // namespace
