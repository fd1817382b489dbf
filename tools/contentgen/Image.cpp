/*
 * Paints images in floating-point colour with straight alpha, and describes shapes as distance
 * functions, negative inside and positive outside. The shape builders return closures that can be
 * nested; FillShape evaluates one at the pixel centres, turns distance into coverage and hands the
 * colour to Blend. Channels may rise above 1 while painting, since they are clamped only when
 * Rgba8 turns them into bytes. Blur works on premultiplied colour for its duration and then
 * restores straight alpha.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

Rgba Mix(const Rgba& a, const Rgba& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba Scaled(const Rgba& colour, float factor) {
  return {colour.r * factor, colour.g * factor, colour.b * factor, colour.a};
}

Rgba FromHex(uint32_t rgb, float alpha) {
  return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, alpha};
}

// The edges may be given in falling order to get a falling ramp: Smooth(70, 20, 45) has t = -25 /
// -50 = 0.5 and returns 0.5, while 20 gives 1 and 70 gives 0. They must differ, as their
// difference is the divisor.
float Smooth(float edge0, float edge1, float x) {
  float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

Image::Image(int width, int height, Rgba fill)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, fill) {}

// Pixel centres lie at half coordinates, hence the shift: x = 1.0 becomes 0.5 and mixes columns 0
// and 1 equally. Points beyond the border take the edge pixel.
Rgba Image::Sample(float x, float y) const {
  x = std::clamp(x - 0.5f, 0.0f, float(m_width - 1));
  y = std::clamp(y - 0.5f, 0.0f, float(m_height - 1));
  int x0 = int(x), y0 = int(y);
  int x1 = std::min(x0 + 1, m_width - 1), y1 = std::min(y0 + 1, m_height - 1);
  float fx = x - float(x0), fy = y - float(y0);
  return Mix(Mix(At(x0, y0), At(x1, y0), fx), Mix(At(x0, y1), At(x1, y1), fx), fy);
}

// Source-over for straight alpha, so the result is divided by the combined alpha. Half-opaque
// paint over a half-opaque pixel gives a = 0.5 + 0.5 * 0.5 = 0.75, with the paint weighing 0.5 /
// 0.75, two thirds.
void Image::Blend(int x, int y, const Rgba& colour, float coverage) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0) return;
  Rgba& d = At(x, y);
  float sa = std::clamp(colour.a * coverage, 0.0f, 1.0f);
  float a = sa + d.a * (1 - sa);
  // Nothing is visible here, so dividing by a must be avoided; the paint's colour is still kept
  // under zero alpha.
  if (a <= 0) {
    d = {colour.r, colour.g, colour.b, 0};
    return;
  }
  auto channel = [&](float s, float t) { return (s * sa + t * d.a * (1 - sa)) / a; };
  d = {channel(colour.r, d.r), channel(colour.g, d.g), channel(colour.b, d.b), a};
}

void Image::FillShape(const Distance& shape, const std::function<Rgba(float, float)>& paint) {
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
      // The edge is smoothed over one pixel: a centre 0.5 inside is fully covered, one on the
      // outline half covered, one 0.5 outside not at all.
      float coverage = std::clamp(0.5f - shape(cx, cy), 0.0f, 1.0f);
      if (coverage > 0) Blend(x, y, paint(cx, cy), coverage);
    }
}

void Image::FillShape(const Distance& shape, const Rgba& colour) {
  FillShape(shape, [&](float, float) { return colour; });
}

void Image::Shade(const std::function<Rgba(float, float, const Rgba&)>& shader) {
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) At(x, y) = shader(float(x) + 0.5f, float(y) + 0.5f, At(x, y));
}

// Parts that hang over the border of the lower image are dropped by Blend, so x and y may be
// negative.
void Image::DrawOnto(Image& below, int x, int y, float opacity) const {
  for (int row = 0; row < m_height; ++row)
    for (int column = 0; column < m_width; ++column)
      below.Blend(x + column, y + row, At(column, row), opacity);
}

namespace {
// One box pass along rows (or columns) on premultiplied colour.
void boxPass(std::vector<Rgba>& pixels, int width, int height, int radius, bool horizontal) {
  int length = horizontal ? width : height, lines = horizontal ? height : width;
  std::vector<Rgba> line(static_cast<size_t>(length));
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> Rgba& {
      // Beyond either end the edge pixel repeats, so the window always holds 2 * radius + 1
      // samples and borders do not darken.
      i = std::clamp(i, 0, length - 1);
      return horizontal ? pixels[static_cast<size_t>(l) * width + i] : pixels[static_cast<size_t>(i) * width + l];
    };
    Rgba sum{};
    for (int i = -radius; i <= radius; ++i) {
      const Rgba& p = at(i);
      sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
    }
    float scale = 1.0f / float(2 * radius + 1);
    for (int i = 0; i < length; ++i) {
      line[static_cast<size_t>(i)] = {sum.r * scale, sum.g * scale, sum.b * scale, sum.a * scale};
      // The sum slides along by one entering and one leaving pixel, so the cost does not grow with
      // the radius.
      const Rgba& in = at(i + radius + 1);
      const Rgba& out = at(i - radius);
      sum = {sum.r + in.r - out.r, sum.g + in.g - out.g, sum.b + in.b - out.b, sum.a + in.a - out.a};
    }
    // Copied back only when the line is finished, because the sliding sum still reads unblurred
    // pixels behind the current one.
    for (int i = 0; i < length; ++i) at(i) = line[static_cast<size_t>(i)];
  }
}
}  // namespace

// Three box passes in each direction come close to a Gaussian. The box radius is at least 1, so
// even a radius of 0 softens the image; a radius of 5 gives a box radius of 3.
void Image::Blur(float radius) {
  int box = std::max(1, int(std::lround(radius / 1.7f)));
  // Premultiplied, so that the colour hidden in transparent pixels does not leak into visible
  // ones.
  for (Rgba& p : m_pixels) p = {p.r * p.a, p.g * p.a, p.b * p.a, p.a};
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(m_pixels, m_width, m_height, box, true);
    boxPass(m_pixels, m_width, m_height, box, false);
  }
  for (Rgba& p : m_pixels)
    p = p.a > 1e-6f ? Rgba{p.r / p.a, p.g / p.a, p.b / p.a, p.a} : Rgba{0, 0, 0, 0};
}

// Spreads colour outward into nearly transparent pixels, one ring per pass and at most 16 rings,
// leaving alpha alone. Filtering across a shape's edge then picks up the shape's own colour.
void Image::BleedColour() {
  std::vector<bool> known(m_pixels.size());
  for (size_t i = 0; i < m_pixels.size(); ++i) known[i] = m_pixels[i].a > 0.004f;
  for (int pass = 0; pass < 16; ++pass) {
    // Pixels filled in this pass count as known only from the next one, so growth is even and does
    // not run along the scan direction.
    std::vector<bool> next = known;
    bool grew = false;
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) {
        size_t i = static_cast<size_t>(y) * m_width + x;
        if (known[i]) continue;
        Rgba sum{};
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= m_width || ny >= m_height) continue;
            size_t n = static_cast<size_t>(ny) * m_width + nx;
            if (!known[n]) continue;
            sum = {sum.r + m_pixels[n].r, sum.g + m_pixels[n].g, sum.b + m_pixels[n].b, 0};
            ++count;
          }
        if (count == 0) continue;
        m_pixels[i] = {sum.r / float(count), sum.g / float(count), sum.b / float(count), m_pixels[i].a};
        next[i] = true;
        grew = true;
      }
    known.swap(next);
    if (!grew) break;
  }
}

Image Image::AlphaMask() const {
  Image mask(m_width, m_height);
  for (size_t i = 0; i < m_pixels.size(); ++i) mask.m_pixels[i] = {1, 1, 1, m_pixels[i].a};
  return mask;
}

// Averages blocks of factor by factor pixels. The size is divided as integers, so leftover columns
// and rows are dropped: 100 pixels reduced by 3 give 33.
Image Image::Reduced(int factor) const {
  Image reduced(m_width / factor, m_height / factor);
  float share = 1.0f / float(factor * factor);
  for (int y = 0; y < reduced.m_height; ++y)
    for (int x = 0; x < reduced.m_width; ++x) {
      Rgba sum;
      for (int dy = 0; dy < factor; ++dy)
        for (int dx = 0; dx < factor; ++dx) {
          const Rgba& p = At(x * factor + dx, y * factor + dy);
          sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
        }
      reduced.At(x, y) = {sum.r * share, sum.g * share, sum.b * share, sum.a * share};
    }
  return reduced;
}

std::vector<uint8_t> Image::Rgba8() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(m_pixels.size() * 4);
  auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (const Rgba& p : m_pixels) {
    bytes.push_back(byte(p.r));
    bytes.push_back(byte(p.g));
    bytes.push_back(byte(p.b));
    bytes.push_back(byte(p.a));
  }
  return bytes;
}

Distance Circle(float cx, float cy, float radius) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Distance RoundedBox(float x0, float y0, float x1, float y1, float radius) {
  float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  // The half extents are those of the box shrunk by the radius; subtracting the radius again at
  // the end rounds the corners. For a box from 0 to 16 with radius 2 they are 6, and the centre
  // gets -6 - 2 = -8.
  float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
  return [=](float x, float y) {
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

// Points are a flat list of x, y pairs, closed from last to first. The nearest edge gives the
// distance, and an even-odd count of crossings gives the sign, so winding direction does not
// matter.
Distance Polygon(std::vector<float> points) {
  return [points = std::move(points)](float x, float y) {
    size_t n = points.size() / 2;
    float best = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      float xi = points[2 * i], yi = points[2 * i + 1], xj = points[2 * j], yj = points[2 * j + 1];
      float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
      float t = std::clamp((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-12f), 0.0f, 1.0f);
      best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
      // Testing one end strictly and the other not counts a shared vertex once, and skips level
      // edges, whose yj - yi would be a zero divisor.
      if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) inside = !inside;
    }
    return inside ? -best : best;
  };
}

Distance Union(Distance a, Distance b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Distance Subtract(Distance a, Distance b) {
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

// A negative amount shrinks the shape.
Distance Grow(Distance shape, float amount) {
  return [=](float x, float y) { return shape(x, y) - amount; };
}

// The ends are round, because the distance is measured to the nearest point of the line;
// coinciding ends give a disc.
Distance Segment(float x0, float y0, float x1, float y1, float halfWidth) {
  return [=](float x, float y) {
    float ex = x1 - x0, ey = y1 - y0, wx = x - x0, wy = y - y0;
    float t = std::clamp((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-12f), 0.0f, 1.0f);
    return std::hypot(wx - ex * t, wy - ey * t) - halfWidth;
  };
}

// Treats the shape as a plateau whose rim climbs from 0 at the outline to 1 at the bevel depth,
// and returns a brightness factor around 1. With strength 0.6, the slope at a straight left edge
// gives about 1.42 and at a right edge 0.58; the flat middle stays at 1.
float BevelLight(const Distance& shape, float x, float y, float bevel, float strength) {
  auto height = [&](float px, float py) { return std::clamp(-shape(px, py) / bevel, 0.0f, 1.0f); };
  const float e = 0.5f;
  float gx = (height(x + e, y) - height(x - e, y)) / (2 * e);
  float gy = (height(x, y + e) - height(x, y - e)) / (2 * e);
  // Light from the upper left: a surface rising toward the lower right faces it.
  float facing = (gx + gy) * 0.7071f * bevel;
  return 1.0f + strength * std::clamp(facing, -1.0f, 1.0f);
}

}  // namespace contentgen
