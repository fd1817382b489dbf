#pragma once
// The random generator of the Windows C runtime that the game's formulas were tuned on:
// values 0..32767 from a linear congruential sequence. As in the multithreaded runtime, each
// thread has its own seed, starting at 1.
namespace crt {

constexpr int kRandMax = 32767;

void srand(unsigned seed);
int rand();

}  // namespace crt
