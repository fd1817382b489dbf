/*
 * Checks how the per-step physics limits refuse work and report it. Cuts are noted while a step
 * runs, either directly or by a refused pair, and EndStep then writes the log lines and opens the
 * next step. A limit that keeps cutting on and off stays silent until it has been quiet for long
 * enough.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "core/CConsole.h"
#include "core/PhysicsStepBounds.h"
#include "ConsoleTestUtil.h"

namespace {

// Steps the bounds once, cutting by `cuts`, and gives the lines that step logged.
size_t StepLogging(PhysicsStepBounds& bounds, CConsole& console, uint32_t cuts) {
  const size_t before = logLines(console).size();
  // Visits each single-bit flag from 1 up to kUnstepped, so kUnstepped has to be the highest flag.
  for (uint32_t cut = 1; cut <= PhysicsStepBounds::kUnstepped; cut <<= 1)
    if (cuts & cut) bounds.NoteCut(static_cast<PhysicsStepBounds::Cut>(cut));
  bounds.EndStep(&console);
  return logLines(console).size() - before;
}

TEST(PhysicsStepBounds, ABoundLogsWhenItStartsCuttingAndAgainOnlyAfterItWentQuiet) {
  PhysicsStepBounds bounds;
  CConsole console;
  EXPECT_EQ(StepLogging(bounds, console, PhysicsStepBounds::kPartners | PhysicsStepBounds::kExactSolver), 2u);
  // A pile that settles and stirs, step by step.
  size_t flickering = 0;
  // Odd steps cut and even ones do not, so each quiet spell lasts one step and is too short to
  // allow a new line.
  for (int i = 0; i < 100; ++i) flickering += StepLogging(bounds, console, i % 2 ? uint32_t{PhysicsStepBounds::kPartners} : 0u);
  EXPECT_EQ(flickering, 0u);
  EXPECT_EQ(StepLogging(bounds, console, PhysicsStepBounds::kPairContacts), 1u) << "each bound on its own";
  for (uint32_t i = 0; i < PhysicsStepBounds::kQuietSteps; ++i) StepLogging(bounds, console, 0);
  EXPECT_EQ(StepLogging(bounds, console, PhysicsStepBounds::kPartners), 1u);
}

TEST(PhysicsStepBounds, ABodyTakesContactsFromAFewPartnersAStep) {
  // Only the addresses count.
  static std::max_align_t bodies[PhysicsStepBounds::kPartnersPerBody + 2];
  // Body 0 is the one being filled; the array also holds its full set of partners and one more to
  // be refused.
  auto body = [](size_t i) { return reinterpret_cast<const CRigidBody*>(&bodies[i]); };
  PhysicsStepBounds bounds;
  CConsole console;
  for (size_t i = 1; i <= PhysicsStepBounds::kPartnersPerBody; ++i) EXPECT_TRUE(bounds.AdmitPair(body(0), body(i)));
  EXPECT_FALSE(bounds.AdmitPair(body(0), body(PhysicsStepBounds::kPartnersPerBody + 1)));
  // Body 1 has met just body 0 so far, so it still has room.
  EXPECT_TRUE(bounds.AdmitPair(body(1), body(PhysicsStepBounds::kPartnersPerBody + 1))) << "the others go on";
  EXPECT_EQ(logLines(console).size(), 0u);
  bounds.EndStep(&console);
  EXPECT_EQ(logLines(console).size(), 1u);
  EXPECT_TRUE(bounds.AdmitPair(body(0), body(PhysicsStepBounds::kPartnersPerBody + 1))) << "the next step starts again";
}

}  // namespace
