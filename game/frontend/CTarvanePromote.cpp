/*
 * Builds a small centred window with four piece buttons and completes a pawn move that waits for
 * its piece. SetPendingMove must store the board, the figure and the move before a click can play
 * anything; Promote then writes the chosen kind into that move, gives it to the board, hides the
 * window and resumes the scene. Hide and ForgetBoard drop the stored links, after which a click
 * only closes the window.
 */
#include "frontend/CTarvanePromote.h"

#include "core/qorScene.h"
#include "frontend/CGUITextItem.h"
#include "frontend/GUIBuilder.h"
#include "frontend/GUITextures.h"
#include "frontend/Localization.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessFigure.h"
#include "gui/CGUILabel.h"

namespace {
constexpr struct {
  const char* name;
  const char* picture;
  int kind;
} kPieces[] = {{"QUEENPROMOTE", "GUIQueen", chess::kQueen},
               {"KNIGHTPROMOTE", "GUIKnight", chess::kKnight},
               {"ROOKPROMOTE", "GUIRook", chess::kRook},
               {"BISHOPPROMOTE", "GUIBishop", chess::kBishop}};

// Fourteen letters take 13 * 14 + 15 = 197 and the frame 48 more, so "Pawn promotion" needs 245
// and the window stays 274 wide; a title of 17 letters needs 287 and widens it.
constexpr TextLook kTitle{15, 20, 14, 12};

// Wide enough for the title in any language, still centred.
int32_t promoteWidth() { return WidthForLine(274, Translate("Pawn promotion"), kTitle); }
}  // namespace

CTarvanePromote::CTarvanePromote(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - promoteWidth() / 2,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - 55, promoteWidth(), 110,
                      "PromoteWindow") {
  SetCentredRows(this, 4, 4);
  AddLabel(m_controls, this, 1, 1, width - 16, 22, Translate("Pawn promotion"), kTitle);
  // Four pictures of 32 with a spacing of 8 before each take 160, and 8 more on the right make
  // 168.
  CGUIWindow* pieces = AddPanel(m_controls, this, 0, 0, 168, 40);
  pieces->SetUseBackColor(true);
  pieces->SetAutoLayout(true);
  pieces->SetSpacingX(8);
  pieces->SetSpacingY(8);
  // The item's name is what OnEvent looks up again, so both loops must use the same table.
  for (const auto& piece : kPieces)
    AddTextItem(m_controls, pieces, scene, 0, 0, 32, 32, piece.name)->picture = GameGUITexture(scene, piece.picture);
}

void CTarvanePromote::SetPendingMove(CChessBoard* pendingBoard, CChessFigure* pendingFigure,
                                     const chess::MoveEntry& pendingMove) {
  board = pendingBoard;
  figure = pendingFigure;
  move = pendingMove;
}

void CTarvanePromote::ForgetBoard(const CChessBoard* gone) {
  if (board != gone) return;
  board = nullptr;
  figure = nullptr;
}

void CTarvanePromote::Hide(qorScene* scene) {
  CGUIFrameWindow::Hide(scene);
  board = nullptr;
  figure = nullptr;
}

bool CTarvanePromote::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.code == kGUIEventClick)
    for (const auto& piece : kPieces)
      if (event.source == FindByName(piece.name)) Promote(scene, piece.kind);
  return CGUIWindow::OnEvent(scene, event);
}

void CTarvanePromote::Promote(qorScene* scene, int kind) {
  // A board or figure that went while the window was open leaves nothing to play.
  CChessBoard* movedOn = board.Get();
  CChessFigure* promoted = figure.Get();
  if (!movedOn || !promoted) {
    // The scene was paused for the choice, so this path must resume it too, or the game would stay
    // stopped.
    Hide(scene);
    scene->Resume();
    return;
  }
  move.move = chess::WithPromotion(move.move, kind);
  // The board sends it in a network game, as any move of this machine's side.
  movedOn->PlayMove(scene, promoted, move, false);
  // Only after PlayMove, since Hide clears the links to the board and the figure.
  Hide(scene);
  scene->Resume();
}
