/*
 * Tallies the partners each body has taken and the bounds that cut something during one physics
 * step, until EndStep turns the cuts into log lines and empties both tallies for the next step.
 */
#include "core/PhysicsStepBounds.h"

#include <iterator>
#include <type_traits>

#include "core/CConsole.h"

namespace {

struct CutLine {
  PhysicsStepBounds::Cut cut;
  const char* text;
};

// An entry's place here is its index into m_quietSteps, so both must have the same length.
constexpr CutLine kCutLines[] = {
    {PhysicsStepBounds::kPairContacts, "Physics: bodies touch at more points than a pair keeps; the deepest stay"},
    {PhysicsStepBounds::kPartners, "Physics: bodies piled at one spot; each takes contacts from a few of them"},
    {PhysicsStepBounds::kExactSolver, "Physics: too many bodies touch for the exact step; they are stepped iteratively"},
    {PhysicsStepBounds::kUnstepped, "Physics: too many bodies touch to be stepped; nothing moves"},
};

}  // namespace

bool PhysicsStepBounds::AdmitPair(const CRigidBody* a, const CRigidBody* b) {
  uint32_t& partnersOfA = m_partners[a];
  // This insertion may rehash the map, but references to its elements stay valid, so partnersOfA
  // still holds.
  uint32_t& partnersOfB = m_partners[b];
  if (partnersOfA >= kPartnersPerBody || partnersOfB >= kPartnersPerBody) {
    NoteCut(kPartners);
    return false;
  }
  // Counted only once both bodies have room, so a refused pair uses up neither one's allowance.
  ++partnersOfA;
  ++partnersOfB;
  return true;
}

void PhysicsStepBounds::EndStep(CConsole* console) {
  static_assert(std::size(kCutLines) == std::extent_v<decltype(m_quietSteps)>);
  for (size_t i = 0; i < std::size(kCutLines); ++i) {
    uint32_t& quiet = m_quietSteps[i];
    if (m_cuts & kCutLines[i].cut) {
      // The counters start at kQuietSteps, so a first cut logs; a cut after 599 quiet steps only
      // restarts the count.
      if (quiet >= kQuietSteps) LogMessage(console, "%s", kCutLines[i].text);
      quiet = 0;
    } else if (quiet < kQuietSteps) {
      ++quiet;
    }
  }
  m_cuts = 0;
  m_partners.clear();
}
