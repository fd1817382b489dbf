// Every move onto the figures, the player's, the opponent's and the computer's alike: sent to the
// remote player, walked and announced, recorded in the engine, and its turn ended.
#include <cstdio>

#include "chess/CChessRecord.h"
#include "chess/Notation.h"
#include "core/CConsole.h"
#include "core/qorScene.h"
#include "frontend/CChessBoardWindow.h"
#include "frontend/CGameStatusWindow.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/CTarvanePromote.h"
#include "frontend/Localization.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessFigure.h"
#include "frontend/board/CChessSelector.h"
#include "gui/CGUIManager.h"

namespace {

// Indexed by figure kind, which puts the rook before the knight, unlike the engine's piece codes;
// the two must not be mixed. The names are translated where they are used.
constexpr const char* kKindNames[7] = {"",
                                       Translatable("Pawn"),
                                       Translatable("Rook"),
                                       Translatable("Knight"),
                                       Translatable("Bishop"),
                                       Translatable("Queen"),
                                       Translatable("King")};

const char* promotionName(int code) {
  switch (code) {
    case chess::kQueen: return "queen";
    case chess::kKnight: return "knight";
    case chess::kBishop: return "bishop";
    case chess::kRook: return "rook";
    default: return nullptr;
  }
}

}  // namespace

// True means the promotion window now holds the move, so the caller must stop. Without that window
// the move goes on with the promotion piece it already carries.
bool CChessBoard::PausedForPromotion(qorScene* scene, CChessFigure* figure, const chess::MoveEntry& move) {
  if (chess::MovePromotion(move.move) == 0) return false;
  auto* window = scene->GetGUIManager()->FindWindow<CTarvanePromote>("PromoteWindow");
  if (!window) return false;
  scene->Pause();
  window->Show(scene);
  scene->GetGUIManager()->BringToFront(window);
  window->SetPendingMove(this, figure, move);
  return true;
}

bool CChessBoard::MoveFigure(CChessFigure* figure, const std::string& text) {
  // A bare target gets the figure's own square in front: e4 for a figure on e2 becomes e2e4.
  const std::string given = text.size() == 2 ? figure->GetSquareName() + text : text;
  chess::MoveEntry move;
  // The squares come from the parsed move, never from the characters of a SAN or padded text.
  bool legal = CChessRecord::ParseLegalMove(given, move);
  if (legal) {
    int fromFile, fromRank, toFile, toRank;
    DecodeMove(move, fromFile, fromRank, toFile, toRank);
    legal = fromFile == figure->GetFile() && fromRank == figure->GetRank();
  }
  qorScene* scene = qorScene::GetInstance();
  if (!legal) {
    LogMessage(scene->GetConsole(), "Invalid move: %s", given.c_str());
    return false;
  }
  PlayMove(scene, figure, move, false);
  return true;
}

// Sending comes before EndTurn because it compares the side to move, which EndTurn changes. When
// the promotion window takes over, nothing has been sent, animated or recorded yet.
void CChessBoard::PlayMove(qorScene* scene, CChessFigure* figure, const chess::MoveEntry& move, bool askPromotion) {
  if (askPromotion && PausedForPromotion(scene, figure, move)) return;
  SendToOpponent(scene, move);
  AnimateMove(scene, figure, move);
  EndTurn(scene, move);
}

// Only the mover's machine sends, while its side is still to move: a received move is never
// sent back.
void CChessBoard::SendToOpponent(qorScene* scene, const chess::MoveEntry& move) {
  CTarvaneGame* game = GetTarvaneGame(scene);
  if (m_mode != kModeNetwork || !game) return;
  CNetworkPeer& peer = game->GetNetworkPeer();
  // The host plays white: host with white to move, or guest with black to move, makes the two
  // values equal and sends. A received move arrives on the other side's turn, so they differ.
  if (game->HostsNetworkGame() == IsWhiteTurn() && peer.InSession())
    SendNetworkLine(peer, NetworkLineKind::kMove, chess::MoveToText(move));
}

void CChessBoard::AnimateMove(qorScene* scene, CChessFigure* figure, const chess::MoveEntry& move) {
  int fromFile, fromRank, toFile, toRank;
  DecodeMove(move, fromFile, fromRank, toFile, toRank);
  // Looked up before the figure takes the target square, or the search could find the mover
  // itself.
  CChessFigure* victim = GetFigureAt(toFile, toRank);
  // Set before the animation starts, as WalkTo is given the board but no target.
  figure->SetSquare(toFile, toRank);
  if (victim)
    figure->AttackTo(this, victim);
  else
    figure->WalkTo(this);
  if (m_selector) {
    m_selector->ClearTargets();
    m_selector->SetSelectedSquare(toFile, toRank);
  }
  // A promoted pawn is named after the piece it became.
  const int kind = figure->GetShownKind();
  if (kind >= 1 && kind <= 6) {
    char message[128];
    // Four characters are room for the two squares, as in e2e4; anything after them is dropped.
    std::snprintf(message, sizeof message, "%s %s", Translate(kKindNames[kind]),
                  chess::MoveToText(move).substr(0, 4).c_str());
    ShowGameMessage(scene, message, 5.0f, false);
  }
  if (chess::IsCastling(move.move)) MoveCastlingRook(scene, figure, move.move);
  // The target square was empty, so the figure has only been told to walk. The taken pawn stands
  // on the target's file but the starting rank: when e5 takes on d6, it is on d5.
  if (chess::IsEnPassant(move.move)) {
    if (CChessFigure* pawn = GetFigureAt(toFile, fromRank)) figure->AttackTo(this, pawn);
    figure->SetNumber("enpassant", 1.0f);
    ShowGameMessage(scene, Translate("En Passant"), 5.0f, false);
  }
  if (auto* window = scene->GetGUIManager()->FindWindow<CChessBoardWindow>("ChessBoard"))
    window->SetLastMoveHighlight(toFile, toRank, 4.0f);
  if (const char* piece = promotionName(chess::MovePromotion(move.move))) {
    ShowGameMessage(scene, Translate("Promotion"), 5.0f, false);
    figure->SetNumber("promote", 1.0f);
    figure->SetString("promote_piece", piece);
  }
}

// The one place the turn passes: the engine records the move and its side to move is the
// other's; everything that shows the turn follows.
void CChessBoard::EndTurn(qorScene* scene, const chess::MoveEntry& move) {
  // Must come before the log dump, which reads the pieces from the engine and would otherwise show
  // the old position.
  CChessRecord::ApplyMove(move);
  if (auto* status = scene->GetGUIManager()->FindWindow<CGameStatusWindow>("Game Status")) status->UpdateMovesList(scene);
  DumpBoardToLog(scene);
  RefreshBoardWindow(scene, this);
}

// The king is already on its way; only the rook's figure moves here, for white's short castling
// from h1 to f1. The engine learns of castling once, from the king's move in EndTurn.
void CChessBoard::MoveCastlingRook(qorScene* scene, CChessFigure* king, chess::MoveWord move) {
  const chess::RookHop hop = chess::CastlingRookHop(move);
  if (CChessFigure* rook = GetFigureAt(chess::FileOf(hop.from), chess::RankOf(hop.from))) {
    rook->SetNumber("castling", 1.0f);
    rook->SetString("castling_figure", king->GetName());
    rook->SetSquare(chess::FileOf(hop.to), chess::RankOf(hop.to));
    rook->WalkTo(this);
  }
  ShowGameMessage(scene, Translate("Castling"), 5.0f, false);
}

void CChessBoard::PlayComputerMove(qorScene* scene, const chess::MoveEntry& move) {
  if (move.move == chess::kNoMove) {
    LogMessage(scene->GetConsole(), "The computer found no move");
    return;
  }
  int fromFile, fromRank, toFile, toRank;
  DecodeMove(move, fromFile, fromRank, toFile, toRank);
  // No figure on the starting square means the figures and the engine disagree: the move is
  // dropped and the game returns to the main menu.
  if (CChessFigure* figure = GetFigureAt(fromFile, fromRank)) {
    PlayMove(scene, figure, move, false);
  } else if (CTarvaneGame* game = GetTarvaneGame(scene)) {
    game->ReturnToMainMenu(scene);
  }
}

bool CChessBoard::FindMove(const CChessFigure* figure, int file, int rank, chess::MoveEntry& move) const {
  if (!figure) return false;
  for (const chess::MoveEntry& legal : CChessRecord::GetLegalMovesFrom(figure->GetFile(), figure->GetRank())) {
    int fromFile, fromRank, toFile, toRank;
    DecodeMove(legal, fromFile, fromRank, toFile, toRank);
    // A promotion is listed once per piece, four moves with the same squares, and only the queen's
    // is accepted. The output move is written only on success.
    const int promotion = chess::MovePromotion(legal.move);
    if (toFile == file && toRank == rank && (promotion == 0 || promotion == chess::kQueen)) {
      move = legal;
      return true;
    }
  }
  return false;
}

// The grid folds promotions into one target: a pawn going from e7 to e8 has four moves but adds
// (4, 7) once. Targets are appended to what the vector already holds.
void CChessBoard::CollectLegalTargets(CChessFigure* figure, std::vector<std::pair<int, int>>& targets) const {
  if (!figure) return;
  bool target[8][8] = {};
  for (const chess::MoveEntry& legal : CChessRecord::GetLegalMovesFrom(figure->GetFile(), figure->GetRank())) {
    int fromFile, fromRank, toFile, toRank;
    DecodeMove(legal, fromFile, fromRank, toFile, toRank);
    target[toRank][toFile] = true;
  }
  for (int rank = 0; rank < 8; ++rank)
    for (int file = 0; file < 8; ++file)
      if (target[rank][file]) targets.emplace_back(file, rank);
}
