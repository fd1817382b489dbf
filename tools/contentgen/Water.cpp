// The water's pictures: the ocean and foam textures of its plain pass, the 26 height maps its
// bump animation is made from, and the caustic frames that light things under water and run
// through the god rays. Every one tiles, and every animation loops.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Encoders.h"
#include "Noise.h"
#include "Product.h"
#include "core/MathHelpers.h"
#include "effects/COceanFFTChoppy.h"
#include "effects/qorWater.h"
#include "platform/crt/Rand.h"

namespace contentgen {

namespace {

void add(FileList& out, const std::string& path, const Image& image) { out.push_back({path, EncodePng(image)}); }

// Deep blue-green with darker swells, a little translucent over what lies below.
Image ocean() {
  constexpr int kSize = 256;
  Image image(kSize, kSize);
  image.Shade([](float x, float y, const Rgba&) {
    float swell = Fractal(x / 32.0f, y / 32.0f, 71, 5, 0.55f, kSize / 32);
    Rgba deep = FromHex(0x0B3A52, 0.85f), light = FromHex(0x2F7F8C, 0.85f);
    return Mix(deep, light, Smooth(0.3f, 0.75f, swell));
  });
  return image;
}

// White froth in clumps and streaks; its alpha says where, the vertex alpha how much.
Image foam() {
  constexpr int kSize = 128;
  Image image(kSize, kSize);
  image.Shade([](float x, float y, const Rgba&) {
    float clumps = Fractal(x / 16.0f, y / 16.0f, 83, 4, 0.6f, kSize / 16);
    float bubbles = Fractal(x / 4.0f, y / 4.0f, 89, 2, 0.5f, kSize / 4);
    float alpha = Smooth(0.42f, 0.7f, clumps) * (0.55f + 0.45f * Smooth(0.35f, 0.65f, bubbles));
    return Rgba{1, 1, 1, alpha};
  });
  return image;
}

// The bump frames: one second of a 128 x 128 ocean without choppiness, every wave turning a
// whole number of times in the loop so that frame 26 would be frame 0 again. Heights are
// scaled to the grey range with neighbours less than 127 apart, which the 8-bit slopes hold.
constexpr float kBumpLoopSeconds = 4.0f;  // of sea time, shown in one second

void bumpFrames(FileList& out) {
  crt::srand(97);
  COceanFFTChoppy sea(0.0f, 7, 7, 0.0008f, 12.0f, 4.0f, 30.0f, 30.0f);
  sea.SetLoopPeriod(kBumpLoopSeconds);
  constexpr int n = 128;
  std::vector<std::vector<float>> frames;
  float low = INFINITY, high = -INFINITY, steepest = 0;
  for (int frame = 0; frame < qorWater::kBumpFrames; ++frame) {
    sea.Update(kBumpLoopSeconds * static_cast<float>(frame) / qorWater::kBumpFrames);
    std::vector<float> heights(n * n);
    for (int i = 0; i < n * n; ++i) heights[i] = sea.GetHeights()[i].real();
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        float h = heights[y * n + x];
        low = std::min(low, h);
        high = std::max(high, h);
        // The slopes span two texels: left to right, above to below.
        steepest = std::max({steepest, std::fabs(heights[y * n + (x + n - 1) % n] - heights[y * n + (x + 1) % n]),
                             std::fabs(heights[((y + n - 1) % n) * n + x] - heights[((y + 1) % n) * n + x])});
      }
    frames.push_back(std::move(heights));
  }
  // One grey level is lost to rounding down.
  float scale = std::min(255.0f / (high - low), 126.0f / steepest);
  for (int frame = 0; frame < qorWater::kBumpFrames; ++frame) {
    Image image(n, n);
    image.Shade([&](float x, float y, const Rgba&) {
      float h = frames[frame][static_cast<int>(y) * n + static_cast<int>(x)];
      float grey = std::floor((h - low) * scale) / 255.0f;
      return Rgba{grey, grey, grey, 1};
    });
    char path[48];
    std::snprintf(path, sizeof path, "bumpmap\\bumpmap%02d_bump.tga", frame);
    out.push_back({path, EncodeTga(image)});
  }
}

// Light focused by the waves above: the bright edges between cells whose centres circle about
// their places, each a whole number of turns over the loop. The god rays add a dozen layers
// of theirs, so they are made dimmer.
Image causticFrame(int size, int frame, int frames, float brightness) {
  constexpr int kCells = 6;
  float phase = kTwoPi * static_cast<float>(frame) / static_cast<float>(frames);
  Image image(size, size);
  image.Shade([&](float px, float py, const Rgba&) {
    float x = px / size * kCells, y = py / size * kCells;
    float nearest = 9, second = 9;
    for (int cy = -1; cy <= kCells; ++cy)
      for (int cx = -1; cx <= kCells; ++cx) {
        // The cells repeat every kCells, so the picture tiles.
        uint32_t wx = uint32_t((cx + kCells) % kCells), wy = uint32_t((cy + kCells) % kCells);
        float turns = 1.0f + std::floor(HashUnit(wx, wy, 7) * 2.0f);
        float angle = HashUnit(wx, wy, 11) * kTwoPi + phase * turns;
        float radius = 0.15f + 0.2f * HashUnit(wx, wy, 13);
        float centreX = cx + 0.5f + radius * std::cos(angle), centreY = cy + 0.5f + radius * std::sin(angle);
        float d = std::hypot(x - centreX, y - centreY);
        if (d < nearest) {
          second = nearest;
          nearest = d;
        } else if (d < second) {
          second = d;
        }
      }
    float edge = std::exp(-(second - nearest) * 9.0f);
    float light = std::clamp(edge * 1.2f, 0.0f, 1.0f) * brightness;
    return Rgba{light * 0.85f, light * 0.95f, light, 1};
  });
  return image;
}

// 32 files of a loop of `period` frames.
void caustics(FileList& out, const char* folder, int size, int period, float brightness) {
  for (int frame = 0; frame < 32; ++frame) {
    char path[64];
    std::snprintf(path, sizeof path, "Textures\\%s\\caust%02d.png", folder, frame);
    add(out, path, causticFrame(size, frame % period, period, brightness));
  }
}

}  // namespace

void AddWater(std::vector<Product>& products) {
  products.push_back({"water textures", [](FileList& out) {
                        add(out, "Textures\\water\\ocean.png", ocean());
                        add(out, "Textures\\water\\foam.png", foam());
                      }});
  products.push_back({"water bump frames", bumpFrames});
  // The god rays loop over all 32 frames; the models under water over the first 31.
  products.push_back({"caustics", [](FileList& out) {
                        caustics(out, "caustlow", 64, 32, 0.3f);
                        caustics(out, "Caust", 128, 31, 1.0f);
                      }});
}

}  // namespace contentgen
