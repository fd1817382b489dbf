// The sky dome's colour work. Prints the processor time of one unpaced worker pass over the
// dome's 2,176 vertices against the same number of plain colour calls of the daylight model
// (goal: at most 1.3 times), the same with a thread started for each pass, the two passes that
// each device creation runs, and the main thread's part per frame: an ordinary sky update, and
// the update that takes a finished pass over (goal: under 0.2 ms).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ProgramStart.h"
#include "ScratchFolder.h"
#include "core/OffscreenDevice.h"
#include "core/qorScene.h"
#include "effects/CSkyModel.h"
#include "effects/CSkyWorker.h"
#include "effects/SkyDomeMesh.h"
#include "effects/tlSkyDome.h"
#include "platform/win32/Threads.h"

namespace {

constexpr int kRuns = 40;
double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double medianOf(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

template <typename Work>
double Median(int runs, Work work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
  }
  return medianOf(times);
}

double threadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return 1000.0 * double(now.tv_sec) + double(now.tv_nsec) / 1e6;
}

std::vector<Vec3> Dome() { return SkyDomeMesh().BuildPositions(); }

// Processor time, which a worker's start and end on a busy machine do not inflate as they do
// the wall clock. The kinds of work take turns run by run, so that a change in the machine's
// load falls on all of them alike; the median of each, in milliseconds.
std::vector<double> medianCpuInTurns(int runs, const std::vector<std::function<void()>>& kinds) {
  std::vector<std::vector<double>> times(kinds.size());
  for (int run = 0; run < runs; ++run)
    for (size_t kind = 0; kind < kinds.size(); ++kind) {
      std::clock_t start = std::clock();
      kinds[kind]();
      times[kind].push_back(1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC);
    }
  std::vector<double> medians;
  for (const std::vector<double>& kind : times) medians.push_back(medianOf(kind));
  return medians;
}

CSkyModel noonModel() {
  CSkyModel model;
  model.SetTurbidity(2.25f);
  model.Set(30, 45, 0, 175, 12);
  return model;
}

// The kernels are functions of their own, so that an instruction count (callgrind's inclusive
// figures, or --toggle-collect) can tell them apart.
__attribute__((noinline)) uint32_t RawCalls(const CSkyModel& model, const std::vector<Vec3>& dome, int repeats) {
  uint32_t sum = 0;
  for (int repeat = 0; repeat < repeats; ++repeat) {
    float highest = 1.0f;
    for (const Vec3& direction : dome) sum += model.GetColor(direction, 1.2f, &highest);
  }
  return sum;
}

// The game looks once a frame; the bench waits for the signal, asleep, so that the waiting
// adds no polling of its own to the pass. The processor time this thread's wait still takes (the
// system's putting it to sleep and waking it), which a frame loop that only looks never pays,
// is added to `waited`.
void awaitPass(CSkyWorker& worker, double* waited) {
  double start = threadCpuMilliseconds();
  bool ended = worker.TakeDone(5000);
  *waited += threadCpuMilliseconds() - start;
  if (ended) return;
  std::printf("the worker's pass did not end\n");
  std::exit(1);
}

// The worker waits between passes, as the sky's does. Returns the processor time of the waits.
__attribute__((noinline)) double LivingWorkerPasses(CSkyWorker& worker, int repeats) {
  double waited = 0.0;
  for (int repeat = 0; repeat < repeats; ++repeat) {
    worker.Start();
    awaitPass(worker, &waited);
  }
  return waited;
}

// A thread started and ended for every pass.
__attribute__((noinline)) void ThreadPerPass(CSkyWorker& worker, int repeats) {
  double waited = 0.0;
  for (int repeat = 0; repeat < repeats; ++repeat) {
    worker.Start();
    awaitPass(worker, &waited);
    worker.Stop();
  }
}

// A thread that does nothing: what a thread's start and end cost alone.
__attribute__((noinline)) void IdleThreads(int repeats) {
  for (int repeat = 0; repeat < repeats; ++repeat) {
    HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, CREATE_SUSPENDED, nullptr);
    ResumeThread(thread);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
}

void measurePasses(int runs) {
  const CSkyModel model = noonModel();
  const std::vector<Vec3> dome = Dome();
  volatile uint32_t sink = 0;
  CSkyWorker worker;
  worker.SetModel(model);
  worker.SetDirections(dome);
  worker.SetBudget(0);
  std::vector<double> waits;
  // Ten of each at a time; the colour work last goes through the pass's copy in and hand-over
  // out, on this thread.
  std::vector<double> medians = medianCpuInTurns(
      runs, {[&] { sink = sink + RawCalls(model, dome, 10); }, [&] { waits.push_back(LivingWorkerPasses(worker, 10)); },
             [&] { ThreadPerPass(worker, 10); },
             [&] {
               for (int repeat = 0; repeat < 10; ++repeat) worker.ComputeColors();
             },
             [] { IdleThreads(10); }});
  for (double& median : medians) median /= 10;
  const double raw = medians[0], living = medians[1], perPass = medians[2], copied = medians[3], thread = medians[4];
  const double waiting = medianOf(waits) / 10;
  double wall = Median(runs, [&] { LivingWorkerPasses(worker, 10); }) / 10;
  double creation = Median(runs, [&] {
    worker.ComputeColors();
    worker.ComputeColors();
  });
  worker.Stop();
  std::printf("colour calls for %zu vertices  %8.3f ms processor time\n", dome.size(), raw);
  std::printf("worker pass, unpaced          %8.3f ms processor time (%.2f x the calls), %.3f ms on the clock\n",
              living, living / raw, wall);
  std::printf("  of which this thread's wait   %8.3f ms processor time; the pass without it %.3f ms (%.2f x the calls)\n",
              waiting, living - waiting, (living - waiting) / raw);
  std::printf("  with a thread for each pass  %8.3f ms processor time (%.2f x the calls)\n", perPass, perPass / raw);
  std::printf("  of which the colour work     %8.3f ms processor time (%.2f x the calls)\n", copied, copied / raw);
  std::printf("  and a thread's start and end %8.3f ms processor time\n", thread);
  std::printf("two passes at device creation %8.3f ms\n", creation);
}

void measureHandOver() {
  ScratchFolder work("qor_bench_sky_");
  work.Enter();
  qorScene scene;
  scene.SetSetting("TimeSpeed", "0.1");
  scene.EnableSkyDome(true);
  if (!scene.LoadEmptyLevel("arena") || !scene.SwitchLevel("arena") || !CreateOffscreenDevice(scene, 640, 480) ||
      !scene.CreateDeviceObjectsAll()) {
    std::printf("no device\n");
    return;
  }
  tlSkyDome* sky = scene.GetSkyDome();
  sky->SetPassBudget(0);
  std::vector<double> ordinary, handOver;
  for (int run = 0; run < kRuns; ++run) {
    sky->SetTime(float(run % 24));
    uint32_t passes = sky->GetPassCount();
    while (sky->GetPassCount() == passes) {
      auto start = std::chrono::steady_clock::now();
      sky->Update(&scene);
      double took = Milliseconds(std::chrono::steady_clock::now() - start);
      (sky->GetPassCount() == passes ? ordinary : handOver).push_back(took);
    }
  }
  std::vector<double> idle;
  for (int frame = 0; frame < 500; ++frame) {
    auto start = std::chrono::steady_clock::now();
    sky->Update(&scene);
    idle.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
  }
  std::printf("sky update, no pass           %8.4f ms\n", medianOf(idle));
  std::printf("sky update, pass running      %8.4f ms (median of %zu)\n", medianOf(ordinary), ordinary.size());
  std::printf("sky update with the hand-over %8.4f ms (median of %zu)\n", medianOf(handOver), handOver.size());
}

}  // namespace

constexpr char kUsage[] =
    "usage: sky [passes [RUNS]]\n"
    "The sky dome's colour passes and its per-frame update; \"passes\" measures RUNS passes alone, few enough\n"
    "for an instruction counter.\n";

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 0, 2})) return *end;
  if (argc > 1 && std::string(argv[1]) == "passes") {
    measurePasses(argc > 2 ? std::max(1, std::atoi(argv[2])) : kRuns);
    return 0;
  }
  measurePasses(kRuns);
  measureHandOver();
  return 0;
}
