// What a level script must not be able to break in the objects the engine holds for it across a
// call back into the script or across frames: a model's vertices and deformers while they are
// walked, the traffic being described, the board's marks, a car's decals, the physics step and
// the tornado's brightness. Each case runs script lines in a loaded level, then frames of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../render/ModelFixture.h"
#include "ScriptTestUtil.h"
#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "frontend/board/CTornado.h"
#include "models/Taxi.h"
#include "physics/CTrafficManager.h"
#include "render/CPMTemplate.h"
#include "render/ParticleDefinition.h"

namespace {

// A slab from -100 to 100 in x and y and 0 to 400 in z of the material "stone", which the sine
// wave bends along z.
PMModel Slab() {
  PMModel slab;
  for (float z = 0; z < 400; z += 100)
    AddQuad(slab, {-100, -100, z}, {100, -100, z}, {100, 100, z + 100}, {-100, 100, z + 100});
  slab.materials = {MakePMMaterial("stone", false)};
  return slab;
}

class ScriptHeldObjectsTest : public ScriptArenaTest {
 protected:
  void SetUp() override {
    ScriptArenaTest::SetUp();
    scene->SetGame(std::unique_ptr<CGameplay>(CreateGame(scene.get())));
    scene->Resume();
  }

  void Run(const std::string& lines) { ASSERT_EQ(Lua(lines), kScriptOk) << lines; }
  // The update, the render and the level requests after them, as a frame of the game runs.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      scene->Update(scene.get());
      scene->RenderFrame();
      scene->ProcessLevelRequests();
    }
  }
  CSceneObject* Object(const char* global) { return GlobalObject(host, global); }
  // The generated taxi's files as "models\<name>", a car's model as level scripts make it.
  void WriteTaxi(const std::string& name) {
    for (const contentgen::GeneratedFile& file : contentgen::TaxiFiles()) {
      std::string path = file.path;
      if (const size_t at = path.find("models\\taxi"); at != std::string::npos) path.replace(at + 7, 4, name);
      for (char& c : path) c = c == '\\' ? '/' : c;
      WriteFile(path, file.bytes);
    }
    Run("ClassForName('models\\\\" + name + "', 'car')");
  }
  std::vector<CTrafficManager*> TrafficManagers() {
    std::vector<CTrafficManager*> managers;
    CLevel* level = scene->GetLevel();
    for (size_t i = 0; i < level->GetObjectCount(); ++i)
      if (auto* manager = dynamic_cast<CTrafficManager*>(level->GetObjectAt(i))) managers.push_back(manager);
    return managers;
  }
};

TEST_F(ScriptHeldObjectsTest, WhatADeformersFunctionChangesTakesEffectAfterTheWalk) {
  struct Case {
    const char* what;
    const char* call;  // made the first time the wave's function runs
    const char* after;  // true once the frames ran
  };
  const Case cases[] = {
      {"resets its object", "Reset(me)", "waves > 1"},
      {"gives its object another model", "SetTemplate(me, 'models\\\\other')", "GetTemplate(me) == 'models\\\\other'"},
      {"attaches another deformer", "VertexShader(me, 'Twist', 1, 1, 'twist')", "twists > 0"},
      {"resets the model", "Reset(model)", "waves > 1"},
  };
  WriteModel("models\\other", Slab());
  int number = 0;
  for (const Case& c : cases) {
    // A model of its own for each case: deformers stay with their model.
    const std::string name = "models\\\\slab" + std::to_string(++number);
    WriteModel("models\\slab" + std::to_string(number), Slab());
    Run("waves, twists = 0, 0 me = InsertObject('" + name + "', -400, 0, 400)");
    auto* object = static_cast<CTemplateObject*>(Object("me"));
    ASSERT_NE(object, nullptr) << c.what;
    // The model is among the level's objects, where a script finds it as any other.
    host->SetGlobalNumber("model", ObjectToHandle(object->GetTemplate()));
    Run(std::string("VertexShader(me, 'SineWave', 5, 100, 0, 'wave') ") +
        "function wave(o, a, l, p, m) waves = waves + 1 if waves == 1 then " + c.call + " end "
        "return a, l, p + 0.5, m end "
        "function twist(o, x, y) twists = twists + 1 return x, y end");
    Frames(3);
    ASSERT_GE(Global("waves"), 1.0f) << c.what << ": the object is drawn";
    EXPECT_TRUE(object->HasDeviceDataFor(object->GetTemplate())) << c.what;
    Run(std::string("took = (") + c.after + ") and 1 or 0");
    EXPECT_EQ(Global("took"), 1.0f) << c.what;
    Run("Destroy(me)");
  }
}

TEST_F(ScriptHeldObjectsTest, ATrafficMemberWhoseTextEndsTheDescriptionJoinsNone) {
  struct Case {
    const char* what;
    const char* member;  // the texts' maker ends the description
  };
  const Case cases[] = {
      {"the script's tostring", "tostring = function(v) TrafficEnd() return '1' end TrafficMember(2, 'models\\\\x')"},
      {"the argument's __tostring",
       "TrafficMember(setmetatable({}, {__tostring = function() TrafficEnd() return '2' end}), 'models\\\\x')"},
  };
  for (const Case& c : cases) {
    const size_t before = TrafficManagers().size();
    Run(std::string("local kept = tostring TrafficBegin() ") + c.member + " tostring = kept TrafficMember(3, 'late')");
    const std::vector<CTrafficManager*> managers = TrafficManagers();
    ASSERT_EQ(managers.size(), before + 1) << c.what;
    EXPECT_TRUE(managers.back()->GetMemberKinds().empty()) << c.what;
    Frames(1);
  }
}

TEST_F(ScriptHeldObjectsTest, TheSelectorLeavesAParticleSourceMadeWhereItsMarkWasDestroyed) {
  // Definitions are kept for the process by name: one of our own.
  WriteFile("ParticleSystems/spring.psf", EncodeParticleDefinition(ParticleDefinition()));
  Run("board = CreateChessBoard(0, 0, 0, 100) Destroy(FindObject('FX_OPTIONAL_0'))");
  Frames(1);
  // Made at once after the mark went, where the allocator hands its room out again.
  Run("sources = {} for i = 1, 20 do sources[i] = InsertParticleSource('ParticleSystems\\\\spring.psf', 1000, 0, 1000) end");
  Frames(3);
  Run("moved = 0 for i = 1, 20 do local x, y, z = GetPosition(sources[i]) "
      "if x ~= 1000 or y ~= 0 or z ~= 1000 then moved = moved + 1 end end");
  EXPECT_EQ(Global("moved"), 0.0f);
  EXPECT_NE(Object("board"), nullptr);
}

TEST_F(ScriptHeldObjectsTest, ACarResetOrGivenAModelAgainKeepsItsDecalMaterials) {
  WriteTaxi("taxi");
  WriteTaxi("cab");
  Run("car = InsertObject('models\\\\taxi', -400, 100, 400) SetTemplate(car, 'models\\\\cab') "
      "SetTemplate(car, 'models\\\\taxi')");
  Frames(1);
  const size_t objects = scene->GetLevel()->GetObjectCount();
  const size_t materials = scene->GetLevel()->GetNamedObjectCount();
  Run("for i = 1, 25 do Reset(car) SetTemplate(car, 'models\\\\cab') Reset(car) SetTemplate(car, 'models\\\\taxi') end");
  Frames(1);
  EXPECT_EQ(scene->GetLevel()->GetObjectCount(), objects);
  EXPECT_EQ(scene->GetLevel()->GetNamedObjectCount(), materials);
}

TEST_F(ScriptHeldObjectsTest, ADestroyedCarTakesItsPartsOutOfTheLevel) {
  WriteTaxi("taxi");
  // The model's templates, and the decal materials of one car at a time, stay with the level.
  Run("Destroy(InsertObject('models\\\\taxi', -400, 100, 400))");
  Frames(2);
  const size_t before = scene->GetLevel()->GetObjectCount();
  for (int i = 0; i < 20; ++i) {
    Run("car = InsertObject('models\\\\taxi', -400, 100, 400)");
    Frames(1);
    ASSERT_GT(scene->GetLevel()->GetObjectCount(), before + 1) << "a car with parts of its own";
    Run("Destroy(car)");
    Frames(2);
    ASSERT_EQ(scene->GetLevel()->GetObjectCount(), before) << i;
  }
  // Parts that went a frame before their car are not asked to go again.
  Run("car = InsertObject('models\\\\taxi', -400, 100, 400)");
  Frames(1);
  Run("for i = " + std::to_string(before) + ", NumObjects() - 1 do "
      "local o = ObjectAtIdx(i) if o ~= car then Destroy(o) end end");
  Frames(1);
  Run("Destroy(car)");
  Frames(2);
  EXPECT_EQ(scene->GetLevel()->GetObjectCount(), before);
}

TEST_F(ScriptHeldObjectsTest, CarsPiledAtOneSpotStepWithinWhatAStepMayCost) {
  WriteTaxi("taxi");
  // Settings the physics takes one by one, each at the end of its reach.
  Run("G_GRAVITY = -9.81 function CarSettings(m, f, s, su, ma, sp, st, wd, wt, wm, wf, wo, snd) "
      "return f, s, 4, 3e38, sp, st, 1e7, wt, wm, wf, 1e7, snd end "
      "lone = InsertObject('models\\\\taxi', -3000, 500, -3000) "
      "for i = 1, 196 do InsertObject('models\\\\taxi', 1500, 0, 1500) end");
  NewLog();
  Frames(5);
  const std::vector<std::string> lines = NewLog();
  for (const char* bound : {"a pair keeps", "piled at one spot", "for the exact step"})
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [bound](const std::string& line) { return line.find(bound) != std::string::npos; }),
              1)
        << bound;
  Run("x, y, z = GetPosition(lone)");
  EXPECT_LT(Global("y"), 490.0f) << "the rest of the world goes on moving";
}

TEST_F(ScriptHeldObjectsTest, TheTornadosBrightnessIsTakenWithinTheGreysItCanReach) {
  struct Case {
    const char* clr;
    uint32_t colour;  // every sprite's
  };
  const Case cases[] = {{"2147483647", 0x80FFFFFF}, {"99999999999", 0x80FFFFFF}, {"-2147483648", 0x80000000},
                        {"-99999999999", 0x80000000}};
  Run("tornado = CreateTornado()");
  auto* tornado = dynamic_cast<CTornado*>(Object("tornado"));
  ASSERT_NE(tornado, nullptr);
  for (const Case& c : cases) {
    Run(std::string("SetString(tornado, 'clr', '") + c.clr + "')");
    Frames(1);
    scene->ClearSortedTriangles();
    tornado->Render(scene->GetDevice(), scene.get());
    const TransparentQueue& queue = scene->GetSortedTriangles();
    ASSERT_GT(queue.GetCount(), 0u) << c.clr;
    for (uint32_t i = 0; i < queue.GetCount(); ++i) ASSERT_EQ(queue.GetTriangle(i).colour, c.colour) << c.clr;
  }
}

}  // namespace
