#pragma once
// The sound and music volumes, 0 to 1, beyond the script globals that hold them: the mixer's
// master and CD lines, and the music that plays.
class qorScene;

void SetSoundVolume(qorScene* scene, float volume);
void SetMusicVolume(qorScene* scene, float volume);
