/*
 * Keeps the time of both players and shows it with the list of moves. Each frame Update charges
 * the elapsed time to the clock that RunningClock picks, then rewrites both labels, then updates
 * the window. Without a linked board no clock runs. The move rows do not follow the game one by
 * one: UpdateMovesList deletes them and builds them again from the game record.
 */
#include "frontend/CGameStatusWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "chess/CChessRecord.h"
#include "core/qorScene.h"
#include "frontend/CMovesList.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/DrawFrameTitle.h"
#include "frontend/GUIBuilder.h"
#include "frontend/Localization.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessSelector.h"
#include "gui/CGUILabel.h"

namespace {
constexpr TextLook kClockLook{12, 15, 10, 9};
constexpr TextLook kNumberLook{10, 16, 8, 9};
constexpr TextLook kWhiteMoveLook{10, 16, 8, 9};
constexpr TextLook kBlackMoveLook{10, 16, 9, 9};
// The row height goes to the CMovesList as well as to each row's panel, so both must keep using
// the one constant.
constexpr int32_t kRowWidth = 160, kRowHeight = 17, kMoveHeight = 16;
}  // namespace

void FormatClock(float seconds, char* buffer, size_t size) {
  // The clocks come from saved games and the network as well.
  const float s = std::isnan(seconds) ? 0.0f : std::clamp(seconds, 0.0f, kLongestClock);
  // The factors are 1/3600 and 1/60. For 3725 seconds they give 1 hour, 62 % 60 = 2 minutes and 5
  // seconds, written " 1:02:05".
  const int hours = static_cast<int>(s * 0.00027777778f);
  const int minutes = static_cast<int>(s * 0.016666668f) % 60;
  const int secs = static_cast<int>(s) % 60;
  if (hours != 0)
    std::snprintf(buffer, size, "% 2d:%02d:%02d", hours, minutes, secs);
  else
    std::snprintf(buffer, size, "%02d:%02d", minutes, secs);
}

// The top lies 264 pixels above the viewport's lower edge and the window is 256 high, which leaves
// 8 below it.
CGameStatusWindow::CGameStatusWindow(qorScene* scene)
    : CGUIFrameWindow(scene, 8, static_cast<int32_t>(scene->GetViewport().Height) - 264, 200, 256, "Game Status") {
  SetAutoLayout(true);
  SetMargins(16, 0, 16, 0);
  SetSpacingX(4);
  SetSpacingY(4);
  blackClockLabel = AddClockPanel(190, "Black:", 100);
  auto* list = m_controls.Add(this, new CMovesList(scene, 0, 0, 160, 165, kRowHeight));
  list->SetTitleBar(false);
  list->SetBackColor(0);
  list->SetScrollVertical(true);
  list->SetMargins(4, 4, 4, 4);
  whiteClockLabel = AddClockPanel(210, "White:", 90);
}

// Returns the clock's label, which Update writes to; the "##:##" lasts only until then.
CGUILabel* CGameStatusWindow::AddClockPanel(int32_t width, const char* caption, int32_t clockWidth) {
  CGUIWindow* panel = AddPanel(m_controls, this, 0, 0, width, 20);
  panel->SetAutoLayout(true);
  AddLabel(m_controls, panel, 25, 0, 80, 17, Translate(caption), kClockLook);
  return AddLabel(m_controls, panel, 25, 0, clockWidth, 17, "##:##", kClockLook);
}

void CGameStatusWindow::Update(qorScene* scene) {
  RunClocks(scene);
  char text[128];
  FormatClock(whiteTime, text, sizeof text);
  whiteClockLabel->text = text;
  FormatClock(blackTime, text, sizeof text);
  blackClockLabel->text = text;
  CGUIFrameWindow::Update(scene);
}

// The side to move is charged the wall time it spends, however slow the frames or long the
// window was away; a frame that finds the game just begun charges nothing of the time before.
void CGameStatusWindow::RunClocks(qorScene* scene) {
  // Taken on each frame, even when no clock runs; otherwise the time of a pause would fall in one
  // lump on the next clock to start.
  const float elapsed = m_wallTime.Take();
  CChessBoard* live = board.Get();
  // Stores whether a game is on now and hands back the answer of the last frame.
  const bool gameWasOn = std::exchange(m_gameWasOn, live && !live->IsGameOver());
  float* clock = RunningClock(scene);
  if (!clock || !gameWasOn) return;
  // The whole second before the charge: 12.9 plus 0.2 goes from 12 to 13 and is sent, 12.3 plus
  // 0.2 stays at 12 and is not. A frame of several seconds sends once.
  const float before = std::floor(*clock);
  *clock += elapsed;
  if (live->GetGameMode() == kModeNetwork && std::floor(*clock) != before) SendNetworkClock(scene, clock == &whiteTime);
}

float* CGameStatusWindow::RunningClock(qorScene* scene) {
  CChessBoard* live = board.Get();
  if (!live || live->IsGameOver()) return nullptr;
  const bool white = live->IsWhiteTurn();
  float* clock = white ? &whiteTime : &blackTime;
  // The other machine's game goes on while this one's menu is open, for as long as the session.
  if (live->GetGameMode() == kModeNetwork) {
    CTarvaneGame* game = GetTarvaneGame(scene);
    const bool inSession = game && game->GetNetworkPeer().InSession();
    // The host has White: its clock runs on White's turns and the guest's on Black's, so the two
    // machines never charge the same turn.
    return inSession && live->IsStill() && white == IsHostingNetworkGame(scene) ? clock : nullptr;
  }
  // Not while the figures walk and fight.
  return !scene->IsPaused() && (live->IsIdle(scene) || live->IsBusy()) ? clock : nullptr;
}

// Called only with a clock from RunningClock in a network game, which has already found the game
// object, so it is used here without a test.
void CGameStatusWindow::SendNetworkClock(qorScene* scene, bool white) {
  CNetworkPeer& peer = GetTarvaneGame(scene)->GetNetworkPeer();
  peer.SendText("%s", ClockLineText(white, white ? whiteTime : blackTime).c_str());
}

int32_t CGameStatusWindow::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  const int32_t drawn = CGUIFrameWindow::Render(device, scene, clip);
  if (drawn) DrawFrameTitle(device, scene, *this, Translate("Game Status"), clip);
  return drawn;
}

void CGameStatusWindow::ScrollMoves(int32_t px, int32_t py, int32_t rows) {
  auto* list = dynamic_cast<CMovesList*>(FindByName("MOVESLIST"));
  // A wheel turned outside the window must not move the list.
  if (list && IsShownAt(px, py)) list->ScrollRows(rows);
}

CGUIWindow* CGameStatusWindow::ClearMoves() {
  auto* list = dynamic_cast<CGUIWindow*>(FindByName("MOVESLIST"));
  if (!list) return nullptr;
  m_controls.DeleteChildren(list);
  // An empty list has nothing to scroll; a row added decides again.
  list->SetScrollBar(false);
  return list;
}

void CGameStatusWindow::Clear() {
  board = nullptr;
  whiteTime = blackTime = 0.0f;
  ClearMoves();
}

void CGameStatusWindow::UpdateMovesList(qorScene* scene) {
  CGUIWindow* list = ClearMoves();
  if (!list) return;
  const std::vector<std::string>& moves = CChessRecord::GetMoves();
  // Moves alternate between White and Black, so a step of two makes one row. Five moves give the
  // rows 1, 2 and 3, the last with an empty text for Black.
  for (size_t i = 0; i < moves.size(); i += 2) {
    char number[16];
    std::snprintf(number, sizeof number, "%3d.", static_cast<int>(i / 2 + 1));
    AddMoveRow(scene, list, number, moves[i].c_str(), i + 1 < moves.size() ? moves[i + 1].c_str() : "");
  }
  // Laid out once, with every row in it.
  auto* rows = dynamic_cast<CMovesList*>(list);
  if (!rows) return;
  // The scroll bar is settled first and the rows are laid out last, so that they are placed for
  // the final scroll position.
  rows->SetScrollBar(rows->Overflows());
  rows->ScrollToEnd();
  rows->LayoutRows();
}

void CGameStatusWindow::AddMoveRow(qorScene*, CGUIWindow* list, const char* number, const char* white,
                                   const char* black) {
  CGUIWindow* row = AddPanel(m_controls, list, 0, 0, kRowWidth, kRowHeight);
  const struct {
    const char* text;
    int32_t x, width;
    const TextLook& look;
  } labels[] = {{number, 0, 35, kNumberLook}, {white, 35, 62, kWhiteMoveLook}, {black, 90, 63, kBlackMoveLook}};
  for (const auto& label : labels)
    if (label.text && *label.text) AddLabel(m_controls, row, label.x, 0, label.width, kMoveHeight, label.text, label.look);
}

// Unlike Clear, this leaves the times and the rows standing when the board goes.
void CGameStatusWindow::ForgetBoard(const CChessBoard* gone) {
  if (board == gone) board = nullptr;
}
