#include "platform/d3dx/GlyphRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/d3dx/FontFaceTable.h"
#include "platform/win32/CodePage.h"

namespace {

// Control codes (C0 and C1) and the codes Windows-1252 leaves undefined draw nothing and
// take no room.
char32_t codePointOf(unsigned char byte) {
  char text = static_cast<char>(byte);
  WCHAR wide = 0;
  if (MultiByteToWideChar(CP_ACP, 0, &text, 1, &wide, 1) != 1) return 0;
  return wide < 0x20 || (wide >= 0x7F && wide < 0xA0) ? 0 : wide;
}

int roundedPixels(FT_Pos value) { return int((value + 32) >> 6); }

// "Over" with straight alpha: the source colour at `coverage` onto the canvas pixel.
void composite(DWORD& pixel, DWORD color, float coverage) {
  float sourceAlpha = coverage * float(color >> 24) / 255;
  float destAlpha = float(pixel >> 24) / 255;
  float alpha = sourceAlpha + destAlpha * (1 - sourceAlpha);
  if (alpha <= 0) {
    pixel = 0;
    return;
  }
  DWORD result = DWORD(alpha * 255 + 0.5f) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    float source = float((color >> shift) & 0xFF), dest = float((pixel >> shift) & 0xFF);
    float channel = (source * sourceAlpha + dest * destAlpha * (1 - sourceAlpha)) / alpha;
    result |= DWORD(std::min(255.0f, channel + 0.5f)) << shift;
  }
  pixel = result;
}

std::vector<std::string_view> splitLines(std::string_view text, bool singleLine) {
  std::vector<std::string_view> lines;
  while (true) {
    size_t end = singleLine ? std::string_view::npos : text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

struct GlyphRasterizer::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int ascent = 0, descent = 0;
  FT_Int32 loadFlags = FT_LOAD_RENDER;

  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

GlyphRasterizer::GlyphRasterizer() = default;
GlyphRasterizer::~GlyphRasterizer() = default;

// Windows sizes: a positive height is the cell (ascent + descent of the Windows metrics), a
// negative one the em; the width is the average character width.
bool GlyphRasterizer::Open(const LOGFONTA& font) {
  m_face.reset();
  std::string path = FontFileFor(font);
  auto face = std::make_unique<Face>();
  if (path.empty() || FT_Init_FreeType(&face->library) || FT_New_Face(face->library, path.c_str(), 0, &face->face))
    return false;
  FT_Face ft = face->face;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  double cellUnits = os2 && os2->usWinAscent + os2->usWinDescent > 0 ? double(os2->usWinAscent + os2->usWinDescent)
                                                                      : double(ft->ascender - ft->descender);
  double ascentUnits = os2 ? os2->usWinAscent : ft->ascender;
  LONG height = font.lfHeight ? font.lfHeight : 16;
  double em = height > 0 ? height * ft->units_per_EM / cellUnits : -height;
  double emWide = em;
  if (font.lfWidth > 0 && os2 && os2->xAvgCharWidth > 0) emWide = font.lfWidth * double(ft->units_per_EM) / os2->xAvgCharWidth;
  if (FT_Set_Char_Size(ft, FT_F26Dot6(emWide * 64 + 0.5), FT_F26Dot6(em * 64 + 0.5), 72, 72)) return false;
  double pixelsPerUnit = em / ft->units_per_EM;
  face->ascent = int(std::lround(ascentUnits * pixelsPerUnit));
  face->descent = int(std::lround(cellUnits * pixelsPerUnit)) - face->ascent;
  if (font.lfQuality == NONANTIALIASED_QUALITY) face->loadFlags |= FT_LOAD_TARGET_MONO;
  m_face = std::move(face);
  return true;
}

int GlyphRasterizer::LineHeight() const { return m_face ? m_face->ascent + m_face->descent : 0; }

int GlyphRasterizer::TextWidth(std::string_view line) const {
  if (!m_face) return 0;
  int width = 0;
  for (unsigned char byte : line) {
    char32_t code = codePointOf(byte);
    if (code && !FT_Load_Char(m_face->face, code, FT_LOAD_DEFAULT))
      width += roundedPixels(m_face->face->glyph->advance.x);
  }
  return width;
}

int GlyphRasterizer::Draw(std::string_view text, RECT& rect, DWORD format, DWORD color, GlyphCanvas* canvas) const {
  if (!m_face) return 0;
  std::vector<std::string_view> lines = splitLines(text, format & DT_SINGLELINE);
  int lineHeight = LineHeight(), total = lineHeight * int(lines.size());
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (std::string_view line : lines) widest = std::max(widest, TextWidth(line));
    rect.right = rect.left + widest;
    rect.bottom = rect.top + total;
    return total;
  }
  if (!canvas) return total;
  int top = rect.top;
  if (format & DT_BOTTOM) top = rect.bottom - total;
  else if (format & DT_VCENTER) top = rect.top + (rect.bottom - rect.top - total) / 2;
  RECT clip{0, 0, LONG(canvas->width), LONG(canvas->height)};
  if (!(format & DT_NOCLIP))
    clip = {std::max(clip.left, rect.left), std::max(clip.top, rect.top), std::min(clip.right, rect.right),
            std::min(clip.bottom, rect.bottom)};
  for (size_t i = 0; i < lines.size(); ++i) {
    int width = TextWidth(lines[i]), x = rect.left;
    if (format & DT_CENTER) x = rect.left + (rect.right - rect.left - width) / 2;
    else if (format & DT_RIGHT) x = rect.right - width;
    DrawLine(lines[i], x, top + int(i) * lineHeight + m_face->ascent, clip, color, *canvas);
  }
  return total;
}

void GlyphRasterizer::DrawLine(std::string_view line, int x, int baseline, const RECT& clip, DWORD color,
                               GlyphCanvas& canvas) const {
  FT_Face face = m_face->face;
  for (unsigned char byte : line) {
    char32_t code = codePointOf(byte);
    if (!code || FT_Load_Char(face, code, m_face->loadFlags)) continue;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    int left = x + face->glyph->bitmap_left, top = baseline - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      int y = top + int(row);
      if (y < clip.top || y >= clip.bottom) continue;
      const unsigned char* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        int px = left + int(column);
        if (px < clip.left || px >= clip.right) continue;
        float coverage = mono ? ((source[column / 8] >> (7 - column % 8)) & 1) : source[column] / 255.0f;
        if (coverage > 0) composite(canvas.pixels[size_t(y) * canvas.pitch + px], color, coverage);
      }
    }
    x += roundedPixels(face->glyph->advance.x);
  }
}
