// The console's font sheet, which every GUI text is drawn from: the 256 Windows-1252 codes in
// the cells of the console's glyph table, white with the coverage as alpha.
#include "core/CConsole.h"
#include "Encoders.h"
#include "Product.h"
#include "TextArt.h"
#include "platform/d3dx/GlyphRasterizer.h"

namespace contentgen {

namespace {

constexpr int kSheet = CConsole::kFontSheetSize;

Image fontSheet() {
  // The console's own layout: a bold fixed-pitch face one cell high, each glyph at the bottom of
  // its cell and centred, so the sheet matches what the console would draw for itself.
  TextStyle style{"Lucida Console", kSheet / CConsole::kGlyphGrid, kSheet / CConsole::kGlyphGrid - 13, true, true, 0};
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
                        out.push_back({"Textures\\GUI\\font.png", EncodePng(fontSheet())});
                      }});
}

}  // namespace contentgen
