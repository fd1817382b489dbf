/*
 * Drives the script host of a scene from both of its sides: console lines and chunks go in, and
 * Lua globals, the console log, the error count and event results are read back. Typed lines pass
 * through the console, either as a "run" of a script file or as Lua of their own, while the helper
 * that runs a chunk directly returns its status. The later cases call script functions from the
 * engine by name and check what comes back when they are absent, broken or short of results.
 * Several also check that the Lua stack is empty afterwards, since a value left behind by each
 * call would pile up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "ScriptTestUtil.h"

namespace {

using ScriptHostTest = ScriptTest;
using Lines = std::vector<std::string>;

TEST_F(ScriptHostTest, RunLogsTheOutcomeOfAFileUnderItsNameAsTyped) {
  struct Case {
    std::string content;
    std::string log;
  };
  const Case cases[] = {
      {"ran = 1", "scripts\\S.lua: executed ok"},
      {CompileChunk("ran = 1"), "scripts\\S.lua: executed ok"},
      {"ran = = 1", "scripts\\S.lua: syntax error"},
      {"ran = 1 error('boom')", "scripts\\S.lua: unable to run"},
      // A binary chunk's first byte, then no valid chunk.
      {"\033Lua garbage", "scripts\\S.lua: syntax error"},
  };
  // The file is written as scripts/s.lua but typed as scripts\S.lua, so the lookup has to accept
  // the other case and separator while the log keeps the typed spelling.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    WriteFile("scripts/s.lua", c.content);
    // Cleared for each case, so that the 1 left by an earlier case cannot pass for this one.
    Lua("ran = 0");
    Typed("run scripts\\S.lua ignored words");
    EXPECT_EQ(NewLog(), Lines{c.log});
    // A file with a syntax error runs nothing at all, whereas the one that raises 'boom' has
    // already set ran by then.
    if (!c.log.ends_with("syntax error")) {
      EXPECT_EQ(Global("ran"), 1.0f);
    }
  }
}

TEST_F(ScriptHostTest, MissingFileFallsBackToItsCompiledForm) {
  WriteFile("a.luab", CompileChunk("ran = 'compiled'"));
  Typed("run a.lua");
  EXPECT_EQ(NewLog(), Lines{"a.lua: executed ok"});
  EXPECT_EQ(GlobalText("ran"), "compiled");

  // Only the last dot is cut; a name without one gets the extension appended.
  WriteFile("a.b.luab", CompileChunk("ran = 'a.b'"));
  WriteFile("plain.luab", CompileChunk("ran = 'plain'"));
  Typed("run a.b.c");
  EXPECT_EQ(GlobalText("ran"), "a.b");
  Typed("run plain");
  EXPECT_EQ(GlobalText("ran"), "plain");
  EXPECT_EQ(NewLog(), (Lines{"a.b.c: executed ok", "plain: executed ok"}));

  // a.luab still stands beside it: the compiled form is taken only when the typed name is not
  // found.
  WriteFile("a.lua", "ran = 'source'");
  Typed("run a.lua");
  EXPECT_EQ(GlobalText("ran"), "source");
}

TEST_F(ScriptHostTest, FileFoundNowhereOrEmpty) {
  Typed("run x");
  EXPECT_EQ(NewLog(), Lines{"x: failed to open"});
  WriteFile("empty.lua", "");
  Typed("run empty.lua");
  // An empty file is neither reported as executed nor as a failure.
  EXPECT_EQ(NewLog(), Lines{});
  // A folder is no script, whatever size its end reports.
  WriteFile("folder/inner.lua", "ran = 1");
  Typed("run folder");
  EXPECT_EQ(NewLog(), Lines{"folder: failed to open"});
}

TEST_F(ScriptHostTest, OtherLinesRunAsLuaThenReachOnConsoleCmd) {
  Lua("function OnConsoleCmd(line) seen = line end");
  Typed("  answer   =  6 * 7 ");
  EXPECT_EQ(Global("answer"), 42.0f);
  // The handler gets the words joined by single spaces, not the line as typed.
  EXPECT_EQ(GlobalText("seen"), "answer = 6 * 7");

  // Not Lua: silent, and still passed on; a lone "run" is no file command.
  for (const char* line : {"hello there world", "run"}) {
    Typed(line);
    EXPECT_EQ(GlobalText("seen"), line);
  }
  EXPECT_EQ(NewLog(), Lines{});
}

TEST_F(ScriptHostTest, OnlyConsoleLinesAreHandled) {
  char text[] = "touched = 1";
  host->OnCommand(scene.get(), kCommandText, text);
  ConsoleCommand command{{"touched", "=", "2"}, true};
  host->OnCommand(scene.get(), kCommandRecord, &command);
  // Neither of the first two kinds ran anything, although the record holds the same words that set
  // the global to 2 once it arrives as a console command.
  EXPECT_EQ(GlobalText("touched"), "nil");
  host->OnCommand(scene.get(), kCommandConsole, &command);
  EXPECT_EQ(Global("touched"), 2.0f);
}

TEST_F(ScriptHostTest, GlobalsPassBothWaysAndAnythingButANumberReadsZero) {
  host->SetGlobalNumber("FROM_C", 0.25f);
  Lua("doubled = FROM_C * 2");
  EXPECT_EQ(Global("doubled"), 0.5f);

  struct Case {
    const char* assignment;
    float value;
  };
  // A text that converts to a number counts as one, so '12' reads 12, while 'abc', a table, a
  // function and nil read 0.
  const Case cases[] = {
      {"G_GRAVITY = -9.81", -9.81f}, {"G_GRAVITY = '12'", 12.0f}, {"G_GRAVITY = nil", 0.0f},
      {"G_GRAVITY = {}", 0.0f},      {"G_GRAVITY = 'abc'", 0.0f}, {"G_GRAVITY = print", 0.0f},
  };
  for (const Case& c : cases) {
    Typed(c.assignment);
    EXPECT_EQ(Global("G_GRAVITY"), c.value) << c.assignment;
  }
  EXPECT_EQ(Global("NEVER_SET"), 0.0f);
  // A script that guards its globals cannot make a read fail.
  Lua("setmetatable(_G, {__index = function() error('undeclared') end})");
  EXPECT_EQ(Global("NEVER_SET"), 0.0f);
}

TEST_F(ScriptHostTest, MathTestIsTheAndOfTruncatedIntegers) {
  struct Case {
    const char* call;
    float value;
  };
  // Fractions are cut towards zero: -2.5 becomes -2, and -2 & 255 is 254, where rounding down
  // would give -3 and 253. Likewise 7.9 and 3.9 give 7 & 3 = 3.
  const Case cases[] = {
      {"math.test(6, 3)", 2.0f},     {"math.test(-1, 255)", 255.0f}, {"math.test(7.9, 3.9)", 3.0f},
      {"math.test(-2.5, 255)", 254.0f}, {"math.test('12', 4)", 4.0f},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Lua(std::string("result = ") + c.call), kScriptOk) << c.call;
    EXPECT_EQ(Global("result"), c.value) << c.call;
  }
  EXPECT_EQ(Lua("result = math.test(1)"), kScriptRunError);
}

// The names of a table's keys; of the globals, engine functions and the numbers that the
// engine shares with the scripts are left out.
std::set<std::string> keysOf(lua_State* state, const char* global) {
  std::set<std::string> keys;
  if (global) {
    lua_getglobal(state, global);
  } else {
    lua_pushvalue(state, LUA_GLOBALSINDEX);
  }
  lua_pushnil(state);
  while (lua_next(state, -2)) {
    // The value's type has to be read before the pop, which leaves only the key on the stack for
    // the next lua_next.
    bool shared = lua_type(state, -1) == LUA_TNUMBER;
    lua_pop(state, 1);
    std::string key = lua_tostring(state, -1);
    if (global || (!shared && !EngineEntry(state, key.c_str()))) keys.insert(key);
  }
  lua_pop(state, 1);
  return keys;
}

TEST_F(ScriptHostTest, ScriptsAreGivenTheseLibrariesAndNothingElse) {
  lua_State* state = host->GetState();
  const std::set<std::string> globals = {
      "assert",   "collectgarbage", "dofile",   "error",      "gcinfo",   "getfenv",      "getmetatable",
      "ipairs",   "load",           "loadfile", "loadstring", "next",     "pairs",        "pcall",
      "rawequal", "rawget",         "rawset",   "select",     "setfenv",  "setmetatable", "tonumber",
      "tostring", "type",           "unpack",   "xpcall",     "_VERSION", "_G",           "_ALERT",
      "string",   "table",          "math",     "coroutine",  "io",       "debug"};
  // An exact comparison, so a global added to or lost from the scripts' environment fails here; io
  // below is only checked for the names listed.
  EXPECT_EQ(keysOf(state, nullptr), globals);
  EXPECT_EQ(keysOf(state, "debug"), std::set<std::string>{"traceback"});
  const std::set<std::string> io = keysOf(state, "io");
  for (const char* name : {"open", "lines", "read", "write", "close", "output", "input", "stdout"})
    EXPECT_TRUE(io.contains(name)) << name;
  EXPECT_TRUE(keysOf(state, "coroutine").contains("wrap"));
  ASSERT_EQ(Lua("same = _G == getfenv(0) and _G == getfenv(io.open) and string == getmetatable('').__index "
                "traced = type(debug.traceback('x'))"),
            kScriptOk);
  EXPECT_EQ(GlobalText("same"), "true");
  EXPECT_EQ(GlobalText("traced"), "string");
  // The alert is silent and returns nothing; print is an engine function, not the library's.
  ASSERT_EQ(Lua("alerted = select('#', _ALERT('message'))"), kScriptOk);
  EXPECT_EQ(Global("alerted"), 0.0f);
  const EngineFunction* print = EngineEntry(state, "print");
  ASSERT_NE(print, nullptr);
  EXPECT_STREQ(print->name, "print");
  EXPECT_EQ(Lua("x = math.sin(math.pi / 2) + math.test(6, 3)"), kScriptOk);
  EXPECT_EQ(Global("x"), 3.0f);
}

TEST_F(ScriptHostTest, EventsGetTheirArgumentsAndGiveTheirResults) {
  Lua("function Mix(a, b, c) return a + 1, b .. '!', c end "
      "function Short() return 5 end");
  // Starting at -1 tells a result written as 0 from one never written.
  float results[3] = {-1, -1, -1};
  // Mix returns 3.5, "7!" and "x"; neither text converts to a number, so both arrive as 0.
  EXPECT_TRUE(host->CallEvent("Mix", {2.5, "7", "x"}, results));
  // The second result is a text that reads as a number, the third one does not.
  EXPECT_EQ(results[0], 3.5f);
  EXPECT_EQ(results[1], 0.0f);
  EXPECT_EQ(results[2], 0.0f);
  EXPECT_TRUE(host->CallEvent("Short", {}, results));
  EXPECT_EQ(results[0], 5.0f);
  // Short returns one value for three places, and the places left over are set to 0 rather than
  // keeping the earlier call's.
  EXPECT_EQ(results[1], 0.0f);
  EXPECT_EQ(lua_gettop(host->GetState()), 0);
}

TEST_F(ScriptHostTest, AFailedEventLeavesEverythingAsItWasAndTheEngineGoesOn) {
  Lua("function Broken(a) touched = a error('boom') end");
  float results[2] = {7, 8};
  EXPECT_FALSE(host->CallEvent("Missing", {1}, results));
  EXPECT_FALSE(host->CallEvent("Broken", {3}, results));
  EXPECT_FALSE(host->CallEvent("Broken", {4}, results));
  EXPECT_EQ(results[0], 7.0f);
  EXPECT_EQ(results[1], 8.0f);
  // The 4 comes from the second call: a plain event that failed is still called again, unlike one
  // raised through a latch.
  EXPECT_EQ(Global("touched"), 4.0f);
  EXPECT_EQ(NewLog(), Lines{});
  EXPECT_EQ(lua_gettop(host->GetState()), 0);
  // Silent, yet counted: a missing event is no error, a broken one is.
  EXPECT_EQ(host->GetErrorCount(), 2);
  EXPECT_NE(host->GetLastError().find("boom"), std::string::npos);

  // The name is looked up at each call, so a function defined after a failed call is found.
  Lua("function Missing(a) return a * 2 end");
  EXPECT_TRUE(host->CallEvent("Missing", {21}, results));
  EXPECT_EQ(results[0], 42.0f);
}

TEST_F(ScriptHostTest, ChunksThatFailAreCountedWithTheirMessage) {
  EXPECT_EQ(Lua("fine = 1"), kScriptOk);
  EXPECT_EQ(host->GetErrorCount(), 0);
  EXPECT_EQ(Lua("x = = 1"), kScriptSyntaxError);
  EXPECT_EQ(Lua("error('late')"), kScriptRunError);
  EXPECT_EQ(host->GetErrorCount(), 2);
  EXPECT_NE(host->GetLastError().find("late"), std::string::npos);
  EXPECT_EQ(lua_gettop(host->GetState()), 0);
}

TEST_F(ScriptHostTest, ALatchedEventIsNotRaisedAfterItsFirstFailure) {
  Lua("calls = 0 function Once_Render(o, n) calls = calls + 1 error('broken') end");
  ScriptEventLatch broken, missing;
  // Three frames raise the event, but calls stops at 1 because the first failure closes the latch.
  for (int frame = 0; frame < 3; ++frame) broken.Raise(host, "Once_Render", {1.0, 0});
  EXPECT_EQ(Global("calls"), 1.0f);
  EXPECT_FALSE(broken.IsEnabled());

  EXPECT_FALSE(missing.Raise(host, "Later_Render", {1.0, 0}));
  Lua("function Later_Render() calls = calls + 1 end");
  // A missing function closes the latch too, and defining it afterwards does not open it again.
  EXPECT_FALSE(missing.Raise(host, "Later_Render", {1.0, 0}));
  EXPECT_EQ(Global("calls"), 1.0f);

  // The state belongs to the latch and not to the event's name: a fresh one reaches the same
  // function, and its two calls bring the count from 1 to 3.
  ScriptEventLatch working;
  EXPECT_TRUE(working.Raise(host, "Later_Render", {}));
  EXPECT_TRUE(working.Raise(host, "Later_Render", {}));
  EXPECT_EQ(Global("calls"), 3.0f);
}

}  // namespace
