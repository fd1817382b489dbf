// The level's wind: which affector a seeded update spawns and with what, where it may spawn,
// and its console word.
#include <gtest/gtest.h>

#include <optional>

#include "EffectsFixture.h"
#include "core/CConsole.h"
#include "core/CWindGust.h"
#include "core/CWindVortex.h"
#include "core/ConsoleCommand.h"
#include "effects/CWind.h"
#include "effects/DirectionAhead.h"

namespace {

// Replays the wind's random draws outside the wind and compares the outcome with what an update
// puts in the wind field. For each seed, predict() draws from its own sequence while CWind::Update
// draws from the one crt::srand started, and expectSameAffector() compares the two affectors by
// getters and by force. Both sides must draw the same numbers in the same order, so a draw added,
// dropped or moved shifts the values after it. The fixture puts the camera at kEye looking along
// kForward, which predict() takes for granted.
const Vec3 kEye(100, 300, -200);
const Vec3 kForward(0.6f, 0, 0.8f);

// What the wind should spawn after the seed, drawn from the predicted sequence in the order the
// wind draws; the ground (when there is one) lies everywhere at the given height.
struct Prediction {
  // True with both optionals empty means that a vortex was chosen but its six directions all
  // pointed behind; the test counts these as skipped.
  bool gatePassed = false;
  std::optional<CWindVortex> vortex;
  std::optional<CWindGust> gust;
};

Prediction predict(uint32_t seed, std::optional<float> ground) {
  PredictedRand r(seed);
  Prediction out;
  if (r.Next() % 200 != 0) return out;
  out.gatePassed = true;
  // Gives base to base + modulo - 1: draw(201, -100) runs from -100 to 100. Values for one
  // constructor are first stored in locals, because the order in which call arguments are
  // evaluated is unspecified.
  auto draw = [&r](int modulo, int base) { return static_cast<float>(r.Next() % modulo + base); };
  // Draws even without ground, so both cases use up the same count of numbers.
  auto height = [&] { return ground.value_or(kEye.y) + draw(201, -100); };
  float a = draw(3001, -1500), b = draw(3001, -1500);
  Vec3 g = Vec3(a, 0, b).Normalized();
  // Starts 2500 from the eye against g, so that travel along g leads back over the eye.
  Vec3 origin = kEye - g * 2500.0f;
  // Drawn before the kind is chosen, so a vortex also uses up a, b and this height, though it
  // keeps none of them.
  origin.y = height();
  if (r.Next() % 200 < 100) {
    for (int attempt = 0; attempt < 6; ++attempt) {
      float x = draw(3000, -1500), z = draw(3000, -1500);
      Vec3 d = Vec3(x, 0, z).Normalized();
      // A rejected direction costs two draws; distance and height are drawn only for an accepted
      // one. A product of exactly 0 passes.
      if (Vec3Dot(d, kForward) < 0) continue;
      Vec3 centre = kEye + d * draw(1601, 0);
      centre.y = height();
      float inner = draw(100, 150), outer = draw(151, 150), tall = draw(500, 200);
      float strength = draw(200, 80) * 0.1f, life = draw(50, 20) * 0.1f, lift = draw(30, 10) * 0.01f;
      int32_t turn = r.Next() % 2;
      out.vortex.emplace(centre, inner, outer, tall, strength, lift, life, turn);
      return out;
    }
    return out;
  }
  float inner = draw(150, 150);
  // Added to inner: 150 to 299 plus 0 to 149, so outer never falls below inner.
  float outer = inner + draw(150, 0);
  float length = draw(7001, 3000), strength = draw(150, 20) * 0.1f, life = draw(30, 10) * 0.1f;
  out.gust.emplace(origin, inner, outer, g, length, strength, life);
  return out;
}

Vec3 forceAt(CWindAffector& affector, const Vec3& point) {
  CWindForce force;
  affector.AddForce(nullptr, point, force);
  return force.force;
}

// The same affector: place, life, reach and the forces it gives around itself.
void expectSameAffector(CWindAffector& made, CWindAffector& expected) {
  ASSERT_EQ(made.GetType(), expected.GetType());
  EXPECT_NEAR((made.GetPosition() - expected.GetPosition()).Length(), 0.0f, 1e-2f);
  EXPECT_FLOAT_EQ(made.GetLife(), expected.GetLife());
  EXPECT_FLOAT_EQ(made.GetRadius(), expected.GetRadius());
  // Strength and turn are not compared by getter; a difference in them has to show in the force at
  // these points, near and far.
  const Vec3 offsets[] = {Vec3(0, 50, 0), Vec3(120, 10, 40), Vec3(-200, 300, 90), Vec3(900, 0, -300),
                          Vec3(2000, 5, 1500)};
  for (const Vec3& offset : offsets) {
    Vec3 point = expected.GetPosition() + offset;
    EXPECT_NEAR((forceAt(made, point) - forceAt(expected, point)).Length(), 0.0f, 1e-3f);
  }
}

class Wind : public EffectsScene {
 protected:
  void SetUp() override {
    EffectsScene::SetUp();
    Look(kEye, kForward);
    for (size_t i = 0; i < level->GetObjectCount(); ++i)
      if (auto* found = dynamic_cast<CWind*>(level->GetObjectAt(i))) wind = found;
    // A fatal failure in SetUp keeps the test body from running with a null wind.
    ASSERT_NE(wind, nullptr);
  }
  // The wind finds its ground through the scene's line test, which asks the terrain.
  void GiveTerrain(float height) {
    terrain = new GroundPlane(height);
    level->QueueObject(terrain, true);
    level->ProcessPendingObjects(scene.get());
    level->SetTerrain(terrain);
  }
  CWindField* Field() { return scene->GetWindAffectors(); }
  void Word(const char* word) {
    ConsoleCommand command{{word}};
    wind->OnCommand(scene.get(), kCommandConsole, &command);
  }

  CWind* wind = nullptr;
  GroundPlane* terrain = nullptr;
};

TEST_F(Wind, EachSeedSpawnsThePredictedVortexOrGustOrNothing) {
  // The case without ground comes first, because the terrain from GiveTerrain stays in the level
  // for the rest of the test.
  for (std::optional<float> ground : {std::optional<float>(), std::optional<float>(-40.0f)}) {
    SCOPED_TRACE(ground ? "over ground" : "with nothing below");
    if (ground) GiveTerrain(*ground);
    int vortices = 0, gusts = 0, skipped = 0;
    for (uint32_t seed = 1; seed <= 40000; ++seed) {
      // Emptied for each seed, so index 0 can hold only what this update spawned.
      Field()->Clear();
      crt::srand(seed);
      ASSERT_TRUE(wind->Update(scene.get()));
      Prediction expected = predict(seed, ground);
      CWindAffector* made = Field()->GetAffector(0);
      ASSERT_EQ(made != nullptr, expected.vortex || expected.gust) << seed;
      EXPECT_EQ(Field()->GetAffector(1), nullptr);
      skipped += expected.gatePassed && !made;
      if (!made) continue;
      SCOPED_TRACE(seed);
      Vec3 at = made->GetPosition();
      float base = ground.value_or(kEye.y);
      EXPECT_LE(std::fabs(at.y - base), 100.0f);
      Vec3 flat(at.x - kEye.x, 0, at.z - kEye.z);
      if (expected.vortex) {
        ++vortices;
        expectSameAffector(*made, *expected.vortex);
        EXPECT_LE(flat.Length(), 1600.5f);
        EXPECT_GE(Vec3Dot(flat, kForward), -1e-3f);
      } else {
        ++gusts;
        expectSameAffector(*made, *expected.gust);
        // Only the height is replaced after the step of 2500, so the flat distance keeps it.
        EXPECT_NEAR(flat.Length(), 2500.0f, 0.5f);
      }
    }
    // The sample holds both kinds and vortices whose six directions all pointed behind.
    EXPECT_GT(vortices, 20);
    // At one seed in 200, 40000 seeds give about 200 passes, half for each kind, so 20 leaves wide
    // room. About one vortex in 64 is skipped.
    EXPECT_GT(gusts, 20);
    EXPECT_GT(skipped, 0);
  }
}

TEST_F(Wind, SwitchedOffItSpawnsNothingAndDrawsZero) {
  EXPECT_EQ(wind->Render(scene->GetDevice(), scene.get()), 1);
  size_t before = Log().size();
  Word("twu");
  EXPECT_FALSE(wind->IsOn());
  EXPECT_EQ(wind->Render(scene->GetDevice(), scene.get()), 0);
  // With the wind on, about ten of these seeds would pass the gate.
  for (uint32_t seed = 1; seed <= 2000; ++seed) {
    crt::srand(seed);
    wind->Update(scene.get());
  }
  EXPECT_EQ(Field()->GetAffector(0), nullptr);
  Word("twu");
  Word("help");
  // The word must match whole: this one neither switches the wind nor logs, so four words leave
  // three lines.
  Word("twu-not");
  EXPECT_TRUE(wind->IsOn());
  std::vector<std::string> log = Log();
  EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(before), log.end()),
            (std::vector<std::string>{"Wind OFF", "Wind ON", "twu - togle wind"}));
}

// A direction compared with itself is dead ahead, even where rounding takes the cosine past 1.
TEST(DirectionAhead, ACosinePastOneIsStillAhead) {
  int pastOne = 0;
  for (int a = 1; a < 400 && pastOne < 5; ++a) {
    Vec3 d = Vec3(static_cast<float>(a), 0, 977.0f).Normalized();
    if (Vec3Dot(d, d) <= 1.0f) continue;
    ++pastOne;
    EXPECT_TRUE(IsAhead(d, d)) << a;
  }
  // Fails if no vector rounded past 1, as the loop would then have checked nothing.
  EXPECT_GT(pastOne, 0);
  EXPECT_TRUE(IsAhead(Vec3(1, 0, 0), Vec3(0, 0, 1)));  // square to the view counts as ahead
  EXPECT_FALSE(IsAhead(Vec3(-0.01f, 0, -1).Normalized(), Vec3(0, 0, 1)));
}

}  // namespace
