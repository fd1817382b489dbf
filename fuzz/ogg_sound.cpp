// Ogg Vorbis sound files as the sound manager opens them, whole and streamed, then played for a
// few updates on a loopback device that needs no sound card.
#include <string>

#include "FuzzSupport.h"
#include "LoopbackSound.h"
#include "core/qorScene.h"

namespace {

void send(qorScene& scene, CSoundManager& manager, const std::string& line) {
  manager.OnCommand(&scene, kCommandText, const_cast<char*>(line.c_str()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: it would outlive the scratch folder its console may write into.
  static qorScene& scene = *new qorScene();
  CSoundManager* manager = fuzz::LoopbackSoundManager();
  if (!manager) return 0;
  fuzz::WriteScratchFile("sound.ogg", data, size);
  for (const char* stream : {"0", "1"}) {
    send(scene, *manager, std::string("Open sound.ogg 1 ") + stream + " s");
    send(scene, *manager, "Play s");
    for (int update = 0; update < 3; ++update) manager->Update(&scene);
    send(scene, *manager, "Close s");
  }
  send(scene, *manager, "Kill");
  return 0;
}
