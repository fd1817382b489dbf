/*
 * Finishes pictures in place. The two centred-text calls turn a string into a mask and place it by
 * the mask's own size; one tints it flat, the other hands it to PaintGold, which takes its outline
 * from the alpha and blurs copies, leaving the caller's mask unchanged. Vignette reshades what is
 * already there, so it belongs after the drawing.
 */
#include "PictureArt.h"

#include <algorithm>
#include <cmath>

#include "Palette.h"

namespace contentgen {

void Vignette(Image& image, float strength) {
  float cx = float(image.Width()) / 2, cy = float(image.Height()) / 2;
  image.Shade([&](float x, float y, const Rgba& c) {
    // Offsets are divided by the half-sizes, so a corner gives hypot(1, 1) / 1.4142 = 1 at any
    // proportions, and the middle of an edge about 0.71.
    float r = std::hypot((x - cx) / cx, (y - cy) / cy) / 1.4142f;
    return Scaled(c, 1.0f - strength * Smooth(0.35f, 1.0f, r));
  });
}

void PaintGold(Image& target, const Image& mask, int x, int y, float shadowOffset) {
  Image shadow = mask;
  shadow.Blur(shadowOffset * 1.2f);
  shadow.Shade([](float, float, const Rgba& c) { return Rgba{0, 0, 0, c.a * 0.8f}; });
  shadow.DrawOnto(target, x + int(shadowOffset), y + int(shadowOffset * 1.2f));
  // The blurred alpha serves as a height map for the relief, while the sharp mask still cuts the
  // outline.
  Image height = mask;
  height.Blur(std::max(1.5f, shadowOffset * 0.6f));
  Image gold(mask.Width(), mask.Height());
  float span = float(mask.Height());
  gold.Shade([&](float px, float py, const Rgba&) {
    float a = mask.Sample(px, py).a;
    if (a <= 0) return Rgba{};
    // At a left edge the height grows rightwards, so gx > 0, nx < 0 and the light rises; level
    // ground gets 0.58.
    float gx = height.Sample(px + 1, py).a - height.Sample(px - 1, py).a;
    float gy = height.Sample(px, py + 1).a - height.Sample(px, py - 1).a;
    float nx = -gx * 3.0f, ny = -gy * 3.0f, nz = 1.0f;
    float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    float light = (-0.55f * nx - 0.6f * ny + 0.58f * nz) / length;
    float band = 0.5f + 0.5f * std::sin(py / span * 6.2831f * 1.5f + 0.6f);  // polished bands
    float rim = height.Sample(px, py).a;
    Rgba colour = Gold(0.15f + 0.75f * light + 0.15f * band - 0.25f * (1.0f - rim));
    colour.a = a;
    return colour;
  });
  gold.DrawOnto(target, x, y);
}

void CentredGoldText(Image& target, const std::string& text, const TextStyle& style, int centreY, float shadow) {
  Image mask = TextMask(text, style, 12);
  PaintGold(target, mask, (target.Width() - mask.Width()) / 2, centreY - mask.Height() / 2, shadow);
}

void CentredText(Image& target, const std::string& text, const TextStyle& style, int centreY, const Rgba& colour) {
  Image mask = TextMask(text, style, 4);
  mask.Shade([&](float, float, const Rgba& c) { return Rgba{colour.r, colour.g, colour.b, c.a * colour.a}; });
  mask.DrawOnto(target, (target.Width() - mask.Width()) / 2, centreY - mask.Height() / 2);
}

}  // namespace contentgen
