/*
 * Hands out the scene's locks from one static array indexed by the enumerator.
 */
#include "core/SceneLocks.h"

CriticalSection& GetSceneLock(SceneLock lock) {
  // The size comes from kLevelCreation, so that must stay the last enumerator.
  static CriticalSection locks[static_cast<int>(SceneLock::kLevelCreation) + 1];
  return locks[static_cast<int>(lock)];
}
