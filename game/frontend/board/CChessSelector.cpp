/*
 * Handles a human player's turn: the selected square, the squares its figure can reach, and the
 * move that follows. SelectFigure fills the target list, and TryMove empties it once the board has
 * played the move; both ask PlayerMayAct, which wants an idle board and a side this machine plays.
 * Update keeps the particles on the selected square and announces each new side to move once.
 * Until SetBoard has supplied a board, selections and moves are refused and no targets are drawn.
 */
#include "frontend/board/CChessSelector.h"

#include <cmath>

#include "chess/Notation.h"
#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/Matrix4.h"
#include "core/qorScene.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/Localization.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessFigure.h"
#include "gui/CGUIManager.h"
#include "render/CParticleSource.h"
#include "script/PlaceInLevel.h"

namespace {

struct TurnMessage {
  const char* text;
  float seconds;
};

constexpr int32_t kSortedBlend = 2;

// The turn and check messages, translated where they are shown.
constexpr const char* kComputerTurn = Translatable("Computer turn");
constexpr const char* kYourTurn = Translatable("Your turn");
constexpr const char* kPlayer1Turn = Translatable("Player 1 (white) turn");
constexpr const char* kOpponentTurn = Translatable("Opponent turn");
constexpr const char* kComputerInCheck = Translatable("Computer in check!");
constexpr const char* kYouInCheck = Translatable("You are in check!");
constexpr const char* kPlayer1InCheck = Translatable("Player 1 in check!");
constexpr const char* kOpponentInCheck = Translatable("Opponent in check!");
constexpr const char* kPlayer2Turn = Translatable("Player 2 (dark) turn");
constexpr const char* kPlayer2InCheck = Translatable("Player 2 in check!");

// Rows further down override rows above them.
TurnMessage whiteTurnMessage(ChessGameMode mode, bool check, bool hosting) {
  // A network guest, with White in check, starts at "Your turn" for 30 seconds, is switched to the
  // opponent's turn, then to its own check, and ends at "Opponent in check!" for 5 seconds. The
  // order of the rows therefore matters.
  TurnMessage m{mode == kModePlayerBlack ? kComputerTurn : kYourTurn, 30.0f};
  if (mode == kModeTwoPlayers) m = {kPlayer1Turn, 5.0f};
  if (mode == kModeNetwork && !hosting) m = {kOpponentTurn, 5.0f};
  if (!check) return m;
  m = {mode == kModePlayerBlack ? kComputerInCheck : kYouInCheck, 30.0f};
  if (mode == kModeTwoPlayers) m = {kPlayer1InCheck, 5.0f};
  if (mode == kModeNetwork && !hosting) m = {kOpponentInCheck, 5.0f};
  return m;
}

TurnMessage blackTurnMessage(ChessGameMode mode, bool check, bool hosting) {
  TurnMessage m{mode == kModePlayerBlack ? kYourTurn : kComputerTurn, 5.0f};
  if (mode == kModeNetwork) m = hosting ? TurnMessage{kOpponentTurn, 5.0f} : TurnMessage{kYourTurn, 30.0f};
  if (mode == kModeTwoPlayers) m = {kPlayer2Turn, 5.0f};
  if (!check) return m;
  // Only the text changes, so the time chosen for the turn carries over: someone playing Black
  // against the computer sees the check warning for 5 seconds.
  m.text = mode == kModePlayerBlack ? kYouInCheck : kComputerInCheck;
  if (mode == kModeTwoPlayers) m.text = kPlayer2InCheck;
  // The guest plays Black, so it gets its own warning for 30 seconds, while the host reads about
  // its opponent for the 5 already set.
  if (mode == kModeNetwork) m = hosting ? TurnMessage{kOpponentInCheck, m.seconds} : TurnMessage{kYouInCheck, 30.0f};
  return m;
}

bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

}  // namespace

bool IsHostingNetworkGame(qorScene* scene) {
  CTarvaneGame* game = GetTarvaneGame(scene);
  // Having no game object counts as not hosting.
  return game && game->HostsNetworkGame();
}

bool PlayerHasTheMove(ChessGameMode mode, chess::Colour toMove, bool hosting) {
  switch (mode) {
    case kModePlayerWhite: return toMove == chess::kWhite;
    case kModePlayerBlack: return toMove == chess::kBlack;
    case kModeTwoPlayers: return true;
    // The host plays White and the guest Black. With Black to move on the guest's machine both
    // sides of the comparison are false, so they are equal and the guest has the move.
    case kModeNetwork: return (toMove == chess::kWhite) == hosting;
    case kModeBattle: return false;
  }
  return false;
}

CChessSelector::CChessSelector(qorScene* scene) {
  // Without a level there is nothing to own the sources; both handles stay empty and
  // PlaceParticles skips them.
  if (CLevel* level = scene->GetLevel()) {
    for (int i = 0; i < 2; ++i) {
      auto* source = new CParticleSource();
      source->Start(scene, i == 0 ? "ParticleSystems\\selection.psf" : "ParticleSystems\\selection1.psf");
      // The first is an optional effect that the options may hide; the second keeps emitting.
      if (i == 0) {
        source->SetEmissionTime(2.0f);
        source->SetName("FX_OPTIONAL_0");
      }
      PlaceInLevel(scene, level, source);
      m_particles[i] = source;
    }
  }
  scene->LoadTexture(".\\Textures\\Board\\", "Board", 1);
  m_texture = scene->FindTexture("Board");
}

CChessFigure* CChessSelector::GetSelectedFigure() const { return m_selectedFigure.Get(); }

CParticleSource* CChessSelector::GetParticles(int index) const { return m_particles[index].Get(); }

// The current target is an index into the list, so it has to be dropped together with the list.
void CChessSelector::ClearTargets() {
  m_targets.clear();
  m_currentTarget = -1;
}

void CChessSelector::SetCurrentTargetSquare(int file, int rank) {
  // A square that is not listed leaves the current target as it was.
  for (size_t i = 0; i < m_targets.size(); ++i)
    if (m_targets[i] == std::make_pair(file, rank)) m_currentTarget = static_cast<int>(i);
}

bool CChessSelector::PlayerMayAct(qorScene* scene) const {
  // The null test stands first because the other terms use the board.
  return m_board && m_board->IsIdle(scene) &&
         PlayerHasTheMove(m_board->GetGameMode(), m_board->SideToMove(), IsHostingNetworkGame(scene));
}

bool CChessSelector::PlayerMayMove(qorScene* scene, const CChessFigure* figure) const {
  // PlayerMayAct has already made sure of the board by the time its side to move is read.
  return figure && PlayerMayAct(scene) && figure->GetSide() == m_board->SideToMove();
}

bool CChessSelector::SelectFigure(qorScene* scene, int file, int rank) {
  // Cleared before any check, so that a refused selection leaves no old figure or targets behind.
  ClearTargets();
  m_selectedFigure = nullptr;
  if (!PlayerMayAct(scene) || !onBoard(file, rank)) return false;
  SetSelectedSquare(file, rank);
  CChessFigure* figure = m_board->GetFigureAt(file, rank);
  m_selectedFigure = figure;
  // An empty square or a figure of the other side can be selected as well; it gets no targets, yet
  // the call returns true.
  if (PlayerMayMove(scene, figure)) m_board->CollectLegalTargets(figure, m_targets);
  return true;
}

bool CChessSelector::TryMove(qorScene* scene, CChessFigure* figure, int file, int rank) {
  // Testing the square first also means the log line below has a name to print for it.
  if (!PlayerMayAct(scene) || !onBoard(file, rank) || !figure) return false;
  chess::MoveEntry move;
  if (!m_board->FindMove(figure, file, rank, move)) {
    LogMessage(scene->GetConsole(), "Invalid move: %s%s", figure->GetSquareName().c_str(), chess::SquareName(file, rank));
    return false;
  }
  // Once the move is played the selected square follows the figure, and the old targets go because
  // they were counted from the square it left.
  m_board->PlayMove(scene, figure, move, true);
  SetSelectedSquare(file, rank);
  ClearTargets();
  // Its side only picks a battle level, and no battle comes here.
  m_board->RequestComputerMove(chess::kBlack);
  return true;
}

bool CChessSelector::MoveSelectedTo(qorScene* scene, int file, int rank) {
  if (!m_board) return false;
  // Takes the figure standing on the square now, not m_selectedFigure, so SetSelectedSquare alone
  // is enough to prepare a move.
  CChessFigure* figure = m_board->GetFigureAt(m_file, m_rank);
  if (!figure || figure->GetSide() != m_board->SideToMove()) return false;
  return TryMove(scene, figure, file, rank);
}

bool CChessSelector::Update(qorScene* scene) {
  if (scene->IsPaused() || !m_board) return false;
  // Done before the battle test, so the particles follow the selected square in that mode too.
  PlaceParticles(scene);
  if (m_board->GetGameMode() == kModeBattle) return true;
  const chess::Colour side = m_board->SideToMove();
  // The starting value -1 matches no side, so the first turn is announced as well. While the board
  // is busy nothing is recorded, and the test repeats on later updates until it comes to rest.
  if (m_announced != side && m_board->IsIdle(scene)) AnnounceTurn(scene, side);
  return true;
}

void CChessSelector::PlaceParticles(qorScene* scene) {
  Matrix4 placement;
  // Both sources share one placement and turn 2 radians per unit of scene time, a full circle in
  // about 3.14.
  placement.RotationY(2.0f * scene->GetTime());
  placement.SetTranslation(MarkCentre(m_file, m_rank));
  for (const LiveObject<CParticleSource>& held : m_particles)
    if (CParticleSource* source = held.Get()) source->SetPlacementMatrix(placement);
}

// Needs a board; Update and Render test for one before they get here.
Vec3 CChessSelector::MarkCentre(int file, int rank) const {
  Vec3 centre = m_board->SquareToWorld(file, rank);
  centre.y = CChessBoard::MarkHeight(m_board);
  return centre;
}

void CChessSelector::AnnounceTurn(qorScene* scene, chess::Colour side) {
  const ChessGameMode mode = m_board->GetGameMode();
  const bool check = m_board->IsSideToMoveInCheck();
  const bool hosting = IsHostingNetworkGame(scene);
  const TurnMessage m = side == chess::kWhite ? whiteTurnMessage(mode, check, hosting) : blackTurnMessage(mode, check, hosting);
  m_board->ShowGameMessage(scene, Translate(m.text), m.seconds, false);
  // Tied to the announcement, so this class checks for the end of the game once per change of turn
  // and not on every update.
  m_board->CheckGameOver(scene);
  m_announced = side;
}

int32_t CChessSelector::Render(IDirect3DDevice8*, qorScene* scene) {
  static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // The phase flips twice per unit of time: 0.3 gives floor(0.6) = 0, on, and 0.6 gives floor(1.2)
  // = 1, off.
  const bool blinkOff = static_cast<int64_t>(std::floor(2.0f * scene->GetElapsedTime())) % 2 == 1;
  if (!m_board) return 1;
  const float half = 0.5f * m_board->GetSquareSize();
  for (size_t i = 0; i < m_targets.size(); ++i) {
    const Vec3 c = MarkCentre(m_targets[i].first, m_targets[i].second);
    const Vec3 corners[4] = {
        {c.x - half, c.y, c.z - half}, {c.x + half, c.y, c.z - half}, {c.x + half, c.y, c.z + half}, {c.x - half, c.y, c.z + half}};
    // In the off phase the current target drops to about half opacity instead of vanishing; with
    // no current target the index is -1 and matches nothing.
    const DWORD colour = static_cast<int>(i) == m_currentTarget && blinkOff ? 0x80FFFFFF : 0xFFFFFFFF;
    scene->AddQuad(corners, uv, Vec3(0, 1, 0), m_texture, -1, kSortedBlend, colour, 0, 0);
  }
  return 1;
}
