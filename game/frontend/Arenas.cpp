#include "frontend/Arenas.h"

#include "platform/crt/CrtString.h"

int FindArenaByLevel(const char* level) {
  if (!level) return -1;
  for (int i = 0; i < kArenaCount; ++i)
    if (crt::stricmp(kArenas[i].level, level) == 0) return i;
  return -1;
}
