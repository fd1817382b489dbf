/*
 * Records video through the scene and reads the finished files back to check their numbering,
 * headers and pixels. A test sets the video settings, starts recording, grabs frames if it needs
 * them and stops; the file is parsed only after the stop. Tests that look at pixels first make a
 * device and paint its back buffer in known colours. The codec "DIB" stores frames uncompressed
 * there, so bytes can be compared exactly.
 */
#include <filesystem>

#include "AviTestUtil.h"
#include "core/CAviWriter.h"
#include "core/CConsole.h"
#include "TempDirectory.h"
#include "platform/d3d8/WindowedParameters.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "platform/d3d8/d3d8.h"
#include "core/qorScene.h"

namespace {

using avi_test::ParseAvi;
using avi_test::ParsedAvi;

class AviRecording : public InTempDirectory {
 protected:
  void TearDown() override {
    // Tests that record without a device leave both pointers null. The device is released before
    // the interface that made it.
    if (device) device->Release();
    if (d3d) d3d->Release();
    InTempDirectory::TearDown();
  }

  void CreateDevice(UINT width, UINT height) {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS params = WindowedParameters(width, height);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
              D3D_OK);
  }
  void Fill(LONG top, LONG bottom, LONG width, D3DCOLOR colour) {
    // D3DRECT is left, top, right, bottom, with the right and bottom edges left out: top 0 and
    // bottom 2 fill rows 0 and 1.
    D3DRECT rect = {0, top, width, bottom};
    device->Clear(1, &rect, D3DCLEAR_TARGET, colour, 1.0f, 0);
  }

  bool Logged(const std::string& text) const {
    for (const std::string& line : scene.GetConsole()->GetLines())
      if (line == text) return true;
    return false;
  }

  qorScene scene;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
};

TEST_F(AviRecording, EachStartRecordsTheNextNumberedFile) {
  // Stopping when nothing is being recorded counts as success and makes no writer.
  EXPECT_TRUE(scene.ToggleAviRecording(false));
  EXPECT_EQ(scene.GetAviWriter(), nullptr);

  ASSERT_TRUE(scene.ToggleAviRecording(true));
  CAviWriter* writer = scene.GetAviWriter();
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(writer->GetFileName(), "video01.avi");
  EXPECT_TRUE(Logged("Recording AVI: video01.avi"));
  const BITMAPINFOHEADER& header = writer->GetHeader();
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 320);
  EXPECT_EQ(header.biHeight, 200);
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 24);
  EXPECT_EQ(header.biCompression, BI_RGB);
  EXPECT_EQ(header.biSizeImage, 320u * 200u * 3u);
  EXPECT_EQ(header.biXPelsPerMeter, 1024);
  EXPECT_EQ(header.biYPelsPerMeter, 1024);

  // A second start must not begin a new file: the same writer goes on, and the number stays free
  // for the next recording.
  EXPECT_TRUE(scene.ToggleAviRecording(true));
  EXPECT_EQ(scene.GetAviWriter(), writer) << "already recording";
  EXPECT_TRUE(scene.ToggleAviRecording(false));
  EXPECT_FALSE(scene.IsRecording());
  EXPECT_TRUE(Logged("AVI recording stopped"));
  // Every rendered frame is grabbed, and the loop renders thirty a second.
  ParsedAvi avi = ParseAvi(ReadFile("video01.avi"));
  // An AVI gives its rate as a fraction, rate / scale, so the quotient is tested and not either
  // number. 1000000 / 30 cut to a whole number is 33333.
  EXPECT_EQ(avi.rate, 30u * avi.scale);
  EXPECT_EQ(avi.microSecPerFrame, 33333u);

  scene.SetSetting("VideoWidth", "321");
  scene.ToggleAviRecording(true);
  EXPECT_EQ(scene.GetAviWriter()->GetFileName(), "video02.avi");
  // Rows are padded to a multiple of four bytes: 321 * 3 = 963 becomes 964. The 960 bytes of the
  // first file's rows needed no padding.
  EXPECT_EQ(scene.GetAviWriter()->GetHeader().biSizeImage, 964u * 200u);
  scene.ToggleAviRecording(false);
}

TEST_F(AviRecording, TheWordAviTogglesRecordingWhileALevelIsCurrent) {
  // With no level current the word must do nothing; the same word starts and then stops the
  // recording below.
  scene.GetConsole()->Execute("avi", false, &scene);
  EXPECT_FALSE(scene.IsRecording());
  ASSERT_TRUE(scene.LoadEmptyLevel("arena"));
  ASSERT_TRUE(scene.SwitchLevel("arena"));
  scene.GetConsole()->Execute("avi", false, &scene);
  EXPECT_TRUE(scene.IsRecording());
  scene.GetConsole()->Execute("avi", false, &scene);
  EXPECT_FALSE(scene.IsRecording());
  EXPECT_TRUE(std::filesystem::exists("video01.avi"));
}

// The grab turns the back buffer upside down into the frame and grades every colour byte.
TEST_F(AviRecording, GrabbedFramesAreTheBackBufferBottomRowFirst) {
  CreateDevice(64, 32);
  scene.SetSetting("VideoWidth", "6");  // rows of 18 bytes, padded to 20
  scene.SetSetting("VideoHeight", "4");
  scene.SetSetting("VideoCodec", "DIB");
  scene.SetSetting("VideoBrightness", "1");
  scene.SetSetting("VideoContrast", "1");
  // A frame of four rows takes the top of the back buffer, so two of its rows fall in each colour,
  // and a picture not turned over would show them swapped.
  Fill(0, 2, 64, 0xFF804020);  // the top two rows
  Fill(2, 32, 64, 0xFF00FF10);
  scene.ToggleAviRecording(true);
  scene.GrabAviFrame(device);
  // 0.2 above 1 gives 0.2 * 255 = 51, and contrast 0.5 gives 127.5, cut to 127. Both change during
  // the recording, so the second grab must read them afresh.
  scene.SetSetting("VideoBrightness", "1.2");  // offset 51
  scene.SetSetting("VideoContrast", "0.5");    // factor 127
  scene.GrabAviFrame(device);
  scene.ToggleAviRecording(false);

  ParsedAvi avi = ParseAvi(ReadFile("video01.avi"));
  ASSERT_EQ(avi.frames.size(), 2u);
  // Cuts one pixel out of a frame, three bytes in the order blue, green, red; 20 is the padded row
  // length.
  auto pixel = [&](int frame, int row, int x) { return avi.frames[frame].substr(row * 20 + x * 3, 3); };
  // ((byte + 0) x 255) >> 8: one less than most bytes.
  EXPECT_EQ(pixel(0, 0, 0), std::string("\x0F\xFE\x00", 3)) << "bottom row first";
  EXPECT_EQ(pixel(0, 1, 5), std::string("\x0F\xFE\x00", 3));
  EXPECT_EQ(pixel(0, 2, 0), std::string("\x1F\x3F\x7F", 3));
  EXPECT_EQ(pixel(0, 3, 5), std::string("\x1F\x3F\x7F", 3));
  EXPECT_EQ(avi.frames[0].substr(18, 2), std::string(2, '\0')) << "row padding";
  // ((byte + 51) x 127) >> 8.
  EXPECT_EQ(pixel(1, 0, 0), std::string("\x21\x97\x19", 3));
  EXPECT_EQ(pixel(1, 3, 0), std::string("\x29\x39\x58", 3));
}

// A frame is never larger than the capture surface: 30000 x 30000 once asked for 2.7 GB a frame.
TEST_F(AviRecording, TheFrameSizeIsBoundedToTheCaptureSurface) {
  // Both sides are held between 1 and 512: -5 becomes 1, while "abc" gives the default height of
  // 200.
  const struct {
    const char* width;
    const char* height;
    LONG frameWidth, frameHeight;
  } kCases[] = {
      {"520", "2", 512, 2},
      {"1431655766", "1", 512, 1},  // rows of 2^32 + 4 bytes would wrap the header's image size
      {"30000", "30000", 512, 512},
      {"-5", "abc", 1, 200},  // no number: the default
  };
  // The back buffer is wider than 512, so in the first case it is the capture surface that limits
  // the frame.
  CreateDevice(520, 2);
  scene.SetSetting("VideoCodec", "DIB");
  scene.SetSetting("VideoBrightness", "1");
  scene.SetSetting("VideoContrast", "1");
  Fill(0, 2, 520, 0xFF808080);
  for (const auto& entry : kCases) {
    scene.SetSetting("VideoWidth", entry.width);
    scene.SetSetting("VideoHeight", entry.height);
    scene.ToggleAviRecording(true);
    const BITMAPINFOHEADER& header = scene.GetAviWriter()->GetHeader();
    EXPECT_EQ(header.biWidth, entry.frameWidth) << entry.width;
    EXPECT_EQ(header.biHeight, entry.frameHeight) << entry.height;
    // Rounds a row up to four bytes in whole numbers: one pixel gives (3 + 3) / 4 * 4 = 4, so 1 x
    // 200 takes 800 bytes.
    EXPECT_EQ(header.biSizeImage, entry.frameHeight * ((entry.frameWidth * 3 + 3) / 4 * 4)) << entry.width;
    EXPECT_TRUE(Logged(std::string("Settings: VideoWidth \"") + entry.width + "\" is out of range, using " +
                       std::to_string(entry.frameWidth)));
    scene.GrabAviFrame(device);
    scene.ToggleAviRecording(false);
  }
  // Every case starts its own file, so video01.avi belongs to the first case and video02.avi to
  // the second.
  ParsedAvi wide = ParseAvi(ReadFile("video01.avi"));
  ASSERT_EQ(wide.frames.size(), 1u);
  ASSERT_EQ(wide.frames[0].size(), 2u * 512 * 3);
  // Column 511 is the last of the row, so the copy reached the full width. 128 * 255 >> 8 = 127 =
  // 0x7F.
  EXPECT_EQ(wide.frames[0].substr(511 * 3, 3), std::string(3, '\x7F'));
  EXPECT_EQ(ParseAvi(ReadFile("video02.avi")).frames.size(), 1u);
}

TEST_F(AviRecording, AFailedCopyIsLoggedAndTheFrameStillWritten) {
  CreateDevice(8, 8);
  scene.SetSetting("VideoWidth", "16");  // more than the back buffer holds
  scene.SetSetting("VideoHeight", "8");
  scene.SetSetting("VideoCodec", "DIB");
  scene.ToggleAviRecording(true);
  scene.GrabAviFrame(device);
  scene.ToggleAviRecording(false);
  EXPECT_TRUE(Logged("Can't copy rect"));
  // The failed copy still yields a frame, so the file has one for every grab and its timing holds.
  EXPECT_EQ(ParseAvi(ReadFile("video01.avi")).frames.size(), 1u);
}

}  // namespace
