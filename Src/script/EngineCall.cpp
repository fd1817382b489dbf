#include "script/EngineCall.h"

#include <lua.hpp>

#include <cmath>
#include <limits>
#include <type_traits>

#include "core/ObjectHandle.h"

// The body's frame is left by a long jump on a script error.
static_assert(std::is_trivially_destructible_v<EngineCall>);

int32_t TruncateToInt32(double number) {
  if (std::isnan(number)) return 0;
  if (number <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (number >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(number);
}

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
  lua_pushstring(m_state, text);
  ++m_results;
}

void EngineCall::PushText(const char* text, size_t length) {
  lua_pushlstring(m_state, text, length);
  ++m_results;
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
