// Game time and pause.

#include "core/qorScene.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"

namespace {

// Pushes nothing at all when there is no scene, rather than a zero that would pass for a real
// time.
void GetTime(EngineCall& call) {
  if (qorScene* scene = qorScene::GetInstance()) call.PushNumber(scene->GetTime());
}

void GetDT(EngineCall& call) {
  if (qorScene* scene = qorScene::GetInstance()) call.PushNumber(scene->GetDT());
}

// Reads no argument and pushes no value; without a scene the call does nothing.
void Pause(EngineCall&) {
  if (qorScene* scene = qorScene::GetInstance()) scene->Pause();
}

void Resume(EngineCall&) {
  if (qorScene* scene = qorScene::GetInstance()) scene->Resume();
}

void IsPaused(EngineCall& call) {
  if (qorScene* scene = qorScene::GetInstance()) call.PushFlag(scene->IsPaused());
}

constexpr EngineFunction kFunctions[] = {
    {"GetTime", GetTime, {}},
    {"GetDT", GetDT, {}},
    {"Pause", Pause, {}},
    {"Resume", Resume, {}},
    {"IsPaused", IsPaused, {}},
};

// kFunctions is a constant expression, so it is ready before this object is constructed.
const EngineFunctionFamily kFamily(kFunctions);

}  // namespace
