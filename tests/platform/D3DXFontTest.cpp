#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3dx/FontFaceTable.h"
#include "platform/d3dx/GlyphRasterizer.h"

namespace {

LOGFONTA consoleFont(const char* face) {
  LOGFONTA font{};
  // The console sheet's font for a 512 x 512 sheet.
  font.lfHeight = 512 / 16;
  font.lfWidth = 512 / 16 - 13;
  font.lfWeight = FW_BOLD;
  font.lfQuality = ANTIALIASED_QUALITY;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

// The cell of a character in a 16 x 16 sheet of the given size, as the console computes it.
RECT cellOf(int code, int size) {
  int row = code / 16, column = code % 16;
  return {size * 64 * column / 1024, size * 64 * row / 1024, size * (64 * column + 63) / 1024,
          size * (64 * row + 63) / 1024};
}

struct Sheet {
  explicit Sheet(int size) : size(size), pixels(size_t(size) * size) {}
  GlyphCanvas canvas() { return {pixels.data(), UINT(size), UINT(size), UINT(size)}; }
  DWORD at(int x, int y) const { return pixels[size_t(y) * size + x]; }
  // Ink rows and columns within a rectangle.
  RECT inkBounds(const RECT& r) const {
    RECT ink{r.right, r.bottom, r.left - 1, r.top - 1};
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (at(x, y) >> 24) ink = {std::min(ink.left, LONG(x)), std::min(ink.top, LONG(y)),
                                   std::max(ink.right, LONG(x)), std::max(ink.bottom, LONG(y))};
    return ink;
  }
  int size;
  std::vector<DWORD> pixels;
};

}  // namespace

TEST(D3DXFont, WindowsFacesMapToLiberationAndDejaVu) {
  struct Case {
    const char* face;
    BYTE pitchAndFamily;
    LONG weight;
    const char* file;
  } cases[] = {
      {"Courier New", FIXED_PITCH | FF_MODERN, FW_BOLD, "LiberationMono-Bold.ttf"},
      {"courier new", DEFAULT_PITCH, FW_NORMAL, "LiberationMono-Regular.ttf"},
      {"Lucida Console", FIXED_PITCH, FW_NORMAL, "DejaVuSansMono.ttf"},
      {"Arial", VARIABLE_PITCH | FF_SWISS, FW_NORMAL, "LiberationSans-Regular.ttf"},
      {"Times New Roman", VARIABLE_PITCH | FF_ROMAN, FW_BOLD, "LiberationSerif-Bold.ttf"},
      // Unknown faces fall back by pitch and family.
      {"Nonexistent Mono", FIXED_PITCH | FF_MODERN, FW_NORMAL, "LiberationMono-Regular.ttf"},
      {"", VARIABLE_PITCH | FF_ROMAN, FW_NORMAL, "LiberationSerif-Regular.ttf"},
      {"Whatever", DEFAULT_PITCH, FW_NORMAL, "LiberationSans-Regular.ttf"},
  };
  for (const Case& c : cases) {
    LOGFONTA font = consoleFont(c.face);
    font.lfPitchAndFamily = c.pitchAndFamily;
    font.lfWeight = c.weight;
    std::string path = FontFileFor(font);
    EXPECT_EQ(path.substr(path.rfind('/') + 1), c.file) << c.face;
  }
}

TEST(D3DXFont, ConsoleSheetHasInkWhereTheCellsAre) {
  GlyphRasterizer rasterizer;
  ASSERT_TRUE(rasterizer.Open(consoleFont("Courier New")));
  Sheet sheet(512);
  GlyphCanvas canvas = sheet.canvas();
  for (int code = 0; code < 256; ++code) {
    char character = char(code);
    RECT cell = cellOf(code, 512);
    rasterizer.Draw(std::string_view(&character, 1), cell, DT_BOTTOM | DT_CENTER | DT_SINGLELINE, 0xFFFFFFFF, &canvas);
  }
  // Nothing falls into the one-pixel gaps between cells.
  for (int i = 0; i < 16; ++i) {
    for (int t = 0; t < 512; ++t) {
      EXPECT_EQ(sheet.at(cellOf(i, 512).right, t) >> 24, 0u);
      EXPECT_EQ(sheet.at(t, cellOf(i * 16, 512).bottom) >> 24, 0u);
    }
  }
  // White glyphs; the coverage is in the alpha.
  for (DWORD pixel : sheet.pixels) {
    if (pixel >> 24) {
      ASSERT_EQ(pixel & 0xFFFFFF, 0xFFFFFFu);
    }
  }
  const int inked[] = {'A', 'M', 'g', '0', '~', 0xC4 /* A umlaut */, 0x80 /* euro */};
  for (int code : inked) {
    RECT cell = cellOf(code, 512), ink = sheet.inkBounds(cell);
    ASSERT_LE(ink.left, ink.right) << code;
    EXPECT_NEAR((ink.left + ink.right) / 2.0, (cell.left + cell.right) / 2.0, 3.0) << code << " is centred";
  }
  // Aligned to the bottom: the descender of 'g' reaches lower than the foot of 'A'.
  int baselineOfA = sheet.inkBounds(cellOf('A', 512)).bottom - cellOf('A', 512).top;
  int footOfG = sheet.inkBounds(cellOf('g', 512)).bottom - cellOf('g', 512).top;
  EXPECT_GT(footOfG, baselineOfA + 3);
  EXPECT_GT(baselineOfA, 16);
  const int blank[] = {0, 9, 31, ' ', 0x81, 0x9D};
  for (int code : blank) {
    RECT cell = cellOf(code, 512), ink = sheet.inkBounds(cell);
    EXPECT_GT(ink.left, ink.right) << "code " << code << " draws nothing";
  }
}

TEST(D3DXFont, SizesFollowTheWindowsHeightAndWidth) {
  LOGFONTA font = consoleFont("Courier New");
  GlyphRasterizer rasterizer;
  ASSERT_TRUE(rasterizer.Open(font));
  EXPECT_EQ(rasterizer.LineHeight(), 32);
  // A fixed-pitch face advances by the requested average width.
  EXPECT_NEAR(rasterizer.TextWidth("MMMMMMMMMM") / 10.0, 19.0, 1.0);
  font.lfWidth = 0;
  font.lfHeight = -20;
  ASSERT_TRUE(rasterizer.Open(font));
  EXPECT_NEAR(rasterizer.TextWidth("MMMMMMMMMM") / 10.0, 12.0, 1.0) << "0.6 em of a 20 pixel em";
  RECT extent{10, 20, 10, 20};
  rasterizer.Draw("ab\ncd", extent, DT_CALCRECT, 0xFFFFFFFF, nullptr);
  EXPECT_EQ(extent.bottom - extent.top, 2 * rasterizer.LineHeight());
  EXPECT_EQ(extent.right - extent.left, rasterizer.TextWidth("ab"));
}

TEST(D3DXFont, TextComposesOverWhatIsThere) {
  GlyphRasterizer rasterizer;
  ASSERT_TRUE(rasterizer.Open(consoleFont("Courier New")));
  Sheet sheet(64);
  std::fill(sheet.pixels.begin(), sheet.pixels.end(), 0xFF0000FFu);
  GlyphCanvas canvas = sheet.canvas();
  RECT rect{0, 0, 64, 64};
  rasterizer.Draw("#", rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0xFFFF0000, &canvas);
  RECT ink = sheet.inkBounds({0, 0, 64, 64});
  // Opaque blue background everywhere; red where the glyph covers it fully.
  EXPECT_EQ(sheet.at(0, 0), 0xFF0000FFu);
  bool red = false;
  for (DWORD pixel : sheet.pixels) red |= pixel == 0xFFFF0000u;
  EXPECT_TRUE(red);
  EXPECT_EQ(ink.left, 0);  // every pixel has alpha: the background was opaque
}
