// battle_soak RUN [GAMES] [MAXPLIES] [DRAW_EVERY]: automatic battles, one arena after another, through the
// game's own new-game window, level scripts and ReturnToMainMenu, on an 800 x 600 off-screen
// device at the scene's fixed frame time with no pacing. RUN is a run directory made as for
// tools/preview. A game runs until the game object has faded it out and gone back to the menu,
// or is taken back after MAXPLIES plies; the half minute after a result is the wall clock's.
// Prints per game the arena, the plies, the result, the seconds it took, the resident memory and
// what the device holds (resources, linked programs) at its start, then the script errors of
// the whole run.
// With DRAW_EVERY above 1 only every such frame is drawn; the others are updated only, so that
// a long run on a software device takes less time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "Arenas.h"
#include "ProgramStart.h"
#include "chess/CChessRecord.h"
#include "core/qorScene.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/board/CChessBoard.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "script/CScriptSystem.h"
#include "stage/GameStage.h"

namespace {

constexpr char kUsage[] =
    "usage: battle_soak RUN [GAMES] [MAXPLIES] [DRAW_EVERY]\n"
    "Automatic battles, one arena after another, from the run directory RUN (20 games, taken back after 400 plies,\n"
    "every frame drawn).\n";
constexpr int kWidth = 800, kHeight = 600;
// The figures' last fight plays out before the game starts its own countdown to the menu; a
// result that stands this long without one is taken back.
constexpr float kCountdownStartSeconds = 120.0f;
// Once counting, the game returns when its countdown runs out; this much more is a fault.
constexpr float kReturnMarginSeconds = 10.0f;

long residentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

const char* resultText(int result) {
  switch (result) {
    case 0:
      return "0-1";
    case 1:
      return "1-0";
    case 4:
      return "1/2-1/2";
    default:
      return "unfinished";
  }
}

struct GameFigures {
  size_t plies = 0;
  int result = 2;
  bool returned = false;  // the game object went back to the menu by itself
};

// Waits for the game's own return to the menu after a result: its countdown, started once the
// last move has played out, and not a fixed time. The figures' fight runs on the frame time,
// the countdown on the wall clock.
class ReturnWatch {
 public:
  // True when the game has had its time to return by itself and has not.
  bool Overdue(const CTarvaneGame* game, bool result, float dt) {
    const float countdown = game ? game->GetFadeOutCountdown() : 0.0f;
    if (countdown > 0.0f && !m_counting) {
      m_counting = true;
      const auto wait = std::chrono::duration<float>(countdown + kReturnMarginSeconds);
      m_until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::milliseconds>(wait);
    }
    if (m_counting) return std::chrono::steady_clock::now() > m_until;
    if (result) m_beforeCountdown += dt;
    return m_beforeCountdown > kCountdownStartSeconds;
  }

 private:
  float m_beforeCountdown = 0.0f;
  bool m_counting = false;
  std::chrono::steady_clock::time_point m_until;
};

// Frames until the game's level is gone, or until the ply cap, when the run takes it back.
GameFigures playOut(contentgen::GameStage& stage, size_t maxPlies, long drawEvery) {
  qorScene& scene = stage.Scene();
  GameFigures figures;
  ReturnWatch watch;
  for (long frame = 0; scene.GetLevel(); ++frame) {
    if (frame % drawEvery == 0)
      stage.Frame();
    else
      stage.Step();
    figures.plies = CChessRecord::GetMoves().size();
    figures.result = CChessRecord::GetResult();
    const bool decided = figures.result != 2;
    if ((!decided && figures.plies >= maxPlies) || watch.Overdue(GetTarvaneGame(&scene), decided, scene.GetDT()))
      break;
  }
  figures.returned = !scene.GetLevel();
  if (!figures.returned) GetTarvaneGame(&scene)->ReturnToMainMenu(&scene);
  return figures;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 1, 4})) return *end;
  const int games = argc > 2 ? std::atoi(argv[2]) : 20;
  const long maxPlies = argc > 3 ? std::atol(argv[3]) : 400;
  const long drawEvery = argc > 4 ? std::atol(argv[4]) : 1;
  if (games < 1 || games > 1000 || maxPlies < 1 || maxPlies > 10000 || drawEvery < 1 || drawEvery > 100) {
    std::fprintf(stderr, "battle_soak: GAMES 1..1000, MAXPLIES 1..10000, DRAW_EVERY 1..100\n");
    return 2;
  }
  std::error_code error;
  std::filesystem::current_path(argv[1], error);
  if (error) {
    std::fprintf(stderr, "battle_soak: %s: %s\n", argv[1], error.message().c_str());
    return 2;
  }
  contentgen::GameStage stage(kWidth, kHeight);
  if (!stage.Open()) {
    std::fprintf(stderr, "battle_soak: no off-screen device\n");
    return 1;
  }
  CScriptSystem* scripts = stage.Scene().GetScriptSystem();
  const auto& arenas = contentgen::BuiltArenas();
  std::printf("%4s %-9s %6s %-10s %8s %10s %9s %8s %s\n", "game", "arena", "plies", "result", "seconds", "rss kB",
              "resources", "programs", "script errors");
  const auto runStart = std::chrono::steady_clock::now();
  for (int game = 1; game <= games; ++game) {
    const char* level = arenas[size_t(game - 1) % arenas.size()];
    const long rss = residentKb();
    const d3d8::DeviceObjectCounts held = d3d8::CountDeviceObjects(stage.Scene().GetDevice());
    const auto start = std::chrono::steady_clock::now();
    if (!stage.Enter(level, kModeBattle)) {
      std::fprintf(stderr, "battle_soak: game %d: %s could not be entered\n", game, level);
      return 1;
    }
    stage.Orbit(0, contentgen::GameStage::kOpeningPitch);
    const GameFigures figures = playOut(stage, size_t(maxPlies), drawEvery);
    std::printf("%4d %-9s %6zu %-10s %8.1f %10ld %9lu %8zu %d%s\n", game, level, figures.plies,
                resultText(figures.result), Seconds(start), rss, static_cast<unsigned long>(held.resources), held.programs,
                scripts->GetErrorCount(), figures.returned ? "" : "  (taken back by the run)");
    std::fflush(stdout);
  }
  std::printf("%d games in %.0f s, %d script errors%s%s\n", games, Seconds(runStart), scripts->GetErrorCount(),
              scripts->GetErrorCount() ? ", the last: " : "", scripts->GetLastError().c_str());
  return scripts->GetErrorCount() ? 1 : 0;
}
