#pragma once
// The game off the screen: a windowless device and a scene started on it as the game starts
// (scripts\Materials.lua with the scripts it runs, the game object with its windows and chess
// functions), and arenas entered by their level name through the game's own new-game window,
// so that their scripts place the board, the 32 figures and their effects. The current
// directory must be a run directory holding the game's data and scripts; what the scene writes
// there is put back as it was when the stage ends.
#include <memory>
#include <string>

#include "Image.h"
#include "core/Vec3.h"
#include "frontend/board/ChessGameMode.h"
#include "frontend/board/LiveObject.h"
#include "platform/ErrorStream.h"
#include "stage/EngineStage.h"

class qorScene;
class CChessBoard;

namespace contentgen {

class GameStage {
 public:
  static constexpr float kOpeningPitch = 209 * 0.0025f;  // the game's first camera, 30 degrees up

  GameStage(int width, int height);
  ~GameStage();
  GameStage(const GameStage&) = delete;
  GameStage& operator=(const GameStage&) = delete;

  // False when the engine's off-screen device cannot be made. With `windows` false the game's
  // 2D board, captured pieces and status windows stay hidden, as the options can hide them.
  bool Open(bool windows = true);
  // Starts a game of two players in the arena of that level name, as the new-game window starts
  // one, after taking any game before back to the main menu; true once the game runs, the screen
  // faded in, with the board its script made.
  bool Enter(const std::string& level);
  // The same in a game mode of the new-game window's list.
  bool Enter(const std::string& level, ChessGameMode mode);
  qorScene& Scene() { return *m_scene; }
  // The board the last Enter found, while its level lives.
  CChessBoard* Board() const;

  // The orbit camera `distance` from the board's middle, turned `yaw` from behind White's edge
  // and `pitch` above the board, and pulled in before the object "level" as the game pulls it:
  // 20 units short of where the line from the middle to the eye meets it. The eye it took.
  Vec3 Orbit(float yaw, float pitch, float distance = 1000);
  // One frame of the game as the application runs it: the scene's update, its render, the
  // present, the level requests.
  void Frame();
  // The same frame without its render and present.
  void Step();
  // The last frame shown.
  Image Picture();

 private:

  KeptFiles m_runFiles{kSceneWrittenFiles};
  KeptErrorStream m_errors;  // made before the scene, restored after it: outlives the scene's levels
  int m_width, m_height;
  std::unique_ptr<qorScene> m_scene;
  LiveObject<CChessBoard> m_board;  // the level's; found again after every Enter
  Vec3 m_eye, m_target;
};

}  // namespace contentgen
