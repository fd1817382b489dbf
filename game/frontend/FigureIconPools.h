#pragma once
// The 32 piece icons of a 2D view of the board, one pool per kind in the order the views take
// them: 2 kings, 2 queens, 4 bishops, 4 knights, 4 rooks, 16 pawns. Each pass over the figures
// starts with every icon hidden and none taken, and takes the next free icon of a figure's kind.
#include <cstddef>
#include <vector>

#include "platform/d3d8/d3d8.h"

class CChessBoard;
class CChessFigure;
class CGUIWindow;
class CTarvaneGUIFigure;
class CTexture;
class OwnedControls;
class qorScene;

// Icons of White's figures are blue, Black's red.
inline constexpr D3DCOLOR kWhiteIconTint = 0xFF3232FF;
inline constexpr D3DCOLOR kBlackIconTint = 0xFFFF3232;

// The piece picture of a figure kind, null for a kind outside 1..6.
CTexture* PieceIconTexture(qorScene* scene, int kind);

class FigureIconPools {
 public:
  // Makes the icons, hidden: the owner's, and the parent's children when a parent is given.
  void Create(qorScene* scene, OwnedControls& owner, CGUIWindow* parent);

  // Every icon hidden and without a figure, and all free again.
  void Reset(qorScene* scene);
  // The next free icon of the figure's kind, shown as that figure of that board at the size;
  // null for a kind without a pool or a pool used up.
  CTarvaneGUIFigure* Take(qorScene* scene, CChessBoard* board, CChessFigure* figure, int size);
  // Icons of the board that goes let go of it and of its figures.
  void ForgetBoard(const CChessBoard* gone);
  const std::vector<CTarvaneGUIFigure*>& All() const { return m_all; }

 private:
  struct Pool {
    std::vector<CTarvaneGUIFigure*> icons;
    size_t taken = 0;
  };
  Pool m_pools[7];  // by figure kind, 1 pawn .. 6 king
  std::vector<CTarvaneGUIFigure*> m_all;
};
