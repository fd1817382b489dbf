// Text on a small sheet of four coloured cells: white, red, green and blue columns.
#include <gtest/gtest.h>

#include <array>

#include "GUITestUtil.h"
#include "gui/GUIDraw.h"

namespace {

// Draws short strings through DrawGUIText and reads the back buffer to see where the glyphs
// landed. The fixture paints a sheet of flat coloured columns and maps characters onto them, so
// the colour of a pixel tells which glyph covered it. Draw uses one size for width and height; an
// advance larger than that size leaves gaps between letters, which make a shifted or doubled glyph
// visible.
constexpr D3DCOLOR kCellColours[4] = {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

class GUITextTest : public GUIDrawFixture {
 protected:
  void SetUp() override {
    GUIDrawFixture::SetUp();
    ASSERT_EQ(device->CreateTexture(64, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &sheet), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(sheet->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Pitch counts bytes and may exceed 64 x 4, so the row is found by byte address before the
    // cast. Texel 40 gives 40 / 16 = 2, the green cell.
    for (int ty = 0; ty < 16; ++ty)
      for (int tx = 0; tx < 64; ++tx)
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + ty * locked.Pitch)[tx] = kCellColours[tx / 16];
    sheet->UnlockRect(0);
    // The fill has to come first: it gives all 256 entries the white cell, and the assignments
    // below replace single ones.
    glyphs.fill({0.0f, 0.0f, 0.25f, 1.0f});
    glyphs['R'] = {0.25f, 0.0f, 0.5f, 1.0f};
    glyphs['H'] = {0.25f, 0.0f, 0.75f, 1.0f};  // red left half, green right half
    glyphs['\\'] = {0.75f, 0.0f, 1.0f, 1.0f};
  }
  void TearDown() override {
    sheet->Release();
    GUIDrawFixture::TearDown();
  }

  void Draw(const char* text, int x, int y, int size, int advance, const GUIRect* clip = nullptr) {
    DrawGUIText(device, sheet, glyphs.data(), x, y, size, size, advance, text, 0xFFFFFFFF, clip);
  }
  // The first and last inked column of a row, or -1.
  std::pair<int, int> InkedColumns(const std::vector<D3DCOLOR>& pixels, int row) const {
    int first = -1, last = -1;
    for (int px = 0; px < static_cast<int>(kScreen); ++px) {
      if (!IsInk(At(pixels, px, row))) continue;
      if (first < 0) first = px;
      last = px;
    }
    return {first, last};
  }

  IDirect3DTexture8* sheet = nullptr;
  std::array<CConsole::GlyphRect, 256> glyphs;
};

TEST_F(GUITextTest, AGlyphCutByTheClipShowsItsMatchingHalf) {
  // The glyph covers x 20..39, so an edge at x = 30 cuts it at half its width, where u = 0.25 +
  // 0.5 / 2 = 0.5 and red turns to green.
  const GUIRect rightHalf{30, 0, 100, 128}, leftHalf{0, 0, 30, 128};
  Draw("H", 20, 20, 20, 20, &rightHalf);
  Draw("H", 20, 60, 20, 20, &leftHalf);
  std::vector<D3DCOLOR> pixels = ReadBackBuffer();
  EXPECT_EQ(InkedColumns(pixels, 30), (std::pair{30, 39}));
  EXPECT_EQ(InkedColumns(pixels, 70), (std::pair{20, 29}));
  // The first column of each half samples the texel boundary; the others show one colour each.
  for (int px = 31; px < 40; ++px) EXPECT_EQ(At(pixels, px, 30), 0xFF00FF00u) << px;
  for (int px = 21; px < 30; ++px) EXPECT_EQ(At(pixels, px, 70), 0xFFFF0000u) << px;
  IDirect3DBaseTexture8* bound = nullptr;
  // GetTexture adds a reference to a bound texture; null means that stage 0 was left empty and
  // nothing needs releasing.
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
}

TEST_F(GUITextTest, BoldEscapesDrawTheirWordsTwiceAndTakeNoSpace) {
  // At 12 per letter, c starts at 24 only if neither escape moved the pen.
  Draw("\\Bab\\bcd", 0, 10, 10, 12);
  std::vector<D3DCOLOR> pixels = ReadBackBuffer();
  struct Case {
    int column;
    bool inked;
  };
  // a 0..9 and b 12..21 with their copies one pixel right; c 24..33 and d 36..45 once.
  for (const Case& c : {Case{10, true}, Case{11, false}, Case{22, true}, Case{23, false}, Case{24, true},
                        Case{33, true}, Case{34, false}, Case{45, true}, Case{46, false}}) {
    EXPECT_EQ(IsInk(At(pixels, c.column, 15)), c.inked) << c.column;
  }
}

TEST_F(GUITextTest, ABackslashBeforeAnythingElseIsAGlyph) {
  // A backslash that ends the text is drawn, and so is one before R, whose own glyph still follows
  // at x = 12.
  Draw("W\\", 0, 10, 10, 12);
  Draw("\\R", 0, 30, 10, 12);
  std::vector<D3DCOLOR> pixels = ReadBackBuffer();
  EXPECT_EQ(At(pixels, 5, 15), 0xFFFFFFFFu);
  EXPECT_EQ(At(pixels, 17, 15), 0xFF0000FFu);
  EXPECT_EQ(At(pixels, 5, 35), 0xFF0000FFu);
  EXPECT_EQ(At(pixels, 17, 35), 0xFFFF0000u);
  EXPECT_EQ(InkedColumns(pixels, 15).second, 21);
}

TEST_F(GUITextTest, ItalicEscapesSlantByTheirCount) {
  struct Case {
    const char* text;
    int topLeft;  // the glyph's top edge moves right by count x width x 0.3
  };
  for (const Case& c : {Case{"\\IW\\i", 26}, Case{"\\I\\IW\\i\\i", 32}, Case{"\\iW\\I", 14}, Case{"W", 20}}) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    Draw(c.text, 20, 40, 20, 20);
    std::vector<D3DCOLOR> pixels = ReadBackBuffer();
    EXPECT_NEAR(InkedColumns(pixels, 40).first, c.topLeft, 1) << c.text;
    // The bottom row stays at x = 20 whatever the count.
    EXPECT_NEAR(InkedColumns(pixels, 59).first, 20, 1) << c.text;
  }
}

}  // namespace
