// The sky dome's colour work. Prints the processor time of one unpaced worker pass over the
// dome's 2,176 vertices (thread start and end included) against the same number of plain colour
// calls of the daylight model (goal: at most 1.3 times), the two passes that each device
// creation runs, and the main thread's part per frame: an ordinary sky update, and the update
// that takes a finished pass over (goal: under 0.2 ms).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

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

template <typename Work>
double Median(int runs, Work work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::vector<Vec3> Dome() { return SkyDomeMesh().BuildPositions(); }

// Processor time, which a worker's start and end on a busy machine do not inflate as they do
// the wall clock.
template <typename Work>
double MedianCpu(int runs, Work work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    std::clock_t start = std::clock();
    work();
    times.push_back(1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void MeasurePasses() {
  CSkyModel model;
  model.SetTurbidity(2.25f);
  model.Set(30, 45, 0, 175, 12);
  const std::vector<Vec3> dome = Dome();
  volatile uint32_t sink = 0;
  auto calls = [&] {
    for (int repeat = 0; repeat < 10; ++repeat) {
      float highest = 1.0f;
      for (const Vec3& direction : dome) sink = sink + model.GetColor(direction, 1.2f, &highest);
    }
  };
  CSkyWorker worker;
  worker.SetModel(model);
  worker.SetDirections(dome);
  worker.SetBudget(0);
  auto passes = [&] {
    for (int repeat = 0; repeat < 10; ++repeat) {
      worker.Start();
      while (!worker.TakeDone()) std::this_thread::sleep_for(std::chrono::microseconds(50));
      worker.Stop();
    }
  };
  // The same colour work through the pass's copy in and hand-over out, on this thread.
  auto unthreaded = [&] {
    for (int repeat = 0; repeat < 10; ++repeat) worker.ComputeColors();
  };
  // A worker that does nothing: what the thread's start and end cost alone.
  auto idle = [&] {
    for (int repeat = 0; repeat < 10; ++repeat) {
      HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, CREATE_SUSPENDED, nullptr);
      ResumeThread(thread);
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
  };
  double raw = MedianCpu(kRuns, calls) / 10, pass = MedianCpu(kRuns, passes) / 10;
  double copied = MedianCpu(kRuns, unthreaded) / 10, thread = MedianCpu(kRuns, idle) / 10;
  double wall = Median(kRuns, passes) / 10;
  double creation = Median(kRuns, [&] {
    worker.ComputeColors();
    worker.ComputeColors();
  });
  std::printf("colour calls for %zu vertices  %8.3f ms processor time\n", dome.size(), raw);
  std::printf("worker pass, unpaced          %8.3f ms processor time (%.2f x the calls), %.3f ms on the clock\n",
              pass, pass / raw, wall);
  std::printf("  of which the colour work      %8.3f ms processor time (%.2f x the calls)\n", copied, copied / raw);
  std::printf("  and a thread's start and end %8.3f ms processor time\n", thread);
  std::printf("two passes at device creation %8.3f ms\n", creation);
}

void MeasureHandOver() {
  std::filesystem::path work = std::filesystem::temp_directory_path() / "qor_bench_sky";
  std::filesystem::create_directories(work);
  std::filesystem::current_path(work);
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
  std::sort(idle.begin(), idle.end());
  std::printf("sky update, no pass           %8.4f ms\n", idle[idle.size() / 2]);
  std::sort(ordinary.begin(), ordinary.end());
  std::sort(handOver.begin(), handOver.end());
  std::printf("sky update, pass running      %8.4f ms (median of %zu)\n", ordinary[ordinary.size() / 2],
              ordinary.size());
  std::printf("sky update with the hand-over %8.4f ms (median of %zu)\n", handOver[handOver.size() / 2],
              handOver.size());
  std::filesystem::current_path(work.parent_path());
}

}  // namespace

int main() {
  MeasurePasses();
  MeasureHandOver();
  return 0;
}
