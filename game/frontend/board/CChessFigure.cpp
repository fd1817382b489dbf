/*
 * Turns orders from the board into named parameters of a scripted model, and keeps the figure's
 * square, side and facing beside them. For a move the square is set first, then WalkTo or AttackTo
 * writes the target and start points and switches the mode last. Reset puts the figure back to
 * idle in its own model, and Reanimate builds on it before standing the figure on a square.
 * Drawing lays the shadow quad down first and leaves the model to the base class. The destructor
 * calls the board, so the board pointer must be valid or null by then.
 */
#include "frontend/board/CChessFigure.h"

#include <cstdio>

#include "chess/Notation.h"
#include "core/qorScene.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessSelector.h"
#include "platform/crt/CrtString.h"
#include "render/CPMTemplate.h"

namespace {

struct FigureModel {
  const char* white;
  const char* black;
  float shadowSize;
};

// By kind, 1 pawn .. 6 king.
constexpr FigureModel kModels[] = {
    {"pawn", "skeleton", 80.0f}, {"dwarf", "golem", 80.0f},  {"pegasus", "werewolf", 100.0f},
    {"elf", "vampire", 60.0f},   {"queen", "witch", 70.0f},  {"king", "necromancer", 80.0f},
};

// Kind 5 gives entry 4, queen and witch; a kind outside 1 to 6 gives null, which callers have to
// test.
const FigureModel* modelOf(int kind) { return kind >= 1 && kind <= 6 ? &kModels[kind - 1] : nullptr; }

std::string pointText(const Vec3& p) {
  char text[96];
  std::snprintf(text, sizeof text, "%f %f %f", p.x, p.y, p.z);
  return text;
}

// The words the scripts and the board write for a promotion.
constexpr struct {
  const char* word;
  int kind;
} kPromotionWords[] = {{"queen", kFigureQueen}, {"rook", kFigureRook}, {"bishop", kFigureBishop}, {"knight", kFigureKnight}};

// Alpha, red, green, blue: both have an alpha of 200 (0xC8), with a blue of 50 for White and a red
// of 50 for Black.
constexpr DWORD kWhiteShadow = 0xC8000032;
constexpr DWORD kBlackShadow = 0xC8320000;
constexpr int32_t kSortedBlend = 2;

}  // namespace

const char* FigureModelName(int kind, int side) {
  const FigureModel* model = modelOf(kind);
  if (!model) return nullptr;
  return side == 1 ? model->black : model->white;
}

CChessFigure::CChessFigure(int kind) : m_kind(kind) {}

CChessFigure::~CChessFigure() {
  if (m_board) m_board->ForgetFigure(this);
}

CChessFigure::CChessFigure(qorScene* scene, int kind, const char* modelFolder, const char* modelName)
    : CChessFigure(kind) {
  SetEventPrefix(modelName);
  const std::string path = std::string(modelFolder) + modelName;
  // Without a level nothing is loaded and m_ownModel stays null, which keeps Reset away from the
  // template.
  if (CPMTemplate* model = scene->GetLevel() ? scene->LoadTemplate(path, scene->GetLevel(), 0, true, false) : nullptr) {
    model->SetUseStaticBuffers(false);
    EnableClipDistance(false);
    SetTemplate(model);
    m_ownModel = model;
  }
  Reset();
  if (const FigureModel* table = modelOf(kind)) m_shadowSize = table->shadowSize;
}

// Only a pawn can play as another kind; a promotion word that names no piece gives 0 and falls
// back to the pawn.
int CChessFigure::GetShownKind() {
  if (m_kind != kFigurePawn) return m_kind;
  const int promoted = GetPromotedKind();
  return promoted ? promoted : kFigurePawn;
}

int CChessFigure::GetPromotedKind() {
  // While "promote" is 1 the move under way decides, otherwise the lasting "promoted" word does.
  // With "promote" at 1 and "promote_piece" at "Rook" the result is 2, as case does not matter.
  const std::string& word = GetNumber("promote") == 1.0f ? GetString("promote_piece") : GetString("promoted");
  if (word.empty() || crt::stricmp(word.c_str(), "no") == 0) return kFigurePawn;
  for (const auto& promotion : kPromotionWords)
    if (crt::stricmp(word.c_str(), promotion.word) == 0) return promotion.kind;
  return 0;
}

bool CChessFigure::InitialUpdate(qorScene* scene, CLevel* level) {
  SetMode(kFigureIdle);
  scene->LoadTexture(".\\Textures\\Sprite\\", "Shadow", 1);
  m_shadowTexture = scene->FindTexture("Shadow");
  return CTemplateObject::InitialUpdate(scene, level);
}

void CChessFigure::Reset() {
  // After a promotion the template may be another one; the device objects are then created again
  // for the model put back.
  if (m_ownModel && GetTemplate() != m_ownModel) {
    SetTemplate(m_ownModel);
    qorScene* scene = qorScene::GetInstance();
    CreateDeviceObjects(scene ? scene->GetDevice() : nullptr, scene);
  }
  SetMode(kFigureIdle);
  SetRenderable(true);
  SetUpdatable(true);
  SetNumber("castling", 0.0f);
  SetNumber("enpassant", 0.0f);
  SetNumber("promote", 0.0f);
  SetString("promote_piece", "");
  // This undoes a promotion, so a caller restoring a promoted pawn has to write the word after
  // Reset or Reanimate.
  SetString("promoted", "no");
  SetString("target_figure", "");
}

void CChessFigure::SetSide(int side) {
  m_side = side;
  SetNumber("type", static_cast<float>(side));
}

// The mode is held in the parameter alone, with no member copy, so a script that writes "mode"
// changes what GetMode returns.
void CChessFigure::SetMode(int mode) { SetNumber("mode", static_cast<float>(mode)); }

int CChessFigure::GetMode() { return static_cast<int>(GetNumber("mode")); }

// Stores and publishes the angle; the matrix is not turned here, nor by TurnTo.
void CChessFigure::SetDefaultAngle(float radians) {
  m_defaultAngle = radians;
  SetNumber("default_angle", radians);
}

void CChessFigure::SetSquare(int file, int rank) {
  const char* name = chess::SquareName(file, rank);
  if (!name) return;
  m_file = file;
  m_rank = rank;
  m_squareName = name;
}

void CChessFigure::SetSquareName(const std::string& name) {
  int file, rank;
  if (name.size() != 2 || !chess::ParseSquareName(name, file, rank)) return;
  SetSquare(file, rank);
}

void CChessFigure::SetPosition(const Vec3& point) {
  // Replaces just the translation, so the figure keeps the way it faces; the target moves along so
  // that no old destination remains.
  Matrix4 placed = GetWorldMatrix();
  placed.SetTranslation(point);
  SetLocalMatrix(placed);
  m_targetPosition = point;
}

void CChessFigure::PlaceOnSquare(const Vec3& point, int file, int rank) {
  SetSquare(file, rank);
  SetPosition(point);
}

// The destination is read from m_file and m_rank, so SetSquare must come first; "from" is where
// the model still stands.
void CChessFigure::WriteMoveTarget(CChessBoard* board) {
  m_targetPosition = board->SquareToWorld(m_file, m_rank);
  SetString("target", pointText(m_targetPosition));
  SetString("from", pointText(GetWorldMatrix().GetTranslation()));
}

void CChessFigure::WalkTo(CChessBoard* board) {
  WriteMoveTarget(board);
  SetMode(kFigureWalking);
}

void CChessFigure::AttackTo(CChessBoard* board, CChessFigure* victim) {
  WriteMoveTarget(board);
  // Without a victim the parameter keeps its earlier value.
  if (victim) SetString("target_figure", victim->GetName());
  SetMode(kFigureAttacking);
}

void CChessFigure::Reanimate(CChessBoard* board, int file, int rank) {
  SetRenderable(true);
  SetUpdatable(true);
  SetMode(kFigureIdle);
  Reset();
  TurnTo(m_defaultAngle);
  if (board) PlaceOnSquare(board->SquareToWorld(file, rank), file, rank);
  CallEvent(qorScene::GetInstance(), "Reanimate", 0);
}

void CChessFigure::Kill() {
  SetRenderable(false);
  SetUpdatable(false);
  SetMode(kFigureKilled);
  CallEvent(qorScene::GetInstance(), "Kill", 0);
}

int32_t CChessFigure::Render(IDirect3DDevice8* device, qorScene* scene) {
  if (m_shadowTexture) RenderShadow(scene);
  return CTemplateObject::Render(device, scene);
}

void CChessFigure::RenderShadow(qorScene* scene) {
  const Vec3 at = GetWorldMatrix().GetTranslation();
  // The selector's fixed board: squares of 100 from x -800 and z 0.
  const int file = static_cast<int>((at.x + 750.0f) * 0.01f);
  // A figure at x -350 and z 150 gives (-350 + 750) * 0.01 = 4 and (150 - 50) * 0.01 = 1, so file
  // 4, rank 1.
  const int rank = static_cast<int>((at.z - 50.0f) * 0.01f);
  const CChessSelector* selector = m_board ? m_board->GetSelector() : nullptr;
  // Compares where the model stands, not m_file and m_rank, because during a walk those already
  // name the destination.
  if (selector && selector->GetSelectedFile() == file && selector->GetSelectedRank() == rank) return;
  const float h = m_shadowSize * 0.5f;
  const float y = CChessBoard::MarkHeight(m_board);
  const Vec3 corners[4] = {{at.x - h, y, at.z - h}, {at.x + h, y, at.z - h}, {at.x + h, y, at.z + h}, {at.x - h, y, at.z + h}};
  static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  scene->AddQuad(corners, uv, Vec3(0, 1, 0), m_shadowTexture, -1, kSortedBlend, m_side == 1 ? kBlackShadow : kWhiteShadow, 0, 0);
}
