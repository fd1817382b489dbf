#pragma once
// A game object with a player and an object-creation hook: characters on the walker's template
// for any plain name, cars (and other "models\..." objects) through the scene's own factories.
#include <cstring>

#include "core/CGameplay.h"
#include "core/qorScene.h"
#include "physics/CCharacter.h"
#include "render/CPMTemplate.h"

class TestGame : public CGameplay {
 public:
  void SetTestPlayer(CSceneObject* player) { SetPlayer(player); }
  void CreateObject(qorScene* scene, const char* model, CPMTemplate** modelTemplate, CSceneObject** object) override {
    ++asked;
    if (modelLevel && std::strncmp(model, "models\\", 7) == 0) {
      *modelTemplate = scene->LoadTemplate(model, modelLevel, 0, false, true);
      *object = *modelTemplate ? scene->CreateObjectByModel(model) : nullptr;
      return;
    }
    if (!hookTemplate) return;
    *modelTemplate = hookTemplate;
    *object = std::strcmp(model, "nothing") == 0 ? nullptr : new CCharacter;
  }
  CPMTemplate* hookTemplate = nullptr;
  CLevel* modelLevel = nullptr;  // where "models\..." templates load; none without it
  int asked = 0;
};
