#include "core/PhysicsGlobals.h"

#include <cfloat>
#include <cstring>

#include "core/CConsole.h"

namespace {

struct Reach {
  const char* name;
  float low, high;
};

// Written so that NaN, which no comparison holds for, is outside every reach.
constexpr Reach kReaches[] = {
    // A thousand times the Earth's pull. Far stronger pulls carry a falling body past what the
    // engine's floats hold within a session, and ODE aborts on the numbers that follow.
    {"G_GRAVITY", -1e4f, 1e4f},
    // The ranges the solver is made for: past them a step can turn the rotations NaN.
    {"ERP", 0.0f, 1.0f},
    {"CFM", 0.0f, 1.0f},
    // The cars' steering speed: any finite number, which their steering limits then bound.
    {"steer", -FLT_MAX, FLT_MAX},
};

bool Holds(const char* name, float value) {
  for (const Reach& reach : kReaches) {
    if (std::strcmp(reach.name, name) == 0) return value >= reach.low && value <= reach.high;
  }
  return value >= -FLT_MAX && value <= FLT_MAX;
}

uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

float PhysicsGlobals::Take(CConsole* console, const char* name, float value) {
  Kept& kept = m_kept[name];
  if (Holds(name, value)) {
    kept.usable = value;
    kept.refusing = false;
    return value;
  }
  if (!kept.refusing || kept.refusedBits != Bits(value)) {
    LogMessage(console, "Warning: %s = %g is no number the physics holds, keeping %g", name, value, kept.usable);
    kept.refusing = true;
    kept.refusedBits = Bits(value);
  }
  return kept.usable;
}
