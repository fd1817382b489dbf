#include "chess/Search.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <thread>

#include "chess/CMovePicker.h"
#include "chess/CSearchClock.h"
#include "chess/CTransTable.h"
#include "chess/EngineCommands.h"
#include "chess/Evaluate.h"
#include "chess/MoveOrder.h"
#include "chess/Zobrist.h"

namespace chess {

std::atomic<int> stopState{kRunning};
int searchMode = kIdle;
int bestScore = 1;
int iterationDepth = 0;
MoveList rootMoves;
uint64_t searchNodes = 0;

namespace {

constexpr int kMaxIterations = 50;
constexpr int kLineSlotPlies = 50;
constexpr int kMateBound = 32667;
constexpr int kResignBudgetMs = 10000;
constexpr long long kFailLowTimeFactor = 4;

bool mayStop = true;
int nodeCheckInterval = 1024;
int nodeCountdown = 1024;
MoveList plyMoves[kMaxPly + 1];
// The line collected under each move tried at each ply.
std::vector<MoveList> pvSlots[kLineSlotPlies];
int nullDepth = 0;
int nullAllowance = 1;

MoveList ponderMoves;
uint64_t ponderKey = 0;
int ponderScore = 0;
int ponderDepth = 0;
long ponderTimeMs = 0;

CSearchClock searchClock;

// The search's own end never overrides an abort from outside.
void Finish() {
  int running = kRunning;
  stopState.compare_exchange_strong(running, kFinished);
}

bool Stopped() {
  int state = stopState.load(std::memory_order_relaxed);
  return state == kAbort || (state == kFinished && !rootMoves.empty());
}

bool outOfTime(long long factor = 1) {
  return iterationDepth > 1 && searchClock.ElapsedMs() > factor * thinkTimeMs;
}

// Read every nodeCheckInterval nodes. After a fail-low at the root the search runs past the
// think time to look for a better move, but only up to a few times it: in a lost endgame it
// would otherwise hold the computer's move for most of a minute. Pondering has no think time of
// its own; it is bounded by the last one so that the command that started it returns.
void checkClock() {
  ++searchNodes;
  if (--nodeCountdown > 0) return;
  nodeCountdown = nodeCheckInterval;
  if (searchMode == kThinking ? outOfTime(mayStop ? 1 : kFailLowTimeFactor) : searchMode == kPondering && outOfTime())
    Finish();
}

MoveList& Slot(int ply, int index) {
  std::vector<MoveList>& slots = pvSlots[ply];
  if (index >= static_cast<int>(slots.size())) slots.resize(index + 1);
  return slots[index];
}

void Append(MoveList& line, const MoveList& tail) { line.insert(line.end(), tail.begin(), tail.end()); }

// A child's entry is fetched from memory while its parent still works, so that the child's probe
// finds it in the cache.
void prefetchChild(MoveWord move) { transTable.Prefetch(searchPosition.KeyAfter(move)); }

void prefetchChildren(const MoveList& moves, size_t count) {
  for (size_t i = 0; i < std::min(count, moves.size()); ++i) prefetchChild(moves[i].move);
}

void generateAndOrder(MoveList& moves, Bitboard mask, MoveWord hashMove, int ply) {
  moves.clear();
  searchPosition.GenerateCaptures(moves, mask);
  searchPosition.GenerateQuietMoves(moves, mask);
  ScoreMoves(moves, searchPosition, hashMove, killers[ply].move);
  SortMoves(moves);
  // Most nodes cut off after their first moves; each later one is fetched a move ahead.
  prefetchChildren(moves, 2);
}

bool InCheck(Bitboard& mask) {
  const int side = searchPosition.sideToMove;
  return searchPosition.IsSquareAttacked(searchPosition.kingSquare[side], 1 - side, mask);
}

// The moves of a node, each searched with the full window until one raises alpha and with a
// null window after that. Returns the cut-off move's index, or -1.
struct LoopResult {
  int legal = 0;
  int best = -1;  // slot of the move that raised alpha last
  MoveWord bestMove = kNoMove;
  bool cutoff = false;
  MoveEntry cutMove;
};

LoopResult searchMoves(MoveList& moves, int depth16, int& alpha, int beta, int ply, bool inCheck) {
  LoopResult result;
  const KingSafety safety{inCheck, searchPosition.PinnedPieces()};
  // Under a null window no score lands strictly inside it, so no line below it is ever taken;
  // the root keeps its slots for the line it hands out on a cut-off.
  const bool collect = ply == 0 || beta - alpha > 1;
  for (size_t i = 0; i < moves.size(); ++i) {
    const MoveEntry entry = moves[i];
    if (!searchPosition.IsLegal(entry.move, safety)) continue;
    if (i + 2 < moves.size()) prefetchChild(moves[i + 2].move);
    searchPosition.MakeMove(entry);
    const int index = result.legal++;
    MoveList* slot = collect ? &Slot(ply, index) : nullptr;
    if (slot) slot->assign(1, entry);
    nullAllowance = transTable.nullAllowance;
    int score;
    if (result.best < 0) {
      score = -SearchPvs(depth16 - kOnePly, -beta, -alpha, slot, ply + 1, false);
    } else {
      score = -SearchPvs(depth16 - kOnePly, -alpha - 1, -alpha, nullptr, ply + 1, false);
      if (score > alpha && score < beta) {
        if (slot) slot->assign(1, entry);
        nullAllowance = transTable.nullAllowance;
        score = -SearchPvs(depth16 - kOnePly, -beta, -alpha, slot, ply + 1, false);
      }
    }
    searchPosition.UnmakeMove();
    if (Stopped()) break;
    if (score >= beta) {
      result.cutoff = true;
      result.cutMove = entry;
      result.best = index;
      return result;
    }
    if (score > alpha) {
      alpha = score;
      result.best = index;
      result.bestMove = entry.move;
    }
  }
  return result;
}

void raiseHistory(MoveWord move, int depth16) {
  UpdateHistory(searchPosition.sideToMove, MoveFrom(move), MoveTo(move), depth16);
}

// What the root's result tells about the iteration: whether nodes may stop on time, and the
// best line when the score fell inside the window.
void rootExit(int result, int alpha, int beta, MoveList& line) {
  if (stopState == kAbort) return;
  if (result >= beta) {
    mayStop = true;
  } else if (result > alpha) {
    mayStop = true;
    if (!line.empty()) {
      bestScore = result;
      rootMoves = line;
    }
  } else if (searchMode == kThinking && iterationDepth < 10) {
    // A fail low: the re-search must not reuse the bounds just stored.
    mayStop = false;
    AdvanceSearchId();
  }
}

int searchRootMoves(int depth16, int alpha, int beta, MoveList& line) {
  int repetitions = 0, searchRepetitions = 0;
  searchPosition.CountRepetitions(0, repetitions, searchRepetitions);
  if (repetitions >= 3) return 0;

  TTEntry entry;
  int ttScore = 0;
  const bool found = transTable.Probe(0, depth16, alpha, beta, ttScore, entry) != kProbeMiss;
  Bitboard mask;
  const bool inCheck = InCheck(mask);
  MoveList& moves = plyMoves[0];
  generateAndOrder(moves, mask, found ? entry.move : kNoMove, 0);

  LoopResult loop = searchMoves(moves, depth16, alpha, beta, 0, inCheck);
  if (Stopped()) return alpha;
  if (loop.cutoff) {
    transTable.Store(0, depth16, beta, kLowerBound, loop.cutMove.move, 0);
    killers[0] = loop.cutMove;
    Append(line, Slot(0, loop.best));
    return beta;
  }
  if (loop.best >= 0) line = Slot(0, loop.best);
  if (loop.legal == 0) return inCheck ? -kMateScore : 0;
  int flags = 0;
  if (loop.legal == 1) {
    flags = kSingleReply;
    if (searchMode == kThinking) {
      bestScore = alpha;
      if (!line.empty()) rootMoves = line;
      Finish();
    }
  }
  const bool raised = loop.bestMove != kNoMove;
  transTable.Store(0, depth16, alpha, raised ? kExactBound : kUpperBound, loop.bestMove, flags);
  if (raised) raiseHistory(loop.bestMove, depth16);
  return alpha;
}

int extensionOf(const TTEntry* entry, bool inCheck, int alpha, int beta) {
  const CChessPosition& p = searchPosition;
  const int balance = p.material[p.sideToMove] - p.material[1 - p.sideToMove];
  bool extend = inCheck || (entry && (entry->Flags() & (kSingleReply | kMateThreat)));
  extend = extend || (p.IsRecapture() && balance >= alpha - 150 && balance <= beta + 150);
  if (const UndoRecord* last = p.LastUndoRecord(); last && last->move != kNoMove) {
    const Square to = MoveTo(last->move);
    extend = extend || MovePromotion(last->move) || (KindOf(p.board[to]) == kPawn && (to <= 15 || to >= 48));
  }
  return extend ? kOnePly : 0;
}

bool hopelessForReduction(int depth16, int alpha, int ply) {
  const CChessPosition& p = searchPosition;
  const int balance = p.material[p.sideToMove] - p.material[1 - p.sideToMove];
  return balance + 926 < alpha && std::abs(alpha) <= 32266 && depth16 >= 2 * kOnePly && depth16 <= 3 * kOnePly &&
         ply >= 4;
}

// Delta pruning: the least a capture must gain to bring the material balance near alpha.
int LeastGain(int balance, int alpha) { return alpha - 150 - balance; }

bool fallsShort(MoveWord move, int leastGain) {
  return IsCapture(move) && CaptureGain(searchPosition, move) < leastGain;
}

// All but the enemy's pieces whose capture gains less than the least gain; a capture that
// promotes gains its piece besides.
Bitboard worthTaking(const CChessPosition& p, int leastGain) {
  const Bitboard* enemy = p.pieces[1 - p.sideToMove];
  Bitboard cheap;
  for (int kind = kPawn; kind <= kQueen && kPieceValue[kind] < leastGain; ++kind) cheap |= enemy[kind];
  return ~cheap;
}

// Iterations with an aspiration window of 100 around the last score.
void deepen(const CChessPosition& position, int depthLimit) {
  int alpha = -kInfinity, beta = kInfinity;
  for (;;) {
    if (++iterationDepth > depthLimit) {
      Finish();
      return;
    }
    if (stopState == kAbort) return;
    MoveList line;
    int score = SearchRoot(position, iterationDepth * kOnePly, alpha, beta, line);
    if (score <= alpha || score >= beta) {
      line.clear();
      score = SearchRoot(position, iterationDepth * kOnePly, -kInfinity, kInfinity, line);
    }
    if (Stopped()) return;
    alpha = score - 100;
    beta = score + 100;
    if (bestScore > kMateFound) Finish();
  }
}

void startSearch(int mode) {
  searchMode = mode;
  stopState = kRunning;
  AdvanceSearchId();
  searchClock.Start();
  SeedRandom(static_cast<uint32_t>(std::time(nullptr)));
  ClearHistory();
  rootMoves.clear();
  iterationDepth = 0;
  bestScore = 1;
  mayStop = true;
  searchNodes = 0;
  nodeCountdown = nodeCheckInterval;
}

void deriveThinkTime(int plies) {
  const int moves = transTable.levelMoves, timeLeft = transTable.timeLeftMs;
  if (moves > 0) {
    int toGo = moves - plies / 2;
    if (toGo < 1) toGo += moves * ((moves - toGo) / moves);
    thinkTimeMs = timeLeft / (toGo + 2);
  } else if (timeLeft > 0) {
    int divisor = plies <= 80 ? 40 : plies <= 100 ? 35 : plies <= 120 ? 30 : 25;
    thinkTimeMs = timeLeft / divisor;
  }
}

// A hit: the opponent played the reply the ponder expected.
bool takePonderHit() {
  if (ponderMoves.size() < 3 || gamePosition.hashKey != ponderKey) return false;
  rootMoves.assign(ponderMoves.begin() + 1, ponderMoves.end());
  bestScore = ponderScore;
  iterationDepth = ponderDepth;
  if (ponderTimeMs < thinkTimeMs && ponderScore <= kMateFound) return false;
  Finish();
  return true;
}

}  // namespace

int SearchRoot(const CChessPosition& position, int depth16, int alpha, int beta, MoveList& line) {
  searchPosition = position;
  if (searchMode == kThinking && outOfTime()) Finish();
  int result;
  const int state = stopState;
  if (state == kAbort || (state == kFinished && iterationDepth > 1))
    result = bestScore;
  else
    result = searchRootMoves(depth16, alpha, beta, line);
  if (stopState != kRunning) {
    line = rootMoves;
    result = bestScore;
  }
  rootExit(result, alpha, beta, line);
  return result;
}

int SearchPvs(int depth16, int alpha, int beta, MoveList* line, int ply, bool inner) {
  checkClock();
  if (Stopped() || ply > kMaxPly) return alpha;
  CChessPosition& p = searchPosition;
  // The null move's child and the hash move's are fetched alongside this node's own entry, so
  // that the waits for memory overlap.
  if (nullAllowance > 0) transTable.Prefetch(p.hashKey ^ zobristSide);

  TTEntry entry;
  int probe = kProbeMiss, ttScore = 0;
  if (!inner) {
    int gameCount = 0, searchCount = 0;
    p.CountRepetitions(ply, gameCount, searchCount);
    if (searchCount >= 2 || gameCount + searchCount >= 3 || p.halfmoveClock >= kFiftyMovePlies) return 0;
    probe = transTable.Probe(ply, depth16, alpha, beta, ttScore, entry);
  }
  const bool found = probe != kProbeMiss;
  if (found && entry.move != kNoMove) prefetchChild(entry.move);
  Bitboard mask;
  const bool inCheck = InCheck(mask);

  int extension = 0;
  if (!inner && ply <= iterationDepth + 10) extension = extensionOf(found ? &entry : nullptr, inCheck, alpha, beta);
  if (extension == 0 && !inCheck && hopelessForReduction(depth16, alpha, ply)) extension = -kOnePly;
  depth16 += extension;
  if (!inCheck && depth16 < kOnePly) return Quiesce(alpha, beta, line, ply, 0, false, mask);
  if (probe == kProbeCutoff && (extension == 0 || entry.Depth() >= depth16 / kOnePly)) return ttScore;

  int nodeFlags = 0;
  const bool nullRefuted = found && (entry.Flags() & kNullMoveFailed) && entry.Depth() >= depth16 / kOnePly;
  if (!nullRefuted && nullAllowance > 0 && !inCheck && p.NonPawnMaterial(p.sideToMove) > kPieceValue[kBishop]) {
    int r = NullMoveSearch(depth16, alpha, beta, ply);
    if (r < beta) {
      nodeFlags |= kNullMoveFailed;
    } else {
      if (transTable.nullVerify == 0) return beta;
      depth16 -= 2 * kOnePly;
    }
    if (r < -kMateBound) nodeFlags |= kMateThreat;
  }

  MoveWord hashMove = found ? entry.move : kNoMove;
  if (nullDepth == 0 && !found && depth16 >= 3 * kOnePly) {
    MoveList inside;
    if (SearchPvs(depth16 - 2 * kOnePly, alpha, beta, &inside, ply, true) <= alpha) {
      inside.clear();
      SearchPvs(depth16 - 2 * kOnePly, -kInfinity, alpha + 1, &inside, ply, true);
    }
    if (!inside.empty()) hashMove = inside[0].move;
  }

  MoveList& moves = plyMoves[ply];
  generateAndOrder(moves, mask, hashMove, ply);
  if (moves.empty()) return inCheck ? ply - kMateScore : 0;

  LoopResult loop = searchMoves(moves, depth16, alpha, beta, ply, inCheck);
  if (Stopped()) return alpha;
  if (loop.cutoff) {
    transTable.Store(ply, depth16, beta, kLowerBound, loop.cutMove.move, nodeFlags);
    killers[ply] = loop.cutMove;
    return beta;
  }
  if (loop.legal == 0) return inCheck ? ply - kMateScore : 0;
  if (loop.legal == 1) nodeFlags |= kSingleReply;
  if (loop.bestMove != kNoMove) {
    if (line) Append(*line, Slot(ply, loop.best));
    transTable.Store(ply, depth16, alpha, kExactBound, loop.bestMove, nodeFlags);
    raiseHistory(loop.bestMove, depth16);
  }
  return alpha;
}

int Quiesce(int alpha, int beta, MoveList* line, int ply, int qply, bool inCheck, Bitboard mask) {
  checkClock();
  if (Stopped() || ply > kMaxPly) return alpha;
  CChessPosition& p = searchPosition;
  transTable.PrefetchPawns(p.hashKey);
  MoveList& moves = plyMoves[ply];
  moves.clear();
  TTEntry entry;
  int ttScore = 0;
  const int probe = transTable.Probe(ply, 0, alpha, beta, ttScore, entry);

  int standPat = 0;
  if (!inCheck) {
    standPat = probe == kProbeCutoff ? ttScore : Evaluate(alpha, beta);
    if (standPat >= beta) return beta;
    alpha = std::max(alpha, standPat);
  }

  const int side = p.sideToMove, opponent = 1 - side;
  const int balance = p.material[side] - p.material[opponent];
  const bool deltaPruning = qply > 0 && !inCheck && p.material[kWhite] > 1025 && p.material[kBlack] > 1025;
  // Alpha only rises, so a capture too small now stays too small: it is not even generated.
  const int leastGain = deltaPruning ? LeastGain(balance, alpha) : std::numeric_limits<int>::min();
  p.GenerateCaptures(moves, mask, worthTaking(p, leastGain));
  if (inCheck)
    p.GenerateQuietMoves(moves, mask);
  else if (qply == 0)
    p.GenerateQuietChecks(moves, p.kingSquare[opponent]);
  const int noMoveScore = inCheck ? ply - kMateScore : standPat;
  if (moves.empty()) return noMoveScore;
  // The captures are tried first; the quiet checks after them rarely get their turn.
  for (const MoveEntry& e : moves)
    if ((inCheck || IsCapture(e.move)) && !fallsShort(e.move, leastGain)) prefetchChild(e.move);
  CMovePicker picker(moves, p, probe != kProbeMiss ? entry.move : kNoMove, killers[ply].move, leastGain);
  // The pins only once a move comes up: delta pruning may leave none.
  KingSafety safety{inCheck, {}};
  bool pinsKnown = false;
  int searched = 0, best = -1;
  for (MoveEntry entryToTry; picker.Next(entryToTry);) {
    const MoveWord move = entryToTry.move;
    if (deltaPruning && fallsShort(move, LeastGain(balance, alpha))) continue;
    if (!pinsKnown) {
      safety.pinned = p.PinnedPieces();
      pinsKnown = true;
    }
    if (!p.IsLegal(move, safety)) continue;
    p.MakeMove(entryToTry);
    Bitboard childMask;
    const bool givesCheck = p.IsSquareAttacked(p.kingSquare[opponent], side, childMask);
    MoveList* slot = nullptr;
    if (line) {
      slot = &Slot(ply, searched);
      slot->assign(1, entryToTry);
    }
    const int index = searched++;
    const int r = -Quiesce(-beta, -alpha, slot, ply + 1, qply + 1, givesCheck, childMask);
    p.UnmakeMove();
    if (Stopped()) return alpha;
    if (r >= beta) {
      killers[ply] = entryToTry;
      return beta;
    }
    if (r > alpha) {
      alpha = r;
      best = index;
    }
  }
  if (searched > 0) {
    if (line && best >= 0) Append(*line, Slot(ply, best));
    return alpha;
  }
  return noMoveScore;
}

int NullMoveSearch(int depth16, int alpha, int beta, int ply) {
  ++nullDepth;
  --nullAllowance;
  searchPosition.MakeNullMove();
  // Four plies shallower from five plies on, three below.
  const int reduced = depth16 - 4 * kOnePly + (depth16 < 5 * kOnePly ? kOnePly : 0);
  int r = SearchPvs(reduced, -beta, 1 - beta, nullptr, ply, false);
  searchPosition.UnmakeNullMove();
  --nullDepth;
  ++nullAllowance;
  return -r;
}

bool Think() {
  std::lock_guard<EngineMutex> lock(GetEngineMutex());
  if (!gamePosition.valid) return false;
  const CChessPosition position = gamePosition;
  if (transTable.timeMode == 2) deriveThinkTime(position.plyCount);
  nodeCheckInterval = transTable.timeLeftMs < 15000 ? 128 : 1024;
  startSearch(kThinking);
  if (!takePonderHit()) deepen(position, std::min(maxDepth, kMaxIterations));
  searchClock.Stop();

  bool moved = false;
  if (stopState == kFinished && !rootMoves.empty()) {
    const long elapsed = searchClock.ElapsedMs();
    moved = !(bestScore < -transTable.resignThreshold && transTable.timeLeftMs - elapsed > kResignBudgetMs);
    transTable.timeLeftMs = static_cast<int32_t>(
        std::max<long long>(std::numeric_limits<int32_t>::min(), static_cast<long long>(transTable.timeLeftMs) - elapsed));
  }
  searchMode = kIdle;
  return moved;
}

void Ponder() {
  std::lock_guard<EngineMutex> lock(GetEngineMutex());
  CChessPosition position = gamePosition;
  std::string result;
  if (position.plyCount <= 0 || GetGameEndText(result)) return;  // a game end also clears hard mode
  startSearch(kPondering);
  deepen(position, kMaxIterations);
  ponderMoves = rootMoves;
  ponderScore = -bestScore;
  ponderDepth = iterationDepth - 2;
  ponderTimeMs = searchClock.ElapsedMs();
  ponderKey = 0;
  if (!rootMoves.empty() && iterationDepth >= 2) {
    position.MakeMove(rootMoves[0]);
    ponderKey = position.hashKey;
  }
  searchClock.Stop();
}

void ResetSearchTables() {
  transTable.Clear();
  ClearHistory();
}

std::unique_lock<EngineMutex> StopSearch() {
  std::unique_lock<EngineMutex> lock(GetEngineMutex(), std::defer_lock);
  // Keep signalling until the search lets go: it resets the stop state when it starts.
  for (stopState = kAbort; !lock.try_lock(); stopState = kAbort) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return lock;
}

}  // namespace chess
