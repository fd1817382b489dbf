#pragma once
// A picture being painted: straight-alpha float RGBA, top row first, with the few painting
// operations the textures and pictures are made of. Shapes are given as signed distances in
// pixels (negative inside), which gives every edge the same one-pixel antialiasing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace contentgen {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

Rgba Mix(const Rgba& a, const Rgba& b, float t);
Rgba Scaled(const Rgba& colour, float factor);  // rgb times factor, alpha kept
Rgba FromHex(uint32_t rgb, float alpha = 1.0f);
// 0 below edge0, 1 above edge1, a smooth step between.
float Smooth(float edge0, float edge1, float x);

// Distance from the point to the shape, negative inside.
using Distance = std::function<float(float x, float y)>;

class Image {
 public:
  Image(int width, int height, Rgba fill = {});

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  Rgba& At(int x, int y) { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
  const Rgba& At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
  // Bilinear, clamped at the edges.
  Rgba Sample(float x, float y) const;

  // Paints the colour "over" each pixel with the given coverage (0..1).
  void Blend(int x, int y, const Rgba& colour, float coverage);
  // Fills the shape; `paint` gives the colour at each pixel centre.
  void FillShape(const Distance& shape, const std::function<Rgba(float x, float y)>& paint);
  void FillShape(const Distance& shape, const Rgba& colour);
  // Every pixel through a function of its centre and its colour.
  void Shade(const std::function<Rgba(float x, float y, const Rgba& colour)>& shader);
  // This picture over `below`, placed at (x, y).
  void DrawOnto(Image& below, int x, int y, float opacity = 1.0f) const;

  // Gaussian-like blur (three box passes) of all four channels.
  void Blur(float radius);
  // Transparent pixels take the colour of the nearest covered pixels, so filtering does not
  // pull dark fringes in from fully transparent black.
  void BleedColour();
  // The alpha channel as a mask image (white with that alpha).
  Image AlphaMask() const;
  // The picture `factor` times smaller each way, each pixel the mean of the block it covers.
  Image Reduced(int factor) const;

  // 8-bit straight RGBA, rows top first.
  std::vector<uint8_t> Rgba8() const;

 private:
  int m_width, m_height;
  std::vector<Rgba> m_pixels;
};

// Signed distance shapes.
Distance Circle(float cx, float cy, float radius);
Distance RoundedBox(float x0, float y0, float x1, float y1, float radius);
// A closed polygon (points as x0, y0, x1, y1, ...), any winding, even-odd inside.
Distance Polygon(std::vector<float> points);
Distance Union(Distance a, Distance b);
Distance Subtract(Distance a, Distance b);
Distance Grow(Distance shape, float amount);
// The line segment as a stroke of the given half width.
Distance Segment(float x0, float y0, float x1, float y1, float halfWidth);

// Height-field relief: the shape's inside rises over `bevel` pixels from its edge, lit from
// the upper left; returns a brightness factor around 1 (edges toward the light brighter).
float BevelLight(const Distance& shape, float x, float y, float bevel, float strength = 0.6f);

}  // namespace contentgen
