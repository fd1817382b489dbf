#include "stage/GameStage.h"

#include <cmath>

#include "core/CLevel.h"
#include "core/CSoundManager.h"
#include "core/CVolumeMixer.h"
#include "gui/CGUIManager.h"
#include "gui/CGUIObject.h"
#include "core/HitInfo.h"
#include "core/OffscreenDevice.h"
#include "core/StripPathAndExtension.h"
#include "core/qorScene.h"
#include "frontend/Arenas.h"
#include "frontend/CNewGameWindow.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/board/CChessBoard.h"
#include "stage/EngineStage.h"

namespace contentgen {

namespace {

const Vec3 kBoardCentre(-400, 10, 400);

}  // namespace

GameStage::GameStage(int width, int height) : m_width(width), m_height(height) {}

GameStage::~GameStage() {
  StopHold whole;  // a stop waits for the scene's last writes, then puts the run directory back
  m_scene.reset();
  // Materials.lua made the process's sound manager; it goes with the scene that made it, and the
  // process's volumes, which the game turned to its settings', go back.
  delete CSoundManager::GetInstance();
  CVolumeMixer::GetInstance().RestoreAll();
}

bool GameStage::Open(bool windows) {
  m_scene = std::make_unique<qorScene>();
  if (!windows)
    for (const char* option : {"ShowBoard", "ShowCaptured", "ShowGameStatus"}) m_scene->SetSetting(option, "false");
  // The device first: the game's windows take their places from its viewport.
  if (!CreateOffscreenDevice(*m_scene, UINT(m_width), UINT(m_height))) return false;
  m_scene->Start();
  return m_scene->CreateDeviceObjectsAll();
}

bool GameStage::Enter(const std::string& level) { return Enter(level, kModeTwoPlayers); }

bool GameStage::Enter(const std::string& level, ChessGameMode mode) {
  m_board = nullptr;
  CTarvaneGame* game = GetTarvaneGame(m_scene.get());
  auto* newGame = m_scene->GetGUIManager()->FindWindow<CNewGameWindow>("NewGame");
  if (!game || !newGame) return false;
  if (m_scene->GetLevel()) {
    game->ReturnToMainMenu(m_scene.get());
    Step();
  }
  // As the main menu's NEW GAME and the new-game window's OK leave it.
  if (CGUIObject* menu = m_scene->GetGUIManager()->FindWindow("MainMenu")) menu->Hide(m_scene.get());
  if (!newGame->StartLevel(m_scene.get(), FindArenaByLevel(level.c_str()), mode, 0)) return false;
  const int limit = int((CNewGameWindow::kLevelWait + CNewGameWindow::kBoardWait) / m_scene->GetDT());
  for (int i = 0; i < limit && newGame->IsStarting(); ++i) Step();
  // The fade-in takes two seconds.
  for (float faded = 0; faded < 2.1f; faded += m_scene->GetDT()) Step();
  CLevel* current = m_scene->GetLevel();
  if (!current || StripPathAndExtension(current->GetName()) != level) return false;
  m_board = FindLevelBoard(m_scene.get());
  return m_board.Get() != nullptr;
}

void GameStage::Step() {
  m_scene->Update(m_scene.get());
  m_scene->ProcessLevelRequests();
}

CChessBoard* GameStage::Board() const { return m_board.Get(); }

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
  // The game's orbit camera moved in the update; the stage's holds.
  m_scene->LookAt(m_eye, m_target, 0);
  m_scene->RenderFrame();
  m_scene->GetDevice()->Present(nullptr, nullptr, nullptr, nullptr);
  m_scene->ProcessLevelRequests();
}

Image GameStage::Picture() { return BackBufferPicture(m_scene->GetDevice(), m_width, m_height); }

}  // namespace contentgen
