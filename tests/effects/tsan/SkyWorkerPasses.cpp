// Built with ThreadSanitizer: the sky's worker runs its passes while the main thread does to the
// dome what a device reset and a level switch do in the middle of a pass (the directions built
// again, the model set again, the two passes of device creation, a new base time), polls the
// progress, takes the colours over (looking, or waiting for the signal), runs passes one after
// another on the same worker, and ends a worker in the middle of a pass.
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "effects/CSkyModel.h"
#include "effects/CSkyWorker.h"
#include "effects/SkyDomeMesh.h"

namespace {

bool Check(bool condition, const char* what) {
  if (!condition) std::fprintf(stderr, "FAILED: %s\n", what);
  return condition;
}

std::vector<Vec3> dome() { return SkyDomeMesh().BuildPositions(); }

CSkyModel Model(float hours) {
  CSkyModel model;
  model.SetTurbidity(2.25f);
  model.Set(30, 45, 0, 175, hours);
  return model;
}

// What the dome's device creation does while a pass may run.
void recreate(CSkyWorker& worker, float hours) {
  worker.SetDirections(dome());
  worker.SetModel(Model(hours));
  worker.ComputeColors();
  worker.ComputeColors();
  worker.SetBaseTime(hours);
}

// Polls as the sky's update does; false after five seconds.
bool waitForPass(CSkyWorker& worker) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  float progress = 0.0f;
  while (!worker.TakeDone()) {
    progress = std::max(progress, worker.GetProgress());
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return progress >= 0.0f && progress <= 1.0f;
}

bool allLit(const std::vector<uint32_t>& colours) {
  for (uint32_t colour : colours)
    if ((colour & 0xFFFFFF) == 0) return false;
  return true;
}

}  // namespace

int main() {
  CSkyWorker worker;
  recreate(worker, 12.0f);
  worker.SetBudget(150);
  bool ok = true;
  // A device reset in the middle of each pass.
  for (float hours : {9.0f, 12.0f, 16.0f}) {
    worker.SetBaseTime(hours);
    worker.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    recreate(worker, hours);
    ok = Check(waitForPass(worker), "the pass ends and signals") && ok;
    std::vector<uint32_t> colours = worker.GetColors();
    ok = Check(colours.size() == 2176 && allLit(colours), "a day's colours for every vertex") && ok;
    worker.Stop();
  }
  // One worker for pass after pass: each start while no pass is open runs one more, a start
  // while one is open none.
  worker.SetBudget(0);
  for (float hours : {11.0f, 14.0f}) {
    worker.SetBaseTime(hours);
    worker.Start();
    worker.Start();
    ok = Check(waitForPass(worker), "a pass on the waiting worker ends") && ok;
    ok = Check(allLit(worker.GetColors()), "the waiting worker's pass gives colours") && ok;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ok = Check(!worker.TakeDone(), "no pass for a start while one was open") && ok;
  worker.SetBudget(150);
  // A caller with nothing else to do sleeps until the pass ends; with no pass open it waits
  // out its time and takes nothing.
  auto started = std::chrono::steady_clock::now();
  worker.Start();
  ok = Check(worker.TakeDone(5000), "a wait for the pass ends with the pass") && ok;
  ok = Check(std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(100),
             "the wait lasts the paced pass") && ok;
  ok = Check(allLit(worker.GetColors()), "the waited-for pass gives colours") && ok;
  ok = Check(!worker.TakeDone(20), "a wait with no pass open times out") && ok;
  // A level switch: the dome released and built again while the pass runs; the colours made at
  // creation stay whatever the pass over the old dome found.
  worker.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  worker.SetDirections({});
  recreate(worker, 15.0f);
  ok = Check(waitForPass(worker), "the pass across the level switch ends") && ok;
  ok = Check(worker.GetColors().size() == 2176, "one colour a vertex") && ok;
  worker.ReturnDone();
  ok = Check(worker.TakeDone(), "a returned signal is taken again") && ok;
  worker.Stop();
  // Ended in the middle of a long pass, the worker goes at once.
  worker.SetBudget(60000);
  worker.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  auto asked = std::chrono::steady_clock::now();
  worker.Stop();
  // Far below the pass's minute, and generous to a loaded machine.
  ok = Check(std::chrono::steady_clock::now() - asked < std::chrono::seconds(10), "the worker ends promptly") && ok;
  ok = Check(!worker.IsRunning() && !worker.TakeDone(), "no worker and no signal after the end") && ok;
  return ok ? 0 : 1;
}
