/*
 * Draws white text into an image by way of a scratch canvas: the rasteriser writes glyphs there,
 * and the canvas's alpha is then blended into the target as coverage. TextMask measures the text,
 * makes an image to fit and lets DrawTextInto fill it, so the two must count letter spacing the
 * same way.
 */
#include "TextArt.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/d3dx/GlyphRasterizer.h"

namespace contentgen {

namespace {

LOGFONTA logFont(const TextStyle& style) {
  LOGFONTA font{};
  font.lfHeight = style.height;
  font.lfWidth = style.width;
  font.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = ANSI_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  font.lfPitchAndFamily = style.fixedPitch ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_ROMAN;
  // The struct starts zeroed and the copy stops one byte short, so an overlong face name still
  // ends in a null.
  std::strncpy(font.lfFaceName, style.face, LF_FACESIZE - 1);
  return font;
}

// The canvas's coverage inside the rectangle, added into the image as white.
void maskInto(Image& target, const std::vector<DWORD>& canvas, RECT area) {
  int x0 = std::max(0, int(area.left)), y0 = std::max(0, int(area.top));
  int x1 = std::min(target.Width(), int(area.right)), y1 = std::min(target.Height(), int(area.bottom));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      DWORD pixel = canvas[static_cast<size_t>(y) * target.Width() + x];
      float alpha = float(pixel >> 24) / 255.0f;
      if (alpha > 0) target.Blend(x, y, {1, 1, 1, 1}, alpha);
    }
}

}  // namespace

void DrawTextInto(Image& target, const std::string& text, const TextStyle& style, int left, int top, int right,
                  int bottom, unsigned flags) {
  GlyphRasterizer rasterizer;
  if (!rasterizer.Open(logFont(style))) return;
  std::vector<DWORD> canvas(static_cast<size_t>(target.Width()) * target.Height(), 0);
  GlyphCanvas glyphs{canvas.data(), UINT(target.Width()), UINT(target.Height()), UINT(target.Width())};
  if (style.tracking == 0) {
    RECT rect{left, top, right, bottom};
    rasterizer.Draw(text, rect, flags, 0xFFFFFFFF, &glyphs);
    if (!(flags & DT_NOCLIP)) {
      // Clipped text blends its own cell and returns, since going on to the whole-image pass below
      // would blend it twice.
      maskInto(target, canvas, {left, top, right, bottom});
      return;
    }
  } else {
    // Letter-spaced titles: each character placed on its own.
    int total = 0;
    for (char c : text) total += rasterizer.TextWidth(std::string(1, c)) + style.tracking;
    // No gap follows the last character: three of width 10 with tracking 4 total 38, so centring
    // in a cell 100 wide starts 31 pixels in.
    total -= style.tracking;
    int x = (flags & DT_CENTER) ? left + (right - left - total) / 2 : left;
    for (char c : text) {
      int w = rasterizer.TextWidth(std::string(1, c));
      RECT rect{x, top, x + w + 2, bottom};
      rasterizer.Draw(std::string(1, c), rect, (flags & ~DT_CENTER) | DT_NOCLIP, 0xFFFFFFFF, &glyphs);
      x += w + style.tracking;
    }
  }
  maskInto(target, canvas, {0, 0, target.Width(), target.Height()});
}

Image TextMask(const std::string& text, const TextStyle& style, int margin) {
  GlyphRasterizer rasterizer;
  // These sizes stand if the font cannot be opened; the mask then gets no text, as DrawTextInto
  // gives up on a failed Open too.
  int width = 1, height = style.height;
  if (rasterizer.Open(logFont(style))) {
    width = 0;
    for (char c : text) width += rasterizer.TextWidth(std::string(1, c)) + style.tracking;
    width -= style.tracking;
    height = rasterizer.LineHeight();
  }
  Image mask(width + 2 * margin, height + 2 * margin);
  DrawTextInto(mask, text, style, margin, margin, margin + width, margin + height, DT_SINGLELINE | DT_LEFT | DT_TOP);
  return mask;
}

}  // namespace contentgen
