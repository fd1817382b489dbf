// The music "CD\0.ogg": a composed piece in D Dorian for flute, harp, lute, strings, bass and
// frame drums, 48 bars in six sections, rendered so that its end flows into its start.
#include <cmath>
#include <map>
#include <sstream>

#include "Encoders.h"
#include "Product.h"
#include "Synth.h"
#include "core/MathHelpers.h"

namespace contentgen {

namespace {

constexpr int kRate = 44100;
constexpr int kBars = 48;
constexpr int kBeatsPerBar = 4;
// The engine streams Ogg files in blocks of 8192 stereo frames and pads the last one with
// silence before it rewinds; one frame short of whole blocks leaves a single silent frame at the
// seam, inside the seam's short fade. That fixes the length (about 128 s, 89.9 beats a minute).
constexpr size_t kStreamBlock = 8192;
constexpr size_t kFrames = 690 * kStreamBlock - 1;
constexpr double kFramesPerBeat = double(kFrames) / (kBars * kBeatsPerBar);

// Note names to frequencies: "D5", "C#4", "Bb3".
float frequencyOf(const std::string& name) {
  static const std::map<char, int> steps = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4}, {'G', -2}, {'A', 0}, {'B', 2}};
  int semitone = steps.at(name[0]);
  size_t at = 1;
  if (name[at] == '#') ++semitone, ++at;
  else if (name[at] == 'b') --semitone, ++at;
  int octave = name[at] - '0';
  return 440.0f * std::pow(2.0f, float(semitone + 12 * (octave - 4)) / 12.0f);
}

struct Note {
  double beat;    // from the start of the piece
  double length;  // beats
  float frequency;
};

// A line written as "name:beats" words, "r:beats" for rests, from the given bar on.
std::vector<Note> line(const std::string& text, int bar) {
  std::vector<Note> notes;
  std::istringstream words(text);
  std::string word;
  double beat = bar * kBeatsPerBar;
  while (words >> word) {
    size_t colon = word.find(':');
    double length = std::stod(word.substr(colon + 1));
    std::string name = word.substr(0, colon);
    if (name != "r") notes.push_back({beat, length, frequencyOf(name)});
    beat += length;
  }
  return notes;
}

// The first theme, eight bars.
const char kThemeA[] =
    "A4:1.5 D5:0.5 E5:1 F5:1  G5:1.5 F5:0.5 E5:1 D5:1  E5:1.5 D5:0.5 C5:2  D5:1 A4:1 D5:2 "
    "F5:1.5 G5:0.5 A5:1 C6:1  G5:1 A5:0.5 G5:0.5 E5:2  D5:1 E5:0.5 F5:0.5 G5:1 B4:1  A4:3 r:1";
const char kThemeB[] =
    "C6:1 B5:0.5 A5:0.5 E5:2  D6:1 C6:0.5 B5:0.5 G5:2  A5:1 F5:1 C6:1 A5:1  B5:2 G5:1 A5:1 "
    "F5:1.5 E5:0.5 D5:1 F5:1  E5:1.5 D5:0.5 C5:1 E5:1  D5:1 B4:1 G4:1 B4:1  D5:4";
const char kLuteSolo[] =
    "F4:0.5 A4:0.5 C5:0.5 F5:0.5 E5:1 C5:1  E4:0.5 G4:0.5 C5:0.5 E5:0.5 D5:1 G4:1 "
    "D4:0.5 F4:0.5 A4:0.5 D5:0.5 C5:1 A4:1  A4:0.5 C5:0.5 E5:0.5 A5:0.5 G5:1 E5:1 "
    "D5:1 F5:1 Bb5:1.5 A5:0.5  A5:1 G5:0.5 F5:0.5 C5:2  B4:1 D5:1 G5:1 F5:1  E5:1 C#5:1 A4:2";
const char kCounter[] =
    "F4:4 D4:4 E4:4 F4:4 A4:4 G4:4 B4:4 C#5:4";
const char kOutro[] = "A4:1.5 D5:0.5 E5:1 F5:1  G5:1.5 F5:0.5 E5:2  F5:4  E5:4  D5:4  B4:4  C5:4  D5:4";

// One chord per bar: root and whether it is minor.
struct Chord {
  const char* root;  // in octave 3
  bool minor;
};
const Chord kProgression[kBars] = {
    // intro
    {"D3", true}, {"C3", false}, {"D3", true}, {"G3", false}, {"D3", true}, {"C3", false}, {"A3", true}, {"D3", true},
    // theme A
    {"D3", true}, {"G3", false}, {"C3", false}, {"D3", true}, {"F3", false}, {"C3", false}, {"G3", false}, {"A3", true},
    // theme B
    {"A3", true}, {"G3", false}, {"F3", false}, {"G3", false}, {"D3", true}, {"C3", false}, {"G3", false}, {"D3", true},
    // interlude
    {"F3", false}, {"C3", false}, {"D3", true}, {"A3", true}, {"Bb3", false}, {"F3", false}, {"G3", false}, {"A3", false},
    // theme A again
    {"D3", true}, {"G3", false}, {"C3", false}, {"D3", true}, {"F3", false}, {"C3", false}, {"G3", false}, {"A3", true},
    // outro, back to the intro's D minor
    {"D3", true}, {"C3", false}, {"Bb3", false}, {"C3", false}, {"D3", true}, {"G3", false}, {"A3", true}, {"D3", true},
};

float chordTone(const Chord& chord, int degree, int octave) {
  const int minor[] = {0, 3, 7}, major[] = {0, 4, 7};
  int interval = (chord.minor ? minor : major)[degree % 3] + 12 * (degree / 3 + octave);
  return frequencyOf(chord.root) * std::pow(2.0f, float(interval) / 12.0f);
}

// The stereo mix, written circularly so a note ringing past the end sounds at the start.
class Mix {
 public:
  Mix() : m_samples(kFrames * 2) {}
  void Add(const Samples& mono, double beat, float gain, float pan) {
    size_t start = size_t(beat * kFramesPerBeat);
    float left = gain * std::cos((pan + 1) * 0.7853982f), right = gain * std::sin((pan + 1) * 0.7853982f);
    for (size_t i = 0; i < mono.size(); ++i) {
      size_t at = (start + i) % kFrames;
      m_samples[2 * at] += left * mono[i];
      m_samples[2 * at + 1] += right * mono[i];
    }
  }
  Samples& Samples_() { return m_samples; }

 private:
  Samples m_samples;
};

float seconds(double beats) { return float(beats * kFramesPerBeat / kRate); }

// --- instruments --------------------------------------------------------------------------------

Samples flute(const Note& note, uint64_t seed) {
  float length = seconds(note.length);
  Samples out(Frames(length + 0.35f, kRate));
  Random breath(seed);
  OnePole air;
  air.Set(kRate, 3000.0f);
  float phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    float vibrato = 1.0f + 0.006f * std::sin(kTwoPi * 5.2f * t) * std::min(1.0f, t / 0.4f);
    phase += kTwoPi * note.frequency * vibrato / kRate;
    float tone = std::sin(phase) + 0.22f * std::sin(2 * phase) + 0.08f * std::sin(3 * phase);
    float env = Envelope(t, 0.06f, std::max(0.0f, length - 0.1f), 0.25f);
    out[i] = (tone + air.LowPass(breath.Signed()) * 0.12f) * env;
  }
  return out;
}

Samples harp(float frequency, uint64_t seed) { return Pluck(frequency, 2.6f, kRate, 0.55f, 0.9985f, seed); }
Samples lute(float frequency, uint64_t seed) { return Pluck(frequency, 1.8f, kRate, 0.75f, 0.997f, seed); }

Samples bass(float frequency, double beats, uint64_t seed) {
  Samples string = Pluck(frequency, seconds(beats) + 0.6f, kRate, 0.35f, 0.999f, seed);
  for (size_t i = 0; i < string.size(); ++i) {
    float t = float(i) / kRate;
    string[i] = 0.7f * string[i] + 0.5f * std::sin(kTwoPi * frequency * t) * Decay(t, 0.01f, 2.5f);
  }
  return string;
}

// Strings: five detuned saws, darkened, swelling in and out.
Samples strings(float frequency, double beats) {
  float length = seconds(beats);
  Samples out(Frames(length + 0.8f, kRate));
  Saw saws[5];
  const float detune[5] = {-0.007f, -0.003f, 0.0f, 0.004f, 0.008f};
  Biquad tone;
  tone.Set(Biquad::LowPass, kRate, 1800.0f, 0.7f);
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate, sum = 0;
    for (int k = 0; k < 5; ++k) sum += saws[k].Next(frequency * (1 + detune[k]), kRate);
    out[i] = tone.Process(sum * 0.2f) * Envelope(t, 0.5f, std::max(0.0f, length - 0.5f), 0.8f);
  }
  return out;
}

// The frame drum's deep stroke and its rim's dry slap.
Samples drumLow(uint64_t seed) {
  Samples out(Frames(0.6f, kRate));
  Random skin(seed);
  Biquad thud;
  thud.Set(Biquad::LowPass, kRate, 700.0f, 0.8f);
  float phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    phase += kTwoPi * (62.0f + 40.0f * std::exp(-t / 0.04f)) / kRate;
    out[i] = std::sin(phase) * Decay(t, 0.002f, 0.5f) + thud.Process(skin.Signed()) * Decay(t, 0.001f, 0.05f) * 0.8f;
  }
  return out;
}

Samples drumHigh(uint64_t seed) {
  Samples out(Frames(0.2f, kRate));
  Random skin(seed);
  Biquad slap;
  slap.Set(Biquad::BandPass, kRate, 1900.0f, 1.5f);
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    out[i] = slap.Process(skin.Signed()) * Decay(t, 0.0008f, 0.07f) * 2.0f + std::sin(kTwoPi * 330.0f * t) * Decay(t, 0.001f, 0.08f) * 0.3f;
  }
  return out;
}

Samples shaker(uint64_t seed) {
  Samples out(Frames(0.09f, kRate));
  Random grains(seed);
  Biquad high;
  high.Set(Biquad::HighPass, kRate, 6000.0f, 0.7f);
  for (size_t i = 0; i < out.size(); ++i) out[i] = high.Process(grains.Signed()) * Envelope(float(i) / kRate, 0.01f, 0.01f, 0.06f);
  return out;
}

// --- arrangement ---------------------------------------------------------------------------------

enum Section { Intro, ThemeA, ThemeB, Interlude, ThemeAgain, Outro };
Section sectionOf(int bar) { return Section(bar / 8); }

void arrangeChords(Mix& mix) {
  // Harp arpeggio through each bar; the pattern climbs and falls over the chord.
  const int pattern[8] = {0, 2, 3, 4, 5, 4, 3, 2};
  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& chord = kProgression[bar];
    Section section = sectionOf(bar);
    float harpGain = section == Interlude ? 0.12f : (section == Intro || section == Outro ? 0.2f : 0.14f);
    if (bar == kBars - 1) harpGain *= 0.6f;
    for (int step = 0; step < 8; ++step)
      mix.Add(harp(chordTone(chord, pattern[step], 1), uint64_t(bar * 8 + step + 1)), bar * 4 + step * 0.5,
              harpGain * (step == 0 ? 1.2f : 1.0f), 0.35f);
    // Strings hold the chord from the first theme on, and carry the end back to the start.
    float padGain = section == Intro && bar < 4 ? 0.05f : (section == ThemeB || section == ThemeAgain ? 0.09f : 0.06f);
    for (int degree = 0; degree < 3; ++degree)
      mix.Add(strings(chordTone(chord, degree, 1), 4.0), bar * 4, padGain, -0.4f + 0.4f * float(degree));
    // Bass: root, and the fifth on the third beat, once the theme begins and until the last bars.
    if (bar >= 8 && bar < kBars - 2) {
      mix.Add(bass(chordTone(chord, 0, -1), 2.0, uint64_t(500 + bar)), bar * 4, 0.32f, 0.0f);
      mix.Add(bass(chordTone(chord, 2, -1), 2.0, uint64_t(600 + bar)), bar * 4 + 2, 0.26f, 0.0f);
    }
  }
}

void arrangeDrums(Mix& mix) {
  for (int bar = 4; bar < kBars - 2; ++bar) {
    Section section = sectionOf(bar);
    float level = section == Intro ? 0.5f : (section == Interlude ? 0.7f : 1.0f);
    uint64_t seed = uint64_t(bar) * 16;
    mix.Add(drumLow(seed), bar * 4, 0.55f * level, 0.0f);
    if (section == Intro) continue;
    mix.Add(drumLow(seed + 1), bar * 4 + 2.5, 0.35f * level, 0.0f);
    mix.Add(drumHigh(seed + 2), bar * 4 + 1, 0.22f * level, 0.15f);
    mix.Add(drumHigh(seed + 3), bar * 4 + 3, 0.22f * level, 0.15f);
    if (bar % 4 == 3) mix.Add(drumHigh(seed + 4), bar * 4 + 3.5, 0.15f * level, 0.15f);
    for (int eighth = 0; eighth < 8; ++eighth)
      mix.Add(shaker(seed + 5 + uint64_t(eighth)), bar * 4 + eighth * 0.5, (eighth % 2 ? 0.05f : 0.08f) * level, -0.3f);
  }
}

void addLine(Mix& mix, const std::vector<Note>& notes, float gain, float pan, bool plucked, uint64_t seed) {
  for (const Note& note : notes)
    mix.Add(plucked ? lute(note.frequency, seed++) : flute(note, seed++), note.beat, gain, pan);
}

void arrangeMelody(Mix& mix) {
  addLine(mix, line(kThemeA, 8), 0.3f, -0.15f, false, 1000);
  addLine(mix, line(kThemeB, 16), 0.3f, -0.15f, false, 2000);
  addLine(mix, line(kLuteSolo, 24), 0.34f, 0.2f, true, 3000);
  addLine(mix, line(kThemeA, 32), 0.3f, -0.15f, false, 4000);
  for (const Note& note : line(kCounter, 32)) mix.Add(strings(note.frequency, note.length), note.beat, 0.1f, 0.5f);
  addLine(mix, line(kOutro, 40), 0.26f, -0.15f, false, 5000);
}

Samples renderPiece() {
  Mix mix;
  arrangeChords(mix);
  arrangeDrums(mix);
  arrangeMelody(mix);
  Samples& dry = mix.Samples_();
  // The hall runs over two rounds of the loop; the second round's tail is the first's start.
  Samples twice(dry.size() * 2);
  for (size_t i = 0; i < twice.size(); ++i) twice[i] = dry[i % dry.size()];
  AddReverb(twice, kRate, 0.85f, 0.35f, 0.9f);
  Samples piece(twice.begin() + long(dry.size()), twice.end());
  Normalise(piece, 0.89f);
  // A few milliseconds' dip around the seam hides the stream's silent frame there.
  size_t dip = Frames(0.004f, kRate);
  for (size_t i = 0; i < dip; ++i) {
    float g = 0.5f - 0.5f * std::cos(kPi * float(i) / float(dip));
    for (int c = 0; c < 2; ++c) {
      piece[2 * i + size_t(c)] *= g;
      piece[piece.size() - 2 * (i + 1) + size_t(c)] *= g;
    }
  }
  return piece;
}

}  // namespace

void AddMusic(std::vector<Product>& products) {
  products.push_back({"music", [](FileList& out) { out.push_back({"CD\\0.ogg", EncodeOgg(renderPiece(), kRate, 2, 0.5f)}); }});
}

}  // namespace contentgen
