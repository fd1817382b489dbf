// The tornado: its console word, its funnel's place and brightness from the scripts, its
// particles and the vortex it leaves in the wind field only while it lives.
#include <cmath>

#include "BoardTestUtil.h"
#include "core/CConsole.h"
#include "core/CWindField.h"
#include "core/ConsoleCommand.h"
#include "frontend/board/CTornado.h"
#include "../core/BackBufferPixels.h"

namespace {

class TornadoTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    tornado = new CTornado();
    tornado->InitialUpdate(scene.get(), scene->GetLevel());
    scene->AddObjectToLevel(tornado, scene->GetLevel(), true);
    scene->GetLevel()->ProcessPendingObjects(scene.get());
  }
  int32_t Render() {
    scene->ClearSortedTriangles();
    return tornado->Render(nullptr, scene.get());
  }
  void Word(const char* word) {
    ConsoleCommand command{{word}, false};
    tornado->OnCommand(scene.get(), kCommandConsole, &command);
  }
  // The newest finished line: the first entry is the line still being written.
  std::string LastLog() { return scene->GetConsole()->GetLines().at(1); }

  CTornado* tornado = nullptr;
};

TEST_F(TornadoTest, TheConsoleWordSwitchesTheFunnel) {
  Word("ts");
  EXPECT_EQ(LastLog(), "Smerch OFF");
  EXPECT_EQ(Render(), 0);
  EXPECT_EQ(scene->GetSortedTriangles().GetCount(), 0u);
  Word("ts");
  EXPECT_EQ(LastLog(), "Smerch ON");
  EXPECT_EQ(Render(), 1);
  Word("help");
  EXPECT_EQ(LastLog(), "ts - togle smerch");
}

TEST_F(TornadoTest, ParticlesAreSetUpFirstThenDrawnAsFourSpritesEach) {
  EXPECT_EQ(Render(), 1);
  EXPECT_EQ(scene->GetSortedTriangles().GetCount(), 0u) << "the first render only sets up";
  EXPECT_EQ(Render(), 1);
  EXPECT_EQ(scene->GetSortedTriangles().GetCount(), 1600u);
  // A device reset starts the particles again.
  tornado->CreateDeviceObjects(nullptr, scene.get());
  EXPECT_TRUE(tornado->NeedsSetUp());
  EXPECT_EQ(Render(), 1);
  EXPECT_EQ(scene->GetSortedTriangles().GetCount(), 0u);
  // Well past a whole climb: every particle has wrapped to the ground and stays in the funnel,
  // whose axis leans at most about 1,300 units off its base and whose rim is under 800 wide.
  bool wrapped = false;
  for (int frame = 0; frame < 300; ++frame) {
    Render();
    for (int i = 0; i < CTornado::kParticles; ++i) {
      const CTornado::Particle& p = tornado->GetParticle(i);
      ASSERT_LT(std::hypot(p.position.x, p.position.z), 2500.0f) << "particle " << i << " frame " << frame;
      ASSERT_TRUE(p.position.y > -1000.0f && p.position.y < 3000.0f) << "particle " << i << " frame " << frame;
      wrapped = wrapped || p.t == 0.0f;
    }
  }
  EXPECT_TRUE(wrapped);
}

// From 3,000 units away the funnel stands in the middle of the picture as grey smoke.
TEST_F(TornadoTest, TheFunnelIsDrawnWhereTheScriptsPutIt) {
  ASSERT_TRUE(CreateOffscreenDevice(*scene, 64, 64));
  ASSERT_TRUE(scene->CreateDeviceObjectsAll());
  tornado->SetString("pos", "-400 0 400");
  tornado->SetString("clr", "95");
  scene->SetFOVAndClipPlanes(70.0f, 10.0f, 10000.0f);
  scene->LookAt(Vec3(-400, 800, -2600), Vec3(-400, 800, 400), 0);
  IDirect3DDevice8* device = scene->GetDevice();
  for (int frame = 0; frame < 30; ++frame) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    Render();
    scene->DrawSortedTriangles(device);
    device->EndScene();
  }
  const std::vector<D3DCOLOR> pixels = BackBufferPixels(device);
  ASSERT_EQ(pixels.size(), 64u * 64u);
  int smoke = 0;
  for (int y = 8; y < 56; ++y)
    for (int x = 24; x < 40; ++x) smoke += (pixels[y * 64 + x] & 0xFF) > 0x20;
  EXPECT_GT(smoke, 16 * 48 / 4) << "the middle of the picture is smoke";
}

TEST_F(TornadoTest, TheScriptsPlaceTheFunnel) {
  struct Case {
    const char* pos;
    Vec3 base;
  };
  const Case cases[] = {{nullptr, {0, 0, 0}}, {"-400 5 300", {-400, 5, 300}}, {"12 7", {12, 7, 0}}, {"x y z", {0, 0, 0}}};
  for (const Case& c : cases) {
    if (c.pos) tornado->SetString("pos", c.pos);
    Render();
    EXPECT_EQ(tornado->GetBasePosition(), c.base) << (c.pos ? c.pos : "none");
  }
}

TEST_F(TornadoTest, BrightnessStaysAByte) {
  struct Case {
    int k;
    float angle;
    int offset;
    uint32_t grey;
  };
  const Case cases[] = {{1, 0, 0, 20}, {4, 1.5707964f, 0, 50}, {1, 0, -1000, 0}, {4, 1.5707964f, 1000, 255}};
  for (const Case& c : cases) EXPECT_EQ(CTornado::SpriteGrey(c.k, c.angle, c.offset), c.grey) << c.offset;
  tornado->SetString("clr", "-1000");
  Render();
  Render();
  const TransparentQueue& queue = scene->GetSortedTriangles();
  ASSERT_GT(queue.GetCount(), 0u);
  for (uint32_t i = 0; i < queue.GetCount(); ++i) ASSERT_EQ(queue.GetTriangle(i).colour, 0x80000000u);
}

TEST_F(TornadoTest, ItsVortexGoesWithIt) {
  CWindField* wind = scene->GetWindAffectors();
  ASSERT_NE(wind->GetAffector(0), nullptr);
  EXPECT_EQ(wind->GetAffector(0)->GetLife(), CWindAffector::kPermanentLife);
  scene->GetLevel()->Clear();
  EXPECT_EQ(wind->GetAffector(0), nullptr);
}

TEST_F(TornadoTest, EachFrameRaisesTornadoUpdateWithItsHandle) {
  RunLua("function tornado_Update(h) updated = h end");
  Frame();
  lua_State* state = scene->GetScriptSystem()->GetState();
  lua_getglobal(state, "updated");
  EXPECT_EQ(HandleToObject(lua_tonumber(state, -1)), tornado);
  lua_pop(state, 1);
}

}  // namespace
