/*
 * Makes and shapes audio in float buffers. The filters and the saw keep state between calls, so
 * one instance serves one continuous signal, while the envelopes depend on their arguments alone.
 * Pluck fills a whole buffer from a recirculating delay line, and Reverb copies mono into
 * interleaved stereo before handing it to AddReverb. Folding and mixing add samples up, so a peak
 * set by Normalise is only sure to hold if nothing is summed in afterwards.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

// Only the coefficients change here; the delayed samples stay, so a sweep can call this between
// samples without restarting the filter. The frequency is held below half the sample rate: at
// 48000 the ceiling is 21600. q must not be zero, and gainDb counts only for Peak.
void Biquad::Set(Kind kind, float rate, float frequency, float q, float gainDb) {
  frequency = std::clamp(frequency, 10.0f, rate * 0.45f);
  float w = kTwoPi * frequency / rate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
  float a0 = 1;
  switch (kind) {
    case LowPass:
      b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case HighPass:
      b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case BandPass:
      b0 = alpha, b1 = 0, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case Peak: {
      // The gain at the centre frequency is a squared, hence 40 and not 20: 12 dB gives a of about
      // 2 and a gain of about 3.98.
      float a = std::pow(10.0f, gainDb / 40.0f);
      b0 = 1 + alpha * a, b1 = -2 * cw, b2 = 1 - alpha * a, a0 = 1 + alpha / a, a1 = -2 * cw, a2 = 1 - alpha / a;
      break;
    }
  }
  b0 /= a0, b1 /= a0, b2 /= a0, a1 /= a0, a2 /= a0;
}

float Biquad::Process(float x) {
  float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1, x1 = x, y2 = y1, y1 = y;
  return y;
}

void OnePole::Set(float rate, float cutoff) { coefficient = 1.0f - std::exp(-kTwoPi * cutoff / rate); }

float Saw::Next(float frequency, float rate) {
  float step = frequency / rate;
  phase += step;
  if (phase >= 1) phase -= 1;
  float value = 2 * phase - 1;
  // Smooths the jump over the sample on either side of it.
  if (phase < step) {
    // Here t runs from 0 to 1 and the correction from +1 down to 0, so a phase of 0 yields 0
    // instead of -1. The branch below pulls the other side from 1 towards 0, and the two meet.
    float t = phase / step;
    value -= t + t - t * t - 1;
  } else if (phase > 1 - step) {
    float t = (phase - 1) / step;
    value -= t * t + t + t + 1;
  }
  return value;
}

float Decay(float t, float attack, float decay60) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  // 6.9078 is ln 1000, a 60 dB drop in amplitude. Time counts from the end of the attack: attack
  // 0.01 and decay60 0.5 give 0.001 at t = 0.51.
  return std::exp(-6.9078f * (t - attack) / decay60);
}

float Envelope(float t, float attack, float hold, float release) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  if (t < attack + hold) return 1;
  float r = (t - attack - hold) / release;
  return r < 1 ? 1 - r * r * (3 - 2 * r) : 0;
}

Samples Pluck(float frequency, float seconds, int rate, float brightness, float decay, uint64_t seed) {
  Random random(seed);
  size_t period = std::max<size_t>(2, size_t(float(rate) / frequency));
  float fraction = float(rate) / frequency - float(period);  // tuned with a first-order all-pass
  // At 44100 and 440 a period is 100.23 samples: the line holds 100, and the all-pass, with tune
  // about 0.63, supplies the remaining 0.23.
  float tune = (1 - fraction) / (1 + fraction);
  std::vector<float> line(period);
  OnePole shape;
  shape.Set(float(rate), 200.0f + 9000.0f * brightness);
  for (float& v : line) v = shape.LowPass(random.Signed());
  Samples out(Frames(seconds, rate));
  float last = 0, allpass = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    size_t at = i % period;
    float current = line[at];
    float next = line[(at + 1) % period];
    float averaged = decay * (0.5f + 0.5f * brightness) * current + decay * (0.5f - 0.5f * brightness) * next;
    float tuned = tune * averaged + last - tune * allpass;
    last = averaged, allpass = tuned;
    line[at] = tuned;
    out[i] = current;
  }
  return out;
}

namespace {

struct Comb {
  std::vector<float> line;
  size_t at = 0;
  float store = 0;
  float Process(float x, float feedback, float damp) {
    float y = line[at];
    // The feedback passes through this low-pass, so high tones die sooner with every trip round
    // the line.
    store = y * (1 - damp) + store * damp;
    line[at] = x + store * feedback;
    at = (at + 1) % line.size();
    return y;
  }
};

struct AllPass {
  std::vector<float> line;
  size_t at = 0;
  float Process(float x) {
    float delayed = line[at];
    float y = delayed - x;
    line[at] = x + delayed * 0.5f;
    at = (at + 1) % line.size();
    return y;
  }
};

// One channel of the reverb; `spread` detunes the right channel's delays.
struct ReverbChannel {
  std::vector<Comb> combs;
  std::vector<AllPass> allpasses;
  ReverbChannel(int rate, int spread) {
    const int combLengths[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int allpassLengths[] = {556, 441, 341, 225};
    float scale = float(rate) / 44100.0f;
    // The lengths are meant for 44100 and scale with the rate: at 22050 the first left comb gets
    // 558 + 1 samples. The extra one keeps a line from being empty, which the modulo in Process
    // relies on.
    for (int l : combLengths) combs.push_back({std::vector<float>(size_t(float(l + spread) * scale) + 1), 0, 0});
    for (int l : allpassLengths) allpasses.push_back({std::vector<float>(size_t(float(l + spread) * scale) + 1), 0});
  }
  float Process(float x, float feedback, float damp) {
    float sum = 0;
    for (Comb& c : combs) sum += c.Process(x, feedback, damp);
    for (AllPass& a : allpasses) sum = a.Process(sum);
    return sum;
  }
};

}  // namespace

Samples Reverb(const Samples& mono, int rate, float roomSize, float damping, float wet) {
  Samples stereo(mono.size() * 2);
  for (size_t i = 0; i < mono.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
  AddReverb(stereo, rate, roomSize, damping, wet);
  return stereo;
}

void AddReverb(Samples& stereo, int rate, float roomSize, float damping, float wet) {
  ReverbChannel left(rate, 0), right(rate, 23);
  // A roomSize of 0 to 1 gives 0.7 to 0.98; feedback has to stay below 1 for the tail to die away.
  float feedback = 0.7f + 0.28f * roomSize;
  for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
    float input = (stereo[i] + stereo[i + 1]) * 0.015f;
    float l = left.Process(input, feedback, damping), r = right.Process(input, feedback, damping);
    stereo[i] += wet * l;
    stereo[i + 1] += wet * r;
  }
}

void Normalise(Samples& samples, float peak) {
  float highest = 0;
  for (float s : samples) highest = std::max(highest, std::fabs(s));
  if (highest <= 0) return;
  for (float& s : samples) s *= peak / highest;
}

void FadeEdges(Samples& samples, int rate, float inSeconds, float outSeconds) {
  size_t in = std::min(samples.size(), Frames(inSeconds, rate));
  size_t out = std::min(samples.size(), Frames(outSeconds, rate));
  for (size_t i = 0; i < in; ++i) samples[i] *= float(i) / float(in);
  for (size_t i = 0; i < out; ++i) samples[samples.size() - 1 - i] *= float(i) / float(out);
}

void FoldLoop(Samples& samples, size_t frames, int channels) {
  size_t length = frames * size_t(channels);
  // The modulo lets a tail longer than the loop wrap repeatedly: with length 4, sample 9 lands on
  // 1. A buffer shorter than the loop is padded with silence by the resize.
  for (size_t i = length; i < samples.size(); ++i) samples[(i - length) % length] += samples[i];
  samples.resize(length);
}

void MixInto(Samples& target, const Samples& source, size_t offset, float gain) {
  for (size_t i = 0; i < source.size() && offset + i < target.size(); ++i) target[offset + i] += gain * source[i];
}

void MixLooped(Samples& target, const Samples& source, size_t offset, float gain) {
  if (target.empty()) return;
  for (size_t i = 0; i < source.size(); ++i) target[(offset + i) % target.size()] += gain * source[i];
}

}  // namespace contentgen
