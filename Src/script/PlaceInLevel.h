#pragma once
// Objects that engine functions make join the current level as its own, at once.
#include "core/CLevel.h"
#include "core/qorScene.h"
#include "script/EngineCall.h"
#include "script/ScriptBounds.h"

// Initialised, and in the level's object list when this returns.
void PlaceInLevel(qorScene* scene, CLevel* level, CSceneObject* object);

// A new object of the class in the current level: its handle; 0, and nothing made, without a
// current level or past the objects scripts may make.
template <typename Object>
void InsertIntoLevel(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  CLevel* level = scene->GetLevel();
  if (!level || !ScriptMayMake(scene, ScriptBound::kObjects)) return call.PushNumber(0);
  auto* object = new Object;
  PlaceInLevel(scene, level, object);
  call.PushObject(object);
}
