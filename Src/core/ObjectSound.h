#pragma once
// Sound channels of game objects: a channel is a base name and an index ("motor" and 3 make the
// sound "motor3"), turned into text commands for the sound manager. Before EnableOpenAL has
// created it, every operation does nothing.
#include "core/Vec3.h"

class qorScene;

// Re-creates the channel's sound from the file and starts it at the position. A one-shot sound
// farther than 3000 units from the camera is not played at all.
void PlayObjectSound(qorScene* scene, const char* fileName, const char* baseName, const Vec3& position, int loop,
                     int index, int stream);
void CloseObjectSound(qorScene* scene, const char* baseName, int index);
void SetObjectSoundPitch(qorScene* scene, const char* baseName, float pitch, int index);
void SetObjectSoundGain(qorScene* scene, const char* baseName, float gain, int index);
void MoveObjectSound(qorScene* scene, const char* baseName, const Vec3& position, int index);
