#pragma once
// The console words that switch an effect off and on: the word toggles the flag and says which
// way it went, and "help" names the word. Only the console's token form is read.
#include "core/CSceneObject.h"

struct ToggleWord {
  const char* word;
  const char* offLine;  // logged when the flag was on
  const char* onLine;
  const char* helpLine;
};

void RunToggleWord(qorScene* scene, int32_t id, void* data, const ToggleWord& toggle, bool& flag);
