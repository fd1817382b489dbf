/*
 * Renders whole frames on a real device and checks the pixels shown, the device states and the
 * count RenderFrame returns. Settings are put in place first, then the scene is made, then its
 * device, and a level is entered last. An object that floods the target with one colour makes the
 * result readable from a single pixel. The tests cover clearing, motion blur, default states,
 * gamma, projections and video recording.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "AviTestUtil.h"
#include "core/CConsole.h"
#include "core/CLevel.h"
#include "SceneObjectTestUtil.h"
#include "SceneTestUtil.h"
#include "platform/d3dx/D3DXMath.h"
#include "core/qorLibErrors.h"

namespace {

// Fills the whole target with one colour when drawn.
class ColourObject : public RecordingObject {
 public:
  explicit ColourObject(D3DCOLOR colour) : m_colour(colour) {}
  // The vertices are already in screen space, so no matrix affects them, and reaching from -1 to
  // 2000 covers every target used here.
  int32_t Render(IDirect3DDevice8* device, qorScene*) override {
    struct Vertex {
      float x, y, z, rhw;
      D3DCOLOR colour;
    } quad[4] = {{-1, -1, 0.5f, 1, m_colour}, {2000, -1, 0.5f, 1, m_colour}, {2000, 2000, 0.5f, 1, m_colour},
                 {-1, 2000, 0.5f, 1, m_colour}};
    // Takes the colour from the vertices alone, so a texture or stage setting left by an earlier
    // draw cannot tint it.
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex));
    // The number of triangles drawn, which RenderFrame adds into its total.
    return 2;
  }
  // Open to the tests, which change the colour between frames.
  D3DCOLOR m_colour;
};

class SceneRender : public SceneTest {
 protected:
  // The object is added with true, so a test can pass one made with new and not delete it. A
  // failed ASSERT leaves this helper but not the test that called it.
  void EnterLevelWith(CSceneObject* object) {
    ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
    scene->AddObjectToLevel(object, scene->FindLevel("arena"), true);
    ASSERT_TRUE(scene->SwitchLevel("arena"));
  }
  // Row 240, column 320 of a frame 640 pixels wide; with another width the index would hit a
  // different pixel.
  D3DCOLOR Centre() { return ShownFrame()[240 * 640 + 320]; }
  DWORD RenderState(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    scene->GetDevice()->GetRenderState(state, &value);
    return value;
  }
  DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0;
    scene->GetDevice()->GetTextureStageState(stage, type, &value);
    return value;
  }
};

// Shift 16 gives red, 8 green and 0 blue.
int channel(D3DCOLOR colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

TEST_F(SceneRender, TheFrameClearsToTheBackgroundColourAndDrawsTheLevelsObjects) {
  MakeScene();
  MakeDevice();
  scene->SetBGColor(true, 0xFFFF0000);
  scene->RenderFrame();
  EXPECT_EQ(Centre(), 0xFFFF0000u);  // no level: only the clear
  auto* green = new ColourObject(0xFF00FF00);
  EnterLevelWith(green);
  // The quad's two triangles and the 1 of the level's wind while it blows.
  EXPECT_EQ(scene->RenderFrame(), 3);
  EXPECT_EQ(Centre(), 0xFF00FF00u);
  // With its one drawing object hidden, the level shows the clear colour again.
  green->SetRenderable(false);
  scene->RenderFrame();
  EXPECT_EQ(Centre(), 0xFFFF0000u);
  EXPECT_EQ(scene->GetPassFlags(), 3u);
}

// The engine before a game and the main menu run with no level: the last image must not stay.
TEST_F(SceneRender, WithNoLevelEveryFrameIsClearedEvenWithoutABackgroundColour) {
  MakeScene();
  MakeDevice();
  EnterLevelWith(new ColourObject(0xFF00FF00));
  scene->RenderFrame();
  ASSERT_EQ(Centre(), 0xFF00FF00u);
  ASSERT_TRUE(scene->SwitchLevel(nullptr));
  scene->RenderFrame();
  std::vector<D3DCOLOR> frame = ShownFrame();
  // Counts over the whole frame, so a remnant of the green image anywhere would fail, not just one
  // at the centre.
  EXPECT_EQ(std::count(frame.begin(), frame.end(), 0u), static_cast<long>(frame.size()));
  scene->SetBGColor(true, 0xFF0000FF);
  scene->RenderFrame();
  EXPECT_EQ(Centre(), 0xFF0000FFu);
}

TEST_F(SceneRender, MotionBlurShowsTheFirstFrameWholeAndBlendsTheNextByMBALPHA) {
  // Written before the scene exists, so the setting is in place when the scene and its device are
  // made.
  WriteFile("Config.ini", "[OPTIONS]\nMotionBlur=true\n");
  MakeScene();
  MakeDevice();
  ASSERT_TRUE(scene->IsMotionBlurOn());
  auto* object = new ColourObject(0xFF00FF00);
  EnterLevelWith(object);
  // The level's wind adds its 1 while it blows.
  EXPECT_EQ(scene->RenderFrame(), 2 + 2 + 2 + 1);
  // There is no earlier frame to mix with, so the first one must appear at full strength.
  EXPECT_EQ(Centre(), 0xFF00FF00u);
  object->m_colour = 0xFF0000FF;
  scene->RenderFrame();
  // The blue frame at 0.5 over the green one.
  D3DCOLOR blended = Centre();
  // Half of 255 is 127.5 for the fading green and for the incoming blue; the tolerance of 3
  // absorbs the rounding.
  EXPECT_NEAR(channel(blended, 8), 128, 3);
  EXPECT_NEAR(channel(blended, 0), 127, 3);
}

TEST_F(SceneRender, MotionBlurNeedsABackBufferOfAtMost800Pixels) {
  WriteFile("Config.ini", "[OPTIONS]\nMotionBlur=1\n");
  MakeScene();
  MakeDevice(1024, 768);
  // The file asks for blur, but a width of 1024 exceeds the limit, so the scene draws at full size
  // without it.
  EXPECT_FALSE(scene->IsMotionBlurOn());
  EXPECT_EQ(scene->GetViewport().Width, 1024u);
  scene->SetBGColor(true, 0xFF123456);
  scene->RenderFrame();
  EXPECT_EQ(ShownFrame()[0], 0xFF123456u);
}

TEST_F(SceneRender, DeviceObjectsSetTheDefaultStatesAndTheRequestedDepthFormat) {
  const struct {
    const char* stencil;
    D3DFORMAT depth;
  } kCases[] = {{"true", D3DFMT_D24S8}, {"false", D3DFMT_D32}};
  // Stencil shadows need stencil bits, which D24S8 has and D32 lacks.
  for (const auto& entry : kCases) {
    WriteFile("Config.ini", std::string("[OPTIONS]\nStencilShadows=") + entry.stencil + "\n");
    // The old scene goes before the new one is built, so the two do not exist side by side.
    scene.reset();
    MakeScene();
    MakeDevice();
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(scene->GetDevice()->GetDepthStencilSurface(&depth), D3D_OK);
    D3DSURFACE_DESC desc{};
    depth->GetDesc(&desc);
    // GetDepthStencilSurface added a reference, which has to be given back or the surface would
    // outlive its device's use of it.
    depth->Release();
    EXPECT_EQ(desc.Format, entry.depth) << entry.stencil;
    EXPECT_EQ(desc.Width, 640u);
  }
  // From here on the states belong to the last scene made, the one without stencil shadows.
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  EXPECT_EQ(RenderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
  EXPECT_EQ(RenderState(D3DRS_AMBIENT), 0xFFFFFFFFu);
  EXPECT_EQ(RenderState(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_LESSEQUAL));
  // The red, green, blue and alpha write bits, 1 + 2 + 4 + 8.
  EXPECT_EQ(RenderState(D3DRS_COLORWRITEENABLE), 15u);
  EXPECT_EQ(StageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG1));
  EXPECT_EQ(StageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
  EXPECT_EQ(StageState(1, D3DTSS_ALPHAARG1), static_cast<DWORD>(D3DTA_DIFFUSE));
  // Each stage reads the coordinate set of its own number, shown here for stage 5.
  EXPECT_EQ(StageState(5, D3DTSS_TEXCOORDINDEX), 5u);
  EXPECT_EQ(StageState(7, D3DTSS_MIPFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
  for (int i = 0; i < qorScene::kDynamicBufferCount; ++i) EXPECT_NE(scene->GetDynamicVB(i), nullptr) << i;
  EXPECT_NE(scene->GetTempRenderTarget(), nullptr);
  EXPECT_NE(scene->GetTempTexture(), nullptr);
  EXPECT_TRUE(scene->AreDeviceObjectsValid());
}

TEST_F(SceneRender, WireframeIsReadEveryFrame) {
  MakeScene();
  MakeDevice();
  // Changed after the device was set up, so the new fill mode can come only from the frame itself.
  scene->SetSetting("wire", "on");
  scene->RenderFrame();
  EXPECT_EQ(RenderState(D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_WIREFRAME));
  scene->SetSetting("wire", "off");
  scene->RenderFrame();
  EXPECT_EQ(RenderState(D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_SOLID));
}

TEST_F(SceneRender, GammaAndVertexBufferUsageFollowTheDeviceAndTheSettings) {
  MakeScene();
  MakeDevice();
  scene->SetGamma(0.5f);
  D3DGAMMARAMP ramp{};
  scene->GetDevice()->GetGammaRamp(&ramp);
  // At 0.5 an entry is its index times 256, so the last one is 255 x 256 = 65280 and still fits 16
  // bits.
  EXPECT_EQ(ramp.red[1], 256);
  EXPECT_EQ(ramp.green[255], 65280);
  scene->SetGamma(1.0f);
  scene->GetDevice()->GetGammaRamp(&ramp);
  // The product, 76800, must be held at 65535; cut to 16 bits it would wrap to 11264 and turn
  // bright tones dark.
  EXPECT_EQ(ramp.blue[200], 65535);  // 200 x 384 is past the top
  EXPECT_EQ(scene->GetVertexBufferUsage(), static_cast<DWORD>(D3DUSAGE_DYNAMIC));
  // The usage follows the setting at once, without a new device.
  scene->SetSetting("DynamicVB", "false");
  EXPECT_EQ(scene->GetVertexBufferUsage(), 0u);
}

TEST_F(SceneRender, ProjectionsAndMatricesFollowTheirSetters) {
  MakeScene();
  MakeDevice();
  scene->SetFOVAndClipPlanes(60.0f, 5.0f, 20000.0f);
  D3DXMATRIX expected;
  // The setter takes degrees and the library radians; the aspect ratio is that of the 640 x 480
  // back buffer.
  D3DXMatrixPerspectiveFovLH(&expected, 60.0f * 3.14159265f / 180.0f, 640.0f / 480.0f, 5.0f, 20000.0f);
  const Matrix4& projection = scene->GetMatrix(qorScene::kMatrixProjection);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(projection.m[r][c], expected.m[r][c], 1e-5f) << r << c;
  scene->LookAt(Vec3(0, 0, -100), Vec3(0, 0, 0), 0.0f);
  // The camera position is worked out from the view matrix that LookAt sets, hence the tolerance.
  EXPECT_NEAR(scene->GetCameraPosition().z, -100.0f, 1e-3f);
  for (int kind : {-1, 4}) {
    EXPECT_THROW(scene->SetMatrix(kind, Matrix4()), qorLib::ErrorInvalidParam);
    // Caught by hand instead of with EXPECT_THROW, so the message can be examined. ADD_FAILURE is
    // reached only when nothing was thrown.
    try {
      scene->GetMatrix(kind);
      ADD_FAILURE();
    } catch (const qorLib::ErrorInvalidParam& error) {
      EXPECT_NE(error.GetText().find("Message....: Invalid matrix type"), std::string::npos);
    }
  }
}

}  // namespace

namespace {

// Recording goes through the post effect even without motion blur, opaquely, so every frame is
// grabbed; the shipped settings grade the bytes without blackening them.
TEST_F(SceneRender, RecordingWithoutMotionBlurGrabsEveryFrameWithTheShippedGrading) {
  // copy_file throws when the source is missing or the target already exists, so the test ends
  // here instead of running with other settings.
  std::filesystem::copy_file(std::string(QOR_DATA_DIR) + "/Config.ini", "Config.ini");
  MakeScene();
  // Uncompressed frames, so the recorded bytes can be compared exactly.
  scene->SetSetting("VideoCodec", "DIB");
  MakeDevice();
  ASSERT_FALSE(scene->IsMotionBlurOn());
  auto* object = new ColourObject(0xFF00FF00);
  EnterLevelWith(object);
  // The command is a toggle: this call starts the recording and the same call after the loop ends
  // it.
  scene->GetConsole()->Execute("avi", false, scene.get());
  ASSERT_TRUE(scene->IsRecording());
  const D3DCOLOR kColours[] = {0xFF00FF00, 0xFF0000FF, 0xFF804020};
  for (D3DCOLOR colour : kColours) {
    object->m_colour = colour;
    EXPECT_EQ(scene->RenderFrame(), 2 + 1);  // and the level's wind
    // Opaque: nothing of the previous frame shows through.
    EXPECT_EQ(ShownFrame()[100 * 640 + 100], colour);
  }
  scene->GetConsole()->Execute("avi", false, scene.get());
  ASSERT_FALSE(scene->IsRecording());

  // Read after the recording has stopped, when the file is complete.
  avi_test::ParsedAvi avi = avi_test::ParseAvi(ReadFile("video01.avi"));
  ASSERT_EQ(avi.frames.size(), std::size(kColours));
  // A row takes 320 x 3 = 960 bytes, so the pixel at row 100, column 160 starts at 100 x 960 + 160
  // x 3.
  for (size_t i = 0; i < std::size(kColours); ++i) {
    // The middle of the 320 x 200 frame: blue, green, red, each (byte x 255) >> 8.
    const unsigned char* pixel = reinterpret_cast<const unsigned char*>(avi.frames[i].data()) + 100 * 960 + 160 * 3;
    for (int c = 0; c < 3; ++c) {
      int source = static_cast<int>((kColours[i] >> (8 * c)) & 0xFF);
      // The grading darkens slightly: 255 becomes 254, 128 becomes 127, 64 becomes 63, and 0 stays
      // 0.
      EXPECT_EQ(pixel[c], (source * 255) >> 8) << i << "," << c;
    }
  }
}

}  // namespace
