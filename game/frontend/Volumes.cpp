/*
 * Hands volumes to the mixer; the music volume also becomes the gain of the "CDMUSIC" object
 * sound.
 */
#include "frontend/Volumes.h"

#include "core/CVolumeMixer.h"
#include "core/ObjectSound.h"

void SetSoundVolume(qorScene*, float volume) { CVolumeMixer::GetInstance().SetMasterVolume(volume); }

void SetMusicVolume(qorScene* scene, float volume) {
  CVolumeMixer::GetInstance().SetCDVolume(volume);
  SetObjectSoundGain(scene, "CDMUSIC", volume, 0);
}
