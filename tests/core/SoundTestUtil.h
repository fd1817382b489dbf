#pragma once
// Sound on real samples: a sound manager on OpenAL Soft's loopback device renders what it plays
// into memory. Sound files are made by the test: PCM WAV and Ogg Vorbis tones.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Encoders.h"
#include "core/CConsole.h"
#include "core/CSound.h"
#include "core/CSoundManager.h"
#include "TempDirectory.h"
#include "core/qorScene.h"

namespace sound_test {

constexpr int kOutputRate = 11025;

// A 440 Hz sine, interleaved when stereo.
inline std::vector<float> Tone(int rate, float seconds, int channels, float amplitude = 0.5f) {
  size_t frames = static_cast<size_t>(rate * seconds);
  std::vector<float> samples(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    float value = amplitude * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / rate);
    for (int c = 0; c < channels; ++c) samples[i * channels + c] = value;
  }
  return samples;
}

inline void PutLE(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// 16-bit PCM WAV.
inline std::string WavBytes(int rate, int channels, const std::vector<float>& samples) {
  std::string data;
  for (float s : samples) PutLE(data, static_cast<uint16_t>(static_cast<int16_t>(s * 32767.0f)), 2);
  std::string out = "RIFF";
  PutLE(out, static_cast<uint32_t>(36 + data.size()), 4);
  out += "WAVEfmt ";
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);
  PutLE(out, channels, 2);
  PutLE(out, rate, 4);
  PutLE(out, rate * channels * 2, 4);
  PutLE(out, channels * 2, 2);
  PutLE(out, 16, 2);
  out += "data";
  PutLE(out, static_cast<uint32_t>(data.size()), 4);
  return out + data;
}

// Made by the content generator's own encoder, as the game's sounds are.
inline std::string OggBytes(int rate, int channels, const std::vector<float>& samples) {
  return contentgen::EncodeOgg(samples, rate, channels, 0.4f);
}

inline float Rms(const std::vector<float>& samples) {
  double sum = 0.0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / samples.size()));
}

// Gives the manager OpenAL Soft's loopback device, stereo floats at kOutputRate; the function
// that renders what it plays, or null when that failed.
inline LPALCRENDERSAMPLESSOFT AttachLoopback(CSoundManager& manager) {
  auto openLoopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ALCdevice* device = openLoopback && render ? openLoopback(nullptr) : nullptr;
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               kOutputRate,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               0};
  return device && manager.AttachDevice(device, attributes) ? render : nullptr;
}

// Interleaved stereo, as the loopback device renders it. The sound manager keeps its device opaque.
inline std::vector<float> RenderStereo(LPALCRENDERSAMPLESSOFT render, void* device, float seconds) {
  std::vector<float> samples(static_cast<size_t>(seconds * kOutputRate) * 2);
  render(static_cast<ALCdevice*>(device), samples.data(), static_cast<ALCsizei>(samples.size() / 2));
  return samples;
}

// The level after gain changes have settled.
inline float SettledLevel(LPALCRENDERSAMPLESSOFT render, void* device) {
  RenderStereo(render, device, 0.05f);
  return Rms(RenderStereo(render, device, 0.2f));
}

// A scene (for the log and the frame time) and a sound manager rendering into memory.
class LoopbackSound : public InTempDirectory {
 protected:
  void SetUp() override {
    InTempDirectory::SetUp();
    scene = std::make_unique<qorScene>();
    manager = std::make_unique<CSoundManager>();
    render = AttachLoopback(*manager);
    ASSERT_NE(render, nullptr);
  }
  void TearDown() override {
    manager.reset();
    scene.reset();
    InTempDirectory::TearDown();
  }

  void Send(const std::string& line) { manager->OnCommand(scene.get(), kCommandText, const_cast<char*>(line.c_str())); }

  std::vector<float> Render(float seconds) { return RenderStereo(render, manager->GetDevice(), seconds); }
  float Level() { return SettledLevel(render, manager->GetDevice()); }

  bool Logged(const std::string& text) const {
    for (const std::string& line : scene->GetConsole()->GetLines())
      if (line == text) return true;
    return false;
  }

  ALint SourceInt(const char* sound, ALenum property) const {
    ALint value = 0;
    alGetSourcei(manager->FindSound(sound)->source, property, &value);
    return value;
  }
  float SourceFloat(const char* sound, ALenum property) const {
    ALfloat value = 0;
    alGetSourcef(manager->FindSound(sound)->source, property, &value);
    return value;
  }

  std::unique_ptr<qorScene> scene;
  std::unique_ptr<CSoundManager> manager;
  LPALCRENDERSAMPLESSOFT render = nullptr;
};

}  // namespace sound_test
