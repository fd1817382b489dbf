#include "script/CScriptSystem.h"

#include <lua.hpp>

#include <vector>

#include "core/CConsole.h"
#include "core/ConsoleCommand.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/ScriptBoundedLibrary.h"
#include "script/ScriptIoLibrary.h"
#include "core/StreamFile.h"
#include "core/qorScene.h"

// Handles are Lua numbers and must carry a 64-bit address exactly.
static_assert(sizeof(lua_Number) == sizeof(double) && static_cast<lua_Number>(0.5) == 0.5);

namespace {

// Lua's error alert: script errors are never shown.
int SilentAlert(lua_State*) { return 0; }

// math.test (a, b): the bitwise AND of two numbers taken as 32-bit integers.
int MathTest(lua_State* state) {
  int32_t a = TruncateToInt32(luaL_checknumber(state, 1));
  int32_t b = TruncateToInt32(luaL_checknumber(state, 2));
  lua_pushnumber(state, a & b);
  return 1;
}

void openLibrary(lua_State* state, lua_CFunction open, const char* name) {
  lua_pushcfunction(state, open);
  lua_pushstring(state, name);
  lua_call(state, 1, 0);
}

// What the scripts are given of the base library. Not newproxy, whose userdata takes a __gc
// that the collector runs with the time budget's hook switched off. getfenv and setfenv are the
// library's own: they show a C function the scripts' globals, never its own environment (the
// io library's holds the function that closes its files), and change no C function's. print
// is the engine's.
constexpr const char* kGivenBase[] = {
    "assert",   "collectgarbage", "dofile",   "error",    "gcinfo", "getfenv",  "getmetatable", "ipairs",   "load",
    "loadfile", "loadstring",     "next",     "pairs",    "pcall",  "rawequal", "rawget",       "rawset",   "select",
    "setfenv",  "setmetatable",   "tonumber", "tostring", "type",   "unpack",   "xpcall",       "_VERSION",
};
// Whole libraries, as the library made them: the string library's table is also the __index
// of every string.
constexpr const char* kGivenLibraries[] = {LUA_TABLIBNAME, LUA_STRLIBNAME, LUA_MATHLIBNAME, LUA_COLIBNAME,
                                           LUA_IOLIBNAME};
// Of the debug library, which reaches any value's metatable, environment, upvalues and locals.
constexpr const char* kGivenDebug[] = {"traceback"};

// The field `name` of the table at `from` into the table on top of the stack.
void give(lua_State* state, int from, const char* name) {
  lua_getfield(state, from, name);
  lua_setfield(state, -2, name);
}

// The scripts' globals hold what they are given and nothing else: the libraries open into a
// table of their own, which no script ever sees.
void giveLibraries(lua_State* state, int opened) {
  lua_newtable(state);
  for (const char* name : kGivenBase) give(state, opened, name);
  for (const char* name : kGivenLibraries) give(state, opened, name);
  lua_getfield(state, opened, LUA_DBLIBNAME);
  lua_newtable(state);
  for (const char* name : kGivenDebug) give(state, -2, name);
  lua_setfield(state, -3, LUA_DBLIBNAME);
  lua_pop(state, 1);
  lua_pushvalue(state, -1);
  lua_setfield(state, -2, "_G");
  lua_replace(state, LUA_GLOBALSINDEX);
}

void openLibraries(lua_State* state) {
  // The base library brings the coroutines with it.
  openLibrary(state, luaopen_base, "");
  // What the older base library held itself (insert, remove, sort, sizes) lives here now.
  openLibrary(state, luaopen_table, LUA_TABLIBNAME);
  openLibrary(state, luaopen_string, LUA_STRLIBNAME);
  openLibrary(state, luaopen_math, LUA_MATHLIBNAME);
  OpenScriptIoLibrary(state);
  openLibrary(state, luaopen_debug, LUA_DBLIBNAME);
  lua_pushvalue(state, LUA_GLOBALSINDEX);
  giveLibraries(state, lua_gettop(state));
  lua_pop(state, 1);
  lua_register(state, "_ALERT", SilentAlert);
  lua_getglobal(state, LUA_MATHLIBNAME);
  lua_pushcfunction(state, MathTest);
  lua_setfield(state, -2, "test");
  lua_pop(state, 1);
}

int32_t hostStatus(int luaStatus) {
  switch (luaStatus) {
    case 0:
      return kScriptOk;
    case LUA_ERRSYNTAX:
      return kScriptSyntaxError;
    case LUA_ERRMEM:
      return kScriptMemoryError;
    case LUA_ERRERR:
      return kScriptHandlerError;
    default:
      return kScriptRunError;
  }
}

const char* outcomeFormat(int32_t status) {
  switch (status) {
    case kScriptOk:
      return "%s: executed ok";
    case kScriptRunError:
      return "%s: unable to run";
    case kScriptSyntaxError:
      return "%s: syntax error";
    default:
      return nullptr;
  }
}

CConsole* consoleOf(qorScene* scene) { return scene ? scene->GetConsole() : nullptr; }

// "a.lua" -> "a.luab"; "a.b.c" -> "a.b.luab"; "a" -> "a.luab".
std::string compiledName(const std::string& fileName) {
  size_t dot = fileName.rfind('.');
  return fileName.substr(0, dot) + ".luab";
}

std::string joinTokens(const std::vector<std::string>& tokens) {
  std::string line;
  for (const std::string& token : tokens) line += token + ' ';
  line.pop_back();
  return line;
}

// Globals are read and written raw: no script code runs outside a protected call.
void pushGlobal(lua_State* state, const char* name) {
  lua_pushstring(state, name);
  lua_rawget(state, LUA_GLOBALSINDEX);
}

void pushArg(lua_State* state, const ScriptArg& arg) {
  if (arg.GetText()) {
    lua_pushstring(state, arg.GetText());
  } else {
    lua_pushnumber(state, arg.GetNumber());
  }
}

}  // namespace

CScriptSystem::CScriptSystem() {
  m_state = m_budget.NewState();
  if (!m_state) return;
  openLibraries(m_state);
  OpenBoundedLibrary(m_state);
  RegisterEngineFunctions(m_state);
  for (int* table : {&m_stoppedFunctions, &m_frameEvents, &m_eventsOfFramesOver}) {
    lua_newtable(m_state);
    *table = luaL_ref(m_state, LUA_REGISTRYINDEX);
  }
}

CScriptSystem::~CScriptSystem() {
  if (m_state) lua_close(m_state);
}

int32_t CScriptSystem::RunBuffer(qorScene* scene, const char* text, size_t size, const char* name) {
  if (!m_state) return kScriptMemoryError;
  int top = lua_gettop(m_state);
  // Unnamed chunks are named by their text, as error positions quote it.
  std::string chunkName = name ? name : std::string(text, size);
  int status = 0;
  ScriptBudget::Stop stop = ScriptBudget::Stop::kNone;
  {
    ScriptBudget::Run run(m_budget, m_state);
    status = luaL_loadbuffer(m_state, text, size, chunkName.c_str());
    if (status == 0) status = lua_pcall(m_state, 0, 0, 0);
    stop = run.GetStop();
  }
  ScriptBudget::HostValues host(m_budget);
  CountError(status);
  lua_settop(m_state, top);
  LogLimit(scene, chunkName.c_str(), status, stop);
  int32_t result = hostStatus(status);
  const char* format = outcomeFormat(result);
  if (name && format) LogMessage(consoleOf(scene), format, name);
  return result;
}

void CScriptSystem::RunFile(qorScene* scene, const std::string& fileName) {
  StreamFile* file = FileOpen(fileName.c_str(), "rb");
  if (!file) file = FileOpen(compiledName(fileName).c_str(), "rb");
  if (!file) {
    LogMessage(consoleOf(scene), "%s: failed to open", fileName.c_str());
    return;
  }
  FileSeek(file, 0, 2);
  long size = FileTell(file);
  if (size <= 0) {
    FileClose(file);
    return;
  }
  std::vector<char> text(static_cast<size_t>(size) + 1, '\0');
  FileSeek(file, 0, 0);
  size_t read = FileRead(text.data(), 1, static_cast<size_t>(size), file);
  FileClose(file);
  RunBuffer(scene, text.data(), read, fileName.c_str());
}

bool CScriptSystem::OnCommand(qorScene* scene, int32_t id, void* data) {
  if (id != kCommandConsole || !data) return false;
  const std::vector<std::string>& tokens = static_cast<ConsoleCommand*>(data)->tokens;
  if (tokens.empty()) return false;
  if (tokens.size() >= 2 && tokens[0] == "run") {
    RunFile(scene, tokens[1]);
  } else {
    RunLine(scene, joinTokens(tokens));
  }
  return true;
}

void CScriptSystem::RunLine(qorScene* scene, const std::string& line) {
  // Most console lines are not Lua; their syntax errors pass unnoticed.
  RunBuffer(scene, line.data(), line.size(), nullptr);
  CallEvent("OnConsoleCmd", {line});
}

bool CScriptSystem::CallEvent(const char* name, std::initializer_list<ScriptArg> args, std::span<float> results) {
  return Call(name, args, results);
}

bool CScriptSystem::CallEvent(const char* name, std::initializer_list<ScriptArg> args, std::span<double> results) {
  return Call(name, args, results);
}

bool CScriptSystem::Invoke(const char* name, std::initializer_list<ScriptArg> args, int resultCount, int& top) {
  if (!m_state) return false;
  top = lua_gettop(m_state);
  int argCount = static_cast<int>(args.size());
  if (!lua_checkstack(m_state, 2 + argCount + resultCount)) return false;
  pushGlobal(m_state, name);
  if (lua_isnil(m_state, -1) || WasStopped(-1)) {
    lua_settop(m_state, top);
    return false;
  }
  NoteFrameEvent(-1, name);
  // A copy of the function stays below the call, to be remembered when it is stopped.
  lua_pushvalue(m_state, -1);
  for (const ScriptArg& arg : args) pushArg(m_state, arg);
  int status = 0;
  ScriptBudget::Stop stop = ScriptBudget::Stop::kNone;
  bool ranOutOfItsOwnTime = false;
  {
    ScriptBudget::Run run(m_budget, m_state, true);
    status = lua_pcall(m_state, argCount, resultCount, 0);
    stop = run.GetStop();
    ranOutOfItsOwnTime = run.WasStopped() && run.IsOutermost();
  }
  CountError(status);
  LogLimit(qorScene::GetInstance(), name, status, stop);
  if (ranOutOfItsOwnTime) RememberStopped(top + 1);
  lua_remove(m_state, top + 1);
  if (status == 0) return true;
  lua_settop(m_state, top);
  return false;
}

template <typename Number>
bool CScriptSystem::Call(const char* name, std::initializer_list<ScriptArg> args, std::span<Number> results) {
  ScriptBudget::HostValues host(m_budget);
  int top = 0;
  if (!Invoke(name, args, static_cast<int>(results.size()), top)) return false;
  for (size_t i = 0; i < results.size(); ++i)
    results[i] = static_cast<Number>(lua_tonumber(m_state, top + 1 + static_cast<int>(i)));
  lua_settop(m_state, top);
  return true;
}

bool CScriptSystem::CallEventKeeping(const char* name, std::initializer_list<ScriptArg> args,
                                     std::span<float> numbers, std::string& text) {
  ScriptBudget::HostValues host(m_budget);
  int top = 0;
  int resultCount = static_cast<int>(numbers.size()) + 1;
  if (!Invoke(name, args, resultCount, top)) return false;
  for (size_t i = 0; i < numbers.size(); ++i) {
    int index = top + 1 + static_cast<int>(i);
    if (!lua_isnil(m_state, index)) numbers[i] = static_cast<float>(lua_tonumber(m_state, index));
  }
  if (lua_isstring(m_state, top + resultCount)) text = lua_tostring(m_state, top + resultCount);
  lua_settop(m_state, top);
  return true;
}

void CScriptSystem::CountError(int luaStatus) {
  if (luaStatus == 0) return;
  ++m_errorCount;
  const char* message = lua_tostring(m_state, -1);
  m_lastError = message ? message : "(no message)";
}

void CScriptSystem::LogLimit(qorScene* scene, const char* name, int luaStatus, ScriptBudget::Stop stop) {
  if (stop == ScriptBudget::Stop::kRunTime) {
    LogMessage(consoleOf(scene), "%s: stopped, still running after %d seconds", name,
               static_cast<int>(kSecondsPerRun));
  } else if (stop == ScriptBudget::Stop::kFrameTime) {
    LogMessage(consoleOf(scene), "%s: stopped, the frame's scripts still running after %d ms", name,
               static_cast<int>(kSecondsPerFrame * 1000));
  } else if (luaStatus == LUA_ERRMEM) {
    LogMessage(consoleOf(scene), "%s: out of memory, scripts may hold %d MB", name,
               static_cast<int>(kMemoryCap >> 20));
  }
}

bool CScriptSystem::WasStopped(int index) {
  index = index < 0 ? lua_gettop(m_state) + 1 + index : index;
  lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_stoppedFunctions);
  lua_pushvalue(m_state, index);
  lua_rawget(m_state, -2);
  bool stopped = !lua_isnil(m_state, -1);
  lua_pop(m_state, 2);
  return stopped;
}

void CScriptSystem::RememberStopped(int index) {
  index = index < 0 ? lua_gettop(m_state) + 1 + index : index;
  lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_stoppedFunctions);
  lua_pushvalue(m_state, index);
  lua_pushboolean(m_state, 1);
  lua_rawset(m_state, -3);
  lua_pop(m_state, 1);
}

void CScriptSystem::NoteFrameEvent(int index, const char* name) {
  index = index < 0 ? lua_gettop(m_state) + 1 + index : index;
  lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_frameEvents);
  lua_pushvalue(m_state, index);
  lua_pushstring(m_state, name);
  lua_rawset(m_state, -3);
  lua_pop(m_state, 1);
}

bool CScriptSystem::Update(qorScene* scene) {
  if (!m_state) return true;
  ScriptBudget::HostValues host(m_budget);
  StopWhatKeepsFramesOver(scene, m_budget.BeginFrame());
  lua_newtable(m_state);
  lua_rawseti(m_state, LUA_REGISTRYINDEX, m_frameEvents);
  return true;
}

void CScriptSystem::StopWhatKeepsFramesOver(qorScene* scene, bool frameWasOver) {
  if (!frameWasOver) {
    m_framesOver = 0;
    return;
  }
  int top = lua_gettop(m_state);
  // The events raised in every frame of this run of frames, this one included.
  lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_frameEvents);
  const int frame = lua_gettop(m_state);
  // The first frame over keeps all it raised; a later one what the frames before it raised too.
  int kept = frame;
  if (m_framesOver > 0) {
    lua_newtable(m_state);
    kept = lua_gettop(m_state);
    lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_eventsOfFramesOver);
    const int before = lua_gettop(m_state);
    lua_pushnil(m_state);
    while (lua_next(m_state, before)) {
      lua_pushvalue(m_state, -2);
      lua_rawget(m_state, frame);
      const bool inThisFrame = !lua_isnil(m_state, -1);
      lua_pop(m_state, 1);
      if (inThisFrame) {
        lua_pushvalue(m_state, -2);
        lua_insert(m_state, -2);
        lua_rawset(m_state, kept);
      } else {
        lua_pop(m_state, 1);
      }
    }
  }
  if (++m_framesOver >= kFramesOverBound) {
    m_framesOver = 0;
    lua_pushnil(m_state);
    while (lua_next(m_state, kept)) {
      if (!WasStopped(-2)) {
        RememberStopped(-2);
        LogMessage(consoleOf(scene),
                   "%s: stopped, raised in %d frames in a row whose scripts ran past %d ms", lua_tostring(m_state, -1),
                   kFramesOverBound, static_cast<int>(kSecondsPerFrame * 1000));
      }
      lua_pop(m_state, 1);
    }
    lua_newtable(m_state);
  } else {
    lua_pushvalue(m_state, kept);
  }
  lua_rawseti(m_state, LUA_REGISTRYINDEX, m_eventsOfFramesOver);
  lua_settop(m_state, top);
}

void CScriptSystem::SetGlobalNumber(const char* name, float value) {
  if (!m_state) return;
  ScriptBudget::HostValues host(m_budget);
  lua_pushstring(m_state, name);
  lua_pushnumber(m_state, value);
  lua_rawset(m_state, LUA_GLOBALSINDEX);
}

float CScriptSystem::GetGlobalNumber(const char* name) {
  if (!m_state) return 0.0f;
  ScriptBudget::HostValues host(m_budget);
  pushGlobal(m_state, name);
  auto value = static_cast<float>(lua_tonumber(m_state, -1));
  lua_pop(m_state, 1);
  return value;
}
