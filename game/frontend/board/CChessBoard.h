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

// Called after a requested computer move was played: (figure or null, target file, target rank).
using ComputerMoveCallback = void (*)(CChessFigure* figure, int file, int rank);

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

  void SetGameMode(int mode);
  int GetGameMode() const { return m_mode; }
  // Stored as it stands, as a loaded game does.
  void SetGameModeOnly(int mode) { m_mode = mode; }
  bool IsWhiteTurn() const { return m_whiteToMove; }
  void SetWhiteTurn(bool white) { m_whiteToMove = white; }
  bool IsIdle(qorScene* scene) const;
  // No computation running and every figure at rest: idle but for a pause, so it holds while the
  // in-game menu and the windows it opens keep the scene paused.
  bool IsStill() const;
  bool IsBusy() const { return m_worker.IsBusy(); }
  bool IsSideToMoveInCheck() const;
  // Since CheckGameOver announced the end, until a new or loaded game.
  bool IsGameOver() const { return m_gameOver; }
  int GetBattleLevel(int side) const { return side == 1 ? m_darkLevel : m_whiteLevel; }
  void SetBattleLevels(int white, int dark) {
    m_whiteLevel = white;
    m_darkLevel = dark;
  }
  void SetPromotionPrompt(bool prompt) { m_promotionPrompt = prompt; }
  bool GetPromotionPrompt() const { return m_promotionPrompt; }

  CChessFigure* GetFigureAt(int file, int rank) const;
  CChessFigure* GetFigureOnSquare(const std::string& name) const;
  CChessFigure* FindFreeFigure(int kind, int side) const;
  Vec3 SquareToWorld(int file, int rank) const;
  // Its squares' top.
  const Vec3& GetOrigin() const { return m_origin; }
  // Where the selection markers and the figures' shadows stand: just above the squares of the
  // board, or of one at y = 0 when there is none.
  static float MarkHeight(const CChessBoard* board) { return (board ? board->m_origin.y : 0.0f) + 2.0f; }
  static bool DecodeMove(const chess::MoveEntry& move, int& fromFile, int& fromRank, int& toFile, int& toRank);
  const ChessSideFigures& GetSide(int side) const { return m_sides[side == 1 ? 1 : 0]; }
  CChessSelector* GetSelector() const { return m_selector.get(); }

  void RequestComputerMove(int side, ComputerMoveCallback callback);
  // The next computer move is only shown as a hint.
  void RequestHint();
  bool StartComputerMove(qorScene* scene);
  bool CheckGameOver(qorScene* scene);
  void ResetFigures();
  void SyncFigures(qorScene* scene);
  void DumpBoardToLog(qorScene* scene) const;

  // Playing a move on the figures.
  bool MoveFigure(CChessFigure* figure, const std::string& text, bool record, const chess::MoveEntry* move);
  bool MoveFigureTo(CChessFigure* figure, int file, int rank, bool record, const chess::MoveEntry* move);
  void PlayComputerMove(qorScene* scene, const chess::MoveEntry& move);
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
  bool PausedForPromotion(qorScene* scene, CChessFigure* figure, const std::string& text,
                          const chess::MoveEntry& move);

  ComputerMoveCallback m_callback = nullptr;
  bool m_promotionPrompt = true;
  int m_mode = kModeTwoPlayers;
  int m_whiteLevel = 5;
  int m_darkLevel = 5;
  bool m_hint = false;
  float m_battleTimer = 1.0f;
  bool m_figuresCreated = false;
  ChessSideFigures m_sides[2];
  Vec3 m_origin;
  float m_squareSize;
  bool m_computerMoveWanted = false;
  int m_wantedSide = 0;
  bool m_whiteToMove = true;
  bool m_idle = false;
  bool m_gameOver = false;
  std::unique_ptr<CChessSelector> m_selector;
  CChessAIWorker m_worker;
};

// The board that waits for a computer reply requested with OnComputerMoveDone.
void SetComputerReplyBoard(CChessBoard* board);
CChessBoard* GetComputerReplyBoard();
// Flips that board's turn and refreshes the 2D board window.
void OnComputerMoveDone(CChessFigure* figure, int file, int rank);
