#include <gtest/gtest.h>

#include <vector>

#include "ScratchDirectory.h"
#include "platform/vfw/Vfw.h"

namespace {

AVISTREAMINFO VideoInfo() {
  AVISTREAMINFO info{};
  info.fccType = streamtypeVIDEO;
  info.dwScale = 1;
  info.dwRate = 25;
  return info;
}

BITMAPINFOHEADER Format(LONG width, LONG height, WORD bits) {
  BITMAPINFOHEADER format{};
  format.biSize = sizeof format;
  format.biWidth = width;
  format.biHeight = height;
  format.biPlanes = 1;
  format.biBitCount = bits;
  return format;
}

uint32_t RiffSize(const std::string& bytes) {
  if (bytes.size() < 8) return 0;
  uint32_t size = 0;
  for (int i = 7; i >= 4; --i) size = (size << 8) | static_cast<uint8_t>(bytes[i]);
  return size;
}

TEST(AviFile, OnlyNewFilesWithOneVideoStream) {
  ScratchDirectory scratch;
  PAVIFILE file = nullptr;
  EXPECT_EQ(AVIFileOpen(&file, "read.avi", 0, nullptr), AVIERR_UNSUPPORTED);
  EXPECT_EQ(file, nullptr);
  ASSERT_EQ(AVIFileOpen(&file, "one.avi", OF_WRITE | OF_CREATE, nullptr), AVIERR_OK);
  AVISTREAMINFO audio = VideoInfo();
  audio.fccType = mmioFOURCC('a', 'u', 'd', 's');
  PAVISTREAM stream = nullptr;
  EXPECT_EQ(AVIFileCreateStream(file, &stream, &audio), AVIERR_UNSUPPORTED);
  AVISTREAMINFO video = VideoInfo();
  ASSERT_EQ(AVIFileCreateStream(file, &stream, &video), AVIERR_OK);
  PAVISTREAM second = nullptr;
  EXPECT_EQ(AVIFileCreateStream(file, &second, &video), AVIERR_UNSUPPORTED);

  AVICOMPRESSOPTIONS options{};
  options.fccHandler = mmioFOURCC('X', 'V', 'I', 'D');
  EXPECT_EQ(AVIMakeCompressedStream(&second, stream, &options, nullptr), AVIERR_NOCOMPRESSOR);
  EXPECT_EQ(AVIMakeCompressedStream(&second, nullptr, &options, nullptr), AVIERR_BADPARAM);
  AVIStreamRelease(stream);
  AVIFileRelease(file);
}

TEST(AviFile, TheDialogAcceptsOnlyCompressorsWeHave) {
  AVICOMPRESSOPTIONS options{};
  AVICOMPRESSOPTIONS* chosen[1] = {&options};
  EXPECT_TRUE(AVISaveOptions(nullptr, 0, 1, nullptr, chosen));
  EXPECT_EQ(options.fccHandler, comptypeMJPG);
  EXPECT_EQ(options.fccType, streamtypeVIDEO);
  options.fccHandler = comptypeDIB;
  EXPECT_TRUE(AVISaveOptions(nullptr, 0, 1, nullptr, chosen));
  options.fccHandler = mmioFOURCC('X', 'V', 'I', 'D');
  EXPECT_FALSE(AVISaveOptions(nullptr, 0, 1, nullptr, chosen));
  EXPECT_EQ(AVISaveOptionsFree(1, chosen), AVIERR_OK);
}

TEST(AviFile, TheFileIsCompleteWhenTheLastHolderLetsGo) {
  ScratchDirectory scratch;
  PAVIFILE file = nullptr;
  ASSERT_EQ(AVIFileOpen(&file, "held.avi", OF_WRITE | OF_CREATE, nullptr), AVIERR_OK);
  PAVISTREAM raw = nullptr, compressed = nullptr;
  AVISTREAMINFO info = VideoInfo();
  ASSERT_EQ(AVIFileCreateStream(file, &raw, &info), AVIERR_OK);
  AVICOMPRESSOPTIONS options{};
  options.fccHandler = comptypeDIB;
  ASSERT_EQ(AVIMakeCompressedStream(&compressed, raw, &options, nullptr), AVIERR_OK);
  BITMAPINFOHEADER paletted = Format(4, 2, 8);
  EXPECT_EQ(AVIStreamSetFormat(compressed, 0, &paletted, sizeof paletted), AVIERR_BADFORMAT);
  BITMAPINFOHEADER format = Format(4, 2, 24);
  ASSERT_EQ(AVIStreamSetFormat(compressed, 0, &format, sizeof format), AVIERR_OK);
  std::vector<BYTE> frame(24, 0x55);
  EXPECT_EQ(AVIStreamWrite(compressed, 0, 1, frame.data(), 23, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_BADPARAM)
      << "shorter than a frame";
  LONG samples = 0, bytes = 0;
  ASSERT_EQ(AVIStreamWrite(compressed, 0, 1, frame.data(), 24, AVIIF_KEYFRAME, &samples, &bytes), AVIERR_OK);
  EXPECT_EQ(samples, 1);
  EXPECT_EQ(bytes, 24);

  EXPECT_EQ(AVIFileRelease(file), 1u);
  EXPECT_EQ(AVIStreamRelease(raw), 1u);
  std::string partial = ScratchDirectory::Read("held.avi");
  EXPECT_NE(RiffSize(partial), partial.size() - 8) << "not finished while a stream is held";
  EXPECT_EQ(AVIStreamRelease(compressed), 0u);
  std::string complete = ScratchDirectory::Read("held.avi");
  EXPECT_EQ(RiffSize(complete), complete.size() - 8);
}

}  // namespace
