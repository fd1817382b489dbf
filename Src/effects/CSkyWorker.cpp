#include "effects/CSkyWorker.h"

#include <utility>

#include "core/CTimer.h"
#include "platform/win32/Synchronization.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Timers.h"

namespace {

// The fixed place and date of the sky.
constexpr float kLatitude = 30.0f, kLongitude = 45.0f;
constexpr int kTimeZone = 0, kDay = 175;

void closeHandle(HANDLE& handle) {
  if (handle) CloseHandle(handle);
  handle = nullptr;
}

}  // namespace

CSkyWorker::~CSkyWorker() { Stop(); }

void CSkyWorker::SetModel(const CSkyModel& model) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_model = model;
}

void CSkyWorker::SetDirections(std::vector<Vec3> directions) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_colours.assign(directions.size(), 0u);
  m_directions = std::move(directions);
}

void CSkyWorker::SetBaseTime(float hours) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_baseTime = hours;
}

void CSkyWorker::SetBudget(int32_t milliseconds) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_budget = milliseconds;
}

void CSkyWorker::ComputeColors() { RunPass(Snapshot(), false); }

void CSkyWorker::Start() {
  if (m_thread && m_start && m_done) {
    if (!m_passOpen) m_passOpen = ReleaseSemaphore(m_start, 1, nullptr) != FALSE;
    return;
  }
  Stop();
  m_done = CreateSemaphore(nullptr, 0, 1, nullptr);
  m_start = CreateSemaphore(nullptr, 1, 1, nullptr);
  m_thread = CreateThread(nullptr, 0, SkyWorkerThread, this, CREATE_SUSPENDED, nullptr);
  if (!m_thread) {
    Stop();
    return;
  }
  SetThreadPriority(m_thread, THREAD_PRIORITY_NORMAL);
  ResumeThread(m_thread);
  m_passOpen = true;
}

bool CSkyWorker::TakeDone(DWORD milliseconds) {
  if (!m_done || WaitForSingleObject(m_done, milliseconds) != WAIT_OBJECT_0) return false;
  m_passOpen = false;
  return true;
}

void CSkyWorker::ReturnDone() {
  if (m_done && ReleaseSemaphore(m_done, 1, nullptr)) m_passOpen = true;
}

void CSkyWorker::Stop() {
  if (m_thread) TerminateThread(m_thread, 0);
  closeHandle(m_thread);
  closeHandle(m_start);
  closeHandle(m_done);
  m_passOpen = false;
}

std::vector<uint32_t> CSkyWorker::GetColors() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_colours;
}

float CSkyWorker::GetExposure() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_exposure;
}

size_t CSkyWorker::GetDirectionCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_directions.size();
}

// A pass for each start signal, until Stop ends the thread in its wait.
DWORD WINAPI CSkyWorker::SkyWorkerThread(LPVOID parameter) {
  auto* worker = static_cast<CSkyWorker*>(parameter);
  while (WaitForSingleObject(worker->m_start, INFINITE) == WAIT_OBJECT_0) {
    PassInput input = worker->Snapshot();
    input.model.Set(kLatitude, kLongitude, kTimeZone, kDay, input.baseTime);
    worker->RunPass(std::move(input), true);
    ReleaseSemaphore(worker->m_done, 1, nullptr);
  }
  return 0;
}

CSkyWorker::PassInput CSkyWorker::Snapshot() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return PassInput{m_model, m_directions, m_baseTime, m_budget, m_exposure};
}

void CSkyWorker::RunPass(PassInput input, bool paced) {
  const size_t count = input.directions.size();
  std::vector<uint32_t> colours(count);
  float highest = 1.0f;
  const uint32_t startTime = paced ? GetTimer()->GetTime() : 0;
  float owed = 0.0f;
  for (size_t i = 0; i < count; ++i) {
    if (paced && count > 1) m_progress.store(float(i) / float(count - 1), std::memory_order_relaxed);
    colours[i] = input.model.GetColor(input.directions[i], input.exposure, &highest);
    if (paced) Pace(startTime, i, count, input.budget, &owed);
  }
  Publish(std::move(colours), highest);
}

// Sleeps off what the pass is ahead of its budget, a share for each vertex still to do. Sleeps
// come in whole milliseconds: the fractions are owed to the next vertices, so that a share below
// a millisecond still counts and the pass glides evenly rather than racing to its last vertices.
// Without a budget there is nothing to sleep off, and no need to read the clock.
void CSkyWorker::Pace(uint32_t startTime, size_t done, size_t count, int32_t budget, float* owed) const {
  if (budget <= 0) return;
  float elapsed = float(TimeDiff(startTime, GetTimer()->GetTime()));
  float projected = elapsed * float(count) / float(done + 1);
  if (projected >= float(budget)) return;
  float wait = float(budget) - projected;
  size_t remaining = count - done - 1;
  if (remaining > 0) wait /= float(remaining);
  *owed += wait;
  DWORD whole = DWORD(*owed);
  if (whole == 0) return;
  *owed -= float(whole);
  Sleep(whole);
}

void CSkyWorker::Publish(std::vector<uint32_t> colours, float exposure) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (colours.size() != m_directions.size()) return;
  m_colours = std::move(colours);
  m_exposure = exposure;
}
