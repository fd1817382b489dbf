// WAV sound files: the chunk walk, then ALUT's decoding of what the walk let through.
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/alut.h>

#include <cstdlib>

#include "FuzzSupport.h"
#include "core/WavImage.h"

namespace {

// ALUT decodes only while an OpenAL context is current; a loopback device needs no sound card.
bool openAl() {
  static const bool ready = [] {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = open ? open(nullptr) : nullptr;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, 11025, 0};
    ALCcontext* context = device ? alcCreateContext(device, attributes) : nullptr;
    return context && alcMakeContextCurrent(context) && alutInitWithoutContext(nullptr, nullptr);
  }();
  return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WavSamples samples;
  if (!ReadWavImage(data, size, samples)) return 0;
  std::vector<unsigned char> image = WavImageOf(samples);
  if (!openAl()) std::abort();
  ALenum format = 0;
  ALsizei bytes = 0;
  ALfloat frequency = 0;
  void* decoded = alutLoadMemoryFromFileImage(image.data(), ALsizei(image.size()), &format, &bytes, &frequency);
  // What passed the walk is PCM that ALUT must take as it is.
  if (!decoded || size_t(bytes) != samples.size) std::abort();
  std::free(decoded);
  return 0;
}
