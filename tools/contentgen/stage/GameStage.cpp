#include "stage/GameStage.h"

#include <cmath>
#include <cstdio>

#include "core/CLevel.h"
#include "core/CSoundManager.h"
#include "core/HitInfo.h"
#include "core/OffscreenDevice.h"
#include "core/qorScene.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/LiveObject.h"
#include "stage/EngineStage.h"

namespace contentgen {

namespace {

const Vec3 kBoardCentre(-400, 10, 400);

}  // namespace

GameStage::GameStage(int width, int height) : m_width(width), m_height(height) {}

GameStage::~GameStage() {
  m_scene.reset();
  // Materials.lua made the process's sound manager; it goes with the scene that made it.
  delete CSoundManager::GetInstance();
  std::remove("stderr.txt");
}

bool GameStage::Open() {
  m_scene = std::make_unique<qorScene>();
  m_scene->Start();
  m_scene->Resume();
  return CreateOffscreenDevice(*m_scene, UINT(m_width), UINT(m_height)) && m_scene->CreateDeviceObjectsAll();
}

bool GameStage::Enter(const std::string& level) {
  m_board = nullptr;
  std::string previous = m_scene->GetLevel() ? m_scene->GetLevel()->GetName() : "";
  if (!m_scene->LoadEmptyLevel(level.c_str()) || !m_scene->SwitchLevel(level.c_str())) return false;
  if (!previous.empty() && previous != level) m_scene->UnloadLevel(previous.c_str());
  CLevel* current = m_scene->GetLevel();
  current->ProcessPendingObjects(m_scene.get());
  m_scene->CreateDeviceObjectsAll();
  for (const CLevel::ObjectEntry& entry : current->GetObjects())
    if (entry.object->GetKind() == kKindChessBoard) m_board = static_cast<CChessBoard*>(entry.object);
  return m_board != nullptr;
}

CChessBoard* GameStage::Board() const { return IsLive(m_board) ? m_board : nullptr; }

Vec3 GameStage::Orbit(float yaw, float pitch, float distance) {
  m_target = kBoardCentre;
  m_eye = kBoardCentre + Vec3(std::cos(pitch) * std::sin(yaw), std::sin(pitch), -std::cos(pitch) * std::cos(yaw)) * distance;
  if (CSceneObject* level = m_scene->FindObject("level")) {
    HitInfo hit;
    if (level->IntersectLine(hit, kBoardCentre, m_eye))
      m_eye = hit.point + (kBoardCentre - m_eye).Normalized() * 20;
  }
  m_scene->LookAt(m_eye, m_target, 0);
  return m_eye;
}

void GameStage::Frame() {
  m_scene->Update(m_scene.get());
  // The scene's update may have moved the camera; the stage's orbit holds.
  m_scene->LookAt(m_eye, m_target, 0);
  m_scene->RenderFrame();
  m_scene->GetDevice()->Present(nullptr, nullptr, nullptr, nullptr);
}

Image GameStage::Picture() { return BackBufferPicture(m_scene->GetDevice(), m_width, m_height); }

}  // namespace contentgen
