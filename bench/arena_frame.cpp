// arena_frame RUN [PICTURES [ARENA [FRAMES]]]: the cost of a frame in each arena. Every arena that contentgen
// builds is entered from the run directory RUN as a new game enters it (its script run, the
// board, the 32 figures and the script's effects) on an 800 x 600 off-screen device, and drawn
// unpaced for 300 frames from the game's opening camera and from two others: low from White's
// right, where the camera is pulled in before any wall, and high from Black's side. Prints each
// arena's median and 99th-percentile frame time and its share of the game's 33 ms frame, then
// the same scene with the shadows, the particles and the scripts' effects off, in one run. Each
// arena whose script shows its sea is then measured with the sea on against the same scene with
// it off ("disable"), with reflections (WaterRefl on) and in ground mode (off). With PICTURES,
// each view's last frame is written there as a PNG ("-" for none). ARENA measures that arena
// alone and FRAMES sets the frames of each view, for a profile of one arena.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Arenas.h"
#include "Encoders.h"
#include "ProgramStart.h"
#include "core/CLevel.h"
#include "core/qorScene.h"
#include "effects/qorWater.h"
#include "frontend/GameOptions.h"
#include "stage/GameStage.h"

namespace {

constexpr char kUsage[] =
    "usage: arena_frame RUN [PICTURES [ARENA [FRAMES]]]\n"
    "The frame time of each arena in the run directory RUN with its effects and without, and of each sea;\n"
    "each view's last frame is written to PICTURES (\"-\" for none).\n";
constexpr int kWidth = 800, kHeight = 600, kWarmUp = 30, kFrames = 300, kMostFrames = 100000;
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

Figures summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  size_t p99 = std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99));
  return {ms[ms.size() / 2], ms[p99]};
}

double Now() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Every particle source of the level hidden.
void hideParticles(contentgen::GameStage& stage) {
  for (const CLevel::ObjectEntry& entry : stage.Scene().GetLevel()->GetObjects())
    if (entry.object->AsParticleSource()) entry.object->SetRenderable(false);
}

// Every frame waits for its drawing: the picture is read back, as the game's present waits.
std::vector<double> timeFrames(contentgen::GameStage& stage, const View& view, int frames,
                               const std::filesystem::path& pictures, const std::string& name) {
  stage.Orbit(view.yaw, view.pitch);
  for (int i = 0; i < kWarmUp; ++i) stage.Frame();
  std::vector<double> ms;
  contentgen::Image last(1, 1);
  for (int i = 0; i < frames; ++i) {
    double start = Now();
    stage.Frame();
    last = stage.Picture();
    ms.push_back(Now() - start);
  }
  if (!pictures.empty()) std::ofstream(pictures / (name + ".png"), std::ios::binary) << contentgen::EncodePng(last);
  return ms;
}

// How an arena is entered: with its effects or bare, and with its sea as the script left it or
// switched off, with or without reflections.
struct Variant {
  const char* name;
  bool bare = false;
  const char* waterRefl = nullptr;  // the setting, or null for the shipped one
  bool waterOff = false;
};

// As the script word "disable" leaves it: neither drawn nor moved.
void hideWater(contentgen::GameStage& stage) {
  qorWater* water = stage.Scene().GetLevel()->GetWater();
  water->SetRenderable(false);
  water->SetUpdatable(false);
}

bool showsWater(contentgen::GameStage& stage) {
  qorWater* water = stage.Scene().GetLevel()->GetWater();
  return water && water->IsRenderable() && water->GetOcean();
}

// Milliseconds a frame of each view of the arena, all views' frames together; false when the
// arena could not be entered, or when the variant turns off a sea the arena does not show.
bool measureArena(const char* level, const Variant& variant, int frames, const std::filesystem::path& pictures,
                  Figures& figures) {
  contentgen::GameStage stage(kWidth, kHeight);
  if (!stage.Open()) return false;
  // The options' switch for the scripts' effects, whatever the run directory's settings say.
  ApplyOption(&stage.Scene(), option::kSpecialFX, variant.bare ? 0.0f : 1.0f);
  if (variant.bare) {
    for (const char* setting : {"MaxDecaledShadows", "MaxProjectedShadows"}) stage.Scene().SetSetting(setting, "0");
    stage.Scene().SetSetting("StencilShadows", "false");
  }
  if (variant.waterRefl) stage.Scene().SetSetting("WaterRefl", variant.waterRefl);
  if (!stage.Enter(level)) return false;
  if (variant.bare) hideParticles(stage);
  if (variant.waterRefl && !showsWater(stage)) return false;
  if (variant.waterOff) hideWater(stage);
  std::vector<double> all;
  for (const View& view : kViews) {
    std::string name = std::string(level) + "_" + variant.name + view.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    std::vector<double> ms = timeFrames(stage, view, frames, pictures, name);
    all.insert(all.end(), ms.begin(), ms.end());
  }
  figures = summarise(all);
  return true;
}

const Variant kFull{""}, kBare{"bare_", true};
const Variant kWaterVariants[2][2] = {{{"refl_", false, "true"}, {"refl_dry_", false, "true", true}},
                                      {{"ground_", false, "false"}, {"ground_dry_", false, "false", true}}};

// The sea's cost in each mode: the median frame with it, without it, and their ratio.
void printWater(const char* level, int frames, const std::filesystem::path& pictures) {
  double ratios[2]{}, medians[2][2]{};
  for (int mode = 0; mode < 2; ++mode) {
    for (int off = 0; off < 2; ++off) {
      Figures figures{};
      if (!measureArena(level, kWaterVariants[mode][off], frames, pictures, figures)) return;
      medians[mode][off] = figures.median;
    }
    ratios[mode] = medians[mode][0] / medians[mode][1];
  }
  std::printf("%-9s %8.2f %8.2f %6.2f   %8.2f %8.2f %6.2f\n", level, medians[0][0], medians[0][1], ratios[0],
              medians[1][0], medians[1][1], ratios[1]);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 1, 4})) return *end;
  const std::string only = argc > 3 ? argv[3] : "";
  const int frames = argc > 4 ? std::atoi(argv[4]) : kFrames;
  if (frames < 1 || frames > kMostFrames) {
    std::fprintf(stderr, "arena_frame: FRAMES 1..%d\n", kMostFrames);
    return 2;
  }
  std::error_code error;
  std::filesystem::path pictures =
      argc > 2 && std::string(argv[2]) != "-" ? std::filesystem::absolute(argv[2]) : std::filesystem::path();
  if (!pictures.empty()) std::filesystem::create_directories(pictures, error);
  std::filesystem::current_path(argv[1], error);
  if (error) {
    std::fprintf(stderr, "arena_frame: %s: %s\n", argv[1], error.message().c_str());
    return 2;
  }
  std::printf("%d x %d, %d frames of each of %zu views; milliseconds a frame, read-back included\n", kWidth, kHeight,
              frames, std::size(kViews));
  std::printf("%-9s %8s %8s %8s   %8s %8s %8s   %6s\n", "arena", "median", "p99", "of 33ms", "bare med", "bare p99",
              "of 33ms", "ratio");
  for (const char* level : contentgen::BuiltArenas()) {
    if (!only.empty() && only != level) continue;
    Figures full{}, bare{};
    if (!measureArena(level, kFull, frames, pictures, full) || !measureArena(level, kBare, frames, pictures, bare)) {
      std::fprintf(stderr, "arena_frame: %s could not be entered (no device, or its script made no board)\n", level);
      return 1;
    }
    std::printf("%-9s %8.2f %8.2f %7.0f%%   %8.2f %8.2f %7.0f%%   %6.2f\n", level, full.median, full.p99,
                100 * full.median / kBudgetMs, bare.median, bare.p99, 100 * bare.median / kBudgetMs,
                full.median / bare.median);
    std::fflush(stdout);
  }
  std::printf("\nthe arenas with a sea, median milliseconds with it and with it off (\"disable\")\n");
  std::printf("%-9s %8s %8s %6s   %8s %8s %6s\n", "arena", "refl", "dry", "ratio", "ground", "dry", "ratio");
  for (const char* level : contentgen::BuiltArenas())
    if (only.empty() || only == level) printWater(level, frames, pictures);
  return 0;
}
