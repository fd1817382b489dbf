/*
 * Initialises an object, adds it to the level and processes pending additions.
 */
#include "script/PlaceInLevel.h"

void PlaceInLevel(qorScene* scene, CLevel* level, CSceneObject* object) {
  object->InitialUpdate(scene, level);
  scene->AddObjectToLevel(object, level, true);
  level->ProcessPendingAdditions(scene);
}
