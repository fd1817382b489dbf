#pragma once
// A small synthesis kit for the game's sounds and music: oscillators, noise, envelopes,
// biquad filters, plucked strings, a stereo reverb, and the finishing steps every sound gets
// (edges without clicks, normalised peaks, loops folded so their seam is continuous).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Noise.h"
#include "core/MathHelpers.h"

namespace contentgen {

using Samples = std::vector<float>;

// Robert Bristow-Johnson's biquads, with the coefficients changeable per sample.
class Biquad {
 public:
  enum Kind { LowPass, HighPass, BandPass, Peak };
  void Set(Kind kind, float rate, float frequency, float q, float gainDb = 0);
  float Process(float x);

 private:
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

class OnePole {
 public:
  void Set(float rate, float cutoff);
  float LowPass(float x) { return state += coefficient * (x - state); }
  float HighPass(float x) { return x - LowPass(x); }

 private:
  float coefficient = 1, state = 0;
};

// A band-limited sawtooth (polyBLEP) and a square from two of them.
class Saw {
 public:
  float Next(float frequency, float rate);

 private:
  float phase = 0;
};

// Seconds to samples.
inline size_t Frames(float seconds, int rate) { return size_t(seconds * float(rate) + 0.5f); }

// An exponential decay from 1 with the given time to fall by 60 dB, after a linear attack.
float Decay(float t, float attack, float decay60);
// Attack, hold at 1, release; 0 before and after.
float Envelope(float t, float attack, float hold, float release);

// A plucked string (Karplus-Strong) of the given length; `brightness` 0..1 and `decay` the
// feedback per period (close to 1 rings longer).
Samples Pluck(float frequency, float seconds, int rate, float brightness, float decay, uint64_t seed);

// A stereo reverb of comb and all-pass filters; returns interleaved stereo of the same length.
Samples Reverb(const Samples& mono, int rate, float roomSize, float damping, float wet);
// Reverb for a stereo signal, added in place.
void AddReverb(Samples& stereo, int rate, float roomSize, float damping, float wet);

// The finishing steps.
void Normalise(Samples& samples, float peak);
void FadeEdges(Samples& samples, int rate, float inSeconds, float outSeconds);
// Whatever lies beyond `frames` (a tail run past the loop's end) is added onto its start, so
// the loop's end flows into its start.
void FoldLoop(Samples& samples, size_t frames, int channels);
// Mixes `source` into `target` at the frame offset with the gain (mono into mono).
void MixInto(Samples& target, const Samples& source, size_t offset, float gain);
// Mixes `source` into `target` circularly: what runs past the end continues at the start.
void MixLooped(Samples& target, const Samples& source, size_t offset, float gain);

}  // namespace contentgen
