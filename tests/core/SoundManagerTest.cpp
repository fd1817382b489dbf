/*
 * Drives the sound manager through its text commands and measures what is heard. Test tones are
 * written as WAV or Ogg files, Send passes on a command line, and Render produces a stretch of
 * output whose loudness Rms gives. Playback moves on only as output is rendered, so tests of
 * streams alternate Render with the manager's Update, which refills them. Sounds are found by
 * name, and plain sounds of one file share a buffer while a stream has buffers of its own. The
 * last tests cover damaged files and a missing device.
 */
#include <zip.h>

#include <fstream>
#include <iterator>

#include "SoundTestUtil.h"
#include "core/StreamFile.h"

namespace {

using sound_test::LoopbackSound;
using sound_test::OggBytes;
using sound_test::Rms;
using sound_test::Tone;
using sound_test::WavBytes;

// Lowest RMS level that counts as playing. Silence is compared with exactly zero instead, so a
// faint leftover signal fails too.
constexpr float kAudible = 0.1f;

class SoundManager : public LoopbackSound {
 protected:
  void WriteWav(const std::string& path, float seconds = 0.5f) {
    WriteFile(path, WavBytes(11025, 1, Tone(11025, seconds, 1)));
  }
  // Rate and channels are left to the test because they set how long a stream buffer lasts, and so
  // whether a refill is needed.
  void WriteOgg(const std::string& path, int rate, int channels, float seconds) {
    WriteFile(path, OggBytes(rate, channels, Tone(rate, seconds, channels)));
  }
};

TEST_F(SoundManager, WavAndOggFilesPlayOnlyOnceStarted) {
  WriteWav("tone.wav");
  WriteOgg("tone.ogg", 11025, 1, 0.5f);
  // The two numbers after the file name are the loop flag and the streaming flag, and the sound's
  // name comes last.
  const struct {
    const char* open;
    const char* name;
  } cases[] = {
      {"Open tone.wav 0 0 wav", "wav"}, {"Open tone.ogg 0 0 whole", "whole"}, {"Open tone.ogg 0 1 stream", "stream"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.open);
    Send(c.open);
    ASSERT_NE(manager->FindSound(c.name), nullptr);
    EXPECT_EQ(Rms(Render(0.1f)), 0.0f);
    Send(std::string("Play ") + c.name);
    EXPECT_GT(Rms(Render(0.3f)), kAudible);
    Send(std::string("Close ") + c.name);
    EXPECT_EQ(manager->FindSound(c.name), nullptr);
  }
}

TEST_F(SoundManager, StreamKeepsPlayingAcrossRefillsThenStops) {
  // 5 s of 8 kHz stereo fill almost five 32 KB buffers: the last one only arrives by refill.
  WriteOgg("long.ogg", 8000, 2, 5.0f);
  Send("Open long.ogg 0 1 music");
  Send("Play music");
  CSound* music = manager->FindSound("music");
  std::vector<float> levels;
  // The limit of 80 chunks, 8 s, ends the loop even if the stream never stops. Update must follow
  // each chunk, or the queue would run dry.
  for (int chunk = 0; chunk < 80 && SourceInt("music", AL_SOURCE_STATE) == AL_PLAYING; ++chunk) {
    levels.push_back(Rms(Render(0.1f)));
    manager->Update(scene.get());
  }
  // The stream uses 32000 bytes a second, so four queued buffers last about 4.1 s. Reaching 49
  // chunks, 4.9 s, proves that a refill was heard.
  ASSERT_GE(levels.size(), 49u);
  for (size_t chunk = 1; chunk < 49; ++chunk) EXPECT_GT(levels[chunk], kAudible) << "at " << chunk * 0.1f << " s";
  EXPECT_LT(levels.size(), 56u) << "the stream should stop soon after its data";
  EXPECT_EQ(music->endCounter, CSound::kStreamEnded);
  EXPECT_EQ(SourceInt("music", AL_SOURCE_STATE), AL_STOPPED);
  EXPECT_EQ(Rms(Render(0.2f)), 0.0f);
}

TEST_F(SoundManager, StreamBuffersGoWhenTheStreamEndsOrCloses) {
  // At 44.1 kHz stereo a 32 KB buffer lasts 0.19 s: the end comes after a few refills.
  WriteOgg("tone.ogg", 44100, 2, 0.2f);
  WriteWav("click.wav");
  // Looped, so it goes on playing and its buffer stays as the one that closing streams must not
  // touch.
  Send("Open click.wav 1 0 click");
  Send("Play click");
  // A channel replayed as the object sounds do it: closed, then opened again.
  for (int play = 0; play < 3; ++play) {
    // In the first round no sound has this name yet, so closing an unknown one must do no harm.
    Send("Close music");
    Send("Open tone.ogg 1 1 music");
  }
  // One WAV buffer and the four of the current stream. If closing kept old ones, three rounds
  // would leave 1 + 12.
  EXPECT_EQ(manager->GetBuffers().size(), 1u + 4u);
  Send("Close music");
  ASSERT_EQ(manager->GetBuffers().size(), 1u) << "only the WAV's buffer stays";

  Send("Open tone.ogg 0 1 once");
  // Stopped before it ever played, the stream has not reached its end. Update must tell the two
  // apart and keep the four buffers.
  Send("Stop once");
  manager->Update(scene.get());
  EXPECT_EQ(manager->GetBuffers().size(), 1u + 4u) << "a stopped stream keeps its place for the next Play";
  Send("Play once");
  for (int chunk = 0; chunk < 40 && SourceInt("once", AL_SOURCE_STATE) == AL_PLAYING; ++chunk) {
    Render(0.1f);
    manager->Update(scene.get());
  }
  ASSERT_EQ(manager->FindSound("once")->endCounter, CSound::kStreamEnded);
  EXPECT_EQ(manager->GetBuffers().size(), 1u);
  EXPECT_NE(manager->FindSound("once"), nullptr) << "the name stays taken";
}

TEST_F(SoundManager, GainDistanceAndGlobalGainScaleTheLevel) {
  WriteWav("tone.wav");
  // Looped so that the level can be measured many times. The checks use ratios to the first
  // measurement, which makes the tone's own loudness irrelevant.
  Send("Open tone.wav 1 0 s");
  Send("Play s");
  float full = Level();
  ASSERT_GT(full, kAudible);
  Send("Gain s 0.5 0 1");
  EXPECT_NEAR(Level() / full, 0.5f, 0.03f);
  Send("Gain s 1 0 1");
  // The greatest distance comes first, then the reference distance, within which the sound keeps
  // its full level.
  Send("Dist s 3000 1000");
  Send("Move s 0 0 -500");  // inside the reference distance
  EXPECT_NEAR(Level() / full, 1.0f, 0.03f);
  Send("Move s 0 0 -2000");  // twice the reference distance
  // Half is expected: the inverse distance model gives 1000 / 2000, and a linear fall from 1000 to
  // 3000 gives the same at this point.
  float far = Level();
  EXPECT_LT(far, full);
  EXPECT_NEAR(far / full, 0.5f, 0.05f);
  // Back at the listener, so that distance no longer lowers the level when the global gain is
  // measured.
  Send("Move s 0 0 0");
  Send("GlobalGain 0.5");
  EXPECT_NEAR(Level() / full, 0.5f, 0.03f);
}

TEST_F(SoundManager, CommandWordsAndArgumentsAreReadLikeTheScriptsWriteThem) {
  WriteWav("tone.wav");
  Send("open tone.wav 0 0 s");
  CSound* first = manager->FindSound("s");
  ASSERT_NE(first, nullptr);
  // Command words ignore case, but sound names do not, as the lookup of "S" shows. The refused
  // line must not pass its loop flag on to the first sound either.
  Send("OPEN tone.wav 1 0 s");  // the name is taken: the first sound stays
  EXPECT_EQ(manager->FindSound("s"), first);
  EXPECT_EQ(SourceInt("s", AL_LOOPING), AL_FALSE);
  EXPECT_EQ(manager->FindSound("S"), nullptr);

  Send("GlobalGain 0.5");
  Send("gain s 0.5 0 1");
  // The global gain scales both the gain and its upper limit: 0.5 x 0.5 gives 0.25, and the limit
  // of 1 becomes 0.5.
  EXPECT_FLOAT_EQ(SourceFloat("s", AL_GAIN), 0.25f);
  EXPECT_FLOAT_EQ(SourceFloat("s", AL_MAX_GAIN), 0.5f);

  Send("Dist s 2500");
  EXPECT_FLOAT_EQ(SourceFloat("s", AL_MAX_DISTANCE), 2500.0f);
  EXPECT_FLOAT_EQ(SourceFloat("s", AL_REFERENCE_DISTANCE), 1.0f);

  // Only the first 254 characters of a line count.
  Send("GlobalGain" + std::string(240, ' ') + "0.123456");
  EXPECT_FLOAT_EQ(manager->GetGlobalGain(), 0.12f);
}

TEST_F(SoundManager, SoundsOfOneFileShareABufferUntilCleaned) {
  WriteWav("tone.wav");
  for (const char* name : {"a", "b", "c"}) Send(std::string("Open tone.wav 0 0 ") + name);
  ASSERT_EQ(manager->GetSounds().size(), 3u);
  ASSERT_EQ(manager->GetBuffers().size(), 1u);
  EXPECT_EQ(manager->FindSound("a")->GetBoundBuffer(), manager->FindSound("c")->GetBoundBuffer());

  Send("Play b");
  // Far shorter than the half-second tone, so "b" is still playing when Clean runs. That spares
  // "a" and "c" too, as they use the same buffer.
  Render(0.05f);
  Send("Clean");
  EXPECT_TRUE(Logged("OpenAL Clean: "));
  EXPECT_TRUE(Logged("1 buffers, 3 sounds"));
  EXPECT_EQ(manager->GetSounds().size(), 3u) << "a playing sound keeps the sounds of its buffer";

  Send("Stop b");
  Send("Clean");
  EXPECT_TRUE(manager->GetSounds().empty());
  EXPECT_TRUE(manager->GetBuffers().empty());
}

TEST_F(SoundManager, NeverPlayedSoundGoesAtTheFirstUpdate) {
  WriteWav("tone.wav");
  WriteOgg("tone.ogg", 11025, 1, 0.5f);
  Send("Open tone.wav 0 0 idle");
  Send("Open tone.ogg 0 1 stream");
  // Update drops plain sounds that are not playing, so a script must send Play before the next
  // Update or open the sound again.
  manager->Update(scene.get());
  EXPECT_EQ(manager->FindSound("idle"), nullptr);
  EXPECT_NE(manager->FindSound("stream"), nullptr) << "streams are never cleaned";
  Send("Kill");
  EXPECT_TRUE(manager->GetSounds().empty());
  EXPECT_TRUE(manager->GetBuffers().empty());
}

TEST_F(SoundManager, WavNameFallsBackToTheOggOfTheSameName) {
  WriteOgg("music.ogg", 11025, 1, 0.5f);
  // No music.wav exists, so the Ogg file is opened in its place. The buffers carry the name of the
  // file really read.
  Send("Open music.wav 1 1 m");
  CSound* music = manager->FindSound("m");
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->streaming);
  EXPECT_TRUE(music->loop);
  EXPECT_EQ(SourceInt("m", AL_LOOPING), AL_FALSE) << "a stream loops by rewinding";
  EXPECT_EQ(SourceInt("m", AL_BUFFERS_QUEUED), 4);
  for (const auto& [name, buffer] : manager->GetBuffers()) {
    EXPECT_TRUE(buffer.streamed);
    EXPECT_EQ(buffer.fileName, "music.ogg");
  }
}

TEST_F(SoundManager, OggInsideTheArchivePlays) {
  std::string ogg = OggBytes(11025, 1, Tone(11025, 0.5f, 1));
  zipFile zip = zipOpen64("data.zip", APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  zip_fileinfo info{};
  // Stored with a forward slash but opened with a backslash below, so the archive lookup has to
  // treat the two alike.
  zipOpenNewFileInZip64(zip, "sounds/packed.ogg", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                        Z_DEFAULT_COMPRESSION, 0);
  zipWriteInFileInZip(zip, ogg.data(), static_cast<unsigned>(ogg.size()));
  zipCloseFileInZip(zip);
  zipClose(zip, nullptr);
  // Makes the file layer look for archives again, now that data.zip is complete.
  FileArchivesReset();

  Send("Open sounds\\packed.ogg 0 1 packed");
  Send("Play packed");
  EXPECT_GT(Rms(Render(0.3f)), kAudible);
  // The stream goes before the archives are reset, so nothing is still reading from the zip at
  // that point.
  Send("Kill");
  FileArchivesReset();
}

TEST_F(SoundManager, UnknownCommandsAndMissingFilesAreLoggedAndDropped) {
  Send("Jump high");
  EXPECT_TRUE(Logged("OpenAL: unknown command Jump"));
  Send("Open missing.wav 0 0 m");
  EXPECT_TRUE(Logged("OpenAL: can't open missing.wav"));
  Send("Open tone.mp3 0 0 m");
  EXPECT_TRUE(Logged("OpenAL: can't open tone.mp3"));
  Send("Play nobody");
  Send("Stat");
  EXPECT_TRUE(Logged("OpenAL Status: "));
  EXPECT_TRUE(Logged("0 buffers, 0 sounds"));
  // A line sent under another command id and a null line under the right one both give false, and
  // neither may crash.
  EXPECT_FALSE(manager->OnCommand(scene.get(), kCommandConsole, const_cast<char*>("Stat")));
  EXPECT_FALSE(manager->OnCommand(scene.get(), kCommandText, nullptr));
}

// A missing file gives an empty string and no error, so callers must check for that before using
// the bytes.
std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(QOR_FIXTURES_DIR) + "/sound/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST_F(SoundManager, DamagedWavFilesAreDroppedBeforeTheDecoderReadsThem) {
  const struct {
    const char* file;
    bool plays;
  } cases[] = {
      {"riff-only.wav", false},      {"fmt-past-end.wav", false}, {"data-past-end.wav", false},
      {"riff-past-end.wav", false},  {"data-before-fmt.wav", false}, {"pcm24.wav", false},
      {"float32.wav", false},        {"riff-size-zero.wav", false},
      // A chunk before fmt, padded to an even size, and a last sample cut in half.
      {"list-chunk.wav", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string bytes = Fixture(c.file);
    ASSERT_FALSE(bytes.empty());
    WriteFile(c.file, bytes);
    Send(std::string("Open ") + c.file + " 0 0 s");
    // The message must appear exactly when the file is dropped: a line too many for a good file
    // fails just as a missing one does.
    EXPECT_EQ(Logged(std::string("OpenAL: can't open ") + c.file), !c.plays);
    if (c.plays) {
      Send("Play s");
      EXPECT_GT(Rms(Render(0.03f)), kAudible);
      Send("Close s");
    } else {
      EXPECT_EQ(manager->FindSound("s"), nullptr);
    }
    // Clears sounds and buffers so that the next file can use the name "s" again.
    Send("Kill");
  }
  // Looks for the prefix at position 0 only. An error line here would mean that bad data had got
  // as far as OpenAL.
  for (const std::string& line : scene->GetConsole()->GetLines()) EXPECT_NE(line.rfind("OpenAL error", 0), 0u) << line;
}

TEST_F(LoopbackSound, AFileThatCannotBeOpenedIsNamedOnce) {
  WriteFile("damaged.wav", "RIFF\x10\0\0\0WAVEfmt ");
  // Repeats both failures, as a script that retries would. Three rounds must still leave one line
  // for each file.
  for (int step = 0; step < 3; ++step) {
    Send("Open gone.wav 0 0 a");
    Send("Open damaged.wav 0 0 b");
  }
  long gone = 0, damaged = 0;
  for (const std::string& line : scene->GetConsole()->GetLines()) {
    gone += line == "OpenAL: can't open gone.wav";
    damaged += line == "OpenAL: can't open damaged.wav";
  }
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(damaged, 1);
}

class NoSoundDevice : public InTempDirectory {};

// Once said, a missing device stays quiet: two lines a figure step once buried the console,
// blaming sound files that were there.
TEST_F(NoSoundDevice, IsSaidOnceAndEveryCommandIsDroppedWithoutALine) {
  WriteFile("tone.wav", WavBytes(11025, 1, Tone(11025, 0.2f, 1)));
  qorScene scene;
  // Declared after the scene, so it is destroyed first. No device is opened for it, unlike in the
  // tests above.
  CSoundManager manager;
  EXPECT_EQ(CSoundManager::GetInstance(), &manager);
  EXPECT_FALSE(manager.OpenDevice("no such sound device"));
  EXPECT_FALSE(manager.OpenDevice("no such sound device"));
  for (int step = 0; step < 3; ++step) {
    // Holds an unknown word as well, which would be logged if a device were open. Without one,
    // commands are dropped before that.
    for (const char* line : {"Open tone.wav 1 0 s", "Play s", "Move s 1 2 3", "Gain s 1 0 1", "GlobalGain 0.5",
                             "Clean", "Kill", "Bogus"}) {
      manager.OnCommand(&scene, kCommandText, const_cast<char*>(line));
    }
    manager.Update(&scene);
  }
  EXPECT_TRUE(manager.GetSounds().empty());
  const auto& lines = scene.GetConsole()->GetLines();
  std::vector<std::string> said;
  for (const std::string& line : lines)
    if (!line.empty()) said.push_back(line);
  EXPECT_EQ(said, std::vector<std::string>{"Default sound device not present"});
}

}  // namespace
