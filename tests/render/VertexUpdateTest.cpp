// The per-frame vertex update of an object (throttle, base positions, deformers), the deformers'
// displacements and script callbacks, and generated normals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../core/SceneTestUtil.h"
#include "ModelFixture.h"
#include "core/CTemplateObject.h"
#include "core/ObjectHandle.h"
#include "render/AlfWriter.h"
#include "render/CMeshDeformer.h"
#include "script/CScriptSystem.h"

namespace {

// A box of three squares at z = 0, 10 and 5, x and y from -20 to 20: vertices 0-3, 4-7, 8-11,
// each square's from (-20, -20) counter-clockwise.
PMModel Box() {
  PMModel model;
  model.fixedMesh = true;
  AddSquare(model, -20, -20, 20, 20, 0);
  AddSquare(model, -20, -20, 20, 20, 10);
  AddSquare(model, -20, -20, 20, 20, 5);
  model.materials.push_back(MakePMMaterial("white", false));
  return model;
}

class VertexUpdate : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    MakeScene();
  }

  CTemplateObject* Object(const PMModel& model, const std::string& name = "models\\box") {
    models.push_back(LoadModel(name, model, scene.get()));
    objects.push_back(std::make_unique<CTemplateObject>());
    objects.back()->SetTemplate(models.back().get());
    EXPECT_TRUE(objects.back()->CreateDeviceObjects(nullptr, scene.get()));
    return objects.back().get();
  }
  CPMTemplate* Model() { return models.back().get(); }
  Vec3 At(CTemplateObject* object, uint32_t i) { return object->GetVertexPosition(i); }
  void Run(const std::string& lua) {
    scene->GetScriptSystem()->RunBuffer(scene.get(), lua.data(), lua.size(), nullptr);
  }
  // Moves the scene's clock on by whole frames of 1/20 s (3 ticks each).
  void Frames(int count) {
    for (int i = 0; i < count; ++i) scene->Update(scene.get());
  }

  std::vector<std::unique_ptr<CPMTemplate>> models;
  std::vector<std::unique_ptr<CTemplateObject>> objects;
};

TEST_F(VertexUpdate, TheTemplatesClockThrottlesTheUpdate) {
  CTemplateObject* object = Object(Box());
  ASSERT_TRUE(AttachVertexShader(*Model(), "twist", "1", "0", "", ""));
  // Interval 0: every call updates, several in one tick too.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Model()->UpdateVertices(scene.get(), object)) << i;
  EXPECT_FALSE(AttachVertexShader(*Model(), "TimeOut", "6", "", "", ""));
  Frames(2);  // tick 6
  EXPECT_TRUE(Model()->UpdateVertices(scene.get(), object));
  Frames(1);  // tick 9: 3 ticks on
  EXPECT_FALSE(Model()->UpdateVertices(scene.get(), object));
  // The budget is the template's: another object of it is throttled as well.
  CTemplateObject other;
  other.SetTemplate(Model());
  ASSERT_TRUE(other.CreateDeviceObjects(nullptr, scene.get()));
  EXPECT_FALSE(Model()->UpdateVertices(scene.get(), &other));
  Frames(1);  // tick 12
  EXPECT_TRUE(Model()->UpdateVertices(scene.get(), object));
}

TEST_F(VertexUpdate, DeformersStartFromTheRestPositionsOrTheFrame) {
  CTemplateObject* object = Object(Box());
  ASSERT_TRUE(AttachVertexShader(*Model(), "Fin", "10", "2", "3", ""));
  object->SetAnimation(-1);
  // Applied on every update from the rest positions: the fin does not grow call by call.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(Model()->UpdateVertices(scene.get(), object));
    EXPECT_EQ(At(object, 0), Vec3(-40, -20, 3));
    EXPECT_EQ(At(object, 6), Vec3(40, 20, 13));
  }
  // With an animation the frame is the base.
  AlfAnimation lift = MakeAlfAnimation("lift");
  AddAlfTrack(lift, "body", {AlfMatrixFromEngine(Matrix4().Translation(0, 5, 0))});
  for (uint32_t i = 0; i < Model()->GetNumVertices(); ++i) AddAlfSkin(lift, Model()->GetVertices()[i], 0);
  WriteBytes("animations/box/lift.alf", EncodeAlfFile(lift));
  object->SetAnimation(Model()->FindAnimation("lift"));
  EXPECT_TRUE(Model()->UpdateVertices(scene.get(), object));
  EXPECT_EQ(At(object, 0), Vec3(-40, -15, 3));
  // An animation slot that holds nothing writes nothing.
  object->SetAnimation(4);
  object->GetObjectVertices()[0].y = 99;
  Model()->UpdateVertices(scene.get(), object);
  EXPECT_EQ(At(object, 0).y, 99);
}

TEST_F(VertexUpdate, WithoutDeformersOnlyAChangedFrameIsWritten) {
  CTemplateObject* object = Object(Box());
  AlfAnimation lift = MakeAlfAnimation("lift");
  AddAlfTrack(lift, "body", {AlfMatrixFromEngine(Matrix4().Translation(0, 5, 0)),
                             AlfMatrixFromEngine(Matrix4().Translation(0, 7, 0))});
  for (uint32_t i = 0; i < Model()->GetNumVertices(); ++i) AddAlfSkin(lift, Model()->GetVertices()[i], 0);
  WriteBytes("animations/box/lift.alf", EncodeAlfFile(lift));
  object->SetAnimation(Model()->FindAnimation("lift"));
  EXPECT_TRUE(Model()->UpdateVertices(scene.get(), object));
  EXPECT_EQ(At(object, 0), Vec3(-20, -15, 0));
  object->GetObjectVertices()[0].y = 99;
  EXPECT_FALSE(Model()->UpdateVertices(scene.get(), object));
  EXPECT_EQ(At(object, 0).y, 99);
  object->SetFrame(1.5f);
  EXPECT_TRUE(Model()->UpdateVertices(scene.get(), object));
  EXPECT_EQ(At(object, 0), Vec3(-20, -13, 0));
}

TEST_F(VertexUpdate, EachDeformerMovesTheVerticesItShould) {
  constexpr float kPi = 3.1415927f;
  struct Case {
    const char* kind;
    const char* a1;
    const char* a2;
    const char* a3;
    uint32_t vertex;
    Vec3 expected;
  };
  // Vertex 0 is (-20, -20, 0) at min.z, 4 (-20, -20, 10) at max.z, 6 (20, 20, 10), 8 (-20, -20, 5).
  const float mid = 3 * std::sin(2 * kPi * 5 / 40);
  const float top = 3 * std::sin(2 * kPi * 10 / 40);
  const float tip = 2 * std::sin(2 * kPi * 20 / 80);
  const Case cases[] = {
      {"SineWave", "3", "40", "0", 8, Vec3(-20 + mid * 0.5f, -20, 5)},  // mode 0: fades towards max.z
      {"SineWave", "3", "40", "0", 4, Vec3(-20, -20, 10)},              // none at max.z
      {"SineWave", "3", "40", "2", 4, Vec3(-20, -20 + 0.3f * top, 10)},  // mode 2 keeps 0.3
      {"SineWave", "3", "80", "1", 6, Vec3(23, 20, 10)},                // mode 1: along y, full at max.y
      {"SineWave", "3", "40", "7", 6, Vec3(20, 20, 10)},                // no such mode
      {"SineWave", "3", "0", "0", 8, Vec3(-20, -20, 5)},                // length 0: unmoved
      {"Fin", "20", "2", "2.9", 0, Vec3(-20, -20, 0)},                  // |x| = threshold: kept
      {"Fin", "19.5", "2", "2.9", 0, Vec3(-40, -20, 2)},                // offset read as 2
      {"Twist", "4", "-2", "", 8, Vec3(-16, -22, 5)},                   // the middle the most
      {"Twist", "4", "-2", "", 0, Vec3(-20, -20, 0)},                   // the ends stay
      {"Wings", "2", "80", "", 6, Vec3(20, 20 + tip, 10)},
      {"Wings", "2", "80", "", 0, Vec3(-20, -20 + tip, 0)},
      {"Wings", "2", "0", "", 6, Vec3(20, 20, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.a1 + " " + c.a2 + " " + c.a3);
    CTemplateObject* object = Object(Box());
    object->SetAnimation(-1);
    ASSERT_TRUE(AttachVertexShader(*Model(), c.kind, c.a1, c.a2, c.a3, ""));
    ASSERT_TRUE(Model()->UpdateVertices(scene.get(), object));
    Vec3 p = At(object, c.vertex);
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-4f);
  }
}

TEST_F(VertexUpdate, AFlatBoxStaysFinite) {
  PMModel flat;
  flat.fixedMesh = true;
  AddSquare(flat, -20, -20, 20, 20, 0);
  flat.materials.push_back(MakePMMaterial("white", false));
  PMModel line;  // every x >= 0, so the wings have no tip on the left
  line.fixedMesh = true;
  AddSquare(line, 0, -20, 20, 20, 0);
  line.materials.push_back(MakePMMaterial("white", false));
  for (const char* kind : {"SineWave", "Twist", "Wings"}) {
    for (const PMModel* model : {&flat, &line}) {
      CTemplateObject* object = Object(*model, "models\\flat");
      object->SetAnimation(-1);
      ASSERT_TRUE(AttachVertexShader(*Model(), kind, "3", "40", "1", ""));
      Model()->UpdateVertices(scene.get(), object);
      for (uint32_t i = 0; i < 4; ++i) {
        Vec3 p = At(object, i);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << kind << i;
      }
      if (model == &flat) {
        EXPECT_EQ(At(object, 0), Vec3(-20, -20, 0)) << kind;
      }
    }
  }
}

TEST_F(VertexUpdate, OneDeformerOfAKindKeepsItsParameters) {
  Object(Box());
  ASSERT_TRUE(AttachVertexShader(*Model(), "SineWave", "3", "40", "0", ""));
  EXPECT_FALSE(AttachVertexShader(*Model(), "SINEWAVE", "9", "9", "1", ""));
  EXPECT_FALSE(AttachVertexShader(*Model(), "Ripple", "9", "9", "1", ""));
  ASSERT_EQ(Model()->GetDeformers().size(), 1u);
  auto* wave = static_cast<const CSineWaveDeformer*>(Model()->GetDeformers()[0].get());
  EXPECT_EQ(wave->GetAmplitude(), 3.0f);
  EXPECT_EQ(wave->GetMode(), 0);
  EXPECT_TRUE(AttachVertexShader(*Model(), "Fin", "1", "1", "1", ""));
  EXPECT_EQ(Model()->GetDeformers().size(), 2u);
}

TEST_F(VertexUpdate, CallbacksAnimateTheParameters) {
  CTemplateObject* object = Object(Box());
  object->SetAnimation(-1);
  Run("calls = 0\n"
      "function wave(handle, amplitude, length, phase, mode)\n"
      "  calls = calls + 1; seen = handle\n"
      "  return amplitude * 2, length, phase + 1.5707964, 1e30\n"
      "end\n"
      "function silent(handle, a, b, c) end\n");
  ASSERT_TRUE(AttachVertexShader(*Model(), "SineWave", "3", "40", "1", "wave"));
  ASSERT_TRUE(Model()->UpdateVertices(scene.get(), object));
  auto* wave = static_cast<const CSineWaveDeformer*>(Model()->GetDeformers()[0].get());
  EXPECT_EQ(scene->GetScriptSystem()->GetGlobalNumber("calls"), 1.0f);
  EXPECT_EQ(wave->GetAmplitude(), 6.0f);
  EXPECT_NEAR(wave->GetPhase(), 1.5707964f, 1e-6f);
  EXPECT_EQ(wave->GetMode(), 2147483520);  // saturated: no wave
  EXPECT_EQ(At(object, 6), Vec3(20, 20, 10));
  EXPECT_EQ(scene->GetScriptSystem()->GetGlobalNumber("seen"),
            static_cast<float>(ObjectToHandle(object)));

  // A callback that returns nothing sets every parameter to 0.
  ASSERT_TRUE(AttachVertexShader(*Model(), "Fin", "1", "2", "3", "silent"));
  Model()->UpdateVertices(scene.get(), object);
  auto* fin = static_cast<const CFinDeformer*>(Model()->GetDeformers()[1].get());
  EXPECT_EQ(fin->GetOffset(), 0.0f);
  EXPECT_EQ(At(object, 0), Vec3(0, -20, 0));  // scale 0 and no offset
}

TEST_F(VertexUpdate, GeneratedNormalsSumTheTrianglesOfEachVertex) {
  PMModel quad;  // two triangles sharing the edge 0-2, vertex 4 used by none
  quad.fixedMesh = true;
  AddSquare(quad, 0, 0, 2, 1, 0);
  quad.positions.push_back(Vec3(5, 5, 5));
  quad.materials.push_back(MakePMMaterial("white", false));
  CTemplateObject* object = Object(quad, "models\\quad");
  object->SetGenNormals(true);
  const Vec3* triangles = object->GetTriangleNormals();
  const Vec3* vertices = object->GetVertexNormals();
  // (P0 - P1) x (P2 - P0), unnormalised: twice the area, towards -z for a front seen from -z.
  EXPECT_EQ(triangles[0], Vec3(0, 0, -2));
  EXPECT_EQ(triangles[1], Vec3(0, 0, -2));
  EXPECT_EQ(vertices[0], Vec3(0, 0, -4));
  EXPECT_EQ(vertices[1], Vec3(0, 0, -2));
  EXPECT_EQ(vertices[4], Vec3(0, 0, 0));
  // A new pose gets its own normals once the animation changes.
  AlfAnimation tilt = MakeAlfAnimation("tilt");
  AddAlfTrack(tilt, "body", {AlfMatrixFromEngine(Matrix4().Scaling(1, 3, 1))});
  for (int i = 0; i < 4; ++i) AddAlfSkin(tilt, Model()->GetVertices()[i], 0);
  WriteBytes("animations/quad/tilt.alf", EncodeAlfFile(tilt));
  object->SetAnimation(Model()->FindAnimation("tilt"));
  ASSERT_TRUE(Model()->UpdateVertices(scene.get(), object));
  EXPECT_EQ(vertices[0], Vec3(0, 0, -12));
}

}  // namespace
