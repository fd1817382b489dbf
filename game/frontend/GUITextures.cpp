/*
 * Loads a GUI texture by name through the scene, then returns what the lookup finds.
 */
#include "frontend/GUITextures.h"

#include "core/qorScene.h"

CTexture* GameGUITexture(qorScene* scene, const char* name) {
  if (!scene) return nullptr;
  scene->LoadTexture(".\\Textures\\GUI\\", name, 1);
  return scene->FindTexture(name);
}
