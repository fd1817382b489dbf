/*
 * Checks the geometry that a particle source queues for drawing, and then the pixels that come out
 * of it. The geometry tests need no device: they build a source with a known camera, move it by
 * fixed time steps, let Render fill the scene's queue of sorted triangles and read the vertices
 * back from there. Sprites, trails and charges are all queued as quads of two triangles, so the
 * triangle index tells which quad is being read. The last test draws whole frames on a device and
 * samples them at projected world points.
 */
#include <cmath>
#include <functional>
#include <vector>

#include "../platform/D3D8Fixture.h"
#include "ParticleTestUtil.h"
#include "ScreenPoint.h"
#include "core/CFrustum.h"
#include "platform/crt/Rand.h"
#include "render/CTexture.h"

namespace {

using Particle = CParticleSource::Particle;

// One particle of the straight definition, from the origin.
ParticleDefinition single() {
  // The expected numbers below rest on a particle 10 wide and 20 high that flies along +y at 40
  // units a second and dies after 200.
  ParticleDefinition d = Straight();
  d.initialBurst = 1;
  return d;
}

class ParticleRenderTest : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    // Looking along +z from behind the origin: right is +x, up is +y.
    scene->LookAt(Vec3(0, 0, -100), Vec3(0, 0, 0), 0);
  }

  // The order matters: InitialUpdate releases the burst but also replaces the sprite, so the
  // fixture's sprite is set last. Tests that loop over cases give each source a name of its own.
  CParticleSource* Shown(const ParticleDefinition& d, const std::string& name = "shown") {
    CParticleSource* source = Source(d, name);
    // The initial update looks the definition's sprite up again, and there is none on disk.
    source->InitialUpdate(scene.get(), level);
    source->LoadSprite(scene.get(), &sprite);
    return source;
  }
  // Renders the source into an empty queue; the triangles it reported.
  int32_t Queue(CParticleSource* source) {
    // Emptying the queue first makes triangle 0 the source's first one and lets the count be
    // compared with the number Render returns.
    scene->ClearSortedTriangles();
    int32_t triangles = source->Render(nullptr, scene.get());
    EXPECT_EQ(uint32_t(triangles), scene->GetSortedTriangles().GetCount());
    return triangles;
  }
  // Reads from the queue as the last Queue call left it; fetch the pointer again after the next
  // call, which clears the queue.
  const TransparentVertex* Vertices(uint32_t triangle) { return scene->GetSortedTriangles().GetVertices(triangle); }
  const SortedTriangle& Triangle(uint32_t triangle) { return scene->GetSortedTriangles().GetTriangle(triangle); }

  // Sources receive its address, so it belongs to the fixture and outlives the call to Shown.
  CTexture sprite{".\\Textures\\", "none", 1};
};

void ExpectNear(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

TEST_F(ParticleRenderTest, TrianglesPerParticle) {
  struct Case {
    const char* name;
    std::function<void(CParticleSource*)> setup;
    int32_t triangles;
  };
  // A trail of n points adds n - 1 quads, so 4 points give 2 + 3 * 2 = 8 triangles. The count is
  // held to at most 16 points, hence 99 gives 15 quads or 30 triangles, and one point or fewer
  // gives none. A charge is 15 quads and replaces both the sprite and the trail.
  const Case cases[] = {
      {"sprite", [](CParticleSource*) {}, 2},
      {"trail of 4", [&](CParticleSource* s) { s->SetTraceParams(scene.get(), true, "", 4, 3); }, 2 + 6},
      {"trail of 1", [&](CParticleSource* s) { s->SetTraceParams(scene.get(), true, "", 1, 3); }, 2},
      {"trail of 99", [&](CParticleSource* s) { s->SetTraceParams(scene.get(), true, "", 99, 3); }, 2 + 30},
      {"trail of -3", [&](CParticleSource* s) { s->SetTraceParams(scene.get(), true, "", -3, 3); }, 2},
      {"trail off", [&](CParticleSource* s) { s->SetTraceParams(scene.get(), false, "", 4, 3); }, 2},
      {"charge", [](CParticleSource* s) { s->SetChargeParams(true, 10, 20); }, 30},
      {"charge and trail", [&](CParticleSource* s) {
         s->SetChargeParams(true, 10, 20);
         s->SetTraceParams(scene.get(), true, "", 4, 3);
       }, 30},
  };
  ParticleDefinition d = single();
  d.initialBurst = 3;
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CParticleSource* source = Shown(d, "case" + std::to_string(index++));
    c.setup(source);
    // One step is enough for the full number of trail quads, because a new particle has all its
    // trail points set to its starting position.
    source->UpdateParticles(scene.get(), 0.1f);
    // The burst is 3 particles, and the counts in the table are for one.
    EXPECT_EQ(Queue(source), 3 * c.triangles);
  }
}

TEST_F(ParticleRenderTest, HiddenSources) {
  CParticleSource* source = Shown(single());
  // The command text travels as a mutable pointer, hence the cast. The camera is at height 0,
  // which counts as above the water.
  source->OnCommand(scene.get(), kCommandText, const_cast<char*>("uwmode 1"));
  EXPECT_EQ(Queue(source), 0) << "underwater, camera above the water";
  source->SetUnderwater(false);
  source->SetReflected(false);
  scene->SetMirroredPass(true);
  EXPECT_EQ(Queue(source), 0) << "mirrored pass";
  // Switched off before the next pass is switched on, so that each pass is shown to hide the
  // source by itself.
  scene->SetMirroredPass(false);
  scene->SetRefractionPass(true);
  EXPECT_EQ(Queue(source), 0) << "refraction pass";
  // The refraction pass is still on, so the two triangles now come from the reflected setting
  // alone.
  source->SetReflected(true);
  EXPECT_EQ(Queue(source), 2);
  scene->SetRefractionPass(false);
}

TEST_F(ParticleRenderTest, SpriteFacesTheCameraThroughThePlacement) {
  CParticleSource* source = Shown(single());
  source->SetColour(0x80112233);
  ASSERT_EQ(Queue(source), 2);
  const TransparentVertex* first = Vertices(0);
  const TransparentVertex* second = Vertices(1);
  // A, B, C then D, A, C.
  ExpectNear(first[0].position, Vec3(-5, -10, 0));
  ExpectNear(first[1].position, Vec3(5, -10, 0));
  ExpectNear(first[2].position, Vec3(5, 10, 0));
  ExpectNear(second[0].position, Vec3(-5, 10, 0));
  // Texture u runs from 0 at the left to 1 at the right, and v from 0 at the bottom to 1 at the
  // top.
  EXPECT_EQ(first[1].u0, 1.0f);
  EXPECT_EQ(first[1].v0, 0.0f);
  EXPECT_EQ(second[0].v0, 1.0f);
  EXPECT_EQ(first[0].normal, Vec3(0, 1, 0));
  EXPECT_EQ(Triangle(0).colour, 0x80112233u);
  EXPECT_EQ(Triangle(0).kind, 2) << "alpha blending";

  // Scaled, then turned a quarter about y, then moved.
  Matrix4 quarterTurn;
  quarterTurn.RotationY(3.14159265f / 2);
  source->SetPlacement(Vec3(100, 0, 0), Vec3(2, 2, 2), quarterTurn);
  Queue(source);
  // Corner A at (-5, -10, 0) is scaled to (-10, -20, 0), turned to (0, -20, 10) and moved to (100,
  // -20, 10). Another order of the three steps would end elsewhere.
  ExpectNear(Vertices(0)[0].position, Vec3(100, -20, 10));

  // Seen from +x the quad turns to span z.
  source->SetPlacementMatrix(Matrix4());
  // Looking along -x makes +z the right-hand side, so the width of 10 now runs from z = -5 to z =
  // 5.
  scene->LookAt(Vec3(100, 0, 0), Vec3(0, 0, 0), 0);
  Queue(source);
  ExpectNear(Vertices(0)[0].position, Vec3(0, -10, -5));
  ExpectNear(Vertices(0)[1].position, Vec3(0, -10, 5));
}

TEST_F(ParticleRenderTest, FlatAdditiveQuadsLieInTheGround) {
  ParticleDefinition d = single();
  d.flags = ParticleDefinition::kFlat;
  d.blend = 0;
  // Were the random angle applied to flat quads, the exact corners below would not come out; they
  // show that a flat quad is not turned.
  d.rotationRange = 360;
  CParticleSource* source = Shown(d);
  ASSERT_EQ(Queue(source), 2);
  // The width still runs along x, but the height of 20 runs along z instead of y.
  ExpectNear(Vertices(0)[0].position, Vec3(-5, 0, -10));
  ExpectNear(Vertices(0)[2].position, Vec3(5, 0, 10));
  EXPECT_EQ(Triangle(0).kind, 6) << "adding onto the destination";
}

TEST_F(ParticleRenderTest, FadeWithTravelledDistance) {
  struct Case {
    int8_t fade;
    uint32_t alpha;
    float halfWidth;
  };
  // With half the distance left, alpha is 255 * 0.5 = 127.5, cut to 127, and the half width is 5 *
  // 0.5 = 2.5. Value 1 fades alpha, 2 fades size and 3 both; values outside that range, such as 4
  // and -1, fade nothing.
  const Case cases[] = {{0, 255, 5}, {1, 127, 5}, {2, 255, 2.5f}, {3, 127, 2.5f}, {4, 255, 5}, {-1, 255, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fade " << int(c.fade));
    ParticleDefinition d = single();
    d.fade = c.fade;
    CParticleSource* source = Shown(d, "fade" + std::to_string(c.fade));
    source->SetColour(0xFFFFFFFF);
    source->UpdateParticles(scene.get(), 2.5f);  // 100 of 200 units
    ASSERT_EQ(Queue(source), 2);
    EXPECT_EQ(Triangle(0).colour >> 24, c.alpha);
    // Corner B minus corner A is the full width, hence twice the half width.
    EXPECT_NEAR(Vertices(0)[1].position.x - Vertices(0)[0].position.x, 2 * c.halfWidth, 1e-3f);
  }
}

TEST_F(ParticleRenderTest, NoTravelDistanceMeansNoFade) {
  ParticleDefinition d = single();
  // The particle has not moved, so its share of the way would be 0 / 0. The result would be NaN
  // and spoil both the alpha and the corners.
  d.maxDistance = 0;
  d.fade = ParticleDefinition::kFadeAlphaAndSize;
  CParticleSource* source = Shown(d);
  source->SetColour(0xFFFFFFFF);
  ASSERT_EQ(Queue(source), 2);
  EXPECT_EQ(Triangle(0).colour, 0xFFFFFFFFu);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(std::isnan(Vertices(0)[i].position.x));
}

TEST_F(ParticleRenderTest, TrailRibbonRunsThroughTheTrailPoints) {
  CParticleSource* source = Shown(single());
  source->SetTraceParams(scene.get(), true, "", 3, 4);
  for (int i = 0; i < 2; ++i) source->UpdateParticles(scene.get(), 0.1f);  // trail points at 0, 4, 8
  // The sprite takes triangles 0 and 1; two segments between three points follow as triangles 2 to
  // 5.
  ASSERT_EQ(Queue(source), 2 + 4);
  // The newest segment first, from point 2 to point 1, two units either side across the view.
  const TransparentVertex* segment = Vertices(2);
  ExpectNear(segment[0].position, Vec3(-2, 8, 0));
  ExpectNear(segment[1].position, Vec3(2, 8, 0));
  ExpectNear(segment[2].position, Vec3(2, 4, 0));
  // The texture advances by 1 / 3 per segment for three points, counted from the newest, so the
  // far end of the ribbon is at 2 / 3 and not at 1.
  EXPECT_NEAR(segment[2].v0, 1.0f / 3, 1e-6f);
  const TransparentVertex* oldest = Vertices(4);
  ExpectNear(oldest[0].position, Vec3(-2, 4, 0));
  ExpectNear(Vertices(5)[2].position, Vec3(2, 0, 0));
  EXPECT_NEAR(Vertices(5)[2].v0, 2.0f / 3, 1e-6f);
}

TEST_F(ParticleRenderTest, ChargeRunsFromTheSourceToTheParticle) {
  CParticleSource* source = Shown(single());
  source->SetChargeParams(true, 6, 20);
  source->UpdateParticles(scene.get(), 2.5f);  // the particle at (0, 100, 0)
  ASSERT_EQ(Queue(source), 30);
  ExpectNear(Vertices(0)[0].position, Vec3(-3, 0, 0));
  // The last quad starts at point 14 of 16 and ends at the particle itself, so it covers twice the
  // length of the others.
  ExpectNear(Vertices(28)[2].position, Vec3(3, 100, 0));
  // The inner points stray by the amplitude from the straight line.
  for (uint32_t k = 1; k < 15; ++k) {
    // Corner A lies half the width of 6 to the left, so adding 3 gives the middle of the ribbon.
    Vec3 inner = Vertices(2 * k)[0].position + Vec3(3, 0, 0);
    // Point k sits at k / 16 of the way, so point 4 belongs at height 25 before it strays.
    Vec3 stray = inner - Vec3(0, 100.0f * float(k) / 16.0f, 0);
    EXPECT_NEAR(stray.Length(), 20.0f, 1e-3f);
  }
}

// A stream of red particles along +x starting after a delay, fading with distance, with trails.
class ParticlePixelTest : public ParticleRenderTest {
 protected:
  void SetUp() override {
    ParticleRenderTest::SetUp();
    MakeDevice(kWidth, kHeight);
    scene->SetFOVAndClipPlanes(60.0f, 5.0f, 20000.0f);
    // The camera is centred on x = 200, the middle of the 400 units that the stream covers.
    scene->LookAt(Vec3(200, 0, -300), Vec3(200, 0, 0), 0);
    scene->SetBGColor(true, 0xFF000000);
  }

  POINT Screen(const Vec3& p) { return ScreenPoint(*scene, p, kWidth, kHeight); }
  int Red(const std::vector<D3DCOLOR>& frame, const Vec3& p) {
    POINT s = Screen(p);
    // Frames are stored row by row with red in bits 16 to 23. There is no bounds check, so the
    // point has to project inside the frame.
    return int((frame[s.y * kWidth + s.x] >> 16) & 0xFF);
  }
  int Green(const std::vector<D3DCOLOR>& frame, const Vec3& p) {
    POINT s = Screen(p);
    return int((frame[s.y * kWidth + s.x] >> 8) & 0xFF);
  }

  static constexpr UINT kWidth = 640, kHeight = 480;
};

TEST_F(ParticlePixelTest, StreamFadesAlongItsWayAndTrailsFillTheGaps) {
  ParticleDefinition d;
  d.spread = 0;
  d.direction[0] = 1;
  d.direction[1] = 0;
  d.speedMin = d.speedMax = 200;
  d.widthMin = d.widthMax = d.heightMin = d.heightMax = 16;
  d.rotationRange = 0;
  // Fading only the alpha keeps every sprite 16 wide, so the fixed sampling offsets below stay
  // within it all the way.
  d.fade = ParticleDefinition::kFadeAlpha;
  d.maxDistance = 400;
  // At 200 units a second this puts particles 40 apart, leaving gaps of 24 between sprites for the
  // trails to fill.
  d.particlesPerSecond = 5;
  d.red = 255;
  WriteSprite("Textures/Sprite/fire.tga", true);
  CParticleSource* source = Source(d, "stream");
  source->SetTraceParams(scene.get(), true, "", 8, 6);
  source->SetDelay(0.5f);
  crt::srand(3);

  float dt = scene->GetDT();
  // Stops short of the delay of 0.5, so the first frame must still be black.
  for (float t = 0; t < 0.45f; t += dt) source->Update(scene.get());
  scene->RenderFrame();
  std::vector<D3DCOLOR> before = ShownFrame();
  EXPECT_EQ(Red(before, Vec3(0, 0, 0)), 0) << "nothing before the delay";

  // Brings the total to about 2.95 seconds. Without the delay that is more than the 2 seconds a
  // particle lives, so the stream has reached its full length.
  for (float t = 0; t < 2.5f; t += dt) source->Update(scene.get());
  ASSERT_FALSE(source->GetParticles().empty());
  scene->RenderFrame();
  std::vector<D3DCOLOR> frame = ShownFrame();

  // Sampled above each particle's centre, clear of the trails: dimmer the further it went. The
  // sprite's left half is clear.
  int previous = -1;
  for (const Particle& p : source->GetParticles()) {
    Vec3 sprite = p.position + Vec3(4, 5, 0);
    int red = Red(frame, sprite);
    // A particle that has gone 100 of 400 units should show about 191; the tolerance allows for
    // filtering and rounding.
    EXPECT_NEAR(red, int(255 * (1 - p.travelled / 400)), 12) << "at " << p.travelled;
    EXPECT_GT(red, previous) << "particles are listed oldest first";
    EXPECT_EQ(Green(frame, sprite), 0);
    EXPECT_EQ(Red(frame, p.position + Vec3(-4, 5, 0)), 0);
    previous = red;
  }
  // Particles die at 400, so nothing may be drawn beyond.
  EXPECT_EQ(Red(frame, Vec3(420, 0, 0)), 0);
  EXPECT_EQ(Red(frame, Vec3(200, 30, 0)), 0) << "above the stream";
  // Halfway to the particle behind, the trail of the one ahead.
  const Particle* ahead = &source->GetParticles().front();
  for (const Particle& p : source->GetParticles())
    if (std::abs(p.travelled - 150) < std::abs(ahead->travelled - 150)) ahead = &p;
  EXPECT_GT(Red(frame, ahead->position - Vec3(20, 0, 0)), 60);
  // The ribbon reaches 3 units to either side of the path, so 6 below it is background.
  EXPECT_EQ(Red(frame, ahead->position - Vec3(20, 6, 0)), 0) << "the ribbon is 6 wide";
}

}  // namespace
