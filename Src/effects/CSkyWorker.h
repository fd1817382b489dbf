#pragma once
// The sky dome's colour passes. A pass gives every dome direction its sky colour from the
// daylight model; on the worker thread it is spread over a time budget, so that it never costs
// the game a frame. The worker thread lives from its first pass to Stop and waits between passes,
// so that a pass costs no thread's start. It reads nothing that the main thread may rebuild
// meanwhile (a device reset or a level switch re-creates the dome): at the start of a pass it
// copies the model, the directions, the base time, the budget and the exposure under the lock,
// computes into a buffer of its own, and publishes the colours and the exposure under the lock
// before it signals the pass done.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/Vec3.h"
#include "effects/CSkyModel.h"
#include "platform/win32/Handles.h"

class CSkyWorker {
 public:
  static constexpr int32_t kDefaultBudget = 2500;

  CSkyWorker() = default;
  // Ends a running worker.
  ~CSkyWorker();
  CSkyWorker(const CSkyWorker&) = delete;
  CSkyWorker& operator=(const CSkyWorker&) = delete;

  // --- What the passes read (main thread).
  void SetModel(const CSkyModel& model);
  // The colours become black, one per direction.
  void SetDirections(std::vector<Vec3> directions);
  void SetBaseTime(float hours);
  // Milliseconds one worker pass is spread over.
  void SetBudget(int32_t milliseconds);
  // One unpaced pass on the calling thread, with the model as given; the next pass takes the
  // exposure it found.
  void ComputeColors();

  // --- The worker thread (main thread).
  // One pass at once, on the worker (made when there is none), unless a pass runs or its done
  // signal has not been taken yet.
  void Start();
  bool IsRunning() const { return m_thread != nullptr; }
  // True, taking the signal, once the worker's pass has ended. The frame loop never waits (0);
  // a caller with nothing else to do waits up to `milliseconds` without using the processor.
  bool TakeDone(DWORD milliseconds = 0);
  // The signal back, for a hand-over that failed and is tried again.
  void ReturnDone();
  // Ends the worker, waiting for it, and closes its signals.
  void Stop();
  // How much of the running pass is done, 0 to 1.
  float GetProgress() const { return m_progress.load(std::memory_order_relaxed); }
  void ResetProgress() { m_progress.store(0.0f, std::memory_order_relaxed); }

  // --- What the passes wrote.
  std::vector<uint32_t> GetColors() const;
  // The highest luminance the last pass met.
  float GetExposure() const;
  size_t GetDirectionCount() const;

 private:
  struct PassInput {
    CSkyModel model;
    std::vector<Vec3> directions;
    float baseTime = 0.0f;
    int32_t budget = 0;
    float exposure = 1.0f;
  };

  static DWORD WINAPI SkyWorkerThread(LPVOID worker);
  PassInput Snapshot() const;
  // The colours of every direction; `paced` spreads them over the budget and reports progress.
  void RunPass(PassInput input, bool paced);
  // `owed`: milliseconds of sleep not yet taken.
  void Pace(uint32_t startTime, size_t done, size_t count, int32_t budget, float* owed) const;
  // A dome rebuilt with another vertex count meanwhile keeps its own colours.
  void Publish(std::vector<uint32_t> colours, float exposure);

  mutable std::mutex m_lock;
  CSkyModel m_model;
  std::vector<Vec3> m_directions;
  std::vector<uint32_t> m_colours;
  float m_exposure = 1.0f;
  float m_baseTime = 12.0f;
  int32_t m_budget = kDefaultBudget;
  std::atomic<float> m_progress{0.0f};

  // Made, used and closed by the main thread; the worker only waits on and signals them.
  HANDLE m_thread = nullptr;
  HANDLE m_start = nullptr;
  HANDLE m_done = nullptr;
  // From Start to the taking of the pass's done signal.
  bool m_passOpen = false;
};
