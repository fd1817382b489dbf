#pragma once
// The Lua host: the one Lua state of the process, with the standard libraries scripts use and
// the engine functions. It runs script files and console lines that reach it through the
// console's broadcast, raises script events by name, and reads and writes the global numbers
// that the engine and the scripts share.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "core/CScriptHost.h"
#include "script/ScriptBudget.h"

struct lua_State;

// Outcomes of running a chunk.
enum ScriptStatus : int32_t {
  kScriptOk = 0,
  kScriptRunError = 1,
  kScriptFileError = 2,
  kScriptSyntaxError = 3,
  kScriptMemoryError = 4,
  kScriptHandlerError = 5,
};

class CScriptSystem : public CScriptHost {
 public:
  // What the scripts may take: memory for the whole state, and time for each run of a chunk or
  // call of an event, the engine functions it calls included. The shipped levels and the game's
  // own scripts hold under 1 MB, and the longest run, an arena's start, takes under a tenth of a
  // second.
  static constexpr size_t kMemoryCap = size_t{256} << 20;
  static constexpr double kSecondsPerRun = 5;
  // All the events of one frame together. The game's own take well under a millisecond a frame;
  // a level whose events reach this still gets a frame each second while what it runs is stopped.
  static constexpr double kSecondsPerFrame = 1;
  // Frames in a row that ran past their share before the events raised in each of them are
  // stopped too: an event that keeps making new work for others is among them.
  static constexpr int kFramesOverBound = 3;

  CScriptSystem();
  ~CScriptSystem() override;
  CScriptSystem(const CScriptSystem&) = delete;
  CScriptSystem& operator=(const CScriptSystem&) = delete;

  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  // A frame's start: its events get their share of time afresh.
  bool Update(qorScene*) override;
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }
  // Console lines (id 0): "run <file>" runs a script file; any other line runs as Lua and is
  // then passed to the event OnConsoleCmd. Everything else is ignored.
  bool OnCommand(qorScene* scene, int32_t id, void* data) override;

  // Null when no state is open; raisers of events raise nothing then.
  lua_State* GetState() const { return m_state; }
  bool HasState() const override { return m_state != nullptr; }

  // Runs Lua source or a precompiled chunk, told apart by the first byte. With a name, the
  // outcome is logged under that name.
  int32_t RunBuffer(qorScene* scene, const char* text, size_t size, const char* name);
  // "run <file>": the file, else its ".luab" form.
  void RunFile(qorScene* scene, const std::string& fileName);

  bool CallEvent(const char* name, std::initializer_list<ScriptArg> args = {},
                 std::span<float> results = {}) override;
  bool CallEvent(const char* name, std::initializer_list<ScriptArg> args, std::span<double> results) override;
  // Numbers, then one text; a result the function does not give (nil) keeps its value.
  bool CallEventKeeping(const char* name, std::initializer_list<ScriptArg> args, std::span<float> numbers,
                        std::string& text);

  // Chunks that failed to run and events whose call raised an error, since the host was made,
  // with the last one's message: how a long run tells that a script broke.
  int GetErrorCount() const { return m_errorCount; }
  const std::string& GetLastError() const { return m_lastError; }

  void SetGlobalNumber(const char* name, float value);
  // A number, or a text that reads as one; anything else, a missing global included, gives 0.
  float GetGlobalNumber(const char* name);

 private:
  void RunLine(qorScene* scene, const std::string& line);
  // Calls the global function; on success its results are on the stack above `top`.
  bool Invoke(const char* name, std::initializer_list<ScriptArg> args, int resultCount, int& top);
  template <typename Number>
  bool Call(const char* name, std::initializer_list<ScriptArg> args, std::span<Number> results);

  void CountError(int luaStatus);
  // The line that says a run or an event was stopped at a limit: its time or the memory cap.
  void LogLimit(qorScene* scene, const char* name, int luaStatus, ScriptBudget::Stop stop);
  // An event function that was stopped for its time is called no more: it would stop every frame.
  bool WasStopped(int index);
  void RememberStopped(int index);
  // The events of the frames that keep running past their share.
  void NoteFrameEvent(int index, const char* name);
  void StopWhatKeepsFramesOver(qorScene* scene, bool frameWasOver);

  ScriptBudget m_budget{kMemoryCap, kSecondsPerRun, kSecondsPerFrame};
  lua_State* m_state = nullptr;
  // Tables in the registry: stopped functions; the functions raised this frame, and those raised
  // in every frame of the current run of frames past their share, each with its event's name.
  int m_stoppedFunctions = 0;
  int m_frameEvents = 0;
  int m_eventsOfFramesOver = 0;
  int m_framesOver = 0;
  int m_errorCount = 0;
  std::string m_lastError;
};

// An event that is raised until its first failed call (a missing function included) and never
// after it.
class ScriptEventLatch {
 public:
  // True when the event was raised and succeeded.
  bool Raise(CScriptSystem* host, const char* name, std::initializer_list<ScriptArg> args) {
    if (m_enabled) m_enabled = host && host->CallEvent(name, args);
    return m_enabled;
  }
  bool IsEnabled() const { return m_enabled; }

 private:
  bool m_enabled = true;
};
