// Constrained particles: the solver's steps, collisions with the scenery, bones, vertices bound
// to them and drawn where the bones carry them, and a hanging cloth.
#include <gtest/gtest.h>

#include <cmath>

#include "../render/ModelDrawFixture.h"
#include "EffectsFixture.h"
#include "core/CConstraintParticles.h"
#include "render/AlfWriter.h"

namespace {

constexpr float kDT = 0.05f;

// Two particles on the x axis, `apart` units apart, at rest and without gravity.
CConstraintParticles Pair(float apart, float weightA, float weightB) {
  CConstraintParticles particles;
  particles.Enable(true);
  particles.SetGravity(Vec3());
  particles.AddParticle("a", Vec3(0, 0, 0), weightA, 1);
  particles.AddParticle("B", Vec3(apart, 0, 0), weightB, 1);
  return particles;
}

float X(const CConstraintParticles& particles, const char* name) {
  Vec3 at;
  EXPECT_TRUE(particles.GetPos(name, at));
  return at.x;
}

TEST(ConstraintParticles, ConstraintsCorrectAsTheirKindAndWeightsSay) {
  struct Case {
    const char* what;
    bool soft;
    float apart, weightA, weightB;
    float a, b;  // after one step of three passes
  } cases[] = {
      {"soft, long enough: untouched", true, 150, 1, 1, 0, 150},
      // Each pass closes 30 % of the shortfall, shared: 50, 65, 75.5, 82.85.
      {"soft, too short", true, 50, 1, 1, -16.425f, 66.425f},
      {"hard, too long", false, 150, 1, 1, 25, 125},
      {"hard, the first alone moves", false, 150, 1, 0, 50, 150},
      {"hard, too short", false, 40, 1, 1, -30, 70},
      {"hard, both pinned", false, 150, 0, 0, 0, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CConstraintParticles particles = Pair(c.apart, c.weightA, c.weightB);
    if (c.soft)
      particles.AddSoftConstraint("s", "A", "b", 100);
    else
      particles.AddConstraint("h", "A", "b", 100);
    particles.Iterate(nullptr, kDT);
    EXPECT_NEAR(X(particles, "a"), c.a, 1e-3f);
    EXPECT_NEAR(X(particles, "b"), c.b, 1e-3f);
  }
  // Constraints need both of their particles.
  CConstraintParticles particles = Pair(150, 1, 1);
  particles.AddConstraint("h", "a", "c", 100);
  particles.AddSoftConstraint("s", "nobody", "b", 100);
  EXPECT_TRUE(particles.GetConstraints().empty());
  EXPECT_TRUE(particles.GetSoftConstraints().empty());
}

TEST(ConstraintParticles, TheStepDividesByTheWeightAndAPinnedParticleStaysUntilMoved) {
  CConstraintParticles particles;
  particles.Enable(true);
  particles.AddParticle("heavy", Vec3(0, 100, 0), 2, 1);
  particles.AddParticle("light", Vec3(10, 100, 0), 0.5f, 1);
  particles.AddParticle("pin", Vec3(20, 100, 0), 0, 1);
  particles.AddConstraint("h", "pin", "light", 3);
  particles.Iterate(nullptr, kDT);
  Vec3 heavy, pin;
  particles.GetPos("heavy", heavy);
  particles.GetPos("pin", pin);
  EXPECT_NEAR(heavy.y, 100 - 50 * kDT * kDT / 2, 1e-4f);
  EXPECT_NEAR(particles.GetDist("pin", "light"), 3.0f, 1e-3f);
  EXPECT_EQ(pin, Vec3(20, 100, 0));
  // Falling freely, the light one's first step is four times the heavy one's.
  CConstraintParticles free;
  free.Enable(true);
  free.AddParticle("heavy", Vec3(), 2, 1);
  free.AddParticle("light", Vec3(), 0.5f, 1);
  free.Iterate(nullptr, kDT);
  Vec3 h, l;
  free.GetPos("heavy", h);
  free.GetPos("light", l);
  EXPECT_NEAR(l.y / h.y, 4.0f, 1e-4f);

  particles.Move("PIN", Vec3(5, 6, 7));
  particles.Iterate(nullptr, kDT);
  particles.GetPos("pin", pin);
  EXPECT_EQ(pin, Vec3(5, 6, 7));
}

TEST(ConstraintParticles, ASetAccelerationHalvesEveryStep) {
  CConstraintParticles particles = Pair(0, 1, 1);
  particles.Accelerate("a", Vec3(800, 0, 0));
  float last = 0, speed = 0;
  // Velocities add 400, 200, 100 times dt^2.
  for (float expected : {400.0f, 600.0f, 700.0f}) {
    particles.Iterate(nullptr, kDT);
    float x = X(particles, "a");
    speed = x - last;
    last = x;
    EXPECT_NEAR(speed, expected * kDT * kDT, 1e-4f);
  }
}

TEST(ConstraintParticles, EnablingStartsEmptyAndDisablingKeepsEverything) {
  CConstraintParticles particles;
  particles.AddParticle("a", Vec3(), 1, 1);
  particles.Iterate(nullptr, kDT);  // disabled: no step
  Vec3 at(9, 9, 9);
  particles.GetPos("a", at);
  EXPECT_EQ(at, Vec3());
  particles.Enable(true);
  EXPECT_TRUE(particles.GetParticles().empty());
  particles.AddParticle("a", Vec3(), 1, 1);
  particles.AddCollisionObject(42);
  particles.Enable(true);
  EXPECT_EQ(particles.GetParticles().size(), 1u);
  particles.Enable(false);
  EXPECT_EQ(particles.GetParticles().size(), 1u);
  EXPECT_EQ(particles.GetCollisionObjects().size(), 1u);
  particles.Enable(true);
  EXPECT_TRUE(particles.GetParticles().empty());
  EXPECT_TRUE(particles.GetCollisionObjects().empty());
  Vec3 untouched(1, 2, 3);
  EXPECT_FALSE(particles.GetPos("a", untouched));
  EXPECT_EQ(untouched, Vec3(1, 2, 3));
  EXPECT_EQ(particles.GetDist("a", "b"), 0.0f);
}

using ConstraintParticlesOnGround = EffectsScene;

// A particle sliding into the ground under a pinned one: the contact keeps its vertical
// movement and, by its friction, its horizontal movement since the last step.
TEST_F(ConstraintParticlesOnGround, FrictionDecidesHowMuchHorizontalMovementAContactKeeps) {
  GroundPlane* ground = AddGround(0);
  for (float friction : {0.0f, 1.0f}) {
    SCOPED_TRACE(friction);
    CConstraintParticles particles;
    particles.Enable(true);
    particles.SetGravity(Vec3());
    particles.AddParticle("pin", Vec3(2, 103, 0), 0, 1);
    particles.AddParticle("p", Vec3(-2, 3, 0), 1, 5);
    particles.Move("p", Vec3(0, 3, 0));
    particles.Accelerate("p", Vec3(2 / (kDT * kDT) * 2, 0, 0));  // halved to a step of 2 in x
    particles.SetFriction("p", friction);
    particles.AddConstraint("rope", "pin", "p", 100);
    particles.Iterate(scene.get(), kDT);
    Vec3 p;
    particles.GetPos("p", p);
    EXPECT_NEAR(p.y, 5.0f, 1e-3f);
    if (friction == 0.0f)
      EXPECT_EQ(p.x, 0.0f);
    else
      EXPECT_GT(p.x, 1.5f);
  }
  EXPECT_GT(ground->sphereQueries, 0);
}

TEST_F(ConstraintParticlesOnGround, AClothPinnedAtTwoCornersHangsFiniteAndBounded) {
  AddGround(-1000);
  CConstraintParticles cloth;
  cloth.Enable(true);
  const int n = 10;
  const float spacing = 10;
  auto name = [](int i, int j) { return std::to_string(i) + "," + std::to_string(j); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      cloth.AddParticle(name(i, j), Vec3(i * spacing, 0, j * spacing), (j == 0 && (i == 0 || i == n - 1)) ? 0 : 1, 2);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      if (i + 1 < n) cloth.AddConstraint("h", name(i, j), name(i + 1, j), spacing);
      if (j + 1 < n) cloth.AddConstraint("v", name(i, j), name(i, j + 1), spacing);
      if (i + 1 < n && j + 1 < n) cloth.AddSoftConstraint("d", name(i, j), name(i + 1, j + 1), spacing * 1.41f);
    }
  float early = 0, late = 0;
  for (int step = 0; step < 1200; ++step) {
    cloth.Iterate(scene.get(), kDT);
    float motion = 0;
    for (const auto& p : cloth.GetParticles()) motion += (p.position - p.previous).Length();
    if (step < 100) early += motion;
    if (step >= 1100) late += motion;
  }
  Vec3 pins[2];
  ASSERT_TRUE(cloth.GetPos(name(0, 0), pins[0]));
  ASSERT_TRUE(cloth.GetPos(name(n - 1, 0), pins[1]));
  EXPECT_EQ(pins[0], Vec3(0, 0, 0));
  float lowest = 0;
  for (const auto& p : cloth.GetParticles()) {
    ASSERT_TRUE(IsFinite(p.position)) << p.name;
    float reach = std::min((p.position - pins[0]).Length(), (p.position - pins[1]).Length());
    EXPECT_LE(reach, 2 * n * spacing) << p.name;
    EXPECT_LE(p.position.y, 1.0f) << p.name;
    lowest = std::min(lowest, p.position.y);
  }
  EXPECT_LT(lowest, -50.0f);  // it hangs
  EXPECT_LT(late, early);     // and has come toward rest
}

// --- Bones and the vertices bound to them.

// Rows of the frame of p0..p3 and the origin, worked out apart from the solver.
Matrix4 expectedFrame(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& origin) {
  auto cross = [](const Vec3& a, const Vec3& b) { return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); };
  auto unit = [](const Vec3& v) { return v * (1.0f / v.Length()); };
  Vec3 y = unit(p1 - p0), w = unit(p3 - p2);
  Vec3 x = unit(cross(y, w)), z = unit(cross(x, y));
  Matrix4 m;
  const Vec3 rows[4] = {x, y, z, origin};
  for (int r = 0; r < 4; ++r) m.m[r][0] = rows[r].x, m.m[r][1] = rows[r].y, m.m[r][2] = rows[r].z;
  return m;
}

// A 40 x 40 square on the bone "flag" of the animation "wave", whose frame 1 lifts it by 20,
// beside a pole on the bone "pole".
class BoundFlag : public ModelDraw {
 protected:
  void SetUp() override {
    ModelDraw::SetUp();
    PMModel shape = Square(20);
    AddSquare(shape, -30, -20, -26, 20, 0);
    model = Template("models\\flag", shape);
    model->SetUseStaticBuffers(false);
    AlfAnimation wave = MakeAlfAnimation("wave");
    AddAlfTrack(wave, "pole", {AlfMatrixFromEngine(Matrix4()), AlfMatrixFromEngine(Matrix4())});
    AddAlfTrack(wave, "flag", {AlfMatrixFromEngine(Matrix4()), AlfMatrixFromEngine(Matrix4().Translation(0, 20, 0))});
    for (uint32_t i = 0; i < model->GetNumVertices(); ++i) AddAlfSkin(wave, model->GetVertices()[i], i < 4 ? 1 : 0);
    WriteBytes("animations/flag/wave.alf", EncodeAlfFile(wave));
    flag = Object(model, Vec3(5, -10, 0));
    flag->SetAnimation(model->FindAnimation("wave"));
    ASSERT_GE(flag->GetAnimation(), 0);
    particles = &flag->GetConstraintParticles();
    particles->Enable(true);
    const Vec3 at[5] = {Vec3(0, 0, 0), Vec3(0, 10, 0), Vec3(0, 0, 0), Vec3(0, 0, 10), Vec3(0, 0, 0)};
    const char* names[5] = {"p0", "p1", "p2", "p3", "o"};
    for (int i = 0; i < 5; ++i) particles->AddParticle(names[i], at[i], 0, 1);
    particles->AddBone("Cloth", "o", "p0", "p1", "p2", "p3");
  }
  std::vector<Vec4> Deformed(uint32_t count) {
    std::vector<Vec4> vertices(count, Vec4(-7, -7, -7, 1));
    particles->DeformVertices(vertices.data(), count, flag);
    return vertices;
  }

  CPMTemplate* model = nullptr;
  CTemplateObject* flag = nullptr;
  CConstraintParticles* particles = nullptr;
};

TEST_F(BoundFlag, ABonesFrameComesFromItsParticlesAndIsTheIdentityWithoutThem) {
  particles->AddBone("Lost", "o", "p0", "p1", "p2", "nobody");
  const Vec3 p0(1, 2, 3), p1(2, 5, 3.5f), p2(-1, 0, 1), p3(0.5f, -0.5f, 4), origin(7, 8, 9);
  particles->Move("p0", p0), particles->Move("p1", p1), particles->Move("p2", p2), particles->Move("p3", p3);
  particles->Move("o", origin);
  Deformed(4);
  Matrix4 expected = expectedFrame(p0, p1, p2, p3, origin);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(particles->GetBones()[0].matrix.m[r][c], expected.m[r][c], 1e-5f) << r << c;
      EXPECT_EQ(particles->GetBones()[1].matrix.m[r][c], r == c ? 1.0f : 0.0f);
    }
  EXPECT_EQ(particles->FindBone("cloth"), 0);
}

TEST_F(BoundFlag, VerticesBoundAtAFrameComeBackThereWhileTheParticlesStay) {
  flag->SetFrame(-1);  // the last of the two frames
  particles->AssignVertices("cloth", "FLAG", flag);
  ASSERT_EQ(particles->GetBindings().size(), 4u);  // the skins of track "flag" only
  std::vector<Vec4> vertices = Deformed(4);
  for (uint32_t i = 0; i < 4; ++i) {
    Vec3 rest = model->GetVertices()[i];
    EXPECT_NEAR(vertices[i].x, rest.x, 1e-4f) << i;
    EXPECT_NEAR(vertices[i].y, rest.y + 20, 1e-4f) << i;
    EXPECT_NEAR(vertices[i].z, rest.z, 1e-4f) << i;
    EXPECT_EQ(vertices[i].w, 1.0f);
  }
  // Vertices past the count given are left alone: no write beyond the caller's buffer.
  std::vector<Vec4> buffer(4, Vec4(-7, -7, -7, 1));
  particles->DeformVertices(buffer.data(), 2, flag);
  EXPECT_NEAR(buffer[1].y, model->GetVertices()[1].y + 20, 1e-4f);
  EXPECT_EQ(buffer[2].x, -7.0f);
  EXPECT_EQ(buffer[3].x, -7.0f);
  particles->DeformVertices(nullptr, 0, flag);
}

TEST_F(BoundFlag, NothingIsBoundWithoutBoneTrackOrAnimationOrThroughAFramelessBone) {
  struct Case {
    const char* what;
    const char* bone;
    const char* track;
    int32_t animation;
  } cases[] = {
      {"no such bone", "sail", "flag", 0},
      {"no such track", "cloth", "sail", 0},
      {"no such animation", "cloth", "flag", 7},
      {"a negative animation", "cloth", "flag", -1},
  };
  for (const Case& c : cases) {
    flag->SetAnimation(c.animation);
    particles->AssignVertices(c.bone, c.track, flag);
    EXPECT_TRUE(particles->GetBindings().empty()) << c.what;
  }
  flag->SetAnimation(model->FindAnimation("wave"));
  flag->SetFrame(1e30f);
  particles->Move("p1", Vec3(0, 0, 0));  // y has no length
  particles->AssignVertices("cloth", "flag", flag);
  EXPECT_TRUE(particles->GetBindings().empty());
  EXPECT_EQ(Count("Bone [cloth] has no frame: its particles coincide or line up"), 1);
  particles->Move("p1", Vec3(0, 0, 5));  // along the second axis
  particles->AssignVertices("cloth", "flag", flag);
  EXPECT_TRUE(particles->GetBindings().empty());

  // Bound while sound, a bone that collapses later still gives finite vertices.
  particles->Move("p1", Vec3(0, 10, 0));
  particles->AssignVertices("cloth", "flag", flag);
  ASSERT_EQ(particles->GetBindings().size(), 4u);
  particles->Move("p3", Vec3(0, 0, 0));
  for (const Vec4& v : Deformed(4)) EXPECT_TRUE(IsFinite(Vec3(v.x, v.y, v.z)));
}

// Drawn through its model, the flag follows the bone's particles.
TEST_F(BoundFlag, TheDrawnFlagFollowsItsBone) {
  particles->AssignVertices("cloth", "flag", flag);
  Clear();
  flag->Render(device, scene.get());
  std::vector<D3DCOLOR> pixels = BackBuffer();
  EXPECT_TRUE(Drawn(AtWorld(pixels, 5, -10)));
  EXPECT_FALSE(Drawn(AtWorld(pixels, 5 + 35, -10)));
  for (const char* name : {"p0", "p1", "p2", "p3", "o"}) {
    Vec3 at;
    particles->GetPos(name, at);
    particles->Move(name, at + Vec3(35, 0, 0));
  }
  Clear();
  flag->Render(device, scene.get());
  pixels = BackBuffer();
  EXPECT_FALSE(Drawn(AtWorld(pixels, 5, -10)));
  EXPECT_TRUE(Drawn(AtWorld(pixels, 5 + 35, -10)));
}

}  // namespace
