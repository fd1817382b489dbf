// Every generated sound and the music through the sound manager on OpenAL's loopback device:
// audible, not clipped, one-shots starting and ending in silence, loops and the music passing
// their seam without a jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "../core/SoundTestUtil.h"
#include "ContentTestUtil.h"

namespace {

using content_test::RunDirectory;

// The 16-bit samples of a PCM WAV file, in -1..1.
struct Wav {
  int rate = 0, channels = 0;
  std::vector<float> samples;
};

Wav readWav(const std::filesystem::path& path) {
  std::string bytes = content_test::ReadBytes(path);
  // Reads two bytes, low byte first. The casts to unsigned keep a byte above 127 from spreading
  // its sign over the high bits.
  auto u16 = [&](size_t at) { return int(uint8_t(bytes[at])) | int(uint8_t(bytes[at + 1])) << 8; };
  Wav wav;
  // The fields are read at fixed places, so the file must have the plain 44-byte header with the
  // samples directly behind it.
  wav.channels = u16(22);
  wav.rate = u16(24) | u16(26) << 16;
  // The cast to int16_t brings the sign back: 0xFFFF becomes -1, not 65535. An odd last byte is
  // left out.
  for (size_t at = 44; at + 1 < bytes.size(); at += 2) wav.samples.push_back(float(int16_t(u16(at))) / 32768.0f);
  return wav;
}

float peak(const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX) {
  float highest = 0;
  for (size_t i = from; i < std::min(to, samples.size()); ++i) highest = std::max(highest, std::fabs(samples[i]));
  return highest;
}

// The largest step between neighbouring frames of interleaved stereo in [from, to) frames.
float largestStep(const std::vector<float>& stereo, size_t from, size_t to) {
  float step = 0;
  // Starts at frame 1 at the earliest because each frame is compared with the one before it. Left
  // is compared with left and right with right, so a difference between the channels is no step.
  for (size_t i = std::max<size_t>(from, 1); i < std::min(to, stereo.size() / 2); ++i)
    for (int c = 0; c < 2; ++c) step = std::max(step, std::fabs(stereo[2 * i + c] - stereo[2 * (i - 1) + c]));
  return step;
}

bool isLoop(const std::filesystem::path& file) {
  static const std::set<std::string> carLoops = {"med", "low", "police", "carskid", "carskid1", "carskid2"};
  // The six names mean loops only inside the car folder; a file of the same name elsewhere is a
  // one-shot.
  bool carLoop = file.parent_path().filename() == "car" && carLoops.count(file.stem().string());
  return file.parent_path().filename() == "amb" || file.stem() == "tornado" || carLoop;
}

class GeneratedSounds : public sound_test::LoopbackSound {
 protected:
  std::string Path(const std::filesystem::path& file) { return (RunDirectory() / file).string(); }
};

TEST_F(GeneratedSounds, EveryFileIsNormalisedPcmAndOneShotsStartAndEndSilent) {
  std::vector<std::filesystem::path> files = content_test::GeneratedFiles(RunDirectory(), ".wav");
  // The 34 one-shots and 17 loops that the next two tests count add up to this number, so a new
  // sound changes two of the three.
  ASSERT_EQ(files.size(), 51u);
  for (const auto& file : files) {
    Wav wav = readWav(RunDirectory() / file);
    EXPECT_GE(wav.rate, 22050) << file;
    float highest = peak(wav.samples);
    // -1 dB is a factor of 10^(-1/20), about 0.891.
    EXPECT_NEAR(highest, 0.89f, 0.01f) << file << ": peaks normalised to -1 dB, never clipped";
    // A loop may begin and end away from zero, as long as its end leads into its beginning.
    if (isLoop(file)) continue;
    EXPECT_LT(std::fabs(wav.samples.front()), 0.002f) << file;
    EXPECT_LT(std::fabs(wav.samples.back()), 0.002f) << file;
  }
}

TEST_F(GeneratedSounds, EveryOneShotPlaysAudiblyThroughTheSoundManager) {
  int played = 0;
  for (const auto& file : content_test::GeneratedFiles(RunDirectory(), ".wav")) {
    if (isLoop(file)) continue;
    // Each sound gets a name of its own, s0, s1 and so on, and the counter also serves the final
    // check.
    std::string name = "s" + std::to_string(played++);
    Send("Open " + Path(file) + " 0 0 " + name);
    ASSERT_NE(manager->FindSound(name.c_str()), nullptr) << file;
    Send("Play " + name);
    Wav wav = readWav(RunDirectory() / file);
    std::vector<float> out = Render(float(wav.samples.size()) / float(wav.rate));
    EXPECT_GT(sound_test::Rms(out), 0.01f) << file;
    EXPECT_LT(peak(out), 1.0f) << file;
    Send("Close " + name);
  }
  EXPECT_EQ(played, 34);
}

TEST_F(GeneratedSounds, LoopsPassTheirSeamWithoutAJump) {
  int loops = 0;
  for (const auto& file : content_test::GeneratedFiles(RunDirectory(), ".wav")) {
    if (!isLoop(file)) continue;
    ++loops;
    Wav wav = readWav(RunDirectory() / file);
    // The samples are interleaved, so they are divided by the channels to get frames before the
    // rate turns them into seconds.
    float seconds = float(wav.samples.size() / size_t(wav.channels)) / float(wav.rate);
    Send("Open " + Path(file) + " 1 0 loop");
    Send("Play loop");
    // The extra second carries the recording past the point where the loop starts over.
    std::vector<float> out = Render(seconds + 1.0f);
    Send("Close loop");
    // The seam is a frame index at the output's rate, not the file's, and the window is 50 ms on
    // either side.
    size_t seam = size_t(seconds * sound_test::kOutputRate), window = sound_test::kOutputRate / 20;
    float atSeam = largestStep(out, seam - window, seam + window);
    // The sound is its own yardstick: a click is a step larger than the waveform makes by itself.
    // The first 50 ms are skipped, so the onset from silence can't raise the limit.
    float elsewhere = largestStep(out, window, seam - window);
    EXPECT_LE(atSeam, elsewhere) << file;
  }
  EXPECT_EQ(loops, 17);
}

TEST_F(GeneratedSounds, TheMusicStreamsForTwoMinutesAndLoopsWithoutASeam) {
  Send("Open " + Path("CD/0.ogg") + " 1 1 music");
  ASSERT_NE(manager->FindSound("music"), nullptr);
  Send("Play music");
  std::vector<float> out;
  // The buffer holds two floats per frame. 132 seconds reach past the seam, which comes at about
  // 128.2 seconds.
  while (out.size() < size_t(132 * sound_test::kOutputRate) * 2) {
    // Short pieces with an update after each stand in for the game's frames, so the manager gets
    // its turn while the stream plays.
    std::vector<float> part = Render(0.05f);
    out.insert(out.end(), part.begin(), part.end());
    manager->Update(scene.get());
  }
  // The piece is 690 stream blocks of 8192 frames at 44.1 kHz, less one frame.
  double length = (690.0 * 8192 - 1) / 44100.0;
  EXPECT_GE(length, 120.0);
  size_t seam = size_t(length * sound_test::kOutputRate), window = sound_test::kOutputRate / 4;
  float rms = sound_test::Rms(out);
  EXPECT_GT(rms, 0.05f);
  EXPECT_LT(peak(out), 1.0f);
  EXPECT_LE(largestStep(out, seam - window, seam + window), largestStep(out, window, seam - window));
  // No stretch of silence where the stream rewinds.
  for (size_t at = seam - window; at < seam + window; at += window / 5) {
    // Frame positions are doubled to index the interleaved samples.
    std::vector<float> slice(out.begin() + long(2 * at), out.begin() + long(2 * (at + window / 5)));
    EXPECT_GT(sound_test::Rms(slice), 0.1f * rms) << "at " << double(at) / sound_test::kOutputRate << " s";
  }
}

}  // namespace
