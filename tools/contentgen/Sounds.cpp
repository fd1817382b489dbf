// The game's sounds, synthesised: the menu's page turn, the figures' steps, swings, clashes,
// hits, cries, rise, promotion and wings, the tornado's roar and the arenas' ambiences. One-shots
// are mono (the engine places them in the scene) and begin and end in silence; loops repeat
// without a seam.
#include <cmath>
#include <functional>
#include <stdexcept>

#include "Encoders.h"
#include "Product.h"
#include "Synth.h"
#include "frontend/Arenas.h"

namespace contentgen {

namespace {

constexpr int kRate = 44100;
// Sounds made at this rate must stay below half of it, 11025 Hz. The highest bird note, about 4200
// * 1.4 = 5880 Hz before its 3% warble, fits with room to spare.
constexpr int kLoopRate = 22050;
constexpr float kPeak = 0.89f;  // -1 dBFS

float time(size_t i, int rate = kRate) { return float(i) / float(rate); }

// The seed picks the sequence, so layers that must not sound alike need different seeds, and
// changing a seed changes the finished sound.
Samples noise(size_t frames, uint64_t seed) {
  Random random(seed);
  Samples out(frames);
  for (float& s : out) s = random.Signed();
  return out;
}

// Taken by value, so the fade and the gain work on a private copy. The fade comes first so that
// the peak is measured on what is left after it. Because the result is brought to kPeak, the gains
// inside a recipe set the balance between its layers and not the final loudness.
std::string oneShot(Samples samples) {
  FadeEdges(samples, kRate, 0.002f, 0.03f);
  Normalise(samples, kPeak);
  return EncodeWav(samples, kRate, 1);
}

// A room's reflections, summed back to mono.
Samples withRoom(const Samples& dry, float room, float wet) {
  Samples tail = dry;
  // Adds 0.6 s of silence for the reflections to ring out in; without it they would stop dead with
  // the dry sound. The result is that much longer than the input: a 0.28 s footstep comes back as
  // 0.88 s.
  tail.resize(dry.size() + Frames(0.6f, kRate), 0.0f);
  Samples stereo = Reverb(tail, kRate, room, 0.4f, wet);
  Samples out(tail.size());
  // The reverb's output is interleaved, left and right for one frame side by side, so frame i sits
  // at 2i and 2i + 1.
  for (size_t i = 0; i < out.size(); ++i) out[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
  return out;
}

// --- menu -----------------------------------------------------------------------------------

Samples pageTurn() {
  Samples out(Frames(0.5f, kRate));
  Samples grain = noise(out.size(), 1);
  Random crackle(2);
  Biquad sweep, body;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = time(i);
    // The band climbs from 1200 Hz to 6400 Hz during the first 0.3 s and then stays there. The
    // filter is retuned at each sample but keeps running as one object, so the sweep has no
    // breaks.
    sweep.Set(Biquad::BandPass, kRate, 1200.0f + 5200.0f * std::min(1.0f, t / 0.3f), 1.2f);
    float swish = sweep.Process(grain[i]) * Envelope(t, 0.12f, 0.08f, 0.2f);
    // The envelope scales the chance of a click, not its loudness. At full envelope 0.004 per
    // sample comes to about 176 clicks a second at 44100 Hz.
    float crack = crackle.Unit() < 0.004f * Envelope(t, 0.05f, 0.2f, 0.1f) ? crackle.Signed() * 2.5f : 0.0f;
    body.Set(Biquad::LowPass, kRate, 500.0f, 0.7f);
    // The page lands at 0.33 s, just after the sweep has reached its top. Before that the envelope
    // gets a negative time, so this relies on it being silent there.
    float flap = body.Process(grain[i]) * Envelope(t - 0.33f, 0.01f, 0.0f, 0.09f) * 2.0f;
    out[i] = swish + crack * 0.4f + flap;
  }
  return out;
}

// --- the figures' actions ---------------------------------------------------------------------

Samples footstep(uint64_t seed, float pitch) {
  Samples out(Frames(0.28f, kRate));
  Samples grit = noise(out.size(), seed);
  Biquad low, crunch;
  low.Set(Biquad::LowPass, kRate, 900.0f * pitch, 0.8f);
  crunch.Set(Biquad::HighPass, kRate, 2500.0f, 0.7f);
  float phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = time(i);
    // The phase is summed step by step because the pitch moves; sin(2 pi f t) with a changing f
    // would give the wrong frequency. At pitch 1 the thump starts at 48 + 60 = 108 Hz, is near 70
    // Hz after 20 ms and settles toward 48 Hz.
    phase += kTwoPi * (48.0f + 60.0f * std::exp(-t / 0.02f)) * pitch / kRate;
    float thump = std::sin(phase) * Decay(t, 0.002f, 0.09f);
    float scuff = low.Process(grit[i]) * Decay(t, 0.003f, 0.08f);
    float sand = crunch.Process(grit[i]) * Decay(t - 0.01f, 0.004f, 0.05f) * 0.35f;
    out[i] = thump * 0.9f + scuff * 0.8f + sand;
  }
  return withRoom(out, 0.3f, 0.25f);
}

// Speed stretches the time axis, so a faster swing is shorter but covers the same range of tone:
// at 1.2 the arc lasts 0.4 / 1.2 = 0.33 s.
Samples swing(uint64_t seed, float speed) {
  Samples out(Frames(0.55f, kRate));
  Samples air = noise(out.size(), seed);
  Biquad band;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = time(i) * speed;
    // Rises from 0 to 1 and back over 0.4 s of scaled time. The clamp holds it at the end of the
    // half wave, which leaves the rest of the buffer practically silent instead of starting a
    // second arc.
    float arc = std::sin(std::clamp(t / 0.4f, 0.0f, 1.0f) * 3.14159f);
    band.Set(Biquad::BandPass, kRate, 350.0f + 2600.0f * arc, 1.6f);
    out[i] = band.Process(air[i]) * std::pow(arc, 2.0f);
  }
  return out;
}

// Struck metal: inharmonic partials ringing at their own rates over a bright burst.
Samples clash(uint64_t seed, float pitch) {
  Samples out(Frames(1.3f, kRate));
  Samples burst = noise(out.size(), seed);
  Biquad bright;
  bright.Set(Biquad::HighPass, kRate, 3000.0f, 0.7f);
  const float ratios[] = {1.0f, 2.32f, 3.87f, 5.41f, 7.93f, 11.2f};
  // One ring time per entry of ratios, longest for the lowest partial. The loop below counts to 6,
  // so both tables and that bound must change together.
  const float rings[] = {1.1f, 0.8f, 0.6f, 0.45f, 0.3f, 0.2f};
  Random detune(seed + 9);
  float f0 = 610.0f * pitch;
  for (size_t p = 0; p < 6; ++p) {
    // Shifts each partial by up to 1%, so clashes with different seeds differ in timbre as well as
    // in their noise. The frequency is then fixed for the whole ring, which is why the phase can
    // be taken straight from the time.
    float f = f0 * ratios[p] * (1.0f + 0.01f * detune.Signed());
    for (size_t i = 0; i < out.size(); ++i) {
      float t = time(i);
      // The weight falls with the partial's number but has a floor of 0.1: 0.6 for the first,
      // about 0.18 for the sixth.
      out[i] += std::sin(kTwoPi * f * t) * Decay(t, 0.001f, rings[p]) * (0.5f / float(p + 1) + 0.1f);
    }
  }
  for (size_t i = 0; i < out.size(); ++i) out[i] += bright.Process(burst[i]) * Decay(time(i), 0.0005f, 0.06f) * 1.5f;
  return withRoom(out, 0.6f, 0.35f);
}

Samples hit(uint64_t seed, float pitch) {
  Samples out(Frames(0.4f, kRate));
  Samples grit = noise(out.size(), seed);
  Biquad mid;
  mid.Set(Biquad::BandPass, kRate, 650.0f * pitch, 1.1f);
  float phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = time(i);
    // Same falling thump as in footstep, but from 135 Hz to 45 Hz at pitch 1 and with a longer
    // decay, so it carries more weight than a step.
    phase += kTwoPi * (45.0f + 90.0f * std::exp(-t / 0.03f)) * pitch / kRate;
    out[i] = std::sin(phase) * Decay(t, 0.002f, 0.18f) + mid.Process(grit[i]) * Decay(t, 0.001f, 0.07f) * 2.0f;
  }
  return withRoom(out, 0.35f, 0.2f);
}

// --- voices -------------------------------------------------------------------------------------

// A vowel's first three formants (Hz).
struct Vowel {
  float f1, f2, f3;
};
constexpr Vowel kAh{750, 1200, 2500}, kOh{500, 850, 2400}, kOo{350, 700, 2300}, kEe{300, 2200, 3000},
    kEh{550, 1800, 2500};

// The cries fill this by position, so the order of the fields is part of its use: inserting one in
// the middle would silently shift the numbers after it. Trailing fields may be left out and then
// take their defaults, as the pawn's cry does after growl.
struct Voice {
  float seconds;
  std::function<float(float u)> pitch;  // Hz along the cry, u = 0..1
  Vowel from, to;
  float breath = 0.15f;   // noise in the source
  float growl = 0.0f;     // rough amplitude modulation
  float vibrato = 0.0f;   // depth (fraction of the pitch)
  float vibratoRate = 5.5f;
  float formantShift = 1.0f;  // larger for small throats, smaller for big ones
};

// Sings one cry: a sawtooth at the wanted pitch, softened and mixed with breath noise, feeds three
// band filters side by side whose sum makes the vowel. Pitch and vowel both follow u, the fraction
// of the cry that has passed, so changing the length stretches the whole gesture.
Samples voice(const Voice& v, uint64_t seed) {
  Samples out(Frames(v.seconds, kRate));
  Samples breath = noise(out.size(), seed);
  Saw glottis;
  Biquad formant[3];
  OnePole tilt;
  tilt.Set(kRate, 2800.0f);
  Random jitter(seed + 1);
  float wobble = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = time(i), u = t / v.seconds;
    // Smooths the random pitch error. Moving 0.002 of the way per sample gives a time constant of
    // 500 samples, about 11 ms, so the pitch wavers slightly; the raw jitter would be heard as
    // noise.
    wobble += (jitter.Signed() * 0.02f - wobble) * 0.002f;
    float f = v.pitch(u) * (1.0f + v.vibrato * std::sin(kTwoPi * v.vibratoRate * t) + wobble);
    // The breath joins after the low-pass, so it keeps the high frequencies that the sawtooth
    // loses.
    float source = tilt.LowPass(glottis.Next(f, kRate)) + breath[i] * v.breath;
    // Pulses the level 33 times a second between 1 - growl and 1, so a growl of 0.6 dips to 0.4.
    // The breath noise shakes the phase to keep the pulse from sounding mechanical.
    float rough = 1.0f - v.growl * (0.5f + 0.5f * std::sin(kTwoPi * 33.0f * t + 3.0f * breath[i]));
    Vowel at{(v.from.f1 + (v.to.f1 - v.from.f1) * u) * v.formantShift,
             (v.from.f2 + (v.to.f2 - v.from.f2) * u) * v.formantShift,
             (v.from.f3 + (v.to.f3 - v.from.f3) * u) * v.formantShift};
    const float gains[3] = {1.0f, 0.6f, 0.3f};
    const float bands[3] = {at.f1, at.f2, at.f3};
    float sum = 0;
    for (int k = 0; k < 3; ++k) {
      formant[k].Set(Biquad::BandPass, kRate, bands[k], 6.0f + 2.0f * float(k));
      sum += formant[k].Process(source) * gains[k];
    }
    out[i] = sum * rough * Envelope(t, 0.04f, v.seconds * 0.55f, v.seconds * 0.4f);
  }
  return out;
}

// A curve above 1 stays near the start for longer and drops later: from 190 to 105 with 1.3, the
// midpoint is about 155 Hz, where a straight line gives 147.5. The values are captured by copy, so
// the returned function can outlive this call.
std::function<float(float)> glide(float from, float to, float curve = 1.0f) {
  return [=](float u) { return from + (to - from) * std::pow(u, curve); };
}

// Peaks at 30% of the way, where both branches give the same value, so the pitch does not jump.
// For 260, 440, 300 the value at u = 0.65 is 440 - 140 * 0.5 = 370 Hz.
std::function<float(float)> arch(float from, float peak, float to) {
  return [=](float u) { return u < 0.3f ? from + (peak - from) * u / 0.3f : peak + (to - peak) * (u - 0.3f) / 0.7f; };
}

// A shower of short knocks: bones, pebbles, rock.
Samples rattle(uint64_t seed, int count, float seconds, float centre, float q, float spread) {
  Samples out(Frames(seconds, kRate));
  Random random(seed);
  for (int k = 0; k < count; ++k) {
    // The power crowds the knocks toward the beginning: a draw of 0.5 lands at 0.33. The factor
    // 0.8 leaves room for the last one; in a 1.1 s rattle it starts by 0.88 s and ends by 0.94 s.
    float start = std::pow(random.Unit(), 1.6f) * seconds * 0.8f;
    Samples knock = noise(Frames(0.06f, kRate), seed * 31 + uint64_t(k));
    Biquad band;
    band.Set(Biquad::BandPass, kRate, centre * (1.0f + spread * random.Signed()), q);
    for (size_t i = 0; i < knock.size(); ++i) knock[i] = band.Process(knock[i]) * Decay(time(i), 0.0005f, 0.04f);
    // Later knocks are quieter, from a gain of 2.5 at the start down to 0.5 at the latest possible
    // start.
    MixInto(out, knock, Frames(start, kRate), 2.5f * (1.0f - start / seconds));
  }
  return out;
}

// The layers all start together and the result is as long as the longest, so a short layer simply
// ends early.
Samples layered(std::initializer_list<std::pair<Samples, float>> layers) {
  size_t length = 0;
  for (const auto& layer : layers) length = std::max(length, layer.first.size());
  Samples out(length);
  for (const auto& layer : layers) MixInto(out, layer.first, 0, layer.second);
  return out;
}

Samples hiss(float seconds, uint64_t seed) {
  Samples out = noise(Frames(seconds, kRate), seed);
  Biquad high;
  high.Set(Biquad::HighPass, kRate, 3500.0f, 0.7f);
  for (size_t i = 0; i < out.size(); ++i) out[i] = high.Process(out[i]) * Envelope(time(i), 0.08f, seconds * 0.3f, seconds * 0.6f);
  return out;
}

// Six syllables, 0.19 s apart and 0.14 s long, leave a 50 ms gap between them. Pitch steps down
// from 560 to 410 Hz and gain from 1 to 0.6, and the last one ends at 1.14 s, inside the buffer.
Samples cackle(uint64_t seed) {
  Samples out(Frames(1.4f, kRate));
  for (int k = 0; k < 6; ++k) {
    float f = 560.0f - 30.0f * float(k);
    Samples ha = voice({0.14f, glide(f, f * 0.85f), kAh, kEh, 0.5f, 0.1f, 0.02f, 9.0f, 1.15f}, seed + uint64_t(k));
    MixInto(out, ha, Frames(0.05f + 0.19f * float(k), kRate), 1.0f - 0.08f * float(k));
  }
  return out;
}

// Picks the recipe by name. A name without a branch falls through to the last return and gets the
// necromancer's wail, with no error, so a new entry in kCreatures needs its own branch here to be
// heard as itself.
Samples cry(const std::string& creature) {
  if (creature == "pawn") return withRoom(voice({0.9f, glide(190, 105, 1.3f), kAh, kOh, 0.2f, 0.1f}, 101), 0.4f, 0.2f);
  if (creature == "skeleton")
    return layered({{rattle(102, 22, 1.1f, 2600.0f, 7.0f, 0.5f), 1.0f}, {hiss(0.9f, 103), 0.25f}});
  if (creature == "dwarf")
    return withRoom(voice({0.8f, glide(135, 80, 1.5f), kOh, kOo, 0.15f, 0.45f, 0, 5, 0.9f}, 104), 0.4f, 0.2f);
  if (creature == "golem")
    return layered({{rattle(105, 40, 1.6f, 300.0f, 1.5f, 0.6f), 1.0f},
                    {voice({1.5f, glide(70, 42), kOh, kOo, 0.3f, 0.6f, 0, 5, 0.7f}, 106), 0.8f}});
  if (creature == "pegasus")
    return withRoom(voice({1.2f, arch(620, 980, 480), kEe, kAh, 0.2f, 0.0f, 0.09f, 11.0f, 1.1f}, 107), 0.5f, 0.25f);
  if (creature == "werewolf")
    return withRoom(voice({1.8f, arch(260, 440, 300), kOo, kAh, 0.25f, 0.25f, 0.015f, 4.0f, 0.95f}, 108), 0.7f, 0.3f);
  if (creature == "elf")
    return withRoom(voice({1.0f, glide(330, 220), kEh, kAh, 0.45f, 0.0f, 0.01f, 6.0f, 1.15f}, 109), 0.7f, 0.35f);
  if (creature == "vampire")
    return layered({{hiss(1.1f, 110), 0.6f},
                    {voice({0.9f, glide(760, 480), kEe, kEh, 0.35f, 0.3f, 0.02f, 7.0f, 1.2f}, 111), 0.9f}});
  if (creature == "queen")
    return withRoom(voice({1.0f, arch(300, 360, 210), kAh, kOh, 0.2f, 0.0f, 0.02f, 5.5f, 1.18f}, 112), 0.6f, 0.3f);
  if (creature == "witch") return withRoom(cackle(113), 0.5f, 0.25f);
  if (creature == "king")
    return withRoom(voice({1.3f, glide(118, 72, 1.2f), kOh, kOo, 0.15f, 0.15f, 0.01f, 4.0f, 0.88f}, 114), 0.6f, 0.3f);
  // necromancer: a hollow wail that sinks away
  return withRoom(voice({1.9f, arch(210, 260, 120), kOo, kOh, 0.5f, 0.1f, 0.04f, 3.0f, 0.95f}, 115), 0.9f, 0.5f);
}

// --- magic and wings ----------------------------------------------------------------------------

float bell(float f, float t, float ring) {
  // The time counts from the strike, so callers subtract the note's start. The upper partial has
  // an extra decay of 0.3 of the ring, which makes the strike bright and the tail mellow.
  return (std::sin(kTwoPi * f * t) + 0.35f * std::sin(kTwoPi * f * 2.76f * t) * std::exp(-t / (ring * 0.3f))) *
         Decay(t, 0.004f, ring);
}

Samples rise() {
  Samples out(Frames(2.0f, kRate));
  const float notes[] = {293.66f, 349.23f, 440.0f, 523.25f, 587.33f, 698.46f, 880.0f, 1174.66f};
  for (int n = 0; n < 8; ++n) {
    float start = 0.09f * float(n);
    // Notes are not cut when the next begins: each is added from its start to the end of the
    // buffer, so the run builds into a chord.
    for (size_t i = Frames(start, kRate); i < out.size(); ++i) out[i] += bell(notes[n], time(i) - start, 1.2f) * 0.3f;
  }
  Random sparkle(121);
  for (int k = 0; k < 40; ++k) {
    float start = sparkle.Range(0.1f, 1.4f), f = sparkle.Range(2500.0f, 6000.0f);
    // The latest spark starts by 1.4 s and ends by 1.7 s, inside the 2 s buffer; the minimum keeps
    // the writes in bounds if those ranges are widened.
    for (size_t i = Frames(start, kRate); i < std::min(out.size(), Frames(start + 0.3f, kRate)); ++i)
      out[i] += std::sin(kTwoPi * f * (time(i) - start)) * Decay(time(i) - start, 0.002f, 0.15f) * 0.06f;
  }
  return withRoom(out, 0.8f, 0.45f);
}

// A short brass fanfare: a rising call, then the full chord.
Samples promotion() {
  Samples out(Frames(1.8f, kRate));
  struct Note {
    float start, length, frequency;
  };
  const Note notes[] = {{0.0f, 0.16f, 293.66f}, {0.17f, 0.16f, 440.0f}, {0.34f, 1.2f, 587.33f},
                        {0.34f, 1.2f, 369.99f}, {0.34f, 1.2f, 440.0f},  {0.34f, 1.2f, 146.83f}};
  for (const Note& note : notes) {
    // Created anew for each note, so phase and filter state do not leak from one note into the
    // next, and the chord's voices stay independent.
    Saw saw, octave;
    Biquad tone;
    for (size_t i = Frames(note.start, kRate); i < out.size(); ++i) {
      float t = time(i) - note.start;
      float env = Envelope(t, 0.03f, note.length - 0.1f, 0.25f);
      // The envelope's three times add up to the note's length plus 0.18 s, so stopping 0.3 s
      // after the length leaves a margin for its tail.
      if (t > note.length + 0.3f) break;
      // The tone opens within 80 ms, from 600 Hz to as much as 3600 Hz, which gives the brassy
      // attack, and darkens again as the envelope falls.
      tone.Set(Biquad::LowPass, kRate, 600.0f + 3000.0f * std::min(1.0f, t / 0.08f) * (0.6f + 0.4f * env), 0.9f);
      // The second saw is slightly sharp of the octave. Against the first one's second harmonic it
      // beats at 0.003 of the note's frequency, about 0.9 times a second at 293.66 Hz, which
      // thickens the sound.
      out[i] += tone.Process(saw.Next(note.frequency, kRate) + 0.4f * octave.Next(note.frequency * 2.003f, kRate)) *
                env * 0.25f;
    }
  }
  for (size_t i = Frames(0.34f, kRate); i < out.size(); ++i) out[i] += bell(1174.66f, time(i) - 0.34f, 1.0f) * 0.15f;
  return withRoom(out, 0.7f, 0.35f);
}

// Four flaps, 0.25 s apart and each 0.22 s long; the last runs from 0.77 to 0.99 s. Each starts
// bright, near 2000 Hz, and dulls toward 500 Hz as the air is pushed away.
Samples wings() {
  Samples out(Frames(1.1f, kRate));
  for (int k = 0; k < 4; ++k) {
    float start = 0.02f + 0.25f * float(k);
    Samples flap = noise(Frames(0.22f, kRate), 131 + uint64_t(k));
    Biquad low;
    for (size_t i = 0; i < flap.size(); ++i) {
      float t = time(i);
      low.Set(Biquad::LowPass, kRate, 500.0f + 1500.0f * std::exp(-t / 0.05f), 0.8f);
      flap[i] = low.Process(flap[i]) * Envelope(t, 0.02f, 0.02f, 0.16f);
    }
    MixInto(out, flap, Frames(start, kRate), 1.0f - 0.1f * float(k));
  }
  return out;
}

// --- loops --------------------------------------------------------------------------------------

// A loop of `seconds` built from periodic parts: noise read cyclically, modulations with whole
// cycles per loop, events wrapped around the end. Filters and reverb then run over two rounds
// and the second is kept, so their state at the end is the state the start needs.
class Loop {
 public:
  Loop(float seconds, int rate) : m_rate(rate), m_frames(Frames(seconds, rate)), m_mono(m_frames) {}

  size_t Length() const { return m_frames; }
  int Rate() const { return m_rate; }
  float Time(size_t i) const { return float(i) / float(m_rate); }
  float Seconds() const { return float(m_frames) / float(m_rate); }
  // A smooth periodic random curve in 0..1 with `cycles` features per loop.
  float Drift(size_t i, int cycles, uint32_t seed) const {
    // Stretches the loop over exactly `cycles` units of the noise and passes the same number as
    // its period, so frame m_frames would give the value of frame 0. The two must stay equal or
    // the loop gets a seam.
    return Fractal(float(i) / float(m_frames) * float(cycles), 0.5f, seed, 3, 0.5f, cycles);
  }

  // Filtered noise, with the filter driven per sample by `shape` (which also sets the gain).
  void AddFilteredNoise(uint64_t seed, float gain, const std::function<float(size_t i, Biquad& filter)>& shape) {
    Samples source = noise(m_frames, seed);
    Biquad filter;
    // The first round only warms the filter up. The shape is called in both rounds for the same i,
    // so it must depend on i alone, and it must tune the filter, which starts unset.
    for (size_t round = 0; round < 2; ++round)
      for (size_t i = 0; i < m_frames; ++i) {
        float level = shape(i, filter);
        float y = filter.Process(source[i]);
        if (round == 1) m_mono[i] += gain * level * y;
      }
  }
  void AddEvent(const Samples& event, float at, float gain) { MixLooped(m_mono, event, Frames(at, m_rate), gain); }

  // Stereo: the mono bed spread by the reverb.
  std::string Encode(float room, float wet) {
    Samples twice(m_frames * 2);
    for (size_t i = 0; i < twice.size(); ++i) twice[i] = m_mono[i % m_frames];
    Samples stereo = Reverb(twice, m_rate, room, 0.5f, wet);
    // Skips the first round: the samples are interleaved, so it fills m_frames * 2 of them. This
    // counts on the reverb giving back as many frames as it gets; a longer result would lengthen
    // the loop.
    Samples loop(stereo.begin() + long(m_frames * 2), stereo.end());
    Normalise(loop, kPeak);
    return EncodeWav(loop, m_rate, 2);
  }
  // Mono, for a loop the scene places (the tornado).
  std::string EncodeMono() {
    // Scales the bed itself, so call this last; layers added afterwards would meet a changed
    // level. Encode works on copies and leaves the bed as it was.
    Normalise(m_mono, kPeak);
    return EncodeWav(m_mono, m_rate, 1);
  }

 private:
  int m_rate;
  // Must stay declared before m_mono: members are initialised in this order, and the bed takes its
  // size from this count.
  size_t m_frames;
  Samples m_mono;
};

// Wind: low roar and a whistle, both swelling with the gusts.
void addWind(Loop& loop, uint64_t seed, float strength, float whistle, int gusts) {
  // The level runs from 0.3 in a lull to about 1.3 in a full gust, while the cutoff opens from 250
  // to 1150 Hz, so a stronger gust is both louder and brighter.
  loop.AddFilteredNoise(seed, 1.2f * strength, [&](size_t i, Biquad& f) {
    float gust = loop.Drift(i, gusts, uint32_t(seed));
    f.Set(Biquad::LowPass, float(loop.Rate()), 250.0f + 900.0f * gust, 0.9f);
    return 0.3f + gust;
  });
  if (whistle > 0)
    loop.AddFilteredNoise(seed + 1, whistle * strength, [&](size_t i, Biquad& f) {
      // Uses the same seed and cycle count as the roar, so both swell together. The whistle's
      // pitch wanders on a separate curve with twice the cycles.
      float gust = loop.Drift(i, gusts, uint32_t(seed));
      f.Set(Biquad::BandPass, float(loop.Rate()), 500.0f + 700.0f * loop.Drift(i, gusts * 2, uint32_t(seed + 5)), 9.0f);
      // Squared, so the whistle comes forward in strong gusts: half a gust gives it 0.25, while
      // the roar still has 0.8.
      return gust * gust;
    });
}

Samples chirp(int rate, float seconds, const std::function<float(float u)>& pitch, float warble, uint64_t seed) {
  Samples out(Frames(seconds, rate));
  float phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / float(rate), u = t / seconds;
    phase += kTwoPi * pitch(u) * (1.0f + warble * std::sin(kTwoPi * 30.0f * t)) / float(rate);
    // The half-sine window brings the note from silence and back to it, so it can be dropped
    // anywhere in a loop without a click.
    out[i] = std::sin(phase) * std::sin(3.14159f * u);
  }
  return out;
}

void addBirds(Loop& loop, uint64_t seed, int calls) {
  Random random(seed);
  for (int c = 0; c < calls; ++c) {
    // The draws run in this order from one generator, so adding or moving one changes the calls
    // that follow.
    float at = random.Range(0.0f, loop.Seconds()), base = random.Range(2200.0f, 4200.0f);
    int notes = 2 + random.Below(5);
    float gain = random.Range(0.15f, 0.4f);
    for (int n = 0; n < notes; ++n) {
      float up = random.Range(-0.3f, 0.4f);
      // The notes of a call share a starting pitch and bend by -30% to +40%. They start 0.11 s
      // apart but may last 0.14 s, so neighbours can overlap a little.
      Samples note = chirp(loop.Rate(), random.Range(0.05f, 0.14f), glide(base, base * (1.0f + up)), 0.03f,
                           seed + uint64_t(c * 10 + n));
      loop.AddEvent(note, at + 0.11f * float(n), gain);
    }
  }
}

// A crow's harsh "kraa": a buzzy pulse through the throat's formants.
Samples caw(int rate, uint64_t seed) {
  Samples out(Frames(0.38f, rate));
  Saw buzz;
  Biquad f1, f2;
  f1.Set(Biquad::BandPass, float(rate), 1100.0f, 4.0f);
  f2.Set(Biquad::BandPass, float(rate), 1900.0f, 5.0f);
  Random grit(seed);
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / float(rate);
    // The pitch sags from 480 to about 434 Hz over the call; the random 30 Hz either way at each
    // sample roughens it into a rasp.
    float s = buzz.Next(480.0f - 120.0f * t + 30.0f * grit.Signed(), float(rate));
    out[i] = (f1.Process(s) + 0.7f * f2.Process(s)) * Envelope(t, 0.02f, 0.2f, 0.15f);
  }
  return out;
}

Samples drip(int rate, float pitch) {
  Samples out(Frames(0.25f, rate));
  float phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / float(rate);
    // Starts at 1.8 times the pitch and drops quickly to it: for 1000 Hz, 1800 at first and about
    // 1294 after 15 ms. That fast fall makes the plink.
    phase += kTwoPi * pitch * (1.0f + 0.8f * std::exp(-t / 0.015f)) / float(rate);
    out[i] = std::sin(phase) * Decay(t, 0.001f, 0.12f);
  }
  return out;
}

Samples crackle(int rate, uint64_t seed, float seconds) {
  Samples out = noise(Frames(seconds, rate), seed);
  Random random(seed + 1);
  Biquad high;
  high.Set(Biquad::HighPass, float(rate), 1800.0f, 0.7f);
  float env = 0;
  for (float& s : out) {
    // About 33 pops a second at 22050 Hz. A pop resets the level and does not add to it, so close
    // pops cannot pile up.
    if (random.Unit() < 0.0015f) env = random.Range(0.3f, 1.0f);
    // Halves the level about every 86 samples, some 4 ms at 22050 Hz. It works per sample, so
    // another rate would change the length and the density of the pops.
    env *= 0.992f;
    s = high.Process(s) * env;
  }
  return out;
}

std::string tornado() {
  Loop loop(8.0f, kLoopRate);
  addWind(loop, 271, 1.0f, 1.2f, 4);
  loop.AddFilteredNoise(272, 1.4f, [&](size_t i, Biquad& f) {  // the funnel's deep roar
    f.Set(Biquad::LowPass, float(kLoopRate), 90.0f + 70.0f * loop.Drift(i, 8, 273), 1.2f);
    return 1.0f;
  });
  return loop.EncodeMono();
}

// Stores the recipe without running it: the sound is synthesised when the product's function is
// called. Path and recipe are captured by copy because they must outlive this call.
void add(std::vector<Product>& products, std::string name, std::string path, std::function<std::string()> make) {
  products.push_back({name, [path, make](FileList& out) { out.push_back({path, make()}); }});
}

}  // namespace

std::string ArenaAmbience(const std::string& level) {
  Loop loop(24.0f, kLoopRate);
  uint64_t levelSeed = 0;
  // Turns the name into a seed, so arenas that share a branch, such as moria and cave, get their
  // own placing of drips. Overflow simply wraps, as the type is unsigned.
  for (char c : level) levelSeed = levelSeed * 131 + uint64_t(c);
  Random random(levelSeed);
  if (level == "sands" || level == "desert") {
    addWind(loop, 201, 1.0f, 0.5f, 5);
    loop.AddFilteredNoise(203, 0.25f, [&](size_t i, Biquad& f) {  // sand blown over the dunes
      f.Set(Biquad::HighPass, float(kLoopRate), 3500.0f, 0.7f);
      // Same cycles and seed as the wind above, so the sand lifts with its gusts.
      return loop.Drift(i, 5, 201);
    });
    if (level == "desert") {  // evening crickets
      // Gives 27 trills, from 0 to 23.4 s. Each has four 50 ms pulses 60 ms apart, so the last
      // ends near 23.6 s, before the loop comes round.
      for (float at = 0.0f; at < loop.Seconds(); at += 0.9f) {
        Samples trill = chirp(kLoopRate, 0.05f, glide(4400, 4400), 0.0f, 0);
        for (int k = 0; k < 4; ++k) loop.AddEvent(trill, at + 0.06f * float(k), 0.12f);
      }
    }
    return loop.Encode(0.5f, 0.15f);
  }
  if (level == "forest") {
    addWind(loop, 211, 0.35f, 0.0f, 4);
    loop.AddFilteredNoise(212, 0.3f, [&](size_t i, Biquad& f) {  // leaves
      f.Set(Biquad::BandPass, float(kLoopRate), 3000.0f, 0.8f);
      return 0.2f + loop.Drift(i, 6, 213);
    });
    addBirds(loop, 214, 12);
    return loop.Encode(0.6f, 0.3f);
  }
  if (level == "cemetary" || level == "ruin") {
    addWind(loop, 221, 0.8f, level == "ruin" ? 0.9f : 0.4f, 3);
    int crows = level == "ruin" ? 2 : 4;
    for (int k = 0; k < crows; ++k) {
      // Starting by 22 s leaves room for a third caw at + 1.0 s, which ends by 23.38 s, inside the
      // 24 s loop.
      float at = random.Range(0.0f, 22.0f);
      for (int c = 0; c < 2 + random.Below(2); ++c) loop.AddEvent(caw(kLoopRate, 222 + uint64_t(k * 5 + c)), at + 0.5f * float(c), 0.5f);
    }
    if (level == "ruin") loop.AddEvent(rattle(223, 12, 1.5f, 3000.0f, 5.0f, 0.6f), 9.0f, 0.15f);
    return loop.Encode(0.8f, 0.35f);
  }
  if (level == "moria" || level == "cave") {
    loop.AddFilteredNoise(231, 0.6f, [&](size_t i, Biquad& f) {  // the cave's low air
      f.Set(Biquad::LowPass, float(kLoopRate), 160.0f, 0.7f);
      // The floor of 0.6 keeps the air present throughout; the drift just moves it between 0.6 and
      // 1.
      return 0.6f + 0.4f * loop.Drift(i, 3, 232);
    });
    int drips = level == "cave" ? 14 : 8;
    for (int k = 0; k < drips; ++k) loop.AddEvent(drip(kLoopRate, random.Range(900.0f, 2400.0f)), random.Range(0.0f, 24.0f), 0.35f);
    if (level == "cave") loop.AddEvent(crackle(kLoopRate, 233, 24.0f), 0.0f, 0.4f);  // torches
    else addWind(loop, 234, 0.4f, 0.6f, 2);
    return loop.Encode(0.95f, 0.6f);
  }
  if (level == "icelava") {
    loop.AddFilteredNoise(241, 1.0f, [&](size_t i, Biquad& f) {  // the lava's rumble
      f.Set(Biquad::LowPass, float(kLoopRate), 120.0f + 60.0f * loop.Drift(i, 4, 242), 1.0f);
      return 1.0f;
    });
    for (int k = 0; k < 18; ++k) loop.AddEvent(drip(kLoopRate, random.Range(120.0f, 300.0f)), random.Range(0.0f, 24.0f), 0.5f);
    loop.AddEvent(crackle(kLoopRate, 243, 24.0f), 0.0f, 0.3f);
    addWind(loop, 244, 0.3f, 0.7f, 3);  // the cold side
    return loop.Encode(0.6f, 0.25f);
  }
  if (level == "skyfly") {
    addWind(loop, 251, 1.0f, 0.8f, 6);
    for (int k = 0; k < 2; ++k)
      loop.AddEvent(chirp(kLoopRate, 0.9f, arch(2000, 2600, 1500), 0.05f, 252), 5.0f + 11.0f * float(k), 0.25f);
    return loop.Encode(0.7f, 0.3f);
  }
  if (level == "ocean") {  // waves rolling in and drawing back, gulls far off
    loop.AddFilteredNoise(261, 1.0f, [&](size_t i, Biquad& f) {
      // The 24 s loop holds exactly four 6 s waves. Another length must be a multiple of 6 s too,
      // or the last wave is cut at the seam.
      float phase = std::fmod(loop.Time(i) / 6.0f, 1.0f);  // four waves a loop
      // Swells for 1.8 s, then draws back exponentially to exp(-2.8), about 0.06, close to the 0
      // the next wave starts from.
      float wave = phase < 0.3f ? phase / 0.3f : std::exp(-(phase - 0.3f) * 4.0f);
      f.Set(Biquad::LowPass, float(kLoopRate), 300.0f + 2500.0f * wave, 0.7f);
      return 0.15f + wave;
    });
    for (int k = 0; k < 3; ++k)
      loop.AddEvent(chirp(kLoopRate, 0.45f, arch(1400, 1900, 1100), 0.08f, 262), 3.0f + 7.0f * float(k), 0.12f);
    return loop.Encode(0.6f, 0.25f);
  }
  // An unknown level stops here with an error, unlike an unknown creature in cry. AddSounds
  // registers an ambience for each arena in kArenas, so a new one needs a branch above before its
  // product can be built.
  throw std::runtime_error("no ambience for the arena " + level);
}

// These names choose the branch in cry and also end up in the die_ file names, so a change here
// changes both.
const char* const kCreatures[12] = {"pawn", "skeleton", "dwarf", "golem", "pegasus", "werewolf",
                                  "elf", "vampire", "queen", "witch", "king", "necromancer"};

void AddSounds(std::vector<Product>& products) {
  add(products, "page turn", "sounds\\menu\\pageturn1.wav", [] { return oneShot(pageTurn()); });
  // One product that writes 13 files: four steps, two each of swing, clash and hit, then rise,
  // promote and wings. The variants differ in seed and in pitch or speed, so repeated moves do not
  // sound identical; the steps use 0.9, 0.97, 1.04 and 1.11.
  products.push_back({"figure actions", [](FileList& out) {
                        for (int k = 0; k < 4; ++k)
                          out.push_back({"sounds\\chess\\step" + std::to_string(k + 1) + ".wav",
                                         oneShot(footstep(11 + uint64_t(k), 0.9f + 0.07f * float(k)))});
                        for (int k = 0; k < 2; ++k) {
                          std::string n = std::to_string(k + 1);
                          out.push_back({"sounds\\chess\\swing" + n + ".wav", oneShot(swing(21 + uint64_t(k), 1.0f + 0.2f * float(k)))});
                          out.push_back({"sounds\\chess\\clash" + n + ".wav", oneShot(clash(31 + uint64_t(k), 1.0f + 0.18f * float(k)))});
                          out.push_back({"sounds\\chess\\hit" + n + ".wav", oneShot(hit(41 + uint64_t(k), 1.0f + 0.15f * float(k)))});
                        }
                        out.push_back({"sounds\\chess\\rise.wav", oneShot(rise())});
                        out.push_back({"sounds\\chess\\promote.wav", oneShot(promotion())});
                        out.push_back({"sounds\\chess\\wings.wav", oneShot(wings())});
                      }});
  for (const char* creature : kCreatures)
    add(products, std::string("cry ") + creature, std::string("sounds\\chess\\die_") + creature + ".wav",
        [creature] { return oneShot(cry(creature)); });
  add(products, "tornado", "sounds\\chess\\tornado.wav", tornado);
  for (const Arena& arena : kArenas)
    add(products, std::string("ambience ") + arena.level, std::string("sounds\\amb\\") + arena.level + ".wav",
        [level = arena.level] { return ArenaAmbience(level); });
}

}  // namespace contentgen
