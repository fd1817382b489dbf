#pragma once
// The scene object that stands for one game of chess in the game level: it owns the bookkeeping
// of the 32 animated figures (which live in the level as objects of their own), the selector and
// the computer's worker, and every frame decides whether the computer is to move, collects its
// move, paces the automatic battle and reports the end of the game. The rules live in the chess
// engine behind CChessRecord.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chess/ChessTypes.h"
#include "core/CKeyListener.h"
#include "core/CSceneObject.h"
#include "core/Vec3.h"
#include "frontend/board/CChessAIWorker.h"
#include "frontend/board/ChessGameMode.h"

class CChessFigure;
class CChessSelector;

constexpr int32_t kKindChessBoard = 0x432B6A95;

struct ChessSideFigures {
  CChessFigure* pawns[8] = {};
  CChessFigure* bishops[2] = {};
  CChessFigure* knights[2] = {};
  CChessFigure* rooks[2] = {};
  CChessFigure* queen = nullptr;
  CChessFigure* king = nullptr;
  std::vector<CChessFigure*> figures;  // in creation order
};

class CChessBoard : public CSceneObject, public CKeyListener {
 public:
  CChessBoard(const Vec3& origin, float squareSize);
  // Stops a running computation first; the figures stay with the level.
  ~CChessBoard() override;

  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool InitialUpdate(qorScene* scene, CLevel* level) override { return Init(scene, level); }
  bool Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  // The console word "battle" starts an automatic battle afresh, for a level started without the
  // menus.
  bool OnCommand(qorScene* scene, int32_t id, void* data) override;

  bool Init(qorScene* scene, CLevel* level);
  // Every message of the board and its selector: the standard one at the bottom, or a game
  // result in the middle in large letters.
  virtual void ShowGameMessage(qorScene* scene, const char* text, float seconds, bool result);

  void SetGameMode(ChessGameMode mode);
  ChessGameMode GetGameMode() const { return m_mode; }
  // Stored as it stands, as a loaded game does.
  void SetGameModeOnly(ChessGameMode mode) { m_mode = mode; }
  // The engine's side to move: the turn passes when a move is recorded, and nowhere else.
  chess::Colour SideToMove() const;
  bool IsWhiteTurn() const { return SideToMove() == chess::kWhite; }
  bool IsIdle(qorScene* scene) const;
  // No computation running and every figure at rest: idle but for a pause, so it holds while the
  // in-game menu and the windows it opens keep the scene paused.
  bool IsStill() const;
  bool IsBusy() const { return m_worker.IsBusy(); }
  bool IsSideToMoveInCheck() const;
  // Since CheckGameOver announced the end, until a new or loaded game.
  bool IsGameOver() const { return m_gameOver; }
  int GetBattleLevel(chess::Colour side) const { return side == chess::kBlack ? m_darkLevel : m_whiteLevel; }
  void SetBattleLevels(int white, int dark) {
    m_whiteLevel = white;
    m_darkLevel = dark;
  }

  CChessFigure* GetFigureAt(int file, int rank) const;
  CChessFigure* GetFigureOnSquare(const std::string& name) const;
  CChessFigure* FindFreeFigure(int kind, int side) const;
  Vec3 SquareToWorld(int file, int rank) const;
  // The square under a world point, counted from the corner with truncation toward zero, as the
  // pick has always counted: up to a square beyond the h-file or the first rank still falls on
  // the edge square.
  bool WorldToSquare(const Vec3& point, int& file, int& rank) const;
  // Its squares' top.
  const Vec3& GetOrigin() const { return m_origin; }
  // The middle of its squares' top.
  Vec3 GetCentre() const;
  float GetSquareSize() const { return m_squareSize; }
  // Where the selection markers and the figures' shadows stand: just above the squares of the
  // board, or of one at y = 0 when there is none.
  static float MarkHeight(const CChessBoard* board) { return (board ? board->m_origin.y : 0.0f) + 2.0f; }
  static void DecodeMove(const chess::MoveEntry& move, int& fromFile, int& fromRank, int& toFile, int& toRank);
  const ChessSideFigures& GetSide(int side) const { return m_sides[side == 1 ? 1 : 0]; }
  CChessSelector* GetSelector() const { return m_selector.get(); }

  // The side only chooses the battle level; the engine moves for its side to move.
  void RequestComputerMove(chess::Colour side);
  // The next computer move is only shown as a hint.
  void RequestHint();
  bool StartComputerMove(qorScene* scene);
  bool CheckGameOver(qorScene* scene);
  void ResetFigures();
  void SyncFigures(qorScene* scene);
  void DumpBoardToLog(qorScene* scene) const;

  // The one path of every move onto the figures: the engine's move, played, recorded and its
  // turn ended. A player's promotion may first ask for its piece in the promotion window, which
  // plays it after the choice.
  void PlayMove(qorScene* scene, CChessFigure* figure, const chess::MoveEntry& move, bool askPromotion);
  // A move that comes as text (a received line): coordinates, SAN, or the target square alone
  // for the figure's own square. Played without asking; false, and logged, unless it is a
  // legal move of that figure.
  bool MoveFigure(CChessFigure* figure, const std::string& text);
  void PlayComputerMove(qorScene* scene, const chess::MoveEntry& move);
  // The engine's move of the figure to the square; a promotion reads as the queen's.
  bool FindMove(const CChessFigure* figure, int file, int rank, chess::MoveEntry& move) const;
  // The squares the figure may move to, a1, b1, ... h8.
  void CollectLegalTargets(CChessFigure* figure, std::vector<std::pair<int, int>>& targets) const;
  // A figure that goes, as the level deletes it, is never read again.
  void ForgetFigure(const CChessFigure* figure);

 private:
  void CreateFigures(qorScene* scene, CLevel* level, const Vec3& origin, float size);
  void DestroyFigures();
  void PlaceStartPosition();
  void AdvanceBattle(qorScene* scene);
  void CollectComputerMove(qorScene* scene);
  void ShowHint(qorScene* scene, const chess::MoveEntry& move);
  void RefreshLinks(qorScene* scene);
  void MoveCastlingRook(qorScene* scene, CChessFigure* king, chess::MoveWord move);
  bool PausedForPromotion(qorScene* scene, CChessFigure* figure, const chess::MoveEntry& move);
  void SendToOpponent(qorScene* scene, const chess::MoveEntry& move);
  void AnimateMove(qorScene* scene, CChessFigure* figure, const chess::MoveEntry& move);
  void EndTurn(qorScene* scene, const chess::MoveEntry& move);

  ChessGameMode m_mode = kModeTwoPlayers;
  int m_whiteLevel = 5;
  int m_darkLevel = 5;
  bool m_hint = false;
  float m_battleTimer = 1.0f;
  bool m_figuresCreated = false;
  ChessSideFigures m_sides[2];
  Vec3 m_origin;
  float m_squareSize;
  bool m_computerMoveWanted = false;
  chess::Colour m_wantedSide = chess::kWhite;
  bool m_idle = false;
  bool m_gameOver = false;
  std::unique_ptr<CChessSelector> m_selector;
  CChessAIWorker m_worker;
};
