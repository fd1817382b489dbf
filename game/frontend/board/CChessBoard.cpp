/*
 * Keeps the figures in the level in step with the chess engine and drives the computer's part of a
 * game. ResetFigures and SyncFigures line the figures up with a new or a changed engine position.
 * A computer move starts as a flag: a request only sets it, Update starts the worker in an idle
 * frame, and the finished result is collected there too, to be shown as a hint or played. The
 * worker searches on the same engine the board resets and reads, so both line-up paths cancel it
 * first.
 */
#include "frontend/board/CChessBoard.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "chess/CChessRecord.h"
#include "chess/Notation.h"
#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/ConsoleCommand.h"
#include "core/ObjectHandle.h"
#include "core/MathHelpers.h"
#include "core/qorScene.h"
#include "frontend/CChessBoardWindow.h"
#include "frontend/CDragTool.h"
#include "frontend/CGameMenuWindow.h"
#include "frontend/CGameStatusWindow.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/Localization.h"
#include "frontend/board/CChessFigure.h"
#include "frontend/board/CChessSelector.h"
#include "gui/CGUIManager.h"
#include "gui/CMessageEngine.h"
#include "platform/crt/Rand.h"
#include "script/CScriptSystem.h"

namespace {

constexpr const char* kSideLetter[2] = {"w", "b"};
// Engine piece codes (pawn, knight, bishop, rook, queen, king) as figure kinds.
constexpr int kFigureOfPiece[7] = {0, kFigurePawn, kFigureKnight, kFigureBishop, kFigureRook, kFigureQueen, kFigureKing};
// Indexed by the engine's piece code, in the same order as kFigureOfPiece; the dot at 0 stands for
// an empty square.
constexpr const char* kPieceLetters = ".PNBRQK";

const char* promotionPiece(int figureKind) {
  switch (figureKind) {
    case kFigureQueen: return "queen";
    case kFigureRook: return "rook";
    case kFigureBishop: return "bishop";
    case kFigureKnight: return "knight";
    default: return "";
  }
}

}  // namespace

CChessBoard::CChessBoard(const Vec3& origin, float squareSize) : m_origin(origin), m_squareSize(squareSize) {
  SetKind(kKindChessBoard);
  SetSupportPauseMode(true);
  // The level scripts ask the board where its middle is rather than assume it.
  const Vec3 centre = GetCentre();
  SetVector("centre", centre.x, centre.y, centre.z);
}

CChessBoard::~CChessBoard() {
  m_worker.Cancel();
  qorScene* scene = qorScene::GetInstance();
  if (CTarvaneGame* game = GetTarvaneGame(scene)) game->ForgetBoard(scene, this);
  // The figures the level still holds outlive the board.
  DestroyFigures();
}

bool CChessBoard::Init(qorScene* scene, CLevel* level) {
  if (m_figuresCreated) DestroyFigures();
  CreateFigures(scene, level, m_origin, m_squareSize);
  // Must follow CreateFigures, which sets m_figuresCreated; without that flag ResetFigures returns
  // at once and the figures stay unplaced.
  ResetFigures();
  scene->GetConsole()->AddKeyListener(this);
  m_selector = std::make_unique<CChessSelector>(scene);
  m_selector->Init(scene, nullptr);
  m_selector->SetBoard(this);
  if (auto* window = scene->GetGUIManager()->FindWindow<CChessBoardWindow>("ChessBoard")) {
    window->board = this;
    window->UpdateFigurePositions(scene);
  }
  if (auto* status = scene->GetGUIManager()->FindWindow<CGameStatusWindow>("Game Status")) status->board = this;
  return true;
}

// Each kind is made for white, then black, so a side's list runs pawns 0 to 7, bishops 8 and 9,
// knights 10 and 11, rooks 12 and 13, queen 14, king 15. FindFreeFigure searches in that order.
void CChessBoard::CreateFigures(qorScene* scene, CLevel* level, const Vec3& origin, float size) {
  m_origin = origin;
  m_squareSize = size;
  auto make = [&](int kind, int side, const std::string& name) {
    auto* figure = new CChessFigure(scene, kind, "models\\", FigureModelName(kind, side));
    figure->SetName(name);
    figure->SetBoard(this);
    m_sides[side].figures.push_back(figure);
    figure->InitialUpdate(scene, level);
    if (level) {
      scene->AddObjectToLevel(figure, level, true);
      level->ProcessPendingAdditions(scene);
    }
    return figure;
  };
  // Kind pawn, side 1, index 3 gives pawn_b3.
  auto numbered = [](const char* kind, int side, int index) {
    return std::string(kind) + "_" + kSideLetter[side] + std::to_string(index);
  };
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 8; ++i) m_sides[side].pawns[i] = make(kFigurePawn, side, numbered("pawn", side, i));
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 2; ++i) m_sides[side].bishops[i] = make(kFigureBishop, side, numbered("bishop", side, i));
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 2; ++i) m_sides[side].knights[i] = make(kFigureKnight, side, numbered("knight", side, i));
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 2; ++i) m_sides[side].rooks[i] = make(kFigureRook, side, numbered("rook", side, i));
  for (int side = 0; side < 2; ++side) m_sides[side].queen = make(kFigureQueen, side, std::string("queen_") + kSideLetter[side]);
  for (int side = 0; side < 2; ++side) m_sides[side].king = make(kFigureKing, side, std::string("king_") + kSideLetter[side]);
  m_figuresCreated = true;
  CChessRecord::InitEngine();
}

// Deletes nothing: each figure loses its pointer back to the board, since it may live on in the
// level after the board is gone, and then the side's list and slots are emptied.
void CChessBoard::DestroyFigures() {
  for (ChessSideFigures& side : m_sides) {
    for (CChessFigure* figure : side.figures) figure->SetBoard(nullptr);
    side = ChessSideFigures{};
  }
  m_figuresCreated = false;
}

int32_t CChessBoard::Render(IDirect3DDevice8* device, qorScene* scene) {
  if (m_selector) m_selector->Render(device, scene);
  return 1;
}

bool CChessBoard::OnCommand(qorScene* scene, int32_t id, void* data) {
  if (id != kCommandConsole || !data) return false;
  const std::vector<std::string>& tokens = static_cast<ConsoleCommand*>(data)->tokens;
  if (tokens.empty()) return false;
  if (tokens[0] == "help") LogMessage(scene->GetConsole(), "battle - automatic battle");
  if (tokens[0] != "battle") return false;
  // The reset cancels a running search and winds the battle timer back, but leaves the mode alone;
  // setting the mode next also draws the levels logged below.
  ResetFigures();
  SetGameMode(kModeBattle);
  // The menu pauses the scene; a battle needs it running.
  scene->Resume();
  LogMessage(scene->GetConsole(), "Automatic battle: white level %d, dark level %d", m_whiteLevel, m_darkLevel);
  return true;
}

void CChessBoard::ShowGameMessage(qorScene* scene, const char* text, float seconds, bool result) {
  if (result)
    ShowMessage(scene, false, text, 5, 5, seconds, 1, 0xFFFFFFFF, 48, 80, 40);
  else
    ShowMessage(scene, false, text, 5, 5, seconds, 2, 0xFFFFFFFF, 24, 40, 20);
}

// Entering a battle draws a level from 0 to 9 for each side; other modes keep the levels as they
// are.
void CChessBoard::SetGameMode(ChessGameMode mode) {
  m_mode = mode;
  if (mode != kModeBattle) return;
  m_whiteLevel = crt::rand() % 10;
  m_darkLevel = crt::rand() % 10;
}

bool CChessBoard::IsIdle(qorScene* scene) const { return !scene->IsPaused() && IsStill(); }

// Hidden figures are passed over, but a killed one that is still visible keeps the board from
// being still. The worker counts as busy until its result is taken or cancelled, not merely until
// the search ends.
bool CChessBoard::IsStill() const {
  if (m_worker.IsBusy()) return false;
  for (const ChessSideFigures& side : m_sides)
    for (CChessFigure* figure : side.figures)
      if (figure->IsRenderable() && figure->GetMode() != kFigureIdle) return false;
  return true;
}

chess::Colour CChessBoard::SideToMove() const { return CChessRecord::IsWhiteToMove() ? chess::kWhite : chess::kBlack; }

bool CChessBoard::IsSideToMoveInCheck() const { return CChessRecord::IsInCheck(SideToMove()); }

// Skips killed figures even while they are visible, so a capturer is found on a square its victim
// has not yet left.
CChessFigure* CChessBoard::GetFigureAt(int file, int rank) const {
  for (const ChessSideFigures& side : m_sides)
    for (CChessFigure* figure : side.figures)
      if (figure->IsRenderable() && figure->GetFile() == file && figure->GetRank() == rank &&
          figure->GetMode() != kFigureKilled)
        return figure;
  return nullptr;
}

CChessFigure* CChessBoard::GetFigureOnSquare(const std::string& name) const {
  int file, rank;
  if (name.size() != 2 || !chess::ParseSquareName(name, file, rank)) return nullptr;
  return GetFigureAt(file, rank);
}

CChessFigure* CChessBoard::FindFreeFigure(int kind, int side) const {
  for (CChessFigure* figure : GetSide(side).figures)
    if (figure->GetKind() == kind && (!figure->IsRenderable() || figure->GetMode() == kFigureKilled)) return figure;
  return nullptr;
}

// The origin is the outer corner of h1: files run from h to a towards smaller x, ranks towards
// larger z. With the origin at 0 and squares of 10, a1 lies at x = -80 + 5 = -75, z = 5, and h1 at
// x = -5, z = 5.
Vec3 CChessBoard::SquareToWorld(int file, int rank) const {
  return Vec3(m_origin.x - 8.0f * m_squareSize + (static_cast<float>(file) + 0.5f) * m_squareSize, m_origin.y,
              m_origin.z + (static_cast<float>(rank) + 0.5f) * m_squareSize);
}

// Reverses SquareToWorld: with the origin at 0 and squares of 10, x = -72 gives 7.2, cut to 7 from
// the right, so file 0, and z = 33 gives rank 3. The square size must not be zero; file and rank
// stay untouched on false.
bool CChessBoard::WorldToSquare(const Vec3& point, int& file, int& rank) const {
  const float perUnit = 1.0f / m_squareSize;
  const float fromRight = std::trunc((point.x - m_origin.x) * -perUnit);
  const float fromFront = std::trunc((point.z - m_origin.z) * perUnit);
  // The range test is negated as a whole so that a NaN, which fails every comparison, is refused
  // before the casts.
  if (!(fromRight >= 0.0f && fromRight <= 7.0f && fromFront >= 0.0f && fromFront <= 7.0f)) return false;
  file = 7 - static_cast<int>(fromRight);
  rank = static_cast<int>(fromFront);
  return true;
}

Vec3 CChessBoard::GetCentre() const {
  return Vec3(m_origin.x - 4.0f * m_squareSize, m_origin.y, m_origin.z + 4.0f * m_squareSize);
}

void CChessBoard::DecodeMove(const chess::MoveEntry& move, int& fromFile, int& fromRank, int& toFile, int& toRank) {
  const chess::Square from = chess::MoveFrom(move.move), to = chess::MoveTo(move.move);
  fromFile = chess::FileOf(from);
  fromRank = chess::RankOf(from);
  toFile = chess::FileOf(to);
  toRank = chess::RankOf(to);
}

// Only leaves a note for Update; a second request before the search starts just replaces the side.
void CChessBoard::RequestComputerMove(chess::Colour side) {
  m_wantedSide = side;
  m_computerMoveWanted = true;
}

void CChessBoard::RequestHint() {
  RequestComputerMove(SideToMove());
  m_hint = true;
}

// The worker must be free, which Update ensures through m_idle. Clearing the flag gives one search
// per request.
bool CChessBoard::StartComputerMove(qorScene*) {
  m_computerMoveWanted = false;
  ChessAIJob job;
  job.mode = m_mode;
  job.side = m_wantedSide;
  job.whiteLevel = m_whiteLevel;
  job.darkLevel = m_darkLevel;
  job.hint = m_hint;
  m_worker.Start(job);
  return true;
}

bool CChessBoard::Update(qorScene* scene) {
  m_idle = IsIdle(scene);
  if (m_selector) m_selector->Update(scene);
  RefreshLinks(scene);
  // In two-player and network games a request stays pending and starts nothing; once the game has
  // ended, the result test holds it back too.
  if (m_computerMoveWanted && m_idle && m_mode != kModeTwoPlayers && m_mode != kModeNetwork &&
      CChessRecord::GetResult() == CChessRecord::kGameGoesOn)
    StartComputerMove(scene);
  // The battle timer runs only in frames that began idle with no request pending, so thinking and
  // walking hardly shorten the pause between moves.
  if (m_mode == kModeBattle && !m_computerMoveWanted && m_idle) AdvanceBattle(scene);
  CollectComputerMove(scene);
  return true;
}

void CChessBoard::RefreshLinks(qorScene* scene) {
  CGUIManager* gui = scene->GetGUIManager();
  if (auto* window = gui->FindWindow<CChessBoardWindow>("ChessBoard")) window->board = this;
  if (auto* menu = gui->FindWindow<CGameMenuWindow>("GameMenu")) menu->board = this;
  if (auto* dragTool = gui->FindWindow<CDragTool>("DragTool")) dragTool->board = this;
  if (CTarvaneGame* game = GetTarvaneGame(scene)) game->SetBoard(this);
}

// A figure is held twice, in its side's list and in a named slot, and both must go. Only the
// pointer's value is compared; the figure itself is not read.
void CChessBoard::ForgetFigure(const CChessFigure* gone) {
  auto forget = [gone](CChessFigure*& figure) {
    if (figure == gone) figure = nullptr;
  };
  for (ChessSideFigures& side : m_sides) {
    std::erase(side.figures, gone);
    for (CChessFigure*& figure : side.pawns) forget(figure);
    for (CChessFigure*& figure : side.bishops) forget(figure);
    for (CChessFigure*& figure : side.knights) forget(figure);
    for (CChessFigure*& figure : side.rooks) forget(figure);
    forget(side.queen);
    forget(side.king);
  }
}

void CChessBoard::AdvanceBattle(qorScene* scene) {
  m_battleTimer -= scene->GetDT();
  if (m_battleTimer >= 0.0f) return;
  const char* text = IsWhiteTurn() ? Translate("White to move") : Translate("Black to move");
  // Requested even if the game has just ended: Update does not start it then, and the pending
  // request keeps this method from running again, so the end is announced once.
  RequestComputerMove(SideToMove());
  m_battleTimer = 1.0f;
  ShowGameMessage(scene, text, 5.0f, false);
  if (CheckGameOver(scene)) m_battleTimer = std::numeric_limits<float>::max();
}

void CChessBoard::CollectComputerMove(qorScene* scene) {
  ChessAIResult result;
  if (!m_worker.TakeResult(result)) return;
  if (m_hint)
    ShowHint(scene, result.move);
  else
    PlayComputerMove(scene, result.move);
  m_hint = false;
}

void CChessBoard::ShowHint(qorScene* scene, const chess::MoveEntry& move) {
  m_idle = true;
  if (move.move == chess::kNoMove) {
    LogMessage(scene->GetConsole(), "No hint: the computer found no move");
    return;
  }
  const std::string text = std::string(Translate("Hint: ")) + chess::MoveToText(move);
  ShowGameMessage(scene, text.c_str(), 5.0f, false);
  int fromFile, fromRank, toFile, toRank;
  DecodeMove(move, fromFile, fromRank, toFile, toRank);
  if (!m_selector) return;
  m_selector->SelectFigure(scene, fromFile, fromRank);
  m_selector->SetCurrentTargetSquare(toFile, toRank);
}

// Each call after the end repeats the announcement and returns true. A draw shows for 5 seconds
// without the tornado event; a win shows for 10 and passes 1 for white, 0 for black.
bool CChessBoard::CheckGameOver(qorScene* scene) {
  const CChessRecord::Result result = CChessRecord::GetResult();
  if (result == CChessRecord::kGameGoesOn) return false;
  m_gameOver = true;
  const char* text = result == CChessRecord::kBlackWon   ? Translate("Black wins!")
                     : result == CChessRecord::kWhiteWon ? Translate("White wins!")
                                                         : Translate("Game is drawn!");
  if (CTarvaneGame* game = GetTarvaneGame(scene)) game->SetFadeOutCountdown(30.0f);
  float seconds = 5.0f;
  if (result != CChessRecord::kDrawn) {
    scene->GetScriptSystem()->CallEvent("tornado_Start", {result == CChessRecord::kWhiteWon ? 1 : 0});
    seconds = 10.0f;
  }
  ShowGameMessage(scene, text, seconds, true);
  return true;
}

void CChessBoard::ResetFigures() {
  if (!m_figuresCreated) return;
  // A move still being searched belongs to the old game.
  m_worker.Cancel();
  m_hint = false;
  m_computerMoveWanted = false;
  m_battleTimer = 1.0f;
  m_gameOver = false;
  for (ChessSideFigures& side : m_sides)
    for (CChessFigure* figure : side.figures) figure->Reset();
  PlaceStartPosition();
  for (int s = 0; s < 2; ++s)
    for (CChessFigure* figure : m_sides[s].figures) {
      figure->SetSide(s);
      figure->Reset();
    }
  // The engine may be reset here because the Cancel above returned only after the worker let go of
  // it.
  CChessRecord::NewGame();
}

// A null slot, as ForgetFigure leaves it, is skipped. White stands on ranks 0 and 1, black on 7
// and 6, both with the queen on file 3 (d) and the king on file 4 (e).
void CChessBoard::PlaceStartPosition() {
  auto place = [this](CChessFigure* figure, int file, int rank) {
    if (figure) figure->PlaceOnSquare(SquareToWorld(file, rank), file, rank);
  };
  for (int s = 0; s < 2; ++s) {
    ChessSideFigures& side = m_sides[s];
    const int back = s == 0 ? 0 : 7;
    for (int i = 0; i < 8; ++i) place(side.pawns[i], i, s == 0 ? 1 : 6);
    place(side.rooks[0], 0, back);
    place(side.rooks[1], 7, back);
    place(side.knights[0], 1, back);
    place(side.knights[1], 6, back);
    place(side.bishops[0], 2, back);
    place(side.bishops[1], 5, back);
    place(side.queen, 3, back);
    place(side.king, 4, back);
    for (CChessFigure* figure : side.figures) figure->TurnTo(s == 0 ? 0.0f : kPi);
  }
}

// Rebuilds the figures from the engine's position in two passes: the first frees every figure, the
// second hands them out from a1 to h8. Without the first, FindFreeFigure would pass over figures
// still standing on their old squares.
void CChessBoard::SyncFigures(qorScene* scene) {
  m_worker.Cancel();
  m_hint = false;
  m_gameOver = false;
  if (m_selector) m_selector->SetAnnouncement(-1);
  // Hidden and counted as taken, without the 32 deaths a kill would play; the figures the
  // position places stand again.
  for (ChessSideFigures& side : m_sides)
    for (CChessFigure* figure : side.figures) {
      figure->SetRenderable(false);
      figure->SetUpdatable(false);
      figure->SetMode(kFigureKilled);
    }
  for (int rank = 0; rank < 8; ++rank)
    for (int file = 0; file < 8; ++file) {
      const int piece = CChessRecord::GetPieceKind(file, rank);
      if (piece < 1 || piece > 6) continue;
      const int colour = CChessRecord::GetPieceColour(file, rank);
      const int kind = kFigureOfPiece[piece];
      if (CChessFigure* figure = FindFreeFigure(kind, colour)) {
        figure->Reanimate(this, file, rank);
        continue;
      }
      // More pieces of a kind than were created means promotions, so a spare pawn stands in. With
      // white queens on d1 and e8, d1 takes the queen figure and e8 a pawn with promote_piece set
      // to queen. In a position reached by play each extra piece has cost a pawn, so one is free.
      CChessFigure* pawn = FindFreeFigure(kFigurePawn, colour);
      if (!pawn) {
        LogMessage(scene->GetConsole(), "No free figure for %s", chess::SquareName(file, rank));
        continue;
      }
      pawn->Reanimate(this, file, rank);
      // Set before the event, which passes only the pawn's handle.
      pawn->SetString("promote_piece", promotionPiece(kind));
      scene->GetScriptSystem()->CallEvent("pawn_Promote", {ObjectToHandle(pawn)});
    }
  scene->GetScriptSystem()->CallEvent("tornado_Off");
  if (CTarvaneGame* game = GetTarvaneGame(scene)) game->SetFadeOutCountdown(0.0f);
}

void CChessBoard::DumpBoardToLog(qorScene* scene) const {
  CConsole* console = scene->GetConsole();
  LogMessage(console, "----------------");
  for (int rank = 7; rank >= 0; --rank) {
    // Eight letters, each followed by a space, plus the terminator: 8 * 2 + 1 = 17.
    char line[17];
    for (int file = 0; file < 8; ++file) {
      const int piece = CChessRecord::GetPieceKind(file, rank);
      char letter = kPieceLetters[piece >= 0 && piece <= 6 ? piece : 0];
      // Black shows in lower case, N as n; an empty square has code 0 and keeps its dot.
      if (piece && CChessRecord::GetPieceColour(file, rank) == 1) letter = static_cast<char>(letter - 'A' + 'a');
      line[2 * file] = letter;
      line[2 * file + 1] = ' ';
    }
    line[16] = '\0';
    LogMessage(console, "%s", line);
  }
  LogMessage(console, "----------------");
}
