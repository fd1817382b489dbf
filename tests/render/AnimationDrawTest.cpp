// Animated and deformed models on the screen: a two-bone model posed at two frames, every
// deformer at a chosen time, and objects of one template in different poses.
#include <gtest/gtest.h>

#include "ModelDrawFixture.h"
#include "render/AlfWriter.h"
#include "render/CMeshDeformer.h"
#include "script/CScriptSystem.h"

namespace {

AlfMatrix raised(float y) { return AlfMatrixFromEngine(Matrix4().Translation(0, y, 0)); }

class AnimationDraw : public ModelDraw {
 protected:
  // A template whose vertices 0-3 follow bone "body" and the rest bone "arm"; the arm rises by
  // rise[f] at frame f.
  CPMTemplate* Animated(const std::string& name, const PMModel& model, const std::vector<float>& rise,
                        bool useStatic) {
    CPMTemplate* loaded = Template("models\\" + name, model);
    loaded->SetUseStaticBuffers(useStatic);
    AlfAnimation animation = MakeAlfAnimation("wave");
    std::vector<AlfMatrix> still, arm;
    for (float y : rise) {
      still.push_back(raised(0));
      arm.push_back(raised(y));
    }
    AddAlfTrack(animation, "body", still);
    AddAlfTrack(animation, "arm", arm);
    for (uint32_t i = 0; i < loaded->GetNumVertices(); ++i)
      AddAlfSkin(animation, loaded->GetVertices()[i], i < 4 ? 0 : 1);
    WriteBytes("animations/" + name + "/wave.alf", EncodeAlfFile(animation));
    return loaded;
  }
  void Run(const std::string& lua) { scene->GetScriptSystem()->RunBuffer(scene.get(), lua.data(), lua.size(), nullptr); }
};

TEST_F(AnimationDraw, TwoBonesArePosedAtEachFrame) {
  PMModel model;
  model.fixedMesh = true;
  AddSquare(model, -30, -10, -10, 10, 0);  // the body
  AddSquare(model, 10, -10, 30, 10, 0);    // the arm
  model.materials.push_back(MakePMMaterial("white", false));
  for (bool useStatic : {true, false}) {
    SCOPED_TRACE(useStatic ? "static buffers" : "dynamic");
    CPMTemplate* figure = Animated(useStatic ? "figure" : "dancer", model, {0, 25}, useStatic);
    CTemplateObject* object = Object(figure);
    object->SetAnimation(figure->FindAnimation("wave"));
    for (int frame : {0, 1, 0}) {
      Clear();
      object->SetFrame(static_cast<float>(frame));
      EXPECT_EQ(object->Render(device, scene.get()), 4);
      std::vector<D3DCOLOR> pixels = BackBuffer();
      EXPECT_TRUE(Drawn(AtWorld(pixels, -20, 0))) << frame;
      EXPECT_EQ(Drawn(AtWorld(pixels, 20, 0)), frame == 0) << frame;
      EXPECT_EQ(Drawn(AtWorld(pixels, 20, 25)), frame == 1) << frame;
    }
  }
}

TEST_F(AnimationDraw, ObjectsSharingStaticBuffersKeepTheirOwnPoses) {
  PMModel model;
  model.fixedMesh = true;
  AddSquare(model, -5, -30, 5, -20, 0);  // a foot that stays
  AddSquare(model, -5, -10, 5, 0, 0);    // a head that rises at frame 1
  model.materials.push_back(MakePMMaterial("white", false));
  CPMTemplate* pawn = Animated("pawn", model, {0, 20}, true);
  CTemplateObject* low = Object(pawn, Vec3(-25, 0, 0));
  CTemplateObject* high = Object(pawn, Vec3(25, 0, 0));
  for (CTemplateObject* object : {low, high}) object->SetAnimation(pawn->FindAnimation("wave"));
  high->SetFrame(1);
  for (int round = 0; round < 2; ++round) {
    Clear();
    EXPECT_EQ(low->Render(device, scene.get()), 4);
    EXPECT_EQ(high->Render(device, scene.get()), 4);
    std::vector<D3DCOLOR> pixels = BackBuffer();
    EXPECT_TRUE(Drawn(AtWorld(pixels, -25, -5))) << round;
    EXPECT_FALSE(Drawn(AtWorld(pixels, -25, 15))) << round;
    EXPECT_TRUE(Drawn(AtWorld(pixels, 25, 15))) << round;
    EXPECT_FALSE(Drawn(AtWorld(pixels, 25, -5))) << round;
  }
}

TEST_F(AnimationDraw, EachDeformerBendsTheModelOnTheScreen) {
  // A box 20 wide, tall and deep seen from the front, with a middle layer at z = 5.
  PMModel box;
  box.fixedMesh = true;
  for (float z : {0.0f, 10.0f, 5.0f}) AddSquare(box, -10, -10, 10, 10, z);
  box.materials.push_back(MakePMMaterial("white", false));
  // The wave's phase comes from its callback: a quarter turn.
  Run("function quarter(handle, amplitude, length, phase, mode) return amplitude, length, 1.5707964, mode end");
  struct Case {
    const char* kind;
    const char* a1;
    const char* a2;
    const char* a3;
    const char* a4;
    float x, y;  // a point outside the box at rest that the deformed box covers
  };
  const Case cases[] = {
      {"SineWave", "15", "1e6", "1", "quarter", 22, 8},  // the top sways right
      {"Fin", "5", "2", "0", "", 16, 0},                // both sides widen
      {"Twist", "15", "0", "", "", 20, 0},              // the middle layer moves right
      {"Wings", "15", "80", "", "", 0, 16},             // both sides flap up
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CPMTemplate* model = Template("models\\box" + std::to_string(n++), box);
    CTemplateObject* object = Object(model);
    object->SetAnimation(-1);
    Clear();
    object->Render(device, scene.get());
    EXPECT_FALSE(Drawn(AtWorld(BackBuffer(), c.x, c.y)));
    ASSERT_TRUE(AttachVertexShader(*model, c.kind, c.a1, c.a2, c.a3, c.a4));
    Clear();
    EXPECT_GT(object->Render(device, scene.get()), 0);
    std::vector<D3DCOLOR> pixels = BackBuffer();
    EXPECT_TRUE(Drawn(AtWorld(pixels, c.x, c.y)));
  }
}

TEST_F(AnimationDraw, ADeformedTemplateRewritesItsBufferEveryFrame) {
  PMModel box;
  box.fixedMesh = true;
  AddSquare(box, -10, -10, 10, 10, 0);
  AddSquare(box, -10, -10, 10, 10, 10);
  box.materials.push_back(MakePMMaterial("white", false));
  CPMTemplate* model = Template("models\\flag", box);
  CTemplateObject* object = Object(model);
  object->SetAnimation(-1);
  Run("phase = 0 function sway(handle, amplitude, length, p, mode) return amplitude, length, phase, mode end");
  // Attached before the first draw: the buffer is made dynamic, rewritten through its copy.
  ASSERT_TRUE(AttachVertexShader(*model, "SineWave", "15", "1e6", "1", "sway"));
  for (float phase : {0.0f, 1.5707964f, 0.0f}) {
    scene->GetScriptSystem()->SetGlobalNumber("phase", phase);
    Clear();
    EXPECT_EQ(object->Render(device, scene.get()), 4);
    EXPECT_EQ(Drawn(AtWorld(BackBuffer(), 22, 8)), phase > 0) << phase;
  }
}

}  // namespace
