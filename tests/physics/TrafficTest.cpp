// The road network's geometry; the traffic pool made by a game object's hook; traffic on
// networks built in code, on the test ground at a fixed frame time: the density it keeps, where
// its members come and go, and cars crossing a junction under lights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PhysicsTestUtil.h"
#include "TestGame.h"
#include "physics/CCharacter.h"
#include "physics/CRoadNetwork.h"
#include "physics/CTrafficManager.h"
#include "platform/crt/Rand.h"

namespace {

constexpr float kDt = 0.02f;

// The chassis box's corners across the ground, in the world.
std::vector<Vec3> footprint(CCar* car) {
  CBoundingBox box;
  car->GetChassis()->GetScaledBox(box);
  const Matrix4& m = car->GetChassis()->GetTransform();
  std::vector<Vec3> corners;
  for (float x : {box.min.x, box.max.x})
    for (float z : {box.min.z, box.max.z}) corners.push_back(Vec3(x, 0, z).TransformCoord(m));
  std::swap(corners[2], corners[3]);  // round the rectangle
  return corners;
}

// Two footprints overlap unless an edge normal of one separates them.
bool overlap(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
  for (const std::vector<Vec3>* shape : {&a, &b}) {
    for (size_t i = 0; i < shape->size(); ++i) {
      const Vec3 edge = (*shape)[(i + 1) % shape->size()] - (*shape)[i];
      const float nx = -edge.z, nz = edge.x;
      float lowA = 1e30f, highA = -1e30f, lowB = 1e30f, highB = -1e30f;
      for (const Vec3& p : a) lowA = std::min(lowA, p.x * nx + p.z * nz), highA = std::max(highA, p.x * nx + p.z * nz);
      for (const Vec3& p : b) lowB = std::min(lowB, p.x * nx + p.z * nz), highB = std::max(highB, p.x * nx + p.z * nz);
      if (highA < lowB || highB < lowA) return false;
    }
  }
  return true;
}

Vec3 Forward(CCar* car) {
  const Matrix4& m = car->GetWorldMatrix();
  return -Vec3(m.m[2][0], 0, m.m[2][2]).Normalized();
}

// The heading that turns a car's nose (its -z) along the direction.
float carHeading(const Vec3& direction) { return std::atan2(-direction.x, -direction.z); }

class TrafficTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    RemakeLevelForCars();
    ground = std::make_unique<TestGround>(*level);
    for (int i = 0; i < 400; ++i) scene.SmoothDT(kDt);
    auto owned = std::make_unique<TestGame>();
    game = owned.get();
    scene.SetGame(std::move(owned));
    WriteCarModel("taxi");
    game->modelLevel = level.get();
  }
  void TearDown() override {
    CJunction::greenIndexThree = CJunction::greenIndexFour = 0;
    level->Clear();
    ground.reset();
    level.reset();
    scene.DeleteGame();
    PhysicsTest::TearDown();
  }
  static float Horizontal(const Vec3& v) { return std::hypot(v.x, v.z); }
  static Vec3 Flat(Vec3 v) {
    v.y = 0.0f;
    return v;
  }

  TestGame* game = nullptr;
  std::unique_ptr<TestGround> ground;
};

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

TEST_F(TrafficTest, ThePoolComesFromTheHookAndLetsDestroyedMembersGo) {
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


// The density is the player's text. One no int holds used to reach a conversion with no defined
// result (on this machine the lowest int, so nobody ever came out); it keeps the whole pool now.
TEST_F(TrafficTest, ADensityNoIntHoldsLetsThePoolOutAndNoNumberKeepsItIn) {
  std::unique_ptr<CPMTemplate> walker = BoxModel("walker", Cube(40));
  game->hookTemplate = walker.get();
  game->SetTestPlayer(Character(-50000, -50000));
  auto* network = Enter(new CRoadNetwork);
  network->AddSegment(network->AddJunction(Vec3(-20000, 0, 0)), network->AddJunction(Vec3(40000, 0, 0)), 1000);
  auto* traffic = new CTrafficManager;
  traffic->SetRoadNetwork(network);
  traffic->AddMemberKind({3, "walker", "", {}});
  traffic->InitialUpdate(&scene, level.get());
  level->QueueObject(traffic, true);
  level->ProcessPendingObjects(&scene);
  ASSERT_EQ(traffic->GetPool().size(), 3u);
  scene.LookAt(Vec3(0, 1000, 0), Vec3(1000, 1000, 0), 0);
  auto activeAfterAWhile = [&](const char* density) {
    scene.SetSetting("TrafficDensity", density);
    for (int frame = 0; frame < 100; ++frame) traffic->Update(&scene);
    int active = 0;
    for (const auto& entry : traffic->GetPool()) active += entry.object.Get()->IsRenderable();
    return active;
  };
  crt::srand(7);
  for (const char* none : {"nan", "-inf", "many", "-1e10"}) EXPECT_EQ(activeAfterAWhile(none), 0) << none;
  EXPECT_GT(activeAfterAWhile("1e10"), 0);
}


// A straight road along x in segments of 10000; the camera drives down it faster than the
// traffic, so that members fall behind, are hidden and come back ahead.
TEST_F(TrafficTest, OnARoadTheDensityHoldsAndMembersComeAheadAndGoBehind) {
  std::unique_ptr<CPMTemplate> walker = BoxModel("walker", Cube(40));
  game->hookTemplate = walker.get();
  game->SetTestPlayer(Character(-50000, -50000));
  auto* network = Enter(new CRoadNetwork);
  CJunction* previous = network->AddJunction(Vec3(-20000, 0, 0));
  for (float x = -10000; x <= 90000; x += 10000) {
    CJunction* next = network->AddJunction(Vec3(x, 0, 0));
    network->AddSegment(previous, next, 1000);
    previous = next;
  }
  scene.SetSetting("TrafficDensity", "3");
  crt::srand(11);
  auto* traffic = new CTrafficManager;
  traffic->SetRoadNetwork(network);
  traffic->AddMemberKind({6, "models\\taxi", "walker", {}});
  traffic->AddMemberKind({6, "walker", "", {}});
  traffic->InitialUpdate(&scene, level.get());
  level->QueueObject(traffic, true);
  level->ProcessPendingObjects(&scene);
  const std::vector<CTrafficManager::PoolEntry>& pool = traffic->GetPool();
  ASSERT_EQ(pool.size(), 12u);

  struct Last {
    bool active = false;
    Vec3 at, camera;
  };
  std::vector<Last> last(pool.size());
  int spawns = 0, removals = 0, framesAtDensity = 0, framesCounted = 0, carsFacingTheirLane = 0, carSpawns = 0;
  const int frames = 40 * 50;
  for (int frame = 0; frame < frames; ++frame) {
    const Vec3 eye(1500.0f * kDt * frame, 1000, 0);
    scene.LookAt(eye, eye + Vec3(1000, 0, 0), 0);
    Frame();
    const Vec3 camera = scene.GetCameraPosition();
    int cars = 0, walkers = 0;
    for (size_t i = 0; i < pool.size(); ++i) {
      auto* object = pool[i].object.Get()->AsTemplateObject();
      const bool active = object->IsRenderable();
      CCar* car = object->AsCar();
      const Vec3 at = car ? car->GetWorldMatrix().GetTranslation() : object->AsCharacter()->GetPosition();
      (car ? cars : walkers) += active;
      const bool moved = Horizontal(at - last[i].at) > 2000.0f;
      if (last[i].active && (!active || moved)) {
        ++removals;
        const Vec3 to = Flat(last[i].at - last[i].camera);
        EXPECT_TRUE((to.x < 0 && Horizontal(to) > 1500) || Horizontal(to) > 7000)
            << "removed at " << to.x << ", " << to.z << " from the camera";
      }
      if (active && (!last[i].active || moved)) {
        ++spawns;
        const Vec3 to = Flat(at - camera);
        EXPECT_GT(to.Normalized().x, 0.4f) << "spawned at " << to.x << ", " << to.z;
        EXPECT_GT(Horizontal(to), 6400.0f);
        EXPECT_LT(Horizontal(to), 10700.0f);
        CSceneObject* seated = car ? pool[i].driver.Get() : nullptr;
        if (CCharacter* driver = seated ? seated->AsCharacter() : nullptr) {
          ++carSpawns;
          const CRoadSegment* segment = driver->currentSegment;
          ASSERT_NE(segment, nullptr);
          const bool forward = segment->RunsForward(driver->laneIndex);
          const Vec3 lane = Flat(segment->ends[forward ? 1 : 0]->position - segment->ends[forward ? 0 : 1]->position);
          carsFacingTheirLane += Vec3Dot(Forward(car), lane.Normalized()) > 0.95f;
        }
      }
      last[i] = {active, at, camera};
    }
    EXPECT_LE(cars, 3);
    EXPECT_LE(walkers, 3);
    if (frame >= 10 * 50) {
      ++framesCounted;
      framesAtDensity += cars == 3 && walkers == 3;
    }
  }
  const float share = static_cast<float>(framesAtDensity) / static_cast<float>(framesCounted);
  std::printf("traffic on a road: %d spawns (%d cars), %d removals, density held in %.0f%% of frames\n", spawns,
              carSpawns, removals, 100.0f * share);
  EXPECT_GT(share, 0.75f);
  EXPECT_GT(removals, 6) << "the camera outran the traffic";
  EXPECT_GT(carSpawns, 3);
  EXPECT_EQ(carsFacingTheirLane, carSpawns) << "a car comes facing the way its lane runs";
}

// The lowest point of a body's spheres, in the world.
float Lowest(const CRigidBody& body) {
  float lowest = 1e30f;
  for (const ShapeSphere& sphere : body.shape->spheres)
    lowest = std::min(lowest, sphere.localCentre.TransformCoord(body.GetTransform()).y - 100.0f * sphere.radius);
  if (body.kind == CRigidBody::kSphere) lowest = body.GetTransform().GetTranslation().y - 100.0f * body.shape->radius;
  return lowest;
}

// The traffic spawns a car at its chassis: the car must come down on its wheels, not through the
// road, wherever the ground under it lies. The road is at y = 0, on the ground, without and with
// a road network.
class TrafficSpawnTest : public TrafficTest, public testing::WithParamInterface<bool> {};

TEST_P(TrafficSpawnTest, ATaxiTheTrafficSpawnsSettlesOnItsFourWheelsOnTheRoad) {
  const bool onNetwork = GetParam();
  // The ray of a spawn in the open finds the level's static objects, not its terrain: a road
  // slab whose top is the ground's.
  CBoundingBox slab;
  slab.Set(Vec3(-20000, -100, -20000), Vec3(20000, 0, 20000));
  std::unique_ptr<CPMTemplate> roadModel = BoxModel("road", slab);
  auto* road = new CTemplateObject;
  road->SetTemplate(roadModel.get());
  level->AddStaticObject(Enter(road));
  auto traffic = std::make_unique<CTrafficManager>();
  if (onNetwork) {
    auto* network = Enter(new CRoadNetwork);
    network->AddSegment(network->AddJunction(Vec3(-10000, 0, 0)), network->AddJunction(Vec3(20000, 0, 0)), 1000);
    traffic->SetRoadNetwork(network);
  }
  scene.SetSetting("TrafficDensity", "1");
  crt::srand(5);
  traffic->AddMemberKind({1, "models\\taxi", "", {}});
  traffic->InitialUpdate(&scene, level.get());
  ASSERT_EQ(traffic->GetPool().size(), 1u);
  CCar* car = traffic->GetPool().front().object.Get()->AsCar();
  scene.LookAt(Vec3(0, 1000, 0), Vec3(1000, 1000, 0), 0);
  // The manager is stepped by hand until it spawns, so that it cannot take the car back.
  for (int attempt = 0; attempt < 100 && !car->IsRenderable(); ++attempt) traffic->Update(&scene);
  ASSERT_TRUE(car->IsRenderable()) << "the traffic never spawned the taxi";

  float lowestWheel = 1e30f;
  for (int i = 0; i < CCar::kWheels; ++i) lowestWheel = std::min(lowestWheel, Lowest(*car->GetWheelBody(i)));
  EXPECT_NEAR(lowestWheel, 10.0f, 0.01f) << "the wheels come 10 above the road";
  int wheelsDown = 0;
  float lowestChassis = 1e30f;
  for (int frame = 0; frame < 50; ++frame) {
    level->Update(&scene);
    wheelsDown = 0;
    for (int i = 0; i < CCar::kWheels; ++i) {
      const CRigidBody& wheel = *car->GetWheelBody(i);
      wheelsDown += wheel.onGround;
      lowestWheel = std::min(lowestWheel, Lowest(wheel));
    }
    lowestChassis = std::min(lowestChassis, Lowest(*car->GetChassis()));
    level->UpdateObjects(&scene);
  }
  const CRigidBody& chassis = *car->GetChassis();
  const float height = chassis.GetTransform().GetTranslation().y;
  std::printf("%s: chassis at %.1f (%.1f over the wheels at spawn), lowest wheel %.2f, lowest chassis sphere %.1f, "
              "sinking %.3f\n", onNetwork ? "on a network" : "in the open", height, car->GetHeightOverWheels(),
              lowestWheel, lowestChassis, chassis.GetLinearVelocity().y);
  EXPECT_EQ(wheelsDown, 4) << "every wheel touches the road after a second";
  EXPECT_GT(lowestWheel, -2.0f) << "no wheel sinks into the road";
  EXPECT_GT(lowestChassis, 30.0f) << "the chassis stays clear of the road";
  // On its springs, the wheels pressed a little into the road: no higher than its height over
  // the wheels at spawn, and not far below it.
  EXPECT_GT(height, car->GetHeightOverWheels() - 5.0f);
  EXPECT_LT(height, car->GetHeightOverWheels() + 1.0f);
  EXPECT_LT(std::fabs(chassis.GetLinearVelocity().y), 0.05f) << "settled";
  EXPECT_GT(chassis.GetTransform().m[1][1], 0.995f) << "upright";
}

INSTANTIATE_TEST_SUITE_P(Roads, TrafficSpawnTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("OnANetwork") : std::string("InTheOpen");
                         });

// A 4-way junction at the centre of two square blocks: each car leaves the centre, goes round
// a block and comes back, so that it crosses the junction again and again while the test runs
// the lights (each arm green in turn for 2.5 s, with all red for 1.5 s between). Which way a car
// turns at the centre is drawn at random, so each seed gives other routes and queues. The fewest
// crossings by one car are as measured: when three cars go round one block, the queue at its
// corners can hold a car to a single crossing in the minute, without any car standing for
// longer than one round of the lights.
struct CrossingCase {
  uint32_t seed;
  int fewestCrossings;
};
void PrintTo(const CrossingCase& c, std::ostream* out) { *out << "seed " << c.seed; }

class JunctionTrafficTest : public TrafficTest, public testing::WithParamInterface<CrossingCase> {};

TEST_P(JunctionTrafficTest, FourCarsCrossUnderTheLightsForAMinuteWithoutTouchingOrGridlock) {
  constexpr float kLightRound = 16.0f;
  game->SetTestPlayer(Character(-50000, -50000));
  auto* network = Enter(new CRoadNetwork);
  auto junction = [&](float x, float z) { return network->AddJunction(Vec3(x, 0, z)); };
  CJunction* centre = junction(0, 0);
  CJunction* north = junction(0, 2000);
  CJunction* east = junction(2000, 0);
  CJunction* south = junction(0, -2000);
  CJunction* west = junction(-2000, 0);
  CJunction* northEast = junction(2000, 2000);
  CJunction* southWest = junction(-2000, -2000);
  std::vector<CRoadSegment*> arms;
  for (CJunction* end : {north, east, south, west}) arms.push_back(network->AddSegment(centre, end, 1000));
  network->AddSegment(north, northEast, 1000);
  network->AddSegment(northEast, east, 1000);
  network->AddSegment(south, southWest, 1000);
  network->AddSegment(southWest, west, 1000);

  std::vector<CCar*> cars;
  std::vector<CCharacter*> drivers;
  for (CRoadSegment* arm : arms) {
    Vec3 start, end;
    ASSERT_TRUE(arm->GetLaneEnds(0, start, end));  // lane 0 leads out of the centre
    Vec3 at = start + 0.45f * (end - start);
    CCar* car = InsertCar("models\\taxi", at);
    // A level author's spawn names the chassis: its wheels 10 above the road.
    at.y += car->GetHeightOverWheels() + 10.0f;
    const std::string spawn = "spawn " + std::to_string(at.x) + " " + std::to_string(at.y) + " " +
                              std::to_string(at.z) + " " + std::to_string(carHeading(end - start));
    car->OnCommand(&scene, kCommandText, const_cast<char*>(spawn.c_str()));
    CCharacter* driver = Character(at.x, at.z + 3000);
    ASSERT_TRUE(driver->EnterVehicle(&scene, car, network, CCharacter::kSeatDriver));
    ASSERT_EQ(driver->currentSegment, arm);
    driver->laneIndex = 0;
    network->AddTrafficCar(car);
    cars.push_back(car);
    drivers.push_back(driver);
  }
  crt::srand(GetParam().seed);
  auto isArm = [&](const CRoadSegment* s) { return std::find(arms.begin(), arms.end(), s) != arms.end(); };
  std::vector<const CRoadSegment*> was(arms.begin(), arms.end());
  std::vector<int> crossings(cars.size(), 0);
  std::vector<float> standing(cars.size(), 0.0f);
  float longestStand = 0.0f, closest = 1e9f;
  for (int frame = 0; frame < 60 * 50; ++frame) {
    const int phase = static_cast<int>(frame * kDt / 4.0f);
    const bool allRed = std::fmod(frame * kDt, 4.0f) >= 2.5f;
    CJunction::greenIndexFour = allRed ? -1 : phase % 4;
    Frame();
    for (size_t i = 0; i < cars.size(); ++i) {
      // From one arm straight onto another: through the junction.
      const CRoadSegment* now = drivers[i]->currentSegment;
      crossings[i] += now != was[i] && isArm(now) && isArm(was[i]);
      was[i] = now;
      standing[i] = cars[i]->GetChassis()->GetLinearVelocity().Length() < 0.3f ? standing[i] + kDt : 0.0f;
      longestStand = std::max(longestStand, standing[i]);
      for (size_t j = i + 1; j < cars.size(); ++j) {
        closest = std::min(closest, Horizontal(Flat(cars[i]->GetWorldMatrix().GetTranslation() -
                                                    cars[j]->GetWorldMatrix().GetTranslation())));
        ASSERT_FALSE(overlap(footprint(cars[i]), footprint(cars[j])))
            << "cars " << i << " and " << j << " touch at " << frame * kDt << " s";
      }
    }
  }
  std::printf("seed %u: crossings %d %d %d %d, closest centres %.0f apart, longest stand %.1f s\n", GetParam().seed,
              crossings[0], crossings[1], crossings[2], crossings[3], closest, longestStand);
  EXPECT_LT(longestStand, kLightRound) << "a car waited out a whole round of the lights";
  for (size_t i = 0; i < cars.size(); ++i) EXPECT_GE(crossings[i], GetParam().fewestCrossings) << "car " << i;
}

INSTANTIATE_TEST_SUITE_P(Seeds, JunctionTrafficTest,
                         testing::Values(CrossingCase{1, 2}, CrossingCase{2, 2}, CrossingCase{3, 2}, CrossingCase{4, 2},
                                         CrossingCase{5, 2}, CrossingCase{6, 2}, CrossingCase{7, 2}, CrossingCase{8, 3},
                                         CrossingCase{9, 2}, CrossingCase{10, 2}, CrossingCase{11, 2},
                                         CrossingCase{12, 2}, CrossingCase{14, 1}),
                         [](const testing::TestParamInfo<CrossingCase>& info) {
                           return "Seed" + std::to_string(info.param.seed);
                         });

}  // namespace
