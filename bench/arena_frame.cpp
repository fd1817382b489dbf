// arena_frame RUN [PICTURES]: the cost of a frame in each arena. Every arena that contentgen
// builds is entered from the run directory RUN as a new game enters it (its script run, the
// board, the 32 figures and the script's effects) on an 800 x 600 off-screen device, and drawn
// unpaced for 300 frames from the game's opening camera and from two others: low from White's
// right, where the camera is pulled in before any wall, and high from Black's side. Prints each
// arena's median and 99th-percentile frame time and its share of the game's 33 ms frame, then
// the same scene with the shadows, the particles and the scripts' effects off, in one run. With
// PICTURES, each view's last frame is written there as a PNG.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Arenas.h"
#include "Encoders.h"
#include "core/CLevel.h"
#include "core/qorScene.h"
#include "script/CScriptSystem.h"
#include "stage/GameStage.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kWarmUp = 30, kFrames = 300;
constexpr double kBudgetMs = 33.0;

struct View {
  const char* name;
  float yaw, pitch;
};

const View kViews[] = {{"opening", 0, contentgen::GameStage::kOpeningPitch}, {"low right", 1.57f, 0.2f},
                       {"high black", 3.14159f, 1.2f}};

struct Figures {
  double median, p99;
};

Figures Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  size_t p99 = std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99));
  return {ms[ms.size() / 2], ms[p99]};
}

double Now() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// With the effects off: the options' switch for the scripts' effects, no shadow slots, and
// every particle source of the level hidden.
void Bare(contentgen::GameStage& stage) {
  for (const CLevel::ObjectEntry& entry : stage.Scene().GetLevel()->GetObjects())
    if (entry.object->AsParticleSource()) entry.object->SetRenderable(false);
}

// Every frame waits for its drawing: the picture is read back, as the game's present waits.
std::vector<double> TimeFrames(contentgen::GameStage& stage, const View& view, const std::filesystem::path& pictures,
                               const std::string& name) {
  stage.Orbit(view.yaw, view.pitch);
  for (int i = 0; i < kWarmUp; ++i) stage.Frame();
  std::vector<double> ms;
  contentgen::Image last(1, 1);
  for (int i = 0; i < kFrames; ++i) {
    double start = Now();
    stage.Frame();
    last = stage.Picture();
    ms.push_back(Now() - start);
  }
  if (!pictures.empty()) std::ofstream(pictures / (name + ".png"), std::ios::binary) << contentgen::EncodePng(last);
  return ms;
}

// Milliseconds a frame of each view of the arena, all views' frames together.
bool MeasureArena(const char* level, bool bare, const std::filesystem::path& pictures, Figures& figures) {
  contentgen::GameStage stage(kWidth, kHeight);
  if (!stage.Open()) return false;
  if (bare) {
    for (const char* setting : {"MaxDecaledShadows", "MaxProjectedShadows"}) stage.Scene().SetSetting(setting, "0");
    stage.Scene().SetSetting("StencilShadows", "false");
    stage.Scene().GetScriptSystem()->SetGlobalNumber("SPECIALFX", 0);
  }
  if (!stage.Enter(level)) return false;
  if (bare) Bare(stage);
  std::vector<double> all;
  for (const View& view : kViews) {
    std::string name = std::string(level) + (bare ? "_bare_" : "_") + view.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    std::vector<double> ms = TimeFrames(stage, view, pictures, name);
    all.insert(all.end(), ms.begin(), ms.end());
  }
  figures = Summarise(all);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: arena_frame RUN [PICTURES]\n");
    return 2;
  }
  std::error_code error;
  std::filesystem::path pictures = argc == 3 ? std::filesystem::absolute(argv[2]) : std::filesystem::path();
  if (!pictures.empty()) std::filesystem::create_directories(pictures, error);
  std::filesystem::current_path(argv[1], error);
  if (error) {
    std::fprintf(stderr, "arena_frame: %s: %s\n", argv[1], error.message().c_str());
    return 2;
  }
  std::printf("%d x %d, %d frames of each of %zu views; milliseconds a frame, read-back included\n", kWidth, kHeight,
              kFrames, std::size(kViews));
  std::printf("%-9s %8s %8s %8s   %8s %8s %8s   %6s\n", "arena", "median", "p99", "of 33ms", "bare med", "bare p99",
              "of 33ms", "ratio");
  for (const char* level : contentgen::BuiltArenas()) {
    Figures full{}, bare{};
    if (!MeasureArena(level, false, pictures, full) || !MeasureArena(level, true, pictures, bare)) {
      std::fprintf(stderr, "arena_frame: %s could not be entered (no device, or its script made no board)\n", level);
      return 1;
    }
    std::printf("%-9s %8.2f %8.2f %7.0f%%   %8.2f %8.2f %7.0f%%   %6.2f\n", level, full.median, full.p99,
                100 * full.median / kBudgetMs, bare.median, bare.p99, 100 * bare.median / kBudgetMs,
                full.median / bare.median);
    std::fflush(stdout);
  }
  return 0;
}
