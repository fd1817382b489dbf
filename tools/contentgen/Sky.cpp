// The sky's and the weather's textures: the sun's disc, the planets and the shading across a
// planet's disc, the three cloud layers and the rain's streaks and splashes. Everything that
// wraps around a dome or a sphere tiles across its width.
#include <cmath>

#include "Encoders.h"
#include "Palette.h"
#include "Product.h"
#include "core/MathHelpers.h"
#include "platform/d3dx/DdsWriter.h"

namespace contentgen {

namespace {

// A white disc with a glow that fades far out; the sky tints it with the sun's colour.
Image sunDisc() {
  Image image(128, 128);
  image.Shade([](float x, float y, const Rgba&) {
    float r = std::hypot(x - 64.0f, y - 64.0f) / 63.0f;
    float disc = 1.0f - Smooth(0.16f, 0.2f, r);
    float glow = r >= 1 ? 0.0f : 0.55f * std::pow(1.0f - r, 2.5f);
    return Rgba{1.0f, 0.98f, 0.92f, std::clamp(disc + glow, 0.0f, 1.0f)};
  });
  return image;
}

// The planets are drawn with the camera-space position mapped so that a planet covers only a
// disc of 0.5 x 20 / 970 of the texture about its centre: that disc darkens towards its rim.
std::string terminatorTexture() {
  constexpr int kSize = 256;
  constexpr float kDiscRadius = 0.5f * 20.0f / 970.0f * kSize;
  std::vector<D3DCOLOR> texels(size_t(kSize) * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float r = std::hypot(float(x) + 0.5f - kSize / 2.0f, float(y) + 0.5f - kSize / 2.0f) / kDiscRadius;
      float depth = std::sqrt(std::max(0.0f, 1.0f - r * r));
      auto level = D3DCOLOR(std::lround(255.0f * (0.4f + 0.6f * std::pow(depth, 0.6f))));
      texels[size_t(y) * kSize + size_t(x)] = 0xFF000000u | level * 0x010101u;
    }
  return WriteDds(kSize, kSize, texels.data());
}

// A grey moon: soft maria and crisp craters, wrapping around in u.
Image moon() {
  constexpr int kWidth = 256, kHeight = 128;
  Image image(kWidth, kHeight);
  image.Shade([](float x, float y, const Rgba&) {
    float maria = Fractal(x / 32.0f, y / 32.0f, 0x600D, 4, 0.5f, kWidth / 32);
    float grain = Fractal(x / 4.0f, y / 4.0f, 0x6A1E, 3, 0.5f, kWidth / 4);
    float shade = 0.55f + 0.35f * Smooth(0.35f, 0.65f, maria) + 0.1f * (grain - 0.5f);
    return Scaled(FromHex(0xC9C4BA), shade);
  });
  Random random(0x3004);
  for (int crater = 0; crater < 40; ++crater) {
    float cx = random.Range(0, kWidth), cy = random.Range(10, kHeight - 10), radius = random.Range(2, 9);
    for (float shift : {-float(kWidth), 0.0f, float(kWidth)}) {
      Distance rim = Circle(cx + shift, cy, radius);
      image.FillShape(rim, [&](float px, float py) {
        float lit = (px - cx - shift + py - cy) / radius;  // light from the lower right
        return Rgba{0.35f, 0.33f, 0.3f, std::clamp(0.35f - 0.25f * lit, 0.0f, 0.6f)};
      });
    }
  }
  return image;
}

// A banded giant: bands by latitude, stirred along their length.
Image gasGiant() {
  constexpr int kWidth = 256, kHeight = 128;
  Image image(kWidth, kHeight);
  image.Shade([](float x, float y, const Rgba&) {
    float swirl = Fractal(x / 32.0f, y / 16.0f, 0x6A5, 4, 0.55f, kWidth / 32) - 0.5f;
    float band = std::sin((y / kHeight) * kPi * 9.0f + swirl * 3.0f) * 0.5f + 0.5f;
    Rgba colour = Mix(FromHex(0x9A6A3C), FromHex(0xE8D2A8), band);
    return Scaled(colour, 0.85f + 0.3f * swirl);
  });
  return image;
}

// A cloud layer: noise above a threshold, thicker and darker for the heavier kinds. v runs from
// the zenith (top row) to below the horizon.
Image cloudLayer(uint32_t seed, float cover, float softness, uint32_t light, uint32_t dark, float opacity) {
  constexpr int kSize = 256;
  Image image(kSize, kSize);
  image.Shade([&](float x, float y, const Rgba&) {
    float n = Fractal(x / 32.0f, y / 32.0f, seed, 5, 0.5f, kSize / 32);
    float density = Smooth(1.0f - cover, 1.0f - cover + softness, n);
    Rgba colour = Mix(FromHex(light), FromHex(dark), std::clamp(density * 1.2f - 0.2f, 0.0f, 1.0f));
    colour.a = density * opacity;
    return colour;
  });
  return image;
}

// Thin, faint falling streaks of broken lengths (they are added onto the scene, and curtains
// overlap); tiles both ways, as the curtain repeats it up and across.
Image rainStreaks() {
  constexpr int kWidth = 64, kHeight = 128;
  Image image(kWidth, kHeight, Rgba{0.8f, 0.85f, 0.9f, 0.0f});
  Random random(0x7A1);
  for (int streak = 0; streak < 16; ++streak) {
    float x = std::floor(random.Range(0, kWidth)) + 0.5f, top = random.Range(0, kHeight);
    float length = random.Range(12, 40), strength = random.Range(0.2f, 0.45f);
    for (float shift : {-float(kHeight), 0.0f}) {
      image.FillShape(Segment(x, top + shift, x, top + shift + length, 0.6f),
                      [&](float, float py) {
                        float along = (py - top - shift) / length;
                        return Rgba{0.7f, 0.75f, 0.8f, strength * std::sin(std::clamp(along, 0.0f, 1.0f) * kPi)};
                      });
    }
  }
  return image;
}

// A little crown of spray, brightest at its foot.
Image splash() {
  Image image(32, 32);
  image.Shade([](float x, float y, const Rgba&) {
    float dx = (x - 16.0f) / 15.0f, dy = (32.0f - y) / 30.0f;
    float crown = std::exp(-std::pow((std::hypot(dx, dy * 0.7f) - 0.6f) / 0.18f, 2.0f));
    float spikes = 0.6f + 0.4f * std::pow(std::fabs(std::cos(std::atan2(dy, dx) * 5.0f)), 3.0f);
    float foot = std::exp(-dy * 6.0f) * (1.0f - std::fabs(dx));
    return Rgba{0.9f, 0.93f, 1.0f, std::clamp(crown * spikes * (dy > 0 ? 1.0f : 0.0f) + foot * 0.5f, 0.0f, 1.0f)};
  });
  return image;
}

void add(FileList& out, const char* path, const Image& image) { out.push_back({path, EncodePng(image)}); }

}  // namespace

void AddSky(std::vector<Product>& products) {
  products.push_back({"sky", [](FileList& out) {
                        add(out, "Textures\\Sun.png", sunDisc());
                        out.push_back({"Textures\\Planets\\term.dds", terminatorTexture()});
                        add(out, "Textures\\Planets\\moon.png", moon());
                        add(out, "Textures\\Planets\\giant.png", gasGiant());
                      }});
  products.push_back({"weather", [](FileList& out) {
                        add(out, "Textures\\Weather\\sky1.png", cloudLayer(0x5C1, 0.45f, 0.25f, 0xFFFFFF, 0xB8BEC8, 0.9f));
                        add(out, "Textures\\Weather\\sky2.png", cloudLayer(0x5C2, 0.85f, 0.35f, 0xD8DCE2, 0x7A808A, 0.95f));
                        add(out, "Textures\\Weather\\sky3.png", cloudLayer(0x5C3, 0.97f, 0.3f, 0x6E737C, 0x2A2D33, 1.0f));
                        add(out, "Textures\\Sprite\\rain.png", rainStreaks());
                        add(out, "Textures\\Sprite\\rainspark.png", splash());
                      }});
}

}  // namespace contentgen
