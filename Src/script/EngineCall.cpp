#include "script/EngineCall.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/ObjectHandle.h"
#include "script/CScriptSystem.h"

// The body's frame is left by a long jump on a script error.
static_assert(std::is_trivially_destructible_v<EngineCall>);

int32_t TruncateToInt32(double number) {
  if (std::isnan(number)) return 0;
  if (number <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (number >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(number);
}

namespace {

struct TextToPush {
  const char* text;
  size_t length;
};

// Where a protected push leaves its string: the registry, under this key's address.
char g_pushedTextKey;

int pushIntoRegistry(lua_State* state) {
  const auto* push = static_cast<const TextToPush*>(lua_touserdata(state, 1));
  lua_pushlightuserdata(state, &g_pushedTextKey);
  lua_pushlstring(state, push->text, push->length);
  lua_rawset(state, LUA_REGISTRYINDEX);
  return 0;
}

}  // namespace

EngineCall::EngineCall(lua_State* state, const EngineFunction& function) : m_state(state), m_count(lua_gettop(state)) {
  for (int i = 0; i < kMaxEngineArgs; ++i) {
    const ArgSpec& spec = function.args[i];
    if (spec.kind == ArgKind::kEnd || spec.kind == ArgKind::kRest) break;
    Read(i + 1, spec);
  }
}

void EngineCall::Read(int position, const ArgSpec& spec) {
  Value& value = m_values[position - 1];
  switch (spec.kind) {
    case ArgKind::kNumber:
      value.number = luaL_checknumber(m_state, position);
      break;
    case ArgKind::kOptNumber:
      value.number = luaL_optnumber(m_state, position, spec.number);
      break;
    case ArgKind::kLateNumber:
      value.number = luaL_optnumber(m_state, position, 0.0);
      break;
    case ArgKind::kText:
      value.text = luaL_checklstring(m_state, position, &value.length);
      break;
    case ArgKind::kOptText:
      value.text = luaL_optlstring(m_state, position, spec.text, &value.length);
      break;
    case ArgKind::kObject:
      value.number = luaL_optnumber(m_state, position, 0.0);
      value.object = HandleToObject(value.number);
      break;
    case ArgKind::kEnd:
    case ArgKind::kRest:
      break;
  }
}

const EngineCall::Value& EngineCall::Slot(int position) const {
  static const Value kNothing;
  if (position < 1 || position > kMaxEngineArgs) return kNothing;
  return m_values[position - 1];
}

bool EngineCall::Given(int position) const { return position <= m_count && !lua_isnoneornil(m_state, position); }

double EngineCall::NumberOr(int position, double fallback) const { return Given(position) ? Number(position) : fallback; }

Vec3 EngineCall::Vector(int position) const {
  return Vec3(static_cast<float>(Number(position)), static_cast<float>(Number(position + 1)),
              static_cast<float>(Number(position + 2)));
}

uint32_t EngineCall::Colour(int position, uint32_t alpha) const {
  return alpha << 24 | (static_cast<uint32_t>(Int(position)) & 255) << 16 |
         (static_cast<uint32_t>(Int(position + 1)) & 255) << 8 | (static_cast<uint32_t>(Int(position + 2)) & 255);
}

double EngineCall::CheckNumber(int position) const { return luaL_checknumber(m_state, position); }

double EngineCall::OptNumber(int position, double fallback) const { return luaL_optnumber(m_state, position, fallback); }

const char* EngineCall::CheckText(int position) const { return luaL_checkstring(m_state, position); }

const char* EngineCall::OptText(int position, const char* fallback) const {
  return luaL_optstring(m_state, position, fallback);
}

void EngineCall::PushNumber(double value) {
  lua_pushnumber(m_state, value);
  ++m_results;
}

void EngineCall::PushText(const char* text) {
  if (!text) return PushNil();
  PushText(text, std::strlen(text));
}

// Made inside a protected call, the string's refusal at the memory cap comes back here instead
// of jumping past the body's own objects; fetching it from the registry and clearing its slot
// allocate nothing.
void EngineCall::PushText(const char* text, size_t length) {
  if (m_refusal != 0) return;
  TextToPush push{text, length};
  m_refusal = lua_cpcall(m_state, pushIntoRegistry, &push);
  if (m_refusal != 0) {
    lua_pop(m_state, 1);
    return;
  }
  lua_pushlightuserdata(m_state, &g_pushedTextKey);
  lua_rawget(m_state, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(m_state, &g_pushedTextKey);
  lua_pushnil(m_state);
  lua_rawset(m_state, LUA_REGISTRYINDEX);
  ++m_results;
}

void EngineCall::RaiseRefusal() {
  if (m_refusal == 0) return;
  // More than the cap ever leaves room for: refused as the text was, so the script meets the
  // same memory error.
  lua_newuserdata(m_state, CScriptSystem::kMemoryCap);
  // Granted only where no cap binds, where the text met the machine's own limit.
  lua_pop(m_state, 1);
  luaL_error(m_state, "not enough memory");
}

void EngineCall::PushObject(const CSceneObject* object) { PushNumber(ObjectToHandle(object)); }

void EngineCall::PushVector(const Vec3& vector) {
  PushNumber(vector.x);
  PushNumber(vector.y);
  PushNumber(vector.z);
}

void EngineCall::PushNil() {
  lua_pushnil(m_state);
  ++m_results;
}
