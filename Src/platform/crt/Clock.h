#pragma once
// clock() of the Windows C runtime: wall-clock milliseconds since the process started
// (CLOCKS_PER_SEC is 1000 there), not processor time.
namespace crt {

constexpr long kClocksPerSec = 1000;
long clock();

}  // namespace crt
