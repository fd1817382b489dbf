#pragma once
// The human side of the game on the board: the selected square and the legal targets of the
// figure there, who may select and move in which game mode, the player's move followed by the
// computer's reply, the marks on the board, and a message at every change of turn and check.
#include <cstdint>
#include <utility>
#include <vector>

#include "chess/ChessTypes.h"
#include "core/Vec3.h"
#include "frontend/board/ChessGameMode.h"
#include "frontend/board/LiveObject.h"

class qorScene;
class CChessBoard;
class CChessFigure;
class CTexture;
class CParticleSource;
class IDirect3DDevice8;

class CChessSelector {
 public:
  // Adds the two particle sources that mark the selected square to the current level.
  explicit CChessSelector(qorScene* scene);
  virtual ~CChessSelector() = default;
  CChessSelector(const CChessSelector&) = delete;
  CChessSelector& operator=(const CChessSelector&) = delete;

  virtual bool Init(qorScene*, void*) { return true; }
  virtual bool Update(qorScene* scene);
  // The legal targets as squares on the board; the current target blinks.
  virtual int32_t Render(IDirect3DDevice8* device, qorScene* scene);

  void SetBoard(CChessBoard* board) { m_board = board; }
  // The board at rest and its side to move played by this machine's player.
  bool PlayerMayAct(qorScene* scene) const;
  // And the figure one of that side: the one rule for picking a figure up, on the board or as
  // an icon.
  bool PlayerMayMove(qorScene* scene, const CChessFigure* figure) const;
  // Lists the targets of the figure on the square when the player may move it.
  bool SelectFigure(qorScene* scene, int file, int rank);
  // The engine's move of the figure to the square onto the board, then the request for the
  // computer's reply.
  bool TryMove(qorScene* scene, CChessFigure* figure, int file, int rank);
  // TryMove for the figure on the selected square, when it is of the side to move.
  bool MoveSelectedTo(qorScene* scene, int file, int rank);

  int GetSelectedFile() const { return m_file; }
  int GetSelectedRank() const { return m_rank; }
  void SetSelectedSquare(int file, int rank) {
    m_file = file;
    m_rank = rank;
  }
  CChessFigure* GetSelectedFigure() const;
  const std::vector<std::pair<int, int>>& GetTargets() const { return m_targets; }
  void ClearTargets();
  int GetCurrentTarget() const { return m_currentTarget; }
  // The square becomes the current target when it is listed.
  void SetCurrentTargetSquare(int file, int rank);
  // -1 nothing announced yet, else the side whose turn was announced last.
  void SetAnnouncement(int state) { m_announced = state; }
  int GetAnnouncement() const { return m_announced; }
  // Null once the level let it go.
  CParticleSource* GetParticles(int index) const;

 private:
  void AnnounceTurn(qorScene* scene, chess::Colour side);
  void PlaceParticles(qorScene* scene);
  // The middle of the square, just above the board, where its marks lie.
  Vec3 MarkCentre(int file, int rank) const;

  int m_file = 0;
  int m_rank = 0;
  int m_currentTarget = -1;
  std::vector<std::pair<int, int>> m_targets;
  int m_announced = -1;
  CTexture* m_texture = nullptr;
  CChessBoard* m_board = nullptr;
  // Owned by the level, which a script may make let them go.
  LiveObject<CParticleSource> m_particles[2];
  LiveObject<CChessFigure> m_selectedFigure;
};

// Whether this machine hosted its network game, so plays White.
bool IsHostingNetworkGame(qorScene* scene);
// Whether this machine's player plays the side to move: by mode, turn and, in a network game,
// by who hosts.
bool PlayerHasTheMove(ChessGameMode mode, chess::Colour toMove, bool hosting);
