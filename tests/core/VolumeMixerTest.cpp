/*
 * Checks that master and CD volumes reach the right mixer lines and scale what is heard. The first
 * tests read the line values back through the mixer API; the fixture tests play sounds and compare
 * measured levels. Line values outlive a CVolumeMixer, so each test has to leave them at full
 * volume for the next one.
 */
#include "core/CCDPlayer.h"
#include "core/CVolumeMixer.h"
#include "core/ObjectSound.h"
#include "SoundTestUtil.h"

namespace {

using sound_test::OggBytes;
using sound_test::Tone;
using sound_test::WavBytes;

// Asks the mixer API directly, so the tests see what the line really holds and not what
// CVolumeMixer remembers. It reads the first control only, and at(0) throws if the line has none.
DWORD controlValue(const CVolumeMixer::Line& line) {
  MIXERCONTROLDETAILS_UNSIGNED value{};
  MIXERCONTROLDETAILS details{};
  details.cbStruct = sizeof details;
  details.dwControlID = line.controlIds.at(0);
  details.cChannels = 1;
  details.cbDetails = sizeof value;
  details.paDetails = &value;
  EXPECT_EQ(mixerGetControlDetails(nullptr, &details, MIXER_GETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
  return value.dwValue;
}

TEST(VolumeMixer, FindsTheSpeakerAndCDLinesWithTheirStartingVolumes) {
  CVolumeMixer mixer;
  ASSERT_EQ(mixer.GetSpeakerLines().size(), 1u);
  ASSERT_EQ(mixer.GetCDLines().size(), 1u);
  for (const auto* lines : {&mixer.GetSpeakerLines(), &mixer.GetCDLines()}) {
    const CVolumeMixer::Line& line = *lines->front();
    ASSERT_EQ(line.controlIds.size(), 1u);
    EXPECT_EQ(line.savedValues, std::vector<DWORD>{0xFFFF});
  }
}

TEST(VolumeMixer, VolumesAreFractionsOfTheSavedValuesAndComeBack) {
  {
    CVolumeMixer mixer;
    const CVolumeMixer::Line* speaker = mixer.GetSpeakerLines().front().get();
    const CVolumeMixer::Line* cd = mixer.GetCDLines().front().get();
    // Fractions of 65535 are cut, not rounded: 0.5 gives 32767.5 and so 32767. Those outside 0 to
    // 1 are clamped.
    const struct {
      float fraction;
      DWORD value;
    } cases[] = {{0.5f, 32767}, {0.25f, 16383}, {0.0f, 0}, {1.0f, 65535}, {2.0f, 65535}, {-1.0f, 0}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.fraction);
      mixer.SetMasterVolume(c.fraction);
      EXPECT_EQ(controlValue(*speaker), c.value);
      EXPECT_EQ(controlValue(*cd), 65535u) << "the CD line is left alone";
    }
    mixer.SetCDVolume(0.5f);
    EXPECT_EQ(controlValue(*cd), 32767u);
    mixer.RestoreAll(*cd);
    EXPECT_EQ(controlValue(*cd), 65535u);
    // Both lines are left low on purpose, so that the end of the block has something to restore.
    mixer.SetMasterVolume(0.1f);
    mixer.SetCDVolume(0.1f);
  }
  // Its end put both lines back.
  CVolumeMixer after;
  EXPECT_EQ(controlValue(*after.GetSpeakerLines().front()), 65535u);
  EXPECT_EQ(controlValue(*after.GetCDLines().front()), 65535u);
}

class VolumeMixerSound : public sound_test::LoopbackSound {
 protected:
  void TearDown() override {
    // The instance is shared by the whole process and does not end with the test, so the volumes
    // are put back by hand.
    CVolumeMixer::GetInstance().SetMasterVolume(1.0f);
    CVolumeMixer::GetInstance().SetCDVolume(1.0f);
    LoopbackSound::TearDown();
  }
};

TEST_F(VolumeMixerSound, SpeakerAndCDVolumesScaleWhatIsHeard) {
  WriteFile("tone.wav", WavBytes(11025, 1, Tone(11025, 0.5f, 1)));
  WriteFile("CD/0.ogg", OggBytes(11025, 1, Tone(11025, 1.0f, 1)));
  CVolumeMixer& mixer = CVolumeMixer::GetInstance();

  Send("Open tone.wav 1 0 effect");
  Send("Play effect");
  // The level at full volume is the reference; the checks use ratios and do not depend on absolute
  // loudness.
  float effect = Level();
  mixer.SetMasterVolume(0.5f);
  EXPECT_NEAR(Level() / effect, 0.5f, 0.03f);
  mixer.SetCDVolume(0.25f);
  EXPECT_NEAR(Level() / effect, 0.5f, 0.03f) << "the CD line leaves other sounds alone";
  mixer.SetMasterVolume(1.0f);
  mixer.SetCDVolume(1.0f);
  Send("Close effect");

  // The music as the game starts it, at the camera.
  PlayObjectSound(scene.get(), "CD\\0.ogg", "CDMUSIC", Vec3(), 1, 0, 1);
  SetObjectSoundGain(scene.get(), "CDMUSIC", 0.8f, 0);
  float music = Level();
  // A nearly silent reference would make the ratios below meaningless.
  ASSERT_GT(music, 0.1f);
  mixer.SetCDVolume(0.25f);
  EXPECT_NEAR(Level() / music, 0.25f, 0.03f);
  mixer.SetMasterVolume(0.5f);
  // Music passes through both volumes, which multiply: 0.25 * 0.5 = 0.125.
  EXPECT_NEAR(Level() / music, 0.125f, 0.02f);
  mixer.SetCDVolume(1.0f);
  mixer.SetMasterVolume(1.0f);
  EXPECT_NEAR(Level() / music, 1.0f, 0.03f);
}

TEST(CDPlayer, HasNoTracks) {
  CCDPlayer player;
  EXPECT_EQ(player.GetNumberOfTracks(), 0);
  // Numbers below, inside and beyond a plausible track range all give length 0.
  for (int track : {-1, 0, 1, 110, 111}) EXPECT_EQ(player.GetTrackLength(track), 0) << track;
}

}  // namespace
