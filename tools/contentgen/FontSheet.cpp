// The font sheets every GUI text is drawn from: the 256 Windows-1252 codes in the cells of the
// console's glyph table, white with the coverage as alpha. The console's sheet, and "font_01",
// the grid map editor's letters.
#include "core/CConsole.h"
#include "Encoders.h"
#include "Product.h"
#include "TextArt.h"
#include "platform/d3dx/GlyphRasterizer.h"

namespace contentgen {

namespace {

constexpr int kSheet = CConsole::kFontSheetSize;

// The console's own layout: a bold face one cell high, each glyph at the bottom of its cell and
// centred, so the console's sheet matches what the console would draw for itself.
Image fontSheet(const char* face, bool fixedPitch) {
  TextStyle style{face, kSheet / CConsole::kGlyphGrid, kSheet / CConsole::kGlyphGrid - 13, true, fixedPitch, 0};
  Image sheet(kSheet, kSheet, {1, 1, 1, 0});
  for (int code = 0; code < CConsole::kGlyphGrid * CConsole::kGlyphGrid; ++code) {
    RECT cell = CConsole::GlyphCellBounds(code, kSheet, kSheet);
    DrawTextInto(sheet, std::string(1, char(code)), style, cell.left, cell.top, cell.right, cell.bottom,
                 DT_SINGLELINE | DT_BOTTOM | DT_CENTER);
  }
  return sheet;
}

}  // namespace

void AddFontSheet(std::vector<Product>& products) {
  products.push_back({"font sheet", [](FileList& out) {
                        out.push_back({"Textures\\GUI\\font.png", EncodePng(fontSheet("Lucida Console", true))});
                      }});
  // A rounder face, drawn at the editor's fixed advance.
  products.push_back({"editor font sheet", [](FileList& out) {
                        out.push_back({"Textures\\GUI\\font_01.png", EncodePng(fontSheet("Verdana", false))});
                      }});
}

}  // namespace contentgen
