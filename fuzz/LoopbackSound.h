#pragma once
// The sound manager of the sound targets, on a loopback device that needs no sound card; null
// where OpenAL offers no loopback device.
#include <AL/alc.h>
#include <AL/alext.h>

#include "core/CSoundManager.h"

namespace fuzz {

inline CSoundManager* LoopbackSoundManager() {
  static CSoundManager* manager = [] {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = open ? open(nullptr) : nullptr;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, 11025, 0};
    auto* made = new CSoundManager;
    return device && made->AttachDevice(device, attributes) ? made : nullptr;
  }();
  return manager;
}

}  // namespace fuzz
