#pragma once
// What one physics step may cost. Bodies that a script piles at one spot each touch all the
// others, every pair with many contacts, and the exact solver's memory grows with the square of
// the constraints of the largest group of touching bodies, its time with their cube: the game
// would stand still. So a pair keeps its deepest contacts only, a body takes contacts from a few
// others a step, and a group too large for the exact solver is stepped by the iterative one.
// Each bound logs one line when steps start cutting by it; a pile that settles and stirs again
// within a few seconds does not log again.
#include <cstddef>
#include <cstdint>
#include <unordered_map>

class CConsole;
class CRigidBody;

class PhysicsStepBounds {
 public:
  enum Cut : uint32_t {
    kPairContacts = 1,  // a pair had more contacts than its list keeps
    kPartners = 2,      // a body met more bodies than it takes contacts from
    kExactSolver = 4,   // a group of touching bodies was too large for the exact solver
    kUnstepped = 8,     // and for the iterative one: nothing moved
  };
  static constexpr uint32_t kPartnersPerBody = 8;
  // The working memory each solver may take for a step.
  static constexpr size_t kExactSolverMemory = size_t{4} << 20;
  static constexpr size_t kIterativeSolverMemory = size_t{64} << 20;
  // Steps a bound must go without cutting before its next cut logs again.
  static constexpr uint32_t kQuietSteps = 600;

  // True when both bodies may take contacts from one more partner in this step, which they then
  // have; false, noting the cut, when either has all it may.
  bool AdmitPair(const CRigidBody* a, const CRigidBody* b);
  void NoteCut(Cut cut) { m_cuts |= cut; }
  // One line for each bound this step cut by that had gone quiet; the next step starts.
  void EndStep(CConsole* console);

 private:
  std::unordered_map<const CRigidBody*, uint32_t> m_partners;
  uint32_t m_cuts = 0;
  uint32_t m_quietSteps[4] = {kQuietSteps, kQuietSteps, kQuietSteps, kQuietSteps};  // by bound
};
