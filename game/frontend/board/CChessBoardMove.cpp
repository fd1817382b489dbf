// Playing a move on the figures: validated against the engine, announced, sent to the remote
// player, recorded and made.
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

constexpr const char* kKindNames[7] = {"",
                                       Translatable("Pawn"),
                                       Translatable("Rook"),
                                       Translatable("Knight"),
                                       Translatable("Bishop"),
                                       Translatable("Queen"),
                                       Translatable("King")};

CChessBoard* s_replyBoard = nullptr;

int FlagByte(chess::MoveWord move) { return (move >> 16) & 0xFF; }

const char* PromotionName(int code) {
  switch (code) {
    case chess::kQueen: return "queen";
    case chess::kKnight: return "knight";
    case chess::kBishop: return "bishop";
    case chess::kRook: return "rook";
    default: return nullptr;
  }
}

}  // namespace

void SetComputerReplyBoard(CChessBoard* board) { s_replyBoard = board; }
CChessBoard* GetComputerReplyBoard() { return s_replyBoard; }

void OnComputerMoveDone(CChessFigure*, int, int) {
  if (!s_replyBoard) return;
  s_replyBoard->SetWhiteTurn(!s_replyBoard->IsWhiteTurn());
  RefreshBoardWindow(qorScene::GetInstance(), s_replyBoard);
}

bool CChessBoard::PausedForPromotion(qorScene* scene, CChessFigure* figure, const std::string& text,
                                     const chess::MoveEntry& move) {
  if (!m_promotionPrompt || chess::MovePromotion(move.move) == 0) return false;
  auto* window = scene->GetGUIManager()->FindWindow<CTarvanePromote>("PromoteWindow");
  if (!window) return false;
  scene->Pause();
  window->Show(scene);
  scene->GetGUIManager()->BringToFront(window);
  window->SetPendingMove(this, figure, text, move);
  return true;
}

bool CChessBoard::MoveFigure(CChessFigure* figure, const std::string& text, bool record, const chess::MoveEntry* move) {
  qorScene* scene = qorScene::GetInstance();
  CConsole* console = scene->GetConsole();
  const std::string given = text.size() == 2 ? figure->GetSquareName() + text : text;
  chess::MoveEntry played;
  if (move) {
    played = *move;
  } else if (!CChessRecord::ParseLegalMove(given, played)) {
    LogMessage(console, "Invalid move: %s", given.c_str());
    return false;
  }
  // The squares come from the parsed move, never from the characters of a SAN or padded text.
  int fromFile, fromRank, toFile, toRank;
  DecodeMove(played, fromFile, fromRank, toFile, toRank);
  if (fromFile != figure->GetFile() || fromRank != figure->GetRank()) {
    LogMessage(console, "Invalid move: %s", given.c_str());
    return false;
  }
  const std::string full = chess::MoveToText(played);
  const std::string squares = full.substr(0, 4);
  if (!move && PausedForPromotion(scene, figure, squares, played)) return true;

  CTarvaneGame* game = GetTarvaneGame(scene);
  if (m_mode == kModeNetwork && game) {
    CNetworkPeer& peer = game->GetNetworkPeer();
    if (game->HostsNetworkGame() == m_whiteToMove && peer.InSession()) peer.SendText("#%s", full.c_str());
  }

  CChessFigure* victim = GetFigureAt(toFile, toRank);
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
    std::snprintf(message, sizeof message, "%s %s", Translate(kKindNames[kind]), squares.c_str());
    ShowGameMessage(scene, message, 5.0f, false);
  }

  const int flags = FlagByte(played.move);
  if (flags & 0x60) MoveCastlingRook(scene, figure, played.move);
  if (flags == 0x18) {
    if (CChessFigure* pawn = GetFigureAt(toFile, fromRank)) figure->AttackTo(this, pawn);
    figure->SetNumber("enpassant", 1.0f);
    ShowGameMessage(scene, Translate("En Passant"), 5.0f, false);
  }
  if (auto* window = scene->GetGUIManager()->FindWindow<CChessBoardWindow>("ChessBoard"))
    window->SetLastMoveHighlight(toFile, toRank, 4.0f);
  if (const char* piece = PromotionName(chess::MovePromotion(played.move))) {
    ShowGameMessage(scene, Translate("Promotion"), 5.0f, false);
    figure->SetNumber("promote", 1.0f);
    figure->SetString("promote_piece", piece);
  }
  if (record) CChessRecord::ApplyMove(played);
  if (auto* status = scene->GetGUIManager()->FindWindow<CGameStatusWindow>("Game Status")) status->UpdateMovesList(scene);
  DumpBoardToLog(scene);
  return true;
}

void CChessBoard::MoveCastlingRook(qorScene* scene, CChessFigure* king, chess::MoveWord move) {
  const bool kingSide = (FlagByte(move) & 0x20) != 0;
  const int rank = king->GetSide() == 0 ? 0 : 7;
  if (CChessFigure* rook = GetFigureAt(kingSide ? 7 : 0, rank)) {
    rook->SetNumber("castling", 1.0f);
    rook->SetString("castling_figure", king->GetName());
    rook->SetSquare(kingSide ? 5 : 3, rank);
    rook->WalkTo(this);
  }
  ShowGameMessage(scene, Translate("Castling"), 5.0f, false);
}

bool CChessBoard::MoveFigureTo(CChessFigure* figure, int file, int rank, bool record, const chess::MoveEntry* move) {
  const char* target = chess::SquareName(file, rank);
  if (!target) return false;
  return MoveFigure(figure, figure->GetSquareName() + target, record, move);
}

void CChessBoard::PlayComputerMove(qorScene* scene, const chess::MoveEntry& move) {
  if (move.move == chess::kNoMove) {
    LogMessage(scene->GetConsole(), "The computer found no move");
    return;
  }
  int fromFile, fromRank, toFile, toRank;
  DecodeMove(move, fromFile, fromRank, toFile, toRank);
  CChessFigure* figure = GetFigureAt(fromFile, fromRank);
  if (figure) {
    MoveFigureTo(figure, toFile, toRank, false, &move);
  } else if (CTarvaneGame* game = GetTarvaneGame(scene)) {
    game->ReturnToMainMenu(scene);
  }
  if (m_callback) m_callback(figure, toFile, toRank);
  RefreshBoardWindow(scene, this);
}

void CChessBoard::CollectLegalTargets(CChessFigure* figure, std::vector<std::pair<int, int>>& targets) const {
  if (!figure) return;
  for (int rank = 0; rank < 8; ++rank)
    for (int file = 0; file < 8; ++file) {
      chess::MoveEntry move;
      if (CChessRecord::ParseLegalMove(figure->GetSquareName() + chess::SquareName(file, rank), move))
        targets.emplace_back(file, rank);
    }
}
