#pragma once
// The human side of the game on the board: the selected square and the legal targets of the
// figure there, who may select and move in which game mode, the player's move followed by the
// computer's reply, the marks on the board, and a message at every change of turn and check.
#include <cstdint>
#include <utility>
#include <vector>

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
  // Lists the targets of the figure on the square when it belongs to `side`, the side to move.
  bool SelectFigure(qorScene* scene, CChessBoard* board, int file, int rank, int side);
  // The figure's move to the square, then the request for the computer's reply.
  bool TryMove(qorScene* scene, CChessBoard* board, CChessFigure* figure, int file, int rank);
  bool MoveSelectedTo(qorScene* scene, CChessBoard* board, int file, int rank, int side);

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
  // -1 nothing announced yet, 0 White's turn last, 1 Black's.
  void SetAnnouncement(int state) { m_announced = state; }
  int GetAnnouncement() const { return m_announced; }
  // Null once the level let it go.
  CParticleSource* GetParticles(int index) const;

 private:
  bool Refused(qorScene* scene, CChessBoard* board) const;
  void AnnounceTurn(qorScene* scene, bool white);
  void PlaceParticles(qorScene* scene);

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
