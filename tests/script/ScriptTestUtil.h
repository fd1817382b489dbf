#pragma once
// A scene in a fresh working directory, with helpers to run Lua and read the console's log.
#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../core/ConsoleTestUtil.h"
#include "../core/BackBufferPixels.h"
#include "../core/TempDirectory.h"
#include "core/ObjectHandle.h"
#include "script/CScriptSystem.h"
#include "script/EngineFunctions.h"
#include "core/StreamFile.h"

class ScriptTest : public InTempDirectory {
 protected:
  void SetUp() override {
    InTempDirectory::SetUp();
    FileArchivesReset();
    scene = std::make_unique<RecordingScene>();
    console = scene->GetConsole();
    host = scene->GetScriptSystem();
    seen = logLines(*console).size();
  }
  void TearDown() override {
    scene.reset();
    FileArchivesReset();
    InTempDirectory::TearDown();
  }

  // A typed console line: not echoed, so the log shows only what receivers wrote.
  void Typed(const std::string& line) { console->Execute(line.c_str(), false, scene.get()); }
  // Unnamed, as console lines run: nothing is logged.
  int32_t Lua(const std::string& text) { return host->RunBuffer(scene.get(), text.data(), text.size(), nullptr); }
  float Global(const char* name) { return host->GetGlobalNumber(name); }
  // A global as Lua's tostring shows it.
  std::string GlobalText(const char* name) {
    lua_State* state = host->GetState();
    lua_getglobal(state, "tostring");
    lua_getglobal(state, name);
    lua_call(state, 1, 1);
    std::string text = lua_tostring(state, -1);
    lua_pop(state, 1);
    return text;
  }
  // The log lines added since the last call.
  std::vector<std::string> NewLog() {
    std::vector<std::string> lines = logLines(*console);
    std::vector<std::string> added(lines.begin() + static_cast<long>(seen), lines.end());
    seen = lines.size();
    return added;
  }

  std::unique_ptr<RecordingScene> scene;
  CConsole* console = nullptr;
  CScriptSystem* host = nullptr;
  size_t seen = 0;
};

// The table entry behind a global engine function; null for anything else.
inline const EngineFunction* EngineEntry(lua_State* state, const char* name) {
  lua_getglobal(state, name);
  const EngineFunction* entry = nullptr;
  if (lua_iscfunction(state, -1) && lua_getupvalue(state, -1, 1)) {
    if (lua_islightuserdata(state, -1)) entry = static_cast<const EngineFunction*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
  }
  lua_pop(state, 1);
  return entry;
}

// The Lua text compiled into a binary chunk of this Lua.
inline std::string CompileChunk(const std::string& source) {
  lua_State* state = luaL_newstate();
  std::string chunk;
  if (luaL_loadstring(state, source.c_str()) == 0) {
    lua_dump(
        state,
        [](lua_State*, const void* bytes, size_t size, void* out) {
          static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
          return 0;
        },
        &chunk);
  }
  lua_close(state);
  return chunk;
}

// A file of tests/fixtures/script; empty when missing.
inline std::string FixtureText(const char* name) {
  std::ifstream in(std::filesystem::path(QOR_FIXTURES_DIR) / "script" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The object a Lua global's handle names.
inline CSceneObject* GlobalObject(CScriptSystem* host, const char* name) {
  lua_State* state = host->GetState();
  lua_getglobal(state, name);
  CSceneObject* object = HandleToObject(lua_tonumber(state, -1));
  lua_pop(state, 1);
  return object;
}

// A scene with a 640 x 480 device and a current level "arena".
class ScriptArenaTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    ASSERT_TRUE(CreateOffscreenDevice(*scene, 640, 480));
    ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
    ASSERT_TRUE(scene->SwitchLevel("arena"));
    ASSERT_TRUE(scene->CreateDeviceObjectsAll());
    NewLog();
  }

  // Runs the fixture files in order (a tour starts with "expect.lua") and expects no failure.
  void Tour(std::initializer_list<const char*> files) {
    for (const char* file : files) {
      std::string text = FixtureText(file);
      ASSERT_FALSE(text.empty()) << file;
      ASSERT_EQ(host->RunBuffer(scene.get(), text.data(), text.size(), file), kScriptOk) << file;
    }
    EXPECT_EQ(GlobalText("failures"), "");
  }
};
