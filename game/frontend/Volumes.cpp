#include "frontend/Volumes.h"

#include "core/CVolumeMixer.h"
#include "core/ObjectSound.h"
#include "core/qorScene.h"
#include "script/CScriptSystem.h"

void ApplyVolumes(qorScene* scene, float sound, float music) {
  CScriptSystem* scripts = scene->GetScriptSystem();
  scripts->SetGlobalNumber("SOUNDVOLUME", sound);
  scripts->SetGlobalNumber("MUSICVOLUME", music);
  CVolumeMixer::GetInstance().SetCDVolume(music);
  CVolumeMixer::GetInstance().SetMasterVolume(sound);
  SetObjectSoundGain(scene, "CDMUSIC", music, 0);
}
