#pragma once
// Text drawn with the engine's own FreeType glyph rasteriser (the installed Liberation and DejaVu
// faces, Windows-1252), as coverage masks that the pictures and the font sheet paint with.
#include <string>

#include "Image.h"

namespace contentgen {

struct TextStyle {
  const char* face = "Times New Roman";  // a Windows face name; the rasteriser picks the file
  int height = 32;                       // cell height in pixels (ascent + descent)
  int width = 0;                         // average character width, 0: as the height gives
  bool bold = true;
  bool fixedPitch = false;
  int tracking = 0;  // extra pixels between characters
};

// A white mask of the text, alpha = coverage, sized to the text with `margin` pixels around.
Image TextMask(const std::string& text, const TextStyle& style, int margin);

// The text drawn white into the given cell, aligned as the flags say (DT_ values).
void DrawTextInto(Image& target, const std::string& text, const TextStyle& style, int left, int top, int right,
                  int bottom, unsigned flags);

}  // namespace contentgen
