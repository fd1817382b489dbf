/*
 * Turns operations on an object's sound channel into text commands, which sendCommand formats and
 * hands to the sound manager one line at a time. The channel's state is not kept here: base name
 * and index are joined anew in each command, so callers must pass the same pair to reach the same
 * sound.
 */
#include "core/ObjectSound.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/CSoundManager.h"
#include "core/qorScene.h"

namespace {
constexpr float kAudibleDistance = 3000.0f;

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments against the format.
void sendCommand(qorScene* scene, const char* format, ...) __attribute__((format(printf, 2, 3)));

// One command line of at most 255 characters.
void sendCommand(qorScene* scene, const char* format, ...) {
  CSoundManager* manager = CSoundManager::GetInstance();
  if (!manager) return;
  char line[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  manager->OnCommand(scene, kCommandText, line);
}

// Toward zero; coordinates beyond any level are held at the ends of the integer range.
int whole(float coordinate) {
  // NaN is tested first because clamp would let it through, and converting NaN or a value outside
  // int is undefined. 3.7 gives 3 and -3.7 gives -3.
  return std::isnan(coordinate) ? 0 : static_cast<int>(std::clamp(coordinate, -2.0e9f, 2.0e9f));
}
}  // namespace

void PlayObjectSound(qorScene* scene, const char* fileName, const char* baseName, const Vec3& position, int loop,
                     int index, int stream) {
  if (!CSoundManager::GetInstance()) return;
  // Looping sounds skip this test, as the camera may come closer while they play. A one-shot that
  // is too far returns before the Close, so whatever the channel holds is left alone.
  if (loop == 0 && (position - scene->GetCameraPosition()).Length() > kAudibleDistance) return;
  sendCommand(scene, "Close %s%d", baseName, index);
  sendCommand(scene, "Open %s %d %d %s%d", fileName, loop, stream, baseName, index);
  sendCommand(scene, "Gain %s%d 1 0 1", baseName, index);
  sendCommand(scene, "Dist %s%d 3000 1000", baseName, index);
  // Placed before Play, so that the sound starts at its position.
  MoveObjectSound(scene, baseName, position, index);
  sendCommand(scene, "Play %s%d", baseName, index);
}

void CloseObjectSound(qorScene* scene, const char* baseName, int index) {
  sendCommand(scene, "Close %s%d", baseName, index);
}

void SetObjectSoundPitch(qorScene* scene, const char* baseName, float pitch, int index) {
  sendCommand(scene, "Pitch %s%d %f", baseName, index, pitch);
}

void SetObjectSoundGain(qorScene* scene, const char* baseName, float gain, int index) {
  sendCommand(scene, "Gain %s%d %f 0 1", baseName, index, gain);
}

void MoveObjectSound(qorScene* scene, const char* baseName, const Vec3& position, int index) {
  sendCommand(scene, "Move %s%d %d %d %d", baseName, index, whole(position.x), whole(position.y), whole(position.z));
}
