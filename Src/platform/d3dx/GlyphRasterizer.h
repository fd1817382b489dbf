#pragma once
// Text in a Windows font, drawn with FreeType: the GDI glyph rendering the D3DX font stands on.
// A LOGFONT names a Windows face; FontFaceTable picks the Liberation or DejaVu file that stands
// in for it. Text is Windows-1252.
#include <memory>
#include <string_view>

#include "platform/win32/WinTypes.h"

#define LF_FACESIZE 32

struct LOGFONTA {
  LONG lfHeight;  // > 0: cell height (ascent + descent), < 0: character height, 0: default
  LONG lfWidth;   // average character width, 0: as the height gives
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA LOGFONT;

#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

// Placement of text in its rectangle.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_SINGLELINE 0x00000020
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400

// A top-down image of 32-bit A8R8G8B8 pixels that text is drawn into.
struct GlyphCanvas {
  DWORD* pixels;
  UINT width, height;
  UINT pitch;  // in pixels
};

class GlyphRasterizer {
 public:
  GlyphRasterizer();
  ~GlyphRasterizer();
  GlyphRasterizer(const GlyphRasterizer&) = delete;
  GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

  // False when no font file serves the face or FreeType cannot read it.
  bool Open(const LOGFONTA& font);

  // Ascent + descent: the height of one line.
  int LineHeight() const;
  int TextWidth(std::string_view line) const;

  // Lays the text out in the rectangle by the DT_ flags (lines at '\n' unless DT_SINGLELINE)
  // and composites it over the canvas in the colour (0xAARRGGBB), with the glyph coverage as alpha, clipped
  // to the rectangle unless DT_NOCLIP. With DT_CALCRECT nothing is drawn and the rectangle
  // becomes the text's extent. Returns the height of the text.
  int Draw(std::string_view text, RECT& rect, DWORD format, DWORD color, GlyphCanvas* canvas) const;

 private:
  struct Face;
  void DrawLine(std::string_view line, int x, int baseline, const RECT& clip, DWORD color,
                GlyphCanvas& canvas) const;

  std::unique_ptr<Face> m_face;
};
