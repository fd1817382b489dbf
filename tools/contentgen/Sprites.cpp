// Sprites drawn into the 3D scene: the board's square markers, the figures' shadow, the
// tornado's smoke, the particle sprites and the litter the wind blows about. Those that the
// code tints are white.
#include <cmath>

#include "Encoders.h"
#include "Palette.h"
#include "Product.h"
#include "core/MathHelpers.h"

namespace contentgen {

namespace {

// A legal target square on the 3D board: a glowing gold rim that fades toward the centre.
Image targetMarker() {
  Image image(64, 64);
  Distance square = RoundedBox(3.0f, 3.0f, 61.0f, 61.0f, 6.0f);
  image.Shade([&](float x, float y, const Rgba&) {
    float d = -square(x, y);  // depth inside the rim
    if (d < -2.5f) return Rgba{1, 0.9f, 0.55f, 0};
    float rim = std::exp(-std::pow((d - 1.5f) / 2.2f, 2.0f));
    float glow = d > 0 ? 0.35f * std::exp(-d / 9.0f) + 0.12f : 0.0f;
    float alpha = std::clamp(rim + glow, 0.0f, 1.0f);
    return Mix(FromHex(0xFFC850, alpha), FromHex(0xFFF6D8, alpha), rim);
  });
  return image;
}

// The last move on the 2D board: a gold frame with a soft inner light.
Image lastMoveMarker() {
  Image image(64, 64);
  Distance outer = RoundedBox(0.5f, 0.5f, 63.5f, 63.5f, 3.0f);
  image.Shade([&](float x, float y, const Rgba&) {
    float d = -outer(x, y);
    if (d < 0) return Rgba{1, 0.85f, 0.4f, 0};
    if (d < 5.0f) return Gold(0.45f + 0.45f * std::sin(d / 5.0f * kPi));
    return Rgba{1.0f, 0.9f, 0.55f, 0.5f * std::exp(-(d - 5.0f) / 7.0f)};
  });
  return image;
}

// A soft round blob, densest under the figure.
Image shadow() {
  Image image(64, 64);
  image.Shade([](float x, float y, const Rgba&) {
    float r = std::hypot(x - 32.0f, y - 32.0f) / 31.0f;
    float alpha = r >= 1 ? 0.0f : std::pow(1.0f - r * r, 1.6f);
    return Rgba{1, 1, 1, alpha * 0.95f};
  });
  return image;
}

// A billowing puff: a noisy round body with thin, ragged edges.
Image smokePuff(uint32_t seed, float brightness) {
  Image image(64, 64);
  image.Shade([&](float x, float y, const Rgba&) {
    float r = std::hypot(x - 32.0f, y - 32.0f) / 30.0f;
    float body = 1.0f - Smooth(0.35f, 1.0f, r);
    float cloud = Fractal(x / 14.0f, y / 14.0f, seed, 4, 0.55f);
    float alpha = std::clamp(body * (cloud * 1.6f - 0.2f), 0.0f, 1.0f);
    float shade = brightness * (0.8f + 0.2f * cloud);
    return Rgba{shade, shade, shade, alpha};
  });
  return image;
}

Image radialGlow(float power) {
  Image image(64, 64);
  image.Shade([&](float x, float y, const Rgba&) {
    float r = std::hypot(x - 32.0f, y - 32.0f) / 31.0f;
    return Rgba{1, 1, 1, r >= 1 ? 0.0f : std::pow(1.0f - r, power)};
  });
  return image;
}

// A flame tongue: white-yellow core, orange body, licking upward.
Image fire() {
  Image image(64, 64);
  image.Shade([](float x, float y, const Rgba&) {
    float flicker = (Fractal(x / 10.0f, y / 7.0f, 61, 3) - 0.5f) * 8.0f;
    float dx = (x - 32.0f + flicker * (1.0f - y / 64.0f)) / 20.0f, dy = (y - 40.0f) / (y < 40.0f ? 34.0f : 20.0f);
    float r = std::hypot(dx, dy);
    float heat = std::clamp(1.0f - r, 0.0f, 1.0f);
    Rgba colour = heat > 0.6f ? Mix(FromHex(0xFFB030), FromHex(0xFFF4C0), (heat - 0.6f) / 0.4f)
                              : Mix(FromHex(0xC83A08), FromHex(0xFFB030), heat / 0.6f);
    colour.a = std::pow(heat, 0.8f);
    return colour;
  });
  return image;
}

// A bright point with long thin rays.
Image star(int rays, float rayWidth) {
  Image image(64, 64);
  image.Shade([&](float x, float y, const Rgba&) {
    float dx = x - 32.0f, dy = y - 32.0f;
    float r = std::hypot(dx, dy) / 31.0f;
    float angle = std::atan2(dy, dx);
    float ray = std::pow(std::fabs(std::cos(angle * float(rays) * 0.5f)), 1.0f / rayWidth);
    float alpha = r >= 1 ? 0.0f : std::clamp(std::pow(1.0f - r, 6.0f) + ray * std::pow(1.0f - r, 2.2f), 0.0f, 1.0f);
    return Rgba{1, 1, 1, alpha};
  });
  return image;
}

// The selected square's rising rings: a thin bright ring with four glints that show it turning.
Image selectionRing() {
  Image image(128, 128);
  image.Shade([](float x, float y, const Rgba&) {
    float dx = x - 64.0f, dy = y - 64.0f;
    float r = std::hypot(dx, dy) / 60.0f;
    float ring = std::exp(-std::pow((r - 0.86f) / 0.045f, 2.0f));
    float halo = 0.35f * std::exp(-std::pow((r - 0.8f) / 0.16f, 2.0f));
    float glint = std::pow(std::fabs(std::cos(2.0f * std::atan2(dy, dx))), 40.0f) * std::exp(-std::pow((r - 0.86f) / 0.1f, 2.0f));
    return Rgba{1, 1, 1, std::clamp(ring + halo + glint, 0.0f, 1.0f)};
  });
  return image;
}

// A blown sheet of paper seen from above, laid over its whole square: off-white, ruled, with a
// margin line, crumpled into soft facets, one corner folded under.
Image paperSheet() {
  Image image(64, 64);
  Distance sheet = Polygon({3.0f, 5.0f, 60.0f, 2.5f, 61.5f, 50.0f, 50.0f, 61.5f, 4.0f, 60.0f});
  image.FillShape(sheet, [](float x, float y) {
    float crumple = Fractal(x / 11.0f, y / 11.0f, 71, 3, 0.5f);
    float facet = 0.86f + 0.16f * crumple - 0.05f * std::fabs(std::sin((x + y) / 9.0f));
    Rgba colour = Scaled(FromHex(0xF4F1E6), facet);
    float rule = std::exp(-std::pow((std::fmod(y, 7.0f) - 3.5f) / 0.45f, 2.0f));
    colour = Mix(colour, FromHex(0x9DB4D8), 0.45f * rule * (y > 10.0f ? 1.0f : 0.0f));
    float margin = std::exp(-std::pow((x - 13.0f) / 0.5f, 2.0f));
    return Mix(colour, FromHex(0xD86A6A), 0.5f * margin);
  });
  // The folded corner shows the sheet's greyer back.
  image.FillShape(Polygon({61.5f, 50.0f, 50.0f, 61.5f, 51.5f, 51.0f}), Scaled(FromHex(0xE2DED2), 0.9f));
  return image;
}

// A fallen leaf, twice as long as it is wide, stem to the left: autumn orange turning brown at
// its edges, with a pale midrib and veins.
Image leaf() {
  Image image(128, 64);
  auto halfWidth = [](float x) {
    float t = (x - 10.0f) / 114.0f;
    return t <= 0.0f || t >= 1.0f ? -1.0f : 27.0f * std::pow(std::sin(kPi * t), 0.75f) * (1.0f - 0.25f * t);
  };
  Distance blade = [halfWidth](float x, float y) { return std::fabs(y - 32.0f) - halfWidth(x); };
  Distance shape = Union(blade, Segment(1.0f, 33.5f, 14.0f, 32.0f, 1.3f));
  image.FillShape(shape, [halfWidth](float x, float y) {
    float edge = std::clamp(std::fabs(y - 32.0f) / std::max(halfWidth(x), 1.0f), 0.0f, 1.0f);
    float blotch = Fractal(x / 13.0f, y / 13.0f, 83, 3, 0.55f);
    Rgba colour = Mix(FromHex(0xE08A2C), FromHex(0x8A4A1C), Smooth(0.55f, 1.0f, edge) * 0.8f + 0.3f * blotch);
    // Veins leave the midrib toward the tip at about 40 degrees.
    float along = x - 10.0f - std::fabs(y - 32.0f) * 1.2f;
    float vein = std::exp(-std::pow((std::fmod(along + 200.0f, 16.0f) - 8.0f) / 0.7f, 2.0f)) * (1.0f - edge);
    float rib = std::exp(-std::pow((y - 32.0f) / 1.1f, 2.0f));
    return Mix(colour, FromHex(0xF2C27A), std::clamp(0.55f * vein + 0.7f * rib, 0.0f, 1.0f));
  });
  return image;
}

void add(FileList& out, const char* path, const Image& image) { out.push_back({path, EncodePng(image)}); }

}  // namespace

void AddSprites(std::vector<Product>& products) {
  products.push_back({"sprites", [](FileList& out) {
                        add(out, "Textures\\Board\\Board.png", targetMarker());
                        add(out, "Textures\\Board\\Board1.png", lastMoveMarker());
                        add(out, "Textures\\Sprite\\Shadow.png", shadow());
                        add(out, "Textures\\Sprite\\smoke5.png", smokePuff(53, 0.95f));
                        add(out, "Textures\\Sprite\\smoke.png", smokePuff(59, 0.8f));
                        add(out, "Textures\\Sprite\\fire.png", fire());
                        add(out, "Textures\\Sprite\\glow.png", radialGlow(2.2f));
                        add(out, "Textures\\Sprite\\spark.png", star(4, 0.08f));
                        add(out, "Textures\\Sprite\\star.png", star(6, 0.15f));
                        add(out, "Textures\\Sprite\\selring.png", selectionRing());
                        add(out, "Textures\\Sprite\\selspark.png", star(4, 0.25f));
                        add(out, "Textures\\Sprite\\paper_fly.png", paperSheet());
                        add(out, "Textures\\Sprite\\leaf_fly.png", leaf());
                      }});
}

}  // namespace contentgen
