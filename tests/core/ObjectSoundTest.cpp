/*
 * Drives the object-sound functions against a scene and a loopback sound output, then reads the
 * resulting OpenAL sources back. The fixture writes one tone file and places the camera, and each
 * test plays from that file. The functions take a name and a number separately, while the sound
 * manager knows the sound by both joined, so "motor" with 3 is looked up as "motor3". Play has to
 * come first, since the later calls address the sound through that joined name.
 */
#include "core/ObjectSound.h"
#include "SoundTestUtil.h"

namespace {

using sound_test::Tone;
using sound_test::WavBytes;

class ObjectSound : public sound_test::LoopbackSound {
 protected:
  void SetUp() override {
    LoopbackSound::SetUp();
    WriteFile("tone.wav", WavBytes(11025, 1, Tone(11025, 0.5f, 1)));
    // The camera stands at (100, 0, 0).
    scene->SetMatrix(qorScene::kMatrixView, Matrix4().Translation(-100.0f, 0.0f, 0.0f));
  }
  Vec3 SourcePosition(const char* sound) const {
    // The named sound must exist, because the lookup result is dereferenced at once.
    Vec3 at;
    alGetSource3f(manager->FindSound(sound)->source, AL_POSITION, &at.x, &at.y, &at.z);
    return at;
  }
};

TEST_F(ObjectSound, PlayOpensTheChannelAtTheWholePositionAndStartsIt) {
  PlayObjectSound(scene.get(), "tone.wav", "motor", Vec3(12.9f, -3.7f, 0.2f), 0, 3, 0);
  ASSERT_NE(manager->FindSound("motor3"), nullptr);
  // Coordinates are cut toward zero, not rounded down: 12.9 becomes 12, -3.7 becomes -3 and 0.2
  // becomes 0.
  EXPECT_EQ(SourcePosition("motor3"), Vec3(12.0f, -3.0f, 0.0f));
  EXPECT_FLOAT_EQ(SourceFloat("motor3", AL_MAX_DISTANCE), 3000.0f);
  EXPECT_FLOAT_EQ(SourceFloat("motor3", AL_REFERENCE_DISTANCE), 1000.0f);
  EXPECT_FLOAT_EQ(SourceFloat("motor3", AL_GAIN), 1.0f);
  EXPECT_EQ(SourceInt("motor3", AL_SOURCE_STATE), AL_PLAYING);

  SetObjectSoundPitch(scene.get(), "motor", 1.5f, 3);
  SetObjectSoundGain(scene.get(), "motor", 0.25f, 3);
  MoveObjectSound(scene.get(), "motor", Vec3(-7.5f, 40.0f, 2.99f), 3);
  EXPECT_FLOAT_EQ(SourceFloat("motor3", AL_PITCH), 1.5f);
  EXPECT_FLOAT_EQ(SourceFloat("motor3", AL_GAIN), 0.25f);
  EXPECT_EQ(SourcePosition("motor3"), Vec3(-7.0f, 40.0f, 2.0f));
  CloseObjectSound(scene.get(), "motor", 3);
  EXPECT_EQ(manager->FindSound("motor3"), nullptr);
}

TEST_F(ObjectSound, FarOneShotsAreNotSentButLoopsAlwaysAre) {
  // Distances count from the camera at x = 100. Both 3100 and -2900 lie exactly 3000 away and
  // still play. 3100.5 is refused, so the range test uses the position before its fraction is cut.
  // The loop plays although it is 10000 away.
  const struct {
    float x;
    int loop;
    bool played;
  } cases[] = {{3100.0f, 0, true}, {3100.5f, 0, false}, {-2900.0f, 0, true}, {10100.0f, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    PlayObjectSound(scene.get(), "tone.wav", "shot", Vec3(c.x, 0.0f, 0.0f), c.loop, 0, 0);
    EXPECT_EQ(manager->FindSound("shot0") != nullptr, c.played);
    // Frees the name, so the next case cannot find this one's sound.
    CloseObjectSound(scene.get(), "shot", 0);
  }
}

TEST_F(ObjectSound, PlayingAChannelAgainStartsItFromTheBeginning) {
  PlayObjectSound(scene.get(), "tone.wav", "loop", Vec3(100.0f, 0.0f, 0.0f), 1, 0, 0);
  // At 11025 samples a second, 0.3 seconds is about 3300 samples, well past the 1000 required
  // below.
  Render(0.3f);
  ALint before = SourceInt("loop0", AL_SAMPLE_OFFSET);
  ASSERT_GT(before, 1000);
  PlayObjectSound(scene.get(), "tone.wav", "loop", Vec3(100.0f, 0.0f, 0.0f), 1, 0, 0);
  EXPECT_LT(SourceInt("loop0", AL_SAMPLE_OFFSET), before);
  // The second play replaced the first sound instead of adding another.
  EXPECT_EQ(manager->GetSounds().size(), 1u);
}

// Each would reach a null manager if it sent anything.
TEST_F(ObjectSound, NothingIsSentBeforeTheSoundManagerExists) {
  manager.reset();
  ASSERT_EQ(CSoundManager::GetInstance(), nullptr);
  PlayObjectSound(scene.get(), "tone.wav", "x", Vec3(), 1, 0, 0);
  SetObjectSoundGain(scene.get(), "x", 0.5f, 0);
  MoveObjectSound(scene.get(), "x", Vec3(), 0);
  SetObjectSoundPitch(scene.get(), "x", 2.0f, 0);
  CloseObjectSound(scene.get(), "x", 0);
}

}  // namespace
