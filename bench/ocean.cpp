// The water's cost. First the simulation step of one frame (the ocean's update with its foam
// timers, the surface build and the vertex fill) at n = 32, 64, 128 and 256, against the three
// raw in-place inverse FFTs of n x n that the step needs, in the same run. Then whole frames of
// the board with its 32 figures at 800 x 600, the sea hidden against the sea shown in its
// reflection mode and in its ground mode, the three taken in turn. Prints milliseconds and
// ratios; "step" or "frames" runs one half alone.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchFigure.h"
#include "ProgramStart.h"
#include "core/CFFT2D.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/OffscreenDevice.h"
#include "core/qorScene.h"
#include "effects/COceanFFTChoppy.h"
#include "effects/qorWater.h"
#include "platform/crt/Rand.h"
#include "render/CPMTemplate.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kFrames = 60, kFigures = 32;

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The machine may be shared: the two are timed in turn, so that both see the same load, and
// the medians of many runs are kept.
void simulationStep(qorScene& scene, int log2Size) {
  qorWater* water = scene.GetLevelWater();
  WaterParams params;
  params.log2Size = log2Size;
  crt::srand(1);
  water->Init(&scene, params);
  int n = 1 << log2Size;
  std::vector<WaterVertex> vertices(static_cast<size_t>(n) * n);
  CFFT2D plan;
  plan.Create(log2Size, log2Size, +1);
  // The raw transforms take a spectrum like the step's own, written just before as the step
  // writes its own: the same data in the same caches. Run on their own output over and over,
  // the grids would grow into infinities and NaNs instead.
  const float* spectrum = reinterpret_cast<const float*>(water->GetOcean()->GetInitialSpectrum());
  std::vector<float> grids[3];
  auto refill = [&] {
    for (auto& grid : grids) grid.assign(spectrum, spectrum + 2 * static_cast<size_t>(n) * n);
  };
  auto step = [&] {
    water->Update(&scene);
    water->BuildSurface(&scene, 6.0f, true);
    water->FillVertices(vertices.data(), scene.GetCameraPosition(), 1.0f / 512.0f);
  };
  auto transforms = [&] {
    for (auto& grid : grids) plan.Execute(grid.data());
  };
  int runs = std::max(30, (1 << 21) / (n * n));
  std::vector<double> stepTimes, fftTimes;
  for (int run = -10; run < runs; ++run) {
    double start = Seconds();
    step();
    double stepped = Seconds();
    refill();
    double middle = Seconds();
    transforms();
    double end = Seconds();
    if (run < 0) continue;
    stepTimes.push_back((stepped - start) * 1000.0);
    fftTimes.push_back((end - middle) * 1000.0);
  }
  double simulation = median(stepTimes), fft = median(fftTimes);
  long events = std::count_if(water->GetFoamTimers().begin(), water->GetFoamTimers().end(), [](float timer) { return timer > 0; });
  std::printf("n = %3d: step %8.3f ms, 3 FFTs %8.3f ms, ratio %5.2f  (%ld foam events waiting)\n", n, simulation, fft,
              simulation / fft, events);
}

// The board and its figures, which the mirrored images show too, with or without the sea.
std::unique_ptr<qorScene> boardScene(bool sea, bool reflections) {
  auto scene = OpenBoardLevel(kWidth, kHeight, {{"WaterRefl", reflections ? "true" : "false"}, {"WaterReflectCity", "true"}});
  CLevel* level = scene->GetLevel();
  CPMTemplate* figure = PlaceBoard(*scene);
  for (int i = 0; i < kFigures; ++i) {
    auto* piece = new CTemplateObject();
    piece->SetTemplate(figure);
    piece->SetLocalMatrix(Matrix4().Translation(Square(i)));
    piece->EnableClipDistance(false);
    piece->SetReflected(true);
    level->QueueObject(piece, true);
  }
  level->ProcessPendingObjects(scene.get());
  scene->CreateDeviceObjectsAll();
  scene->SetFOVAndClipPlanes(60, 5, 60000);
  scene->LookAt(Vec3(-400, 700, -500), Vec3(-400, 0, 400), 0);
  if (sea) {
    qorWater* water = scene->GetLevelWater();
    WaterParams calmer;
    calmer.heightScale = 5;  // a calm sea level with the board
    crt::srand(1);
    water->Init(scene.get(), calmer);
    water->SetRenderable(true);
    water->SetUpdatable(true);
  }
  return scene;
}

// Milliseconds of one whole frame, waited for.
double timedFrame(qorScene& scene) {
  double start = Seconds();
  scene.Update(&scene);
  scene.RenderFrame();
  Finish(scene.GetDevice());
  return (Seconds() - start) * 1000.0;
}

// The three scenes draw in turn, a few frames each, so that all of them see the same load
// while each keeps its own data warm; the medians are kept. Reflection mode takes two frames
// for its images, ground mode two for its refresh, so frames are timed in pairs.
void boardFrames() {
  constexpr int kRounds = 10, kPairsInTurn = kFrames / kRounds;
  std::unique_ptr<qorScene> scenes[3] = {boardScene(false, true), boardScene(true, true), boardScene(true, false)};
  std::vector<double> times[3];
  for (int round = -2; round < kRounds; ++round) {
    for (int i = 0; i < 3; ++i) {
      for (int pair = 0; pair < kPairsInTurn; ++pair) {
        double ms = (timedFrame(*scenes[i]) + timedFrame(*scenes[i])) / 2;
        if (round >= 0) times[i].push_back(ms);
      }
    }
  }
  double off = median(times[0]), reflecting = median(times[1]), ground = median(times[2]);
  std::printf("sea hidden %.2f ms, reflection mode %.2f ms (%.2fx), ground mode %.2f ms (%.2fx)\n", off, reflecting,
              reflecting / off, ground, ground / off);
}

}  // namespace

constexpr char kUsage[] =
    "usage: ocean [step|frames]\n"
    "The water's simulation step, then whole frames with the sea; \"step\" or \"frames\" runs one half alone.\n";

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 0, 1})) return *end;
  std::string only = argc > 1 ? argv[1] : "";
  ScratchFolder scratch("qor_bench_");
  EnterModelFolder(scratch);
  if (only != "frames") {
    qorScene scene;
    scene.LoadEmptyLevel("sea");
    scene.SwitchLevel("sea");
    scene.LookAt(Vec3(1234, 300, -777), Vec3(1234, 0, 0), 0);
    scene.GetLevelWater()->SetRenderable(true);
    std::printf("the simulation step (update, surface, vertices) against the raw transforms it needs:\n");
    for (int log2Size : {5, 6, 7, 8}) simulationStep(scene, log2Size);
  }

  if (only != "step") {
    WriteModel("models/figure.pm", Figure());
    WriteModel("models/board.pm", BoardModel());
    std::printf("\n%d figures on a board at %d x %d, medians of %d frame pairs taken in turn:\n", kFigures, kWidth,
                kHeight, kFrames);
    boardFrames();
  }
  return 0;
}
