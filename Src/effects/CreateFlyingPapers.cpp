// The game object's operation that makes flying papers: core declares it and the effects, which
// hold the papers, provide it, so the game object includes nothing above core.
#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/qorScene.h"
#include "effects/CFlyingPapers.h"

bool CGameplay::CreateFlyingPapers(qorScene* scene) {
  CLevel* level = scene->GetLevel();
  if (!level) return false;
  auto* papers = new CFlyingPapers;
  papers->InitialUpdate(scene, level);
  scene->AddObjectToLevel(papers, level, true);
  level->ProcessPendingAdditions(scene);
  // Made during a level, the papers would wait for the next device reset to find their materials.
  if (scene->AreDeviceObjectsValid()) papers->CreateDeviceObjects(scene->GetDevice(), scene);
  return true;
}
