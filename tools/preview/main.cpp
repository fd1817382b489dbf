// preview <run directory> <output directory>: renders the generated models through the
// engine's own off-screen device, as the game draws them: "figures.png", the twelve figures
// idle, in mid-attack and dying, and for each arena "arena_<level>.png", the arena as a new
// game enters it (its script run, the board and the 32 figures in their start position, its
// effects three seconds on) from the game's opening camera.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "Arenas.h"
#include "Encoders.h"
#include "ProgramStart.h"
#include "models/Figures.h"
#include "stage/EngineStage.h"
#include "stage/GameStage.h"

namespace {

using contentgen::EngineStage;

constexpr char kUsage[] =
    "usage: preview <run directory> <output directory>\n"
    "Draws the generated figures, and each arena as a game enters it, into PNG files in the output directory.\n";

bool save(const contentgen::Image& image, const std::filesystem::path& path) {
  std::string bytes = contentgen::EncodePng(image);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// Three rows (idle, mid-attack, dying), one column per figure, White's and Black's in turn.
bool figureSheet(const std::filesystem::path& out) {
  constexpr int cell = 200, height = 260;
  EngineStage stage(cell, height);
  if (!stage.Open()) return false;
  const auto& kinds = contentgen::FigureKinds();
  contentgen::Image sheet(cell * int(kinds.size()), height * 3);
  const struct {
    const char* animation;
    float share;
  } rows[] = {{"idle", 0}, {"attack", 0.5f}, {"die", 0.7f}};
  for (size_t column = 0; column < kinds.size(); ++column) {
    CPMTemplate* model = stage.Model(std::string("models\\") + kinds[column].model);
    if (!model) {
      std::fprintf(stderr, "preview: no model %s\n", kinds[column].model);
      return false;
    }
    for (int row = 0; row < 3; ++row) {
      stage.Clear();
      EngineStage::Pose(stage.Place(model, Vec3(), 0), rows[row].animation, rows[row].share);
      contentgen::Image shot = stage.Shoot(Vec3(110, 120, 255), Vec3(0, 52, -25), 34, 0xFF5E6670);
      shot.DrawOnto(sheet, int(column) * cell, row * height);
    }
  }
  return save(sheet, out / "figures.png");
}

// Each arena seen as the game opens: from behind White, 1000 units from the board's centre,
// 30 degrees up.
bool arenaViews(const std::filesystem::path& out) {
  contentgen::GameStage stage(1024, 768);
  // The arena alone, without the game's 2D board and status windows over it.
  if (!stage.Open(false)) return false;
  constexpr int kSettleFrames = 60;  // three seconds of the scene's frames: the effects are under way
  for (const char* level : contentgen::BuiltArenas()) {
    if (!stage.Enter(level)) {
      std::fprintf(stderr, "preview: a game in %s did not start with a board\n", level);
      return false;
    }
    stage.Orbit(0, contentgen::GameStage::kOpeningPitch);
    for (int i = 0; i < kSettleFrames; ++i) stage.Frame();
    if (!save(stage.Picture(), out / (std::string("arena_") + level + ".png"))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 2, 2})) return *end;
  std::error_code error;
  std::filesystem::path out = std::filesystem::absolute(argv[2]);
  std::filesystem::create_directories(out, error);
  std::filesystem::current_path(argv[1], error);
  if (error) {
    std::fprintf(stderr, "preview: %s: %s\n", argv[1], error.message().c_str());
    return 2;
  }
  bool ok = figureSheet(out) && arenaViews(out);
  if (ok) std::printf("preview: wrote %s and the arenas beside it\n", (out / "figures.png").c_str());
  return ok ? 0 : 1;
}
