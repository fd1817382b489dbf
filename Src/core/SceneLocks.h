#pragma once
// The scene's seven process-wide locks, each created on first use and kept until the process
// ends. No operation takes two of them in the opposite order of another.
#include "core/CriticalSection.h"

enum class SceneLock {
  kConsole,          // reading the console pointer
  kLevelLoadState,   // a level's loader handle and load result
  kModelFactories,   // creating objects by model name
  kTextureMap,       // entering textures in the map
  kTemplateLoading,  // loading model templates
  kTextureLoading,   // loading textures (takes the texture-map lock inside it)
  kLevelCreation,    // making empty levels
};

CriticalSection& GetSceneLock(SceneLock lock);
