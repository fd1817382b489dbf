// Text as one glyph quad per character on the font sheet, with the style escapes.
#include <array>

#include "gui/GUIDraw.h"

namespace {
constexpr float kItalicSlant = 0.3f;

// Changed only by the escapes in drawn text, never reset: a bold that is never turned off
// stays on for all text drawn later.
bool g_bold = false;
int32_t g_italic = 0;

// True when text[i] starts an escape, which it then applies.
bool applyEscape(const char* text, size_t i) {
  if (text[i] != '\\') return false;
  switch (text[i + 1]) {
    case 'B': g_bold = true; return true;
    case 'b': g_bold = false; return true;
    case 'I': ++g_italic; return true;
    case 'i': --g_italic; return true;
    default: return false;
  }
}

void drawGlyph(IDirect3DDevice8* device, const CConsole::GlyphRect& glyph, float x, float y, float width,
               float height, D3DCOLOR colour, const GUIRect* clip) {
  std::array<GUIVertex, 8> quad = {GUIVertex{x, y, 1.0f, 1.0f, colour, glyph.umin, glyph.vmin},
                                   GUIVertex{x + width, y, 1.0f, 1.0f, colour, glyph.umax, glyph.vmin},
                                   GUIVertex{x + width, y + height, 1.0f, 1.0f, colour, glyph.umax, glyph.vmax},
                                   GUIVertex{x, y + height, 1.0f, 1.0f, colour, glyph.umin, glyph.vmax}};
  if (g_italic != 0) {
    float slant = static_cast<float>(g_italic) * width * kItalicSlant;
    quad[0].x += slant;
    quad[1].x += slant;
  }
  int count = ClipPolygonToRect(quad.data(), 4, clip, static_cast<int>(quad.size()));
  if (count < 3) return;
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, static_cast<UINT>(count - 2), quad.data(), sizeof(GUIVertex));
  if (!g_bold) return;
  for (int i = 0; i < count; ++i) quad[i].x += 1.0f;
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, static_cast<UINT>(count - 2), quad.data(), sizeof(GUIVertex));
}
}  // namespace

void DrawGUIText(IDirect3DDevice8* device, IDirect3DTexture8* font, const CConsole::GlyphRect* glyphs, int32_t x,
                 int32_t y, int32_t glyphWidth, int32_t glyphHeight, int32_t advance, const char* text,
                 D3DCOLOR colour, const GUIRect* clip) {
  if (glyphWidth < 1 || glyphHeight < 1 || !text || !text[0] || !glyphs) return;
  device->SetTexture(0, font);
  device->SetVertexShader(kGUIVertexFVF);
  float penX = static_cast<float>(x);
  for (size_t i = 0; text[i]; ++i) {
    if (applyEscape(text, i)) {
      ++i;
      continue;
    }
    drawGlyph(device, glyphs[static_cast<unsigned char>(text[i])], penX, static_cast<float>(y),
              static_cast<float>(glyphWidth), static_cast<float>(glyphHeight), colour, clip);
    penX += static_cast<float>(advance);
  }
  device->SetTexture(0, nullptr);
}
