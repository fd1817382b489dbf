/*
 * Keeps a fixed set of piece icons and lends them to the figures of a board. Create runs once and
 * files each icon under its kind; after that a pass calls Reset and then Take for each figure to
 * be shown. The icons belong to the OwnedControls given to Create, and the lists here only point
 * at them, so they must not be used after that owner deletes them.
 */
#include "frontend/FigureIconPools.h"

#include "frontend/CTarvaneGUIFigure.h"
#include "frontend/GUITextures.h"
#include "frontend/OwnedControls.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessFigure.h"
#include "gui/CGUIWindow.h"

namespace {
constexpr struct {
  int kind;
  int count;
} kPoolOrder[] = {{kFigureKing, 2}, {kFigureQueen, 2}, {kFigureBishop, 4}, {kFigureKnight, 4}, {kFigureRook, 4},
                  {kFigurePawn, 16}};

// By figure kind, 1 pawn .. 6 king.
constexpr const char* kPieceTextures[] = {"", "GUIPawn", "GUIRook", "GUIKnight", "GUIBishop", "GUIQueen", "GUIKing"};

constexpr int32_t kStartSize = 16;
}  // namespace

CTexture* PieceIconTexture(qorScene* scene, int kind) {
  // The range test also guards the table index; entry 0 is only a filler.
  return kind >= kFigurePawn && kind <= kFigureKing ? GameGUITexture(scene, kPieceTextures[kind]) : nullptr;
}

void FigureIconPools::Create(qorScene* scene, OwnedControls& owner, CGUIWindow* parent) {
  for (const auto& pool : kPoolOrder)
    for (int i = 0; i < pool.count; ++i) {
      auto* icon = owner.Add(parent, new CTarvaneGUIFigure(0, 0, kStartSize, kStartSize, "",
                                                           PieceIconTexture(scene, pool.kind)));
      icon->draggable = true;
      icon->SetHidden();
      // Take sets the colour again from the figure's side, so this one lasts only until the icon
      // is first taken.
      if (pool.kind == kFigurePawn) icon->colour = i < 8 ? kWhiteIconTint : kBlackIconTint;
      m_pools[pool.kind].icons.push_back(icon);
      m_all.push_back(icon);
    }
}

void FigureIconPools::Reset(qorScene* scene) {
  for (CTarvaneGUIFigure* icon : m_all) {
    icon->Hide(scene);
    // The board stays set, so ForgetBoard still finds the icon after a Reset.
    icon->figure = nullptr;
    icon->id = 0;
  }
  for (Pool& pool : m_pools) pool.taken = 0;
}

CTarvaneGUIFigure* FigureIconPools::Take(qorScene* scene, CChessBoard* board, CChessFigure* figure, int size) {
  const int kind = figure->GetKind();
  if (kind < kFigurePawn || kind > kFigureKing) return nullptr;
  Pool& pool = m_pools[kind];
  // Both sides share a pool, and it does not grow: while two queens are shown, a third one from a
  // promotion gets null, which callers must expect.
  if (pool.taken == pool.icons.size()) return nullptr;
  CTarvaneGUIFigure* icon = pool.icons[pool.taken++];
  icon->board = board;
  icon->colour = figure->GetSide() == 1 ? kBlackIconTint : kWhiteIconTint;
  icon->SetSize(size, size);
  icon->Show(scene);
  icon->figure = figure;
  icon->id = reinterpret_cast<intptr_t>(figure);
  return icon;
}

void FigureIconPools::ForgetBoard(const CChessBoard* gone) {
  for (CTarvaneGUIFigure* icon : m_all) {
    if (icon->board != gone) continue;
    icon->board = nullptr;
    icon->figure = nullptr;
    icon->id = 0;
    // The icon still counts as taken; only Reset makes it free again.
    icon->SetHidden();
  }
}
