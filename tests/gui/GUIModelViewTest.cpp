// The model view on the device: a real model drawn into the control's own viewport by its
// orbiting camera, the depth cleared there only, the disc of the Ex view, and the camera's
// distance and turning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../core/SceneTestUtil.h"
#include "../platform/D3D8Fixture.h"
#include "../render/ModelFixture.h"
#include "GUITestUtil.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "gui/CGUIModelView.h"

namespace {

constexpr int kScreen = 128;
constexpr float kPi = 3.1415927f;

class GUIModelViewTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    MakeArena(kScreen, kScreen);
    device = scene->GetDevice();
    // A white square of side 20 facing -z, the side the camera sees it from at angle pi.
    PMModel model;
    model.fixedMesh = true;
    // Twenty units each way and flat in z, so the box's diagonal is sqrt(20 * 20 + 20 * 20) =
    // sqrt(800), the number the distance test builds on.
    AddSquare(model, -10, -10, 10, 10, 0);
    model.materials.push_back(MakePMMaterial("white", false));
    WriteModel("models\\square", model);
    CPMTemplate* square = scene->LoadTemplate("models\\square", scene->GetLevel(), 0, true, false);
    scene->GetLevel()->ProcessPendingObjects(scene.get());
    ASSERT_TRUE(square->CreateDeviceObjects(device, scene.get()));
    object->SetTemplate(square);
    object->SetLocalMatrix(Matrix4().Translation(5, 0, 0));
    ASSERT_TRUE(object->CreateDeviceObjects(device, scene.get()));
  }
  void TearDown() override {
    // Members of the fixture die only after TearDown, so without this reset the object, which
    // holds device objects, would outlive the base's teardown.
    object.reset();
    SceneTest::TearDown();
  }

  // The view's render over a black screen whose depth is 0 everywhere; then, over it, a green
  // screen-wide quad at depth 0.5 that shows only where depth was cleared since.
  std::pair<std::vector<D3DCOLOR>, std::vector<D3DCOLOR>> Draw(CGUIModelView& view) {
    // Depth 0 is the nearest value there is: the quad at 0.5 can pass only where the view has put
    // a farther depth in its place.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 0.0f, 0);
    device->BeginScene();
    SetGUIRenderStates(device);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    view.Show(scene.get());
    EXPECT_EQ(view.Render(device, scene.get(), nullptr), 1);
    // Starts as TRUE so that a query that fails also fails the check below. The view has to leave
    // the depth test as it found it, off.
    DWORD depthTest = TRUE;
    device->GetRenderState(D3DRS_ZENABLE, &depthTest);
    EXPECT_EQ(depthTest, static_cast<DWORD>(FALSE));
    // Read before the quad is drawn, since the quad may paint over the model wherever the view
    // cleared depth.
    std::vector<D3DCOLOR> drawn = BackBuffer();
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    GUIVertex quad[4] = {{0, 0, 0.5f, 1, 0xFF00FF00, 0, 0},
                         {kScreen, 0, 0.5f, 1, 0xFF00FF00, 0, 0},
                         {kScreen, kScreen, 0.5f, 1, 0xFF00FF00, 0, 0},
                         {0, kScreen, 0.5f, 1, 0xFF00FF00, 0, 0}};
    device->SetVertexShader(kGUIVertexFVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(GUIVertex));
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->EndScene();
    return {drawn, BackBuffer()};
  }
  // Rows run from the top, 128 pixels each: (64, 48) is element 48 * 128 + 64 = 6208. The indices
  // are not checked.
  static D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, int px, int py) { return pixels[py * kScreen + px]; }

  IDirect3DDevice8* device = nullptr;
  std::unique_ptr<CTemplateObject> object = std::make_unique<CTemplateObject>();
};

TEST_F(GUIModelViewTest, TheObjectIsDrawnInTheViewsRectangleWhoseDepthAloneIsCleared) {
  // Kept by value before anything is drawn, so the comparison at the end sees what Render left
  // behind.
  const Matrix4 view = scene->GetMatrix(qorScene::kMatrixView);
  // Covers x 32 to 95 and y 16 to 79, which puts the centre at (64, 48).
  CGUIModelView modelView(32, 16, 64, 64, nullptr, 0);
  modelView.SetObject(object.get());
  modelView.angle = kPi;
  auto [drawn, depth] = Draw(modelView);
  EXPECT_EQ(At(drawn, 64, 48), 0xFFFFFFFFu) << "the square at the centre of the view";
  // Inside the view but beside the square: the black of the screen remains, so the view clears
  // depth and leaves colour alone.
  EXPECT_EQ(At(drawn, 34, 18), 0xFF000000u);
  // The square's side of 20 spans about 0.44 of the view from the camera's 39.5.
  int across = 0;
  // Counts along the whole row, so white spilling out of the view would count too. 0.44 of 64
  // pixels is about 28.
  for (int px = 0; px < kScreen; ++px) across += At(drawn, px, 48) == 0xFFFFFFFFu;
  EXPECT_NEAR(across, 28, 4);

  // Two probes lie just within opposite corners of the view, where the quad must show; the other
  // three lie left of, below and above it, where depth 0 must still hold the quad back.
  EXPECT_EQ(At(depth, 34, 18), 0xFF00FF00u) << "depth cleared in the view";
  EXPECT_EQ(At(depth, 93, 77), 0xFF00FF00u);
  EXPECT_EQ(At(depth, 30, 48), 0xFF000000u) << "depth outside the view kept";
  EXPECT_EQ(At(depth, 64, 82), 0xFF000000u);
  EXPECT_EQ(At(depth, 64, 8), 0xFF000000u);

  D3DVIEWPORT8 viewport{};
  // Render narrows the device to its own rectangle, so it must put back the full viewport, or
  // controls drawn later would be cut to 64 x 64. The view matrix must match bit for bit, not just
  // nearly.
  device->GetViewport(&viewport);
  EXPECT_EQ(std::make_pair(viewport.Width, viewport.Height), std::make_pair(DWORD{kScreen}, DWORD{kScreen}));
  EXPECT_EQ(std::memcmp(scene->GetMatrix(qorScene::kMatrixView).m, view.m, sizeof view.m), 0);
}

// The rectangle reaches to 164 on a target of 128, and Direct3D 8 refuses a viewport that leaves
// its target. Render still answers 1, as Draw checks. The image with the quad proves both halves
// of the name: a drawn model would leave white, a cleared depth green.
TEST_F(GUIModelViewTest, AViewTheDeviceCannotTakeDrawsNothingAndClearsNoDepth) {
  CGUIModelView modelView(100, 100, 64, 64, object.get(), 40);
  modelView.angle = kPi;
  std::vector<D3DCOLOR> pixels = Draw(modelView).second;
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF000000u), static_cast<long>(pixels.size()));
}

TEST_F(GUIModelViewTest, TheExViewPutsATranslucentDiscBehindTheModel) {
  CGUIModelViewEx modelView(32, 16, 64, 64, nullptr, 0);
  modelView.SetObject(object.get());
  modelView.angle = kPi;
  modelView.Show(scene.get());
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device->BeginScene();
  SetGUIRenderStates(device);
  modelView.Render(device, scene.get(), nullptr);
  device->EndScene();
  std::vector<D3DCOLOR> pixels = BackBuffer();
  EXPECT_EQ(At(pixels, 64, 48), 0xFFFFFFFFu);
  // Pixel (40, 48) is 24 from the centre, inside the disc's 32 but outside the square's half width
  // of about 14. Alpha 0x64 is 100 of 255, so green 255 becomes 100 (0x64) and blue 166 becomes 65
  // (0x41).
  EXPECT_TRUE(ColourNear(At(pixels, 40, 48) | 0xFF000000, 0xFF006441, 2)) << "0x6400FFA6 over black, radius 32";
  EXPECT_EQ(At(pixels, 34, 18), 0xFF000000u) << "the corner lies outside the disc";
}

TEST_F(GUIModelViewTest, TheCameraStandsBeyondTheModelsBoxAndTurnsARadianASecond) {
  CGUIModelView modelView(0, 0, 64, 64, nullptr, 50);
  modelView.SetObject(object.get());
  // The box's diagonal of 28.28 plus a fixed 10, about 38.28; it replaces the 50 given to the
  // constructor.
  EXPECT_FLOAT_EQ(modelView.distance, std::sqrt(800.0f) + 10);
  EXPECT_FLOAT_EQ(modelView.baseDistance, modelView.distance);

  CTemplateObject bare;
  modelView.SetObject(&bare);
  EXPECT_EQ(modelView.GetObject(), &bare);
  EXPECT_FLOAT_EQ(modelView.distance, std::sqrt(800.0f) + 10) << "no model: the distance stays";
  modelView.SetObject(nullptr);
  EXPECT_FLOAT_EQ(modelView.distance, std::sqrt(800.0f) + 10);
  // A model drawn larger is looked at from as far beyond its box as drawn.
  object->SetUniformScale(3);
  modelView.SetObject(object.get());
  // Only the diagonal grows with the scale, not the margin of 10: 3 * 28.28 + 10 is about 94.85.
  EXPECT_FLOAT_EQ(modelView.distance, 3 * std::sqrt(800.0f) + 10);
  object->SetUniformScale(1);

  modelView.SetObject(object.get());
  modelView.Show(scene.get());
  modelView.Update(scene.get());
  // The angle starts at 0 and one Update adds the frame's time, in seconds, as radians. With
  // autoRotate off, the second Update must add nothing.
  EXPECT_FLOAT_EQ(modelView.angle, scene->GetDT());
  modelView.autoRotate = false;
  modelView.Update(scene.get());
  EXPECT_FLOAT_EQ(modelView.angle, scene->GetDT());

  CallLog log;
  StubControl root(log, "root");
  modelView.parent = &root;
  // The first release falls inside the 64 x 64 control and posts a click; the second, at x 70,
  // falls outside and must not. Nothing reaches the root's list until its Update dispatches what
  // was posted.
  modelView.OnLeftRelease(10, 10);
  modelView.OnLeftRelease(70, 10);
  root.Update(scene.get());
  ASSERT_EQ(root.events.size(), 1u);
  EXPECT_EQ(root.events[0].code, kGUIEventClick);
}

}  // namespace
