#pragma once
// The script globals that reach the dynamics world. A script may set them to anything; the world
// is given only numbers it holds.
#include <cstdint>
#include <string>
#include <unordered_map>

class CConsole;

class PhysicsGlobals {
 public:
  // The global's value as the script host read it, when the world holds it; otherwise the last
  // value it held (0 before any), with one log line for each new value refused.
  float Take(CConsole* console, const char* name, float value);

 private:
  struct Kept {
    float usable = 0.0f;
    bool refusing = false;
    uint32_t refusedBits = 0;  // of the value last refused, which NaN compares by
  };
  std::unordered_map<std::string, Kept> m_kept;
};
