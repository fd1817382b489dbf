// Text commands to the sound manager, one a line, as scripts and the game send them: over a WAV
// and an Ogg file that exist, on a loopback device that needs no sound card.
#include <sstream>
#include <string>

#include "Encoders.h"
#include "FuzzSupport.h"
#include "LoopbackSound.h"
#include "core/qorScene.h"

namespace {

constexpr size_t kMostLines = 64;

void writeSounds() {
  static const bool written = [] {
    std::vector<float> tone(2205);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 25 % 2) ? 0.5f : -0.5f;
    std::string wav = contentgen::EncodeWav(tone, 11025, 1);
    std::string ogg = contentgen::EncodeOgg(tone, 11025, 1, 0.2f);
    fuzz::WriteScratchFile("tone.wav", reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
    fuzz::WriteScratchFile("tone.ogg", reinterpret_cast<const uint8_t*>(ogg.data()), ogg.size());
    return true;
  }();
  (void)written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: it would outlive the scratch folder its console may write into.
  static qorScene& scene = *new qorScene();
  CSoundManager* manager = fuzz::LoopbackSoundManager();
  if (!manager) return 0;
  writeSounds();
  std::istringstream lines(fuzz::Text(data, size));
  std::string line;
  for (size_t count = 0; count < kMostLines && std::getline(lines, line); ++count) {
    manager->OnCommand(&scene, kCommandText, const_cast<char*>(line.c_str()));
    manager->Update(&scene);
  }
  manager->OnCommand(&scene, kCommandText, const_cast<char*>("Kill"));
  return 0;
}
