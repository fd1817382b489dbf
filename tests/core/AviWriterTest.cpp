#include <cstdlib>

#include "AviTestUtil.h"
#include "core/CAviWriter.h"
#include "TempDirectory.h"
#include "core/qorScene.h"

namespace {

using avi_test::DecodeJpeg;
using avi_test::ParseAvi;
using avi_test::ParsedAvi;

constexpr int kWidth = 66;  // rows of 198 bytes, padded to 200
constexpr int kHeight = 48;
constexpr int kFrames = 30;

struct Bgr {
  int b, g, r;
};

// Frame i: four quadrants of colours that change from frame to frame.
Bgr QuadrantColour(int frame, bool right, bool top) {
  int q = (right ? 1 : 0) + (top ? 2 : 0);
  return {(40 + 50 * q + 3 * frame) % 256, (200 - 40 * q + 5 * frame) % 256, (90 * q + 7 * frame) % 256};
}

BITMAPINFOHEADER FrameHeader(int width, int height, int bits = 24) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bits);
  header.biSizeImage = static_cast<DWORD>(height * (((width * bits + 31) / 32) * 4));
  return header;
}

// Bottom-up: buffer row 0 is the bottom of the picture.
std::vector<BYTE> SyntheticFrame(int frame) {
  int stride = ((kWidth * 24 + 31) / 32) * 4;
  std::vector<BYTE> pixels(static_cast<size_t>(stride) * kHeight, 0);
  for (int row = 0; row < kHeight; ++row) {
    for (int x = 0; x < kWidth; ++x) {
      Bgr c = QuadrantColour(frame, x >= kWidth / 2, row >= kHeight / 2);
      BYTE* p = &pixels[row * stride + x * 3];
      p[0] = static_cast<BYTE>(c.b);
      p[1] = static_cast<BYTE>(c.g);
      p[2] = static_cast<BYTE>(c.r);
    }
  }
  return pixels;
}

class AviWriter : public InTempDirectory {
 protected:
  // Writes the thirty frames and reads the file back.
  ParsedAvi RecordClip(std::vector<std::vector<BYTE>>* written = nullptr) {
    CAviWriter writer("clip", FrameHeader(kWidth, kHeight), 25);
    EXPECT_EQ(writer.GetFileName(), "clip.avi");
    EXPECT_EQ(writer.Open(), 0);
    EXPECT_EQ(writer.GetLastError(), "Ok");
    for (int i = 0; i < kFrames; ++i) {
      std::vector<BYTE> frame = SyntheticFrame(i);
      EXPECT_EQ(writer.WriteFrame(frame.data()), AVIERR_OK);
      if (written) written->push_back(frame);
    }
    EXPECT_EQ(writer.GetFrameCounter(), kFrames);
    writer.Close();
    return ParseAvi(ReadFile("clip.avi"));
  }

  void ExpectStreamHeaders(const ParsedAvi& avi, const std::string& handler, DWORD compression) {
    EXPECT_EQ(avi.microSecPerFrame, 40000u);
    EXPECT_EQ(avi.mainFlags & 0x10u, 0x10u) << "has an index";
    EXPECT_EQ(avi.streams, 1u);
    EXPECT_EQ(avi.totalFrames, static_cast<uint32_t>(kFrames));
    EXPECT_EQ(avi.width, static_cast<uint32_t>(kWidth));
    EXPECT_EQ(avi.height, static_cast<uint32_t>(kHeight));
    EXPECT_EQ(avi.streamType, "vids");
    EXPECT_EQ(avi.handler, handler);
    EXPECT_EQ(avi.rate / avi.scale, 25u);
    EXPECT_EQ(avi.length, static_cast<uint32_t>(kFrames));
    EXPECT_EQ(avi.format.biWidth, kWidth);
    EXPECT_EQ(avi.format.biHeight, kHeight);
    EXPECT_EQ(avi.format.biBitCount, 24);
    EXPECT_EQ(avi.format.biCompression, compression);
    ASSERT_EQ(avi.index.size(), static_cast<size_t>(kFrames));
    for (const auto& entry : avi.index) EXPECT_EQ(entry.flags & AVIIF_KEYFRAME, AVIIF_KEYFRAME);
  }

  qorScene scene;
};

TEST_F(AviWriter, ThirtyFramesMakeAConsistentMotionJpegFile) {
  ParsedAvi avi = RecordClip();
  ExpectStreamHeaders(avi, "MJPG", comptypeMJPG);
  for (int i = 0; i < static_cast<int>(avi.frames.size()); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(avi.frameIds[i], "00dc");
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = DecodeJpeg(avi.frames[i], width, height);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    ASSERT_FALSE(pixels.empty());
    for (bool top : {true, false}) {
      for (bool right : {true, false}) {
        int x = right ? kWidth * 3 / 4 : kWidth / 4;
        int y = top ? kHeight / 4 : kHeight * 3 / 4;  // decoded top row first
        const uint8_t* p = &pixels[(y * kWidth + x) * 3];
        Bgr want = QuadrantColour(i, right, top);
        EXPECT_NEAR(p[0], want.b, 8);
        EXPECT_NEAR(p[1], want.g, 8);
        EXPECT_NEAR(p[2], want.r, 8);
      }
    }
  }
}

TEST_F(AviWriter, FullFramesAreStoredExactlyAsGiven) {
  scene.SetSetting("VideoCodec", "dib");
  std::vector<std::vector<BYTE>> written;
  ParsedAvi avi = RecordClip(&written);
  ExpectStreamHeaders(avi, std::string(4, '\0'), BI_RGB);
  ASSERT_EQ(avi.frames.size(), written.size());
  for (size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(avi.frameIds[i], "00db");
    EXPECT_EQ(avi.frames[i], std::string(written[i].begin(), written[i].end())) << "frame " << i;
  }
}

TEST_F(AviWriter, FailedOpensKeepTheirReasonAndDropFrames) {
  const struct {
    const char* file;
    const char* codec;
    int bits;
    HRESULT result;
    const char* error;
  } cases[] = {
      {"missing/clip.avi", "", 24, AVIERR_FILEOPEN,
       "AVI Engine failed to initialize. Check filename missing/clip.avi.A disk error occurred while opening the "
       "file."},
      {"cancelled.avi", "XVID", 24, 1, "Ok"},
      {"paletted.avi", "", 8, AVIERR_BADFORMAT, "AVI Compressed Stream format setting failed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    scene.SetSetting("VideoCodec", c.codec);
    CAviWriter writer(c.file, FrameHeader(kWidth, kHeight, c.bits), 25);
    EXPECT_EQ(writer.Open(), c.result);
    EXPECT_EQ(writer.GetLastError(), c.error);
    std::vector<BYTE> frame = SyntheticFrame(0);
    if (c.result != AVIERR_BADFORMAT) {
      EXPECT_EQ(writer.WriteFrame(frame.data()), S_FALSE);
      EXPECT_EQ(writer.GetFrameCounter(), 0);
    }
  }
  // The cancelled file was still created, and holds no frame.
  EXPECT_EQ(ParseAvi(ReadFile("cancelled.avi")).totalFrames, 0u);
}

TEST_F(AviWriter, FileNamesWithoutAviGetTheExtension) {
  const struct {
    const char* given;
    const char* used;
  } cases[] = {{"clip", "clip.avi"}, {"my.avi", "my.avi"}, {"movie.AVI", "movie.AVI.avi"}};
  for (const auto& c : cases) EXPECT_EQ(CAviWriter(c.given, FrameHeader(8, 8), 25).GetFileName(), c.used);
}

}  // namespace
