// The cars' content: the taxi, the sprites and decals every car draws (light flares, the
// headlights' pool of light, its shadow, the burnt look), its exhaust smoke and its sounds.
// Loops repeat without a seam: every tone in them fits a whole number of periods.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Encoders.h"
#include "Product.h"
#include "Synth.h"
#include "models/Taxi.h"
#include "render/ParticleDefinition.h"

namespace contentgen {

namespace {

constexpr int kRate = 22050;
constexpr float kPeak = 0.89f;

float time(size_t i) { return float(i) / float(kRate); }

std::string finished(Samples samples, bool loop) {
  if (!loop) FadeEdges(samples, kRate, 0.002f, 0.03f);
  Normalise(samples, kPeak);
  return EncodeWav(samples, kRate, 1);
}

// The loop's first `frames`, its start faded in from what ran on past its end, so that the end
// flows into the start.
void seamless(Samples& samples, size_t frames) {
  const size_t overlap = samples.size() - frames;
  for (size_t i = 0; i < overlap; ++i) {
    float w = float(i) / float(overlap);
    samples[i] = samples[i] * w + samples[frames + i] * (1.0f - w);
  }
  samples.resize(frames);
}

// A frequency near the wish that fits the loop a whole number of times.
float fitting(float frequency, float seconds) { return std::round(frequency * seconds) / seconds; }

// The engine: a firing rumble on its harmonics, a little roughness; pitch moves it when played.
std::string engine(float firing, float roughness, uint64_t seed) {
  const float seconds = 2.0f;
  const size_t frames = Frames(seconds, kRate);
  // The roughness runs on past the end and fades into the start.
  Samples out(frames + Frames(0.1f, kRate));
  const float f = fitting(firing, seconds);
  Random random(seed);
  OnePole rough;
  rough.Set(kRate, 300.0f);
  for (size_t i = 0; i < out.size(); ++i) {
    float t = time(i), s = 0.0f;
    for (int h = 1; h <= 6; ++h) s += std::sin(kTwoPi * f * float(h) * t) / float(h);
    float pulse = 0.6f + 0.4f * std::sin(kTwoPi * (f / 2) * t);
    out[i] = s * pulse + roughness * rough.LowPass(random.Signed());
  }
  seamless(out, frames);
  return finished(out, true);
}

std::string horn(float low, float high) {
  Samples out(Frames(0.6f, kRate));
  for (size_t i = 0; i < out.size(); ++i) {
    float t = time(i);
    float tone = std::tanh(2.5f * (std::sin(kTwoPi * low * t) + std::sin(kTwoPi * high * t)));
    out[i] = tone * Envelope(t, 0.02f, 0.5f, 0.06f);
  }
  return finished(out, false);
}

// The police siren: a tone swept up and down, twice a loop; its mean pitch fits the loop a whole
// number of times, so the phase comes round to where it began.
std::string siren() {
  const float seconds = 2.0f;
  Samples out(Frames(seconds, kRate));
  float phase = 0.0f;
  for (size_t i = 0; i < out.size(); ++i) {
    float sweep = 0.5f - 0.5f * std::cos(kTwoPi * time(i) / (seconds / 2));
    phase += kTwoPi * (650.0f + 500.0f * sweep) / float(kRate);
    if (phase > kTwoPi) phase -= kTwoPi;
    out[i] = std::tanh(2.0f * std::sin(phase));
  }
  return finished(out, true);
}

// Two short beeps of the alarm arming.
std::string chirp() {
  Samples out(Frames(0.35f, kRate));
  for (size_t i = 0; i < out.size(); ++i) {
    float t = time(i);
    float gate = Envelope(t, 0.005f, 0.08f, 0.02f) + Envelope(t - 0.18f, 0.005f, 0.08f, 0.02f);
    out[i] = gate * std::sin(kTwoPi * 2300.0f * t);
  }
  return finished(out, false);
}

// Tyres sliding: a squeal over band-limited noise, drifting in pitch.
std::string skid(float squeal, uint64_t seed) {
  const float seconds = 1.5f;
  Samples out(Frames(seconds, kRate) + Frames(0.1f, kRate));
  Random random(seed);
  Biquad band;
  const float f = fitting(squeal, seconds);
  for (size_t i = 0; i < out.size(); ++i) {
    float t = time(i);
    band.Set(Biquad::BandPass, kRate, 2 * f, 4.0f);
    out[i] = 0.6f * std::sin(kTwoPi * f * t + 0.3f * std::sin(kTwoPi * t / seconds * 3)) + 0.5f * band.Process(random.Signed());
  }
  seamless(out, Frames(seconds, kRate));
  return finished(out, true);
}

// A door: the latch's click, then the panel's thump (shutting) or a short creak (opening).
std::string door(bool shutting, uint64_t seed) {
  Samples out(Frames(0.5f, kRate));
  Random random(seed);
  Biquad low;
  low.Set(Biquad::LowPass, kRate, shutting ? 180.0f : 900.0f, 0.9f);
  for (size_t i = 0; i < out.size(); ++i) {
    float t = time(i);
    float click = random.Signed() * Decay(t, 0.0005f, 0.02f);
    float body = shutting ? low.Process(random.Signed()) * 6.0f * Decay(t - 0.01f, 0.003f, 0.25f)
                          : std::sin(kTwoPi * (300.0f + 200.0f * t) * t) * Envelope(t - 0.05f, 0.05f, 0.1f, 0.15f) * 0.4f;
    out[i] = click + body;
  }
  return finished(out, false);
}

// The starter cranking, and, when it catches, the engine firing up.
std::string starter(bool catches) {
  Samples out(Frames(catches ? 1.4f : 1.2f, kRate));
  for (size_t i = 0; i < out.size(); ++i) {
    float t = time(i);
    float crank = std::sin(kTwoPi * 90.0f * t) * (0.5f + 0.5f * std::sin(kTwoPi * 7.0f * t)) * Envelope(t, 0.02f, 0.7f, 0.1f);
    float run = 0.0f;
    if (catches) {
      for (int h = 1; h <= 4; ++h) run += std::sin(kTwoPi * 45.0f * float(h) * t) / float(h);
      run *= Envelope(t - 0.7f, 0.05f, 0.4f, 0.25f);
    }
    out[i] = crank * 0.6f + run;
  }
  return finished(out, false);
}

// Glass breaking: many bright, short pieces.
std::string shatter() {
  Samples out(Frames(0.8f, kRate));
  Random random(91);
  for (int piece = 0; piece < 40; ++piece) {
    size_t at = Frames(random.Range(0.0f, 0.35f) * random.Unit(), kRate);
    float f = random.Range(2500.0f, 7000.0f);
    for (size_t i = at; i < out.size(); ++i) {
      float t = time(i - at);
      out[i] += std::sin(kTwoPi * f * t) * Decay(t, 0.0005f, 0.08f) * random.Range(0.3f, 1.0f);
    }
  }
  return finished(out, false);
}

// A soft round light, white, fading to nothing at its rim.
Image flare(float sharpness) {
  Image image(64, 64);
  image.Shade([sharpness](float x, float y, const Rgba&) {
    float d = std::hypot(x - 32.0f, y - 32.0f) / 32.0f;
    float a = std::pow(std::clamp(1.0f - d, 0.0f, 1.0f), sharpness);
    return Rgba{1, 1, 1, a};
  });
  return image;
}

// The headlights' pool: brightest near the car (the bottom rows) and spreading ahead.
Image lightCone() {
  Image image(64, 64);
  image.Shade([](float x, float y, const Rgba&) {
    float ahead = 1.0f - y / 64.0f;
    float across = std::fabs(x - 32.0f) / (8.0f + 24.0f * ahead);
    float a = std::clamp(1.0f - across, 0.0f, 1.0f) * (0.3f + 0.7f * (1.0f - ahead)) * std::clamp(ahead * 4.0f, 0.0f, 1.0f);
    return Rgba{1.0f, 0.95f, 0.8f, 0.6f * a};
  });
  return image;
}

Image carShadow() {
  Image image(64, 64);
  image.Shade([](float x, float y, const Rgba&) {
    float dx = std::fabs(x - 32.0f) / 30.0f, dy = std::fabs(y - 32.0f) / 30.0f;
    float d = std::max(dx, dy);
    return Rgba{0, 0, 0, 0.65f * std::clamp((1.0f - d) * 3.0f, 0.0f, 1.0f)};
  });
  return image;
}

ParticleDefinition exhaust() {
  ParticleDefinition smoke;
  smoke.widthMin = smoke.heightMin = 12;
  smoke.widthMax = smoke.heightMax = 22;
  smoke.particlesPerSecond = 0;
  smoke.direction[0] = 0, smoke.direction[1] = 0.3f, smoke.direction[2] = 1;
  smoke.spread = 20;
  smoke.blend = ParticleDefinition::kBlendAlpha;
  smoke.fade = ParticleDefinition::kFadeAlphaAndSize;
  std::snprintf(smoke.sprite, sizeof smoke.sprite, "smoke");
  smoke.maxDistance = 60;
  smoke.speedMin = 25, smoke.speedMax = 40;
  smoke.red = smoke.green = smoke.blue = 130;
  return smoke;
}

}  // namespace

void AddCars(std::vector<Product>& products) {
  products.push_back({"taxi", [](FileList& out) {
                        FileList files = TaxiFiles();
                        out.insert(out.end(), files.begin(), files.end());
                      }});
  products.push_back({"car decals", [](FileList& out) {
                        out.push_back({"Textures\\Sprite\\flare.png", EncodePng(flare(1.6f))});
                        out.push_back({"Textures\\Sprite\\lightcone.png", EncodePng(lightCone())});
                        out.push_back({"Textures\\shadow\\car.png", EncodePng(carShadow())});
                        out.push_back({"Textures\\misc\\black.png", EncodePng(Image(4, 4, Rgba{0.03f, 0.03f, 0.03f, 1}))});
                        out.push_back({"ParticleSystems\\exhaust.psf", EncodeParticleDefinition(exhaust())});
                      }});
  products.push_back({"car sounds", [](FileList& out) {
                        out.push_back({"sounds\\car\\med.wav", engine(42.0f, 0.25f, 1)});
                        out.push_back({"sounds\\car\\low.wav", engine(33.0f, 0.35f, 2)});
                        out.push_back({"sounds\\car\\StartEngine.wav", starter(true)});
                        out.push_back({"sounds\\car\\EngineWillNotStart.wav", starter(false)});
                        out.push_back({"sounds\\car\\cardooropen.wav", door(false, 3)});
                        out.push_back({"sounds\\car\\cardoorclose.wav", door(true, 4)});
                        out.push_back({"sounds\\car\\horn1.wav", horn(392.0f, 494.0f)});
                        out.push_back({"sounds\\car\\horn2.wav", horn(349.0f, 440.0f)});
                        out.push_back({"sounds\\car\\police.wav", siren()});
                        out.push_back({"sounds\\car\\chirp.wav", chirp()});
                        out.push_back({"sounds\\car\\carskid.wav", skid(900.0f, 5)});
                        out.push_back({"sounds\\car\\carskid1.wav", skid(1100.0f, 6)});
                        out.push_back({"sounds\\car\\carskid2.wav", skid(760.0f, 7)});
                        out.push_back({"sounds\\car\\carhit7.wav", shatter()});
                      }});
}

}  // namespace contentgen
