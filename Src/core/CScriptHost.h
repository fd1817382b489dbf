#pragma once
// What the layers below the scripts ask of the Lua host: script events raised by name. The
// script system is the one host; the scene hands it out as this (qorScene::GetScriptHost).
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "core/CSceneObject.h"

// One argument of a script event: a number (object handles included) or a text.
class ScriptArg {
 public:
  ScriptArg(double number) : m_number(number) {}
  ScriptArg(float number) : m_number(number) {}
  ScriptArg(int32_t number) : m_number(number) {}
  ScriptArg(const char* text) : m_text(text ? text : "") {}
  ScriptArg(const std::string& text) : m_text(text.c_str()) {}

  // Null for a number.
  const char* GetText() const { return m_text; }
  double GetNumber() const { return m_number; }

 private:
  double m_number = 0.0;
  const char* m_text = nullptr;
};

class CScriptHost : public CSceneObject {
 public:
  // False when no Lua state is open; raisers of events raise nothing then.
  virtual bool HasState() const = 0;
  // Raises the script event `name`: a protected call of the global function of that name with
  // the arguments in order. True when the call succeeded; the results are then stored, a missing
  // or non-numeric one as 0. A missing function and an error inside it fail silently and leave
  // the results as they were.
  virtual bool CallEvent(const char* name, std::initializer_list<ScriptArg> args = {},
                         std::span<float> results = {}) = 0;
  // The same with results in full: object handles do not fit a float.
  virtual bool CallEvent(const char* name, std::initializer_list<ScriptArg> args, std::span<double> results) = 0;
};
