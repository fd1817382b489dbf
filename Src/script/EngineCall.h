#pragma once
// One call of an engine function, as its body sees it: the declared arguments already read
// with the shared conventions, and the results it pushes. Positions count from 1, as in Lua.
//
// Conventions: a missing or nil optional argument takes its default; integers are taken from
// numbers by truncation toward zero; a flag is set when its number is not 0; an object argument
// that is missing, 0, or the handle of no live object gives null. Results: booleans as 1 and 0,
// objects as handles (0 for none), texts as strings.
//
// Lua raises its errors with a long jump. Whatever a body holds with a destructor must not be
// alive across a call that can raise one: the Check* readers and any call into Lua. The Push*
// results raise nothing while the body runs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Vec3.h"
#include "script/EngineFunctions.h"

class CSceneObject;

// Toward zero; saturated at the 32-bit limits, 0 for a number that is not a number.
int32_t TruncateToInt32(double number);

class EngineCall {
 public:
  // Reads every declared argument; raises Lua's argument error on a bad required one.
  EngineCall(lua_State* state, const EngineFunction& function);

  lua_State* GetState() const { return m_state; }
  // Arguments the script passed, declared or not.
  int Count() const { return m_count; }
  // Passed and not nil.
  bool Given(int position) const;

  // Declared arguments.
  double Number(int position) const { return Slot(position).number; }
  // For an argument whose default is only known at the call.
  double NumberOr(int position, double fallback) const;
  int32_t Int(int position) const { return TruncateToInt32(Number(position)); }
  bool Flag(int position) const { return Number(position) != 0.0; }
  // Null only for an optional text without default that was not passed.
  const char* Text(int position) const { return Slot(position).text; }
  size_t TextLength(int position) const { return Slot(position).length; }
  CSceneObject* Object(int position) const { return Slot(position).object; }
  // Three declared numbers from the position on, in single precision.
  Vec3 Vector(int position) const;
  // Three declared numbers from the position on as red, green and blue, each kept to its low
  // byte, under the alpha given.
  uint32_t Colour(int position, uint32_t alpha) const;

  // Arguments beyond the declared ones, read on demand. These may raise the argument error.
  double CheckNumber(int position) const;
  double OptNumber(int position, double fallback) const;
  const char* CheckText(int position) const;
  const char* OptText(int position, const char* fallback) const;

  // Results, in order.
  void PushNumber(double value);
  void PushFlag(bool value) { PushNumber(value ? 1.0 : 0.0); }
  void PushText(const char* text);
  void PushText(const std::string& text) { PushText(text.data(), text.size()); }
  void PushText(const char* text, size_t length);
  void PushObject(const CSceneObject* object);
  void PushVector(const Vec3& vector);
  void PushNil();
  int ResultCount() const { return m_results; }
  // A text the memory cap refused raises its error here, after the body has returned: the
  // body's objects are gone by then. Results pushed after the refusal are dropped.
  void RaiseRefusal();

 private:
  struct Value {
    double number = 0.0;
    const char* text = nullptr;
    size_t length = 0;
    CSceneObject* object = nullptr;
  };

  void Read(int position, const ArgSpec& spec);
  const Value& Slot(int position) const;

  lua_State* m_state;
  int m_count;
  int m_results = 0;
  int m_refusal = 0;  // the status of a refused push
  Value m_values[kMaxEngineArgs];
};
