// The string library's pattern functions for level scripts: find, match, gmatch (and its old name
// gfind) and gsub, with the patterns of Lua 5.1 and their results. Lua's own matcher runs inside
// one instruction, where the count hook never comes, and recurses without a bound: a short
// pattern could hold the frame for hours or overflow the stack. This one counts its steps, looks
// at the script's time as it goes, and refuses a pattern that nests too deep.
#include "script/ScriptBoundedLibrary.h"

#include <lua.hpp>

#include <cctype>
#include <cstddef>
#include <cstring>

#include "script/ScriptBudget.h"

namespace {

// Nested pattern items (a repetition or capture each); far more than any script writes, far less
// than the stack holds.
constexpr int kMaxDepth = 200;
constexpr int kMaxCaptures = LUA_MAXCAPTURES;
// Steps between two looks at the clock.
constexpr unsigned kStepsPerCheck = 1u << 14;
constexpr ptrdiff_t kUnfinished = -1;
constexpr ptrdiff_t kPosition = -2;
constexpr char kEscape = '%';
constexpr const char* kSpecials = "^$*+?.([%-";

struct Capture {
  const char* start;
  ptrdiff_t length;
};

class Matcher {
 public:
  Matcher(lua_State* state, const char* subject, size_t subjectLength, const char* pattern)
      : m_state(state),
        m_subject(subject),
        m_subjectEnd(subject + subjectLength),
        // A pattern ends at its first zero byte, as Lua's does.
        m_patternEnd(pattern + std::strlen(pattern)) {}

  // The end of the match of `pattern` at `s`, or null. Captures are left for PushCaptures.
  const char* MatchAt(const char* s, const char* pattern) {
    m_depth = 0;
    m_level = 0;
    return Match(s, pattern);
  }

  // Counts one step of work; looks at the clock now and then.
  void Step(unsigned weight = 1) {
    m_steps += weight;
    if (m_steps >= kStepsPerCheck) {
      m_steps = 0;
      ScriptBudget::CheckTime(m_state);
    }
  }

  // The captures, or the whole match when the pattern has none and `s` is given.
  int PushCaptures(const char* s, const char* e) {
    int count = (m_level == 0 && s) ? 1 : m_level;
    luaL_checkstack(m_state, count, "too many captures");
    for (int i = 0; i < count; ++i) PushCapture(i, s, e);
    return count;
  }

  void PushCapture(int i, const char* s, const char* e) {
    if (i >= m_level) {
      if (i != 0) luaL_error(m_state, "invalid capture index");
      lua_pushlstring(m_state, s, static_cast<size_t>(e - s));
      return;
    }
    const Capture& capture = m_captures[i];
    if (capture.length == kUnfinished) luaL_error(m_state, "unfinished capture");
    if (capture.length == kPosition) {
      lua_pushinteger(m_state, capture.start - m_subject + 1);
    } else {
      lua_pushlstring(m_state, capture.start, static_cast<size_t>(capture.length));
    }
  }

  const char* SubjectEnd() const { return m_subjectEnd; }

 private:
  const char* Match(const char* s, const char* p) {
    if (++m_depth > kMaxDepth) luaL_error(m_state, "pattern too complex");
    const char* result = MatchItems(s, p);
    --m_depth;
    return result;
  }

  // The items from `p` on; a plain item continues the loop rather than nesting.
  const char* MatchItems(const char* s, const char* p) {
    for (;;) {
      Step();
      if (p == m_patternEnd) return s;
      switch (*p) {
        case '(':
          if (p + 1 < m_patternEnd && p[1] == ')') return OpenCapture(s, p + 2, kPosition);
          return OpenCapture(s, p + 1, kUnfinished);
        case ')':
          return CloseCapture(s, p + 1);
        case '$':
          if (p + 1 == m_patternEnd) return s == m_subjectEnd ? s : nullptr;
          break;
        case kEscape:
          if (p + 1 < m_patternEnd) {
            if (p[1] == 'b') {
              s = Balanced(s, p + 2);
              if (!s) return nullptr;
              p += 4;
              continue;
            }
            if (p[1] == 'f') {
              p += 2;
              if (p == m_patternEnd || *p != '[') luaL_error(m_state, "missing '[' after '%%f' in pattern");
              const char* setEnd = ItemEnd(p);
              unsigned char before = s == m_subject ? '\0' : static_cast<unsigned char>(s[-1]);
              unsigned char at = s < m_subjectEnd ? static_cast<unsigned char>(*s) : '\0';
              if (InSet(before, p, setEnd - 1) || !InSet(at, p, setEnd - 1)) return nullptr;
              p = setEnd;
              continue;
            }
            if (std::isdigit(static_cast<unsigned char>(p[1]))) {
              s = SameAsCapture(s, p[1]);
              if (!s) return nullptr;
              p += 2;
              continue;
            }
          }
          break;
        default:
          break;
      }
      // A single character class, perhaps repeated.
      const char* itemEnd = ItemEnd(p);
      bool here = s < m_subjectEnd && Matches(static_cast<unsigned char>(*s), p, itemEnd);
      char suffix = itemEnd < m_patternEnd ? *itemEnd : '\0';
      switch (suffix) {
        case '?': {
          if (here) {
            if (const char* result = Match(s + 1, itemEnd + 1)) return result;
          }
          p = itemEnd + 1;
          continue;
        }
        case '*':
          return Longest(s, p, itemEnd);
        case '+':
          return here ? Longest(s + 1, p, itemEnd) : nullptr;
        case '-':
          return Shortest(s, p, itemEnd);
        default:
          if (!here) return nullptr;
          ++s;
          p = itemEnd;
          continue;
      }
    }
  }

  // As many as the class takes, then fewer until the rest matches.
  const char* Longest(const char* s, const char* p, const char* itemEnd) {
    ptrdiff_t count = 0;
    while (s + count < m_subjectEnd && Matches(static_cast<unsigned char>(s[count]), p, itemEnd)) {
      ++count;
      Step();
    }
    for (; count >= 0; --count) {
      if (const char* result = Match(s + count, itemEnd + 1)) return result;
    }
    return nullptr;
  }

  // As few as the rest allows.
  const char* Shortest(const char* s, const char* p, const char* itemEnd) {
    for (;;) {
      if (const char* result = Match(s, itemEnd + 1)) return result;
      if (s < m_subjectEnd && Matches(static_cast<unsigned char>(*s), p, itemEnd)) {
        ++s;
      } else {
        return nullptr;
      }
    }
  }

  const char* OpenCapture(const char* s, const char* p, ptrdiff_t kind) {
    if (m_level >= kMaxCaptures) luaL_error(m_state, "too many captures");
    m_captures[m_level] = {s, kind};
    ++m_level;
    const char* result = Match(s, p);
    if (!result) --m_level;
    return result;
  }

  const char* CloseCapture(const char* s, const char* p) {
    int open = m_level - 1;
    while (open >= 0 && m_captures[open].length != kUnfinished) --open;
    if (open < 0) luaL_error(m_state, "invalid pattern capture");
    m_captures[open].length = s - m_captures[open].start;
    const char* result = Match(s, p);
    if (!result) m_captures[open].length = kUnfinished;
    return result;
  }

  // %bxy at `p` (the x): from an x to the y that balances it.
  const char* Balanced(const char* s, const char* p) {
    if (m_patternEnd - p < 2) luaL_error(m_state, "unbalanced pattern");
    if (s >= m_subjectEnd || *s != p[0]) return nullptr;
    const char open = p[0], close = p[1];
    int depth = 1;
    while (++s < m_subjectEnd) {
      Step();
      if (*s == close) {
        if (--depth == 0) return s + 1;
      } else if (*s == open) {
        ++depth;
      }
    }
    return nullptr;
  }

  // %1 to %9: the text of a closed capture again.
  const char* SameAsCapture(const char* s, char digit) {
    int i = digit - '1';
    if (i < 0 || i >= m_level || m_captures[i].length == kUnfinished) luaL_error(m_state, "invalid capture index");
    ptrdiff_t length = m_captures[i].length;
    if (length < 0 || m_subjectEnd - s < length) return nullptr;
    Step(static_cast<unsigned>(length));
    return std::memcmp(m_captures[i].start, s, static_cast<size_t>(length)) == 0 ? s + length : nullptr;
  }

  // Just past the single character class at `p`: a character, an escape, or a set.
  const char* ItemEnd(const char* p) {
    if (*p == kEscape) {
      if (p + 1 == m_patternEnd) luaL_error(m_state, "malformed pattern (ends with '%%')");
      return p + 2;
    }
    if (*p != '[') return p + 1;
    ++p;
    if (p < m_patternEnd && *p == '^') ++p;
    // The first character of a set is taken as itself, a ']' too.
    do {
      if (p == m_patternEnd) luaL_error(m_state, "malformed pattern (missing ']')");
      char c = *p++;
      if (c == kEscape && p < m_patternEnd) ++p;
    } while (p == m_patternEnd || *p != ']');
    return p + 1;
  }

  static bool Matches(unsigned char c, const char* p, const char* itemEnd) {
    switch (*p) {
      case '.':
        return true;
      case kEscape:
        return InClass(c, static_cast<unsigned char>(p[1]));
      case '[':
        return InSet(c, p, itemEnd - 1);
      default:
        return static_cast<unsigned char>(*p) == c;
    }
  }

  // A set from its '[' to its ']'.
  static bool InSet(unsigned char c, const char* p, const char* close) {
    bool taken = true;
    if (p[1] == '^') {
      taken = false;
      ++p;
    }
    while (++p < close) {
      if (*p == kEscape) {
        ++p;
        if (InClass(c, static_cast<unsigned char>(*p))) return taken;
      } else if (p[1] == '-' && p + 2 < close) {
        p += 2;
        if (static_cast<unsigned char>(p[-2]) <= c && c <= static_cast<unsigned char>(*p)) return taken;
      } else if (static_cast<unsigned char>(*p) == c) {
        return taken;
      }
    }
    return !taken;
  }

  // %a, %d, ...; the upper-case letter for the complement; any other character stands for itself.
  static bool InClass(unsigned char c, unsigned char letter) {
    bool in = false;
    switch (std::tolower(letter)) {
      case 'a': in = std::isalpha(c); break;
      case 'c': in = std::iscntrl(c); break;
      case 'd': in = std::isdigit(c); break;
      case 'l': in = std::islower(c); break;
      case 'p': in = std::ispunct(c); break;
      case 's': in = std::isspace(c); break;
      case 'u': in = std::isupper(c); break;
      case 'w': in = std::isalnum(c); break;
      case 'x': in = std::isxdigit(c); break;
      case 'z': in = c == 0; break;
      default: return letter == c;
    }
    return std::isupper(letter) ? !in : in;
  }

  lua_State* m_state;
  const char* m_subject;
  const char* m_subjectEnd;
  const char* m_patternEnd;
  int m_depth = 0;
  int m_level = 0;
  unsigned m_steps = 0;
  Capture m_captures[kMaxCaptures];
};

// A position as the functions take it: from the end when negative, never before the start.
ptrdiff_t fromStart(lua_Integer position, size_t length) {
  if (position < 0) position += static_cast<lua_Integer>(length) + 1;
  return position >= 0 ? static_cast<ptrdiff_t>(position) : 0;
}

bool hasSpecials(const char* pattern) { return std::strpbrk(pattern, kSpecials) != nullptr; }

// The first place of `needle` in `haystack`, or null; a long search looks at the clock.
const char* findPlain(Matcher& matcher, const char* haystack, size_t haystackLength, const char* needle,
                      size_t needleLength) {
  if (needleLength == 0) return haystack;
  if (needleLength > haystackLength) return nullptr;
  const char* last = haystack + (haystackLength - needleLength);
  for (const char* at = haystack; at <= last; ++at) {
    at = static_cast<const char*>(std::memchr(at, needle[0], static_cast<size_t>(last - at) + 1));
    if (!at) return nullptr;
    matcher.Step(static_cast<unsigned>(std::min<size_t>(needleLength, 1u << 12)));
    if (std::memcmp(at + 1, needle + 1, needleLength - 1) == 0) return at;
  }
  return nullptr;
}

int findOrMatch(lua_State* state, bool find) {
  size_t subjectLength = 0, patternLength = 0;
  const char* subject = luaL_checklstring(state, 1, &subjectLength);
  const char* pattern = luaL_checklstring(state, 2, &patternLength);
  ptrdiff_t start = fromStart(luaL_optinteger(state, 3, 1), subjectLength) - 1;
  if (start < 0) start = 0;
  if (static_cast<size_t>(start) > subjectLength) start = static_cast<ptrdiff_t>(subjectLength);
  Matcher matcher(state, subject, subjectLength, pattern);
  if (find && (lua_toboolean(state, 4) || !hasSpecials(pattern))) {
    const char* at = findPlain(matcher, subject + start, subjectLength - static_cast<size_t>(start), pattern,
                               patternLength);
    if (!at) {
      lua_pushnil(state);
      return 1;
    }
    lua_pushinteger(state, at - subject + 1);
    lua_pushinteger(state, at - subject + static_cast<ptrdiff_t>(patternLength));
    return 2;
  }
  bool anchored = *pattern == '^';
  if (anchored) ++pattern;
  const char* s = subject + start;
  do {
    if (const char* end = matcher.MatchAt(s, pattern)) {
      if (!find) return matcher.PushCaptures(s, end);
      lua_pushinteger(state, s - subject + 1);
      lua_pushinteger(state, end - subject);
      return matcher.PushCaptures(nullptr, nullptr) + 2;
    }
  } while (s++ < matcher.SubjectEnd() && !anchored);
  lua_pushnil(state);
  return 1;
}

int Find(lua_State* state) { return findOrMatch(state, true); }
int MatchFunction(lua_State* state) { return findOrMatch(state, false); }

// The iterator of gmatch: upvalues are the subject, the pattern and where the next match starts.
int nextMatch(lua_State* state) {
  size_t subjectLength = 0;
  const char* subject = lua_tolstring(state, lua_upvalueindex(1), &subjectLength);
  const char* pattern = lua_tostring(state, lua_upvalueindex(2));
  Matcher matcher(state, subject, subjectLength, pattern);
  // A '^' is no anchor here, or the iteration could not go on.
  for (const char* s = subject + lua_tointeger(state, lua_upvalueindex(3)); s <= matcher.SubjectEnd(); ++s) {
    if (const char* end = matcher.MatchAt(s, pattern)) {
      lua_Integer next = end - subject;
      if (end == s) ++next;  // an empty match: go on one character later
      lua_pushinteger(state, next);
      lua_replace(state, lua_upvalueindex(3));
      return matcher.PushCaptures(s, end);
    }
  }
  return 0;
}

int GMatch(lua_State* state) {
  luaL_checkstring(state, 1);
  luaL_checkstring(state, 2);
  lua_settop(state, 2);
  lua_pushinteger(state, 0);
  lua_pushcclosure(state, nextMatch, 3);
  return 1;
}

// A replacement text: %0 the match, %1-%9 its captures, % before anything else that character.
void AddText(Matcher& matcher, luaL_Buffer& buffer, const char* s, const char* e) {
  lua_State* state = buffer.L;
  size_t length = 0;
  const char* text = lua_tolstring(state, 3, &length);
  for (size_t i = 0; i < length; ++i) {
    matcher.Step();
    if (text[i] != kEscape) {
      luaL_addchar(&buffer, text[i]);
      continue;
    }
    // A '%' at the end is followed by the string's terminating zero.
    char next = ++i < length ? text[i] : '\0';
    if (!std::isdigit(static_cast<unsigned char>(next))) {
      luaL_addchar(&buffer, next);
    } else if (next == '0') {
      luaL_addlstring(&buffer, s, static_cast<size_t>(e - s));
    } else {
      matcher.PushCapture(next - '1', s, e);
      luaL_addvalue(&buffer);
    }
  }
}

void addReplacement(Matcher& matcher, luaL_Buffer& buffer, const char* s, const char* e) {
  lua_State* state = buffer.L;
  switch (lua_type(state, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
      AddText(matcher, buffer, s, e);
      return;
    case LUA_TFUNCTION: {
      lua_pushvalue(state, 3);
      int count = matcher.PushCaptures(s, e);
      lua_call(state, count, 1);
      break;
    }
    default:  // a table
      matcher.PushCapture(0, s, e);
      lua_gettable(state, 3);
      break;
  }
  if (!lua_toboolean(state, -1)) {
    // nil or false keeps the original text.
    lua_pop(state, 1);
    lua_pushlstring(state, s, static_cast<size_t>(e - s));
  } else if (!lua_isstring(state, -1)) {
    luaL_error(state, "invalid replacement value (a %s)", luaL_typename(state, -1));
  }
  luaL_addvalue(&buffer);
}

int GSub(lua_State* state) {
  size_t subjectLength = 0;
  const char* subject = luaL_checklstring(state, 1, &subjectLength);
  const char* pattern = luaL_checkstring(state, 2);
  int replacementType = lua_type(state, 3);
  lua_Integer most = luaL_optinteger(state, 4, static_cast<lua_Integer>(subjectLength) + 1);
  luaL_argcheck(state,
                replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING ||
                    replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                3, "string/function/table expected");
  bool anchored = *pattern == '^';
  if (anchored) ++pattern;
  Matcher matcher(state, subject, subjectLength, pattern);
  luaL_Buffer buffer;
  luaL_buffinit(state, &buffer);
  const char* s = subject;
  lua_Integer count = 0;
  while (count < most) {
    const char* end = matcher.MatchAt(s, pattern);
    if (end) {
      ++count;
      addReplacement(matcher, buffer, s, end);
    }
    if (end && end > s) {
      s = end;
    } else if (s < matcher.SubjectEnd()) {
      luaL_addchar(&buffer, *s++);
    } else {
      break;
    }
    if (anchored) break;
  }
  luaL_addlstring(&buffer, s, static_cast<size_t>(matcher.SubjectEnd() - s));
  luaL_pushresult(&buffer);
  lua_pushinteger(state, count);
  return 2;
}

}  // namespace

void OpenScriptPatterns(lua_State* state) {
  // Strings' methods are the same table's, so ("x"):find(...) takes these too.
  lua_getglobal(state, LUA_STRLIBNAME);
  if (!lua_istable(state, -1)) {
    lua_pop(state, 1);
    return;
  }
  const luaL_Reg functions[] = {{"find", Find}, {"match", MatchFunction}, {"gmatch", GMatch},
                                {"gfind", GMatch}, {"gsub", GSub}};
  for (const luaL_Reg& function : functions) {
    lua_pushcfunction(state, function.func);
    lua_setfield(state, -2, function.name);
  }
  lua_pop(state, 1);
}
