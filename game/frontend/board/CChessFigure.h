#pragma once
// One animated chess piece: a scripted model whose script plays its walks, fights and deaths,
// while the board tells it where to stand, where to go and whom to attack through named
// parameters. It also draws a coloured shadow square under itself.
#include <string>

#include "core/CTemplateObject.h"
#include "core/Vec3.h"

class CChessBoard;
class CPMTemplate;
class CTexture;

enum FigureKind : int { kFigurePawn = 1, kFigureRook = 2, kFigureKnight = 3, kFigureBishop = 4, kFigureQueen = 5, kFigureKing = 6 };
enum FigureMode : int { kFigureIdle = 0, kFigureAttacking = 1, kFigureWalking = 2, kFigureKilled = 3 };

// The model of a kind for a side (0 White, 1 Black); null for a kind outside 1..6.
const char* FigureModelName(int kind, int side);

class CChessFigure : public CTemplateObject {
 public:
  explicit CChessFigure(int kind);
  // The kind's model from the folder; a model that does not load leaves a figure without one,
  // which still takes part in the board's bookkeeping and raises the model's events.
  CChessFigure(qorScene* scene, int kind, const char* modelFolder, const char* modelName);
  // Tells its board, which keeps its figures across frames.
  ~CChessFigure() override;

  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  // Sets off towards the centre of its square, which the board has set before.
  virtual void WalkTo(CChessBoard* board);
  virtual void AttackTo(CChessBoard* board, CChessFigure* victim);

  // Idle, rendered and updated, in its own model (a promotion may have changed it), with no
  // one-shot parameter of an earlier move left over.
  void Reset();
  // Back on the board after a load: stands up on the square.
  void Reanimate(CChessBoard* board, int file, int rank);
  // Off the board at once, no animation needed.
  void Kill();

  void SetSide(int side);
  int GetSide() const { return m_side; }
  int GetKind() const { return m_kind; }
  // The kind it plays as: a pawn that was promoted, or is being promoted by the move under way,
  // counts as its new piece.
  int GetShownKind();
  // The piece a pawn has become, or is becoming: the pawn itself for none or "no", 0 for a word
  // that names no piece.
  int GetPromotedKind();
  void SetMode(int mode);
  int GetMode();
  void SetDefaultAngle(float radians);
  void TurnTo(float radians) { SetDefaultAngle(radians); }
  float GetDefaultAngle() const { return m_defaultAngle; }
  // Both ignore a square off the board.
  void SetSquare(int file, int rank);
  void SetSquareName(const std::string& name);
  int GetFile() const { return m_file; }
  int GetRank() const { return m_rank; }
  const std::string& GetSquareName() const { return m_squareName; }
  void SetPosition(const Vec3& point);
  void PlaceOnSquare(const Vec3& point, int file, int rank);
  const Vec3& GetTargetPosition() const { return m_targetPosition; }
  void SetShadowSize(float size) { m_shadowSize = size; }
  float GetShadowSize() const { return m_shadowSize; }
  // The board whose selected square hides this figure's shadow, and which the figure tells
  // when it goes; the board lets go of it first.
  void SetBoard(CChessBoard* board) { m_board = board; }

 private:
  void WriteMoveTarget(CChessBoard* board);
  void RenderShadow(qorScene* scene);

  CPMTemplate* m_ownModel = nullptr;  // the kind's model, shared through the scene
  CTexture* m_shadowTexture = nullptr;
  float m_shadowSize = 100.0f;
  int m_side = 0;
  int m_file = 0;
  int m_rank = 0;
  std::string m_squareName;
  int m_kind;
  float m_defaultAngle = 0.0f;
  Vec3 m_targetPosition;
  CChessBoard* m_board = nullptr;
};
