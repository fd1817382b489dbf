// The pattern functions a level script gets: Lua's results for every pattern the scripts write,
// and a stop, not a hang or a crash, for the patterns whose matching never ends in any time a
// game can wait.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ScriptTestUtil.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Results as text: each value with its type; an iterator's values in order.
constexpr const char* kShow =
    "local function show(...) local t = {} for i = 1, select('#', ...) do local v = select(i, ...) "
    "  t[#t + 1] = type(v) .. ':' .. tostring(v) end return table.concat(t, ' ') end "
    "local function all(f, s, c) local t = {} for a, b, c2 in f, s, c do "
    "  t[#t + 1] = tostring(a) .. '|' .. tostring(b) .. '|' .. tostring(c2) end return table.concat(t, ',') end ";

std::string showingChunk(const std::string& expression) {
  return std::string(kShow) + "shown = show(pcall(function() return " + expression + " end))";
}

// The global `shown`, zero bytes and all.
std::string shownGlobal(lua_State* state) {
  lua_getglobal(state, "shown");
  size_t length = 0;
  const char* text = lua_tolstring(state, -1, &length);
  std::string shown(text, length);
  lua_pop(state, 1);
  return shown;
}

// By Lua's own library; the chunk is named by its text, as the host names a console line.
std::string byLua(const std::string& expression) {
  lua_State* state = luaL_newstate();
  luaL_openlibs(state);
  std::string chunk = showingChunk(expression);
  bool ran = luaL_loadbuffer(state, chunk.data(), chunk.size(), chunk.c_str()) == 0 && lua_pcall(state, 0, 0, 0) == 0;
  std::string shown = ran ? shownGlobal(state) : "not run";
  lua_close(state);
  return shown;
}

class ScriptPatternsTest : public ScriptArenaTest {
 protected:
  // Through the host, as a level script runs it.
  std::string ByHost(const std::string& expression) {
    return Lua(showingChunk(expression)) == kScriptOk ? shownGlobal(host->GetState()) : "not run";
  }
};

TEST_F(ScriptPatternsTest, OrdinaryPatternsGiveLuasResults) {
  const char* const cases[] = {
      // find: plain and special, positions, starts
      "string.find('hello world', 'o w')", "string.find('hello world', 'o', 6)", "string.find('hello', 'l+')",
      "string.find('hello', 'xyz')", "string.find('a.b', '.', 1, true)", "string.find('a+b', '+', 1)",
      "string.find('abc', '', 10)", "string.find('abc', '', -10)", "string.find('abc', 'b', -1)",
      "string.find('abcb', 'b', -2)", "string.find(123123, 23)", "string.find('a\\0b', '\\0b')",
      "string.find('key = value', '(%w+)%s*=%s*(%w+)')", "string.find('abc', '(b)()')",
      // classes, sets, repetitions, anchors
      "string.match('  trim me  ', '^%s*(.-)%s*$')", "string.match('2024-06-01', '(%d+)-(%d+)-(%d+)')",
      "string.match('hello', '()ll()')", "string.match('x', '()')", "string.match('[[x]]', '%[(.-)%]')",
      "string.match('x]y', '[]]')", "string.match('x^y', '[x^]+')", "string.match('a-b', '[a%-]+')",
      "string.match('abc123', '[^%d]+')", "string.match('b-', '[a-c-]+')", "string.match('Abc', '[%u][%l]+')",
      "string.match('AbC', '%U+')", "string.match(' \\t\\n', '%s+')", "string.match('a.b', '%p')",
      "string.match('0x1F', '0x(%x+)')", "string.match('a\\nb', '%c')", "string.match('a\\0b', '%z')",
      "string.match('caf\\233', '%a+')", "string.match('_id9 x', '^[%a_][%w_]*')", "string.match('%d', '%%d')",
      "string.match('a+b', 'a%+b')", "string.match('aaa', 'a-b')", "string.match('aaab', 'a-b')",
      "string.match('aaa', 'a*?')", "string.match('ab', '.-$')", "string.match('hello', '^(h)(e)')",
      "string.match('hello', 'o$')", "string.match('hel$lo', 'l$l')", "string.match('ab', 'b?ab?')",
      "string.match('hello.world', '^(.-)%.(.*)$')", "string.match('  x', '^%s*$')",
      // back references, balances, frontiers
      "string.match('abcabc', '(abc)%1')", "string.match('abab', '((a)b)%2')", "string.match('f(a(b)c)d', '%b()')",
      "string.match('((', '%b((')", "string.match('[x]', '%b[]')", "string.match('THE (quick) fox', '%f[%a]%a+', 5)",
      "string.match('hello world', '%f[%w]%w+$')", "string.match('THE', '%f[%l]')",
      // gsub: text, table and function replacements, counts, anchors
      "string.gsub('hello world', 'o', '0')", "string.gsub('hello world', 'o', '0', 1)",
      "string.gsub('hello', '', '-')", "string.gsub('abc', '%w', '%0%0')", "string.gsub('abc', '(%w)', '%%%1')",
      "string.gsub('abc', 'b', '%')", "string.gsub('abc', 'b', '%x')", "string.gsub('abc', 'b', 5)",
      "string.gsub('$name is $age', '%$(%w+)', {name = 'Bob', age = 42})",
      "string.gsub('a b c', '%w', {a = false, b = 'B'})", "string.gsub('1 2 3', '%d', function(d) return d * 2 end)",
      "string.gsub('a,b', '(%w)', function(c) if c == 'a' then return nil end return c:upper() end)",
      "string.gsub('k=v', '(%w)=(%w)', function(k, v) return v .. '=' .. k end)",
      "string.gsub('hello world', '^h', 'H')", "string.gsub('xhx', '^h', 'H')", "string.gsub('abc', '()', '%1')",
      "string.gsub('THE (quick) fox', '%f[%a]%a+', '<%0>')", "string.gsub('abc', '.', {a = 1})",
      // gmatch, its old name, and the string methods
      "all(string.gmatch('one two  three', '%a+'))", "all(string.gmatch('k1=v1, k2=v2', '(%w+)=(%w+)'))",
      "all(string.gmatch('abc', ''))", "all(string.gmatch('^a^a', '^a'))", "all(string.gmatch('hello', '()l'))",
      "all(string.gfind('a b', '%a'))", "('abc'):find('b')", "('x=1'):match('(%w)=(%d)')", "('aXbX'):gsub('X', '-')",
      "string.rep('ab', 3.7)", "string.rep('x', -1)", "string.rep('', 5)", "string.rep('x')",
      // table.insert within its bounds
      "(function() local t = {1, 2, 3} table.insert(t, 2, 'x') table.insert(t, 'y') table.insert(t, 9, 'z') "
      "  return t[1], t[2], t[3], t[4], t[5], t[9], #t end)()",
      // malformed patterns and replacements fail alike
      "string.find('a', '[a')", "string.find('a', '%')", "string.find('a', '[%')", "string.match('a', '(a')",
      "string.match('a', 'a)')", "string.match('a', '%1')", "string.gsub('a', 'a', '%2')", "string.match('a', '%b')",
      "string.match('a', '%fa')", "string.gsub('a', 'a', true)", "string.gsub('abc', '%w', {a = {}})",
      "string.find()", "string.gmatch('a')", "table.insert({}, 1, 2, 3)",
  };
  for (const char* expression : cases) {
    EXPECT_EQ(ByHost(expression), byLua(expression)) << expression;
  }
}

TEST_F(ScriptPatternsTest, PatternsThatRunWithoutEndAreStoppedAndTheGameGoesOn) {
  const char* const cases[] = {
      "string.find(string.rep('a', 1200), '.-.-.-b')",
      "(string.rep('a', 20)):match(string.rep('a*', 20) .. 'b')",
      // Trimmed, a line of blanks between two words backtracks for each blank over all the others.
      "string.match('x' .. string.rep(' ', 100000) .. 'x', '^%s*(.-)%s*$')",
      "(function() for w in string.rep('a', 1200):gmatch('.-.-.-b') do end end)()",
      "string.find(string.rep('a', 1000000), string.rep('a', 500000) .. 'b', 1, true)",
  };
  const std::string stopped = "Hostile: stopped, the frame's scripts still running after " +
                              std::to_string(static_cast<int>(CScriptSystem::kSecondsPerFrame * 1000)) + " ms";
  for (const char* expression : cases) {
    SCOPED_TRACE(expression);
    // A script that catches the error cannot go on matching.
    ASSERT_EQ(Lua(std::string("finished = nil function Hostile() for i = 1, 3 do pcall(function() return ") +
                  expression + " end) end finished = true end"),
              kScriptOk);
    host->Update(scene.get());
    EXPECT_FALSE(host->CallEvent("Hostile"));
    EXPECT_THAT(NewLog(), Contains(stopped));
    EXPECT_EQ(GlobalText("finished"), "nil");
  }
  // Blanks alone trim at once.
  ASSERT_EQ(Lua("after = string.match('still fine', '(%a+)$') "
                "trimmed = string.gsub(string.rep(' ', 100000), '^%s*(.-)%s*$', '<%1>')"),
            kScriptOk);
  EXPECT_EQ(GlobalText("after"), "fine");
  EXPECT_EQ(GlobalText("trimmed"), "<>");
}

TEST_F(ScriptPatternsTest, WhatWouldOverflowOrLoopInTheLibraryIsAScriptError) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"string.find(string.rep('a', 300000), string.rep('a?', 300000))", "pattern too complex"},
      {"string.gsub(string.rep('a', 1000), string.rep('(a)', 40), '')", "too many captures"},
      {"table.insert({}, -2147483647, 1)", "position out of bounds"},
      {"table.insert({1, 2}, 0, 1)", "position out of bounds"},
      {"table.insert({}, 0 / 0, 1)", "position out of bounds"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lua(c.script), kScriptRunError) << c.script;
    EXPECT_THAT(host->GetLastError(), HasSubstr(c.error)) << c.script;
  }
  EXPECT_EQ(Lua("t = {} table.insert(t, 2147483647, 1)"), kScriptOk);
  // Nothing, however often, is made at once: well inside a frame's bound, in a few instructions
  // that no count hook would look between.
  ASSERT_EQ(Lua("function Nothing() for i = 1, 3 do nothing = string.rep('', 2147483647) end end"), kScriptOk);
  host->Update(scene.get());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(host->CallEvent("Nothing"));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            CScriptSystem::kSecondsPerFrame);
  EXPECT_EQ(GlobalText("nothing"), "");
}

}  // namespace
