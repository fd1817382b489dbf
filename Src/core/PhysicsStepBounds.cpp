#include "core/PhysicsStepBounds.h"

#include "core/CConsole.h"

namespace {

struct CutLine {
  PhysicsStepBounds::Cut cut;
  const char* text;
};

constexpr CutLine kCutLines[] = {
    {PhysicsStepBounds::kPairContacts, "Physics: bodies touch at more points than a pair keeps; the deepest stay"},
    {PhysicsStepBounds::kPartners, "Physics: bodies piled at one spot; each takes contacts from a few of them"},
    {PhysicsStepBounds::kExactSolver, "Physics: too many bodies touch for the exact step; they are stepped iteratively"},
    {PhysicsStepBounds::kUnstepped, "Physics: too many bodies touch to be stepped; nothing moves"},
};

}  // namespace

bool PhysicsStepBounds::AdmitPair(const CRigidBody* a, const CRigidBody* b) {
  uint32_t& partnersOfA = m_partners[a];
  uint32_t& partnersOfB = m_partners[b];
  if (partnersOfA >= kPartnersPerBody || partnersOfB >= kPartnersPerBody) {
    NoteCut(kPartners);
    return false;
  }
  ++partnersOfA;
  ++partnersOfB;
  return true;
}

void PhysicsStepBounds::EndStep(CConsole* console) {
  for (const CutLine& line : kCutLines)
    if ((m_cuts & line.cut) && !(m_cutBefore & line.cut)) LogMessage(console, "%s", line.text);
  m_cutBefore = m_cuts;
  m_cuts = 0;
  m_partners.clear();
}
