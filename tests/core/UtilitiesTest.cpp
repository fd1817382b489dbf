/*
 * Pins down the helpers that parse settings, take names apart and write TGA pictures, mostly with
 * tables of input and expected result. The parsers share one rule: empty text gives the caller's
 * default, while text that does not start with a number gives zero. The picture writers return 1
 * on success and 0 on refusal, and their tests work in a temporary directory so that the files can
 * be read back and compared byte for byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ParseValue.h"
#include "core/StringUtil.h"
#include "TempDirectory.h"
#include "core/WriteTGA24.h"

TEST(ParseValue, NumbersReadTheLeadingPartAndZeroForNoNumber) {
  // The default of 7 differs from zero, which keeps the empty case apart from "abc". Numbers too
  // large stop at INT32_MAX instead of wrapping round.
  struct IntCase {
    const char* text;
    int32_t value;
  } ints[] = {{"", 7}, {"abc", 0}, {"-12x", -12}, {" +42", 42}, {"99999999999", INT32_MAX}, {"1.9", 1}};
  for (const IntCase& c : ints) EXPECT_EQ(ParseInt(c.text, 7), c.value) << c.text;

  struct UIntCase {
    const char* text;
    uint32_t value;
  } uints[] = {{"", 256}, {"x", 0}, {"4000000000", 4000000000u}, {"99999999999", UINT32_MAX}, {"-1", UINT32_MAX}};
  for (const UIntCase& c : uints) EXPECT_EQ(ParseUInt(c.text, 256), c.value) << c.text;

  // The 0x prefix is optional, and reading stops at the first character that is no hex digit, so
  // "1F zz" gives 0x1F.
  struct HexCase {
    const char* text;
    uint32_t value;
  } hexes[] = {{"", 0xFF00FF00}, {"200A20F0", 0x200A20F0}, {"0xffffffff", 0xFFFFFFFF}, {"g1", 0}, {"1F zz", 0x1F}};
  for (const HexCase& c : hexes) EXPECT_EQ(ParseHex(c.text, 0xFF00FF00), c.value) << c.text;

  // Exponents count, so "-3e2m" is -300, but a comma ends the number and "1,5" gives 1.
  struct FloatCase {
    const char* text;
    float value;
  } floats[] = {{"", 2.5f}, {"none", 0.0f}, {"0.75", 0.75f}, {"-3e2m", -300.0f}, {"1,5", 1.0f}};
  for (const FloatCase& c : floats) EXPECT_FLOAT_EQ(ParseFloat(c.text, 2.5f), c.value) << c.text;
}

TEST(ParseValue, BooleansKnowEightWordsInAnyCase) {
  // A known word gives the same result under both defaults; anything else hands back the default.
  // Blanks are not trimmed, so " 1" and "on " are unknown.
  struct Case {
    const char* text;
    bool withTrue, withFalse;  // the result for a default of true, of false
  } cases[] = {
      {"", true, false},        {"ON", true, true},     {"Enable", true, true},  {"1", true, true},
      {"TRUE", true, true},     {"off", false, false},  {"DISABLE", false, false}, {"0", false, false},
      {"False", false, false},  {"Yes", true, false},   {"no", true, false},      {" 1", true, false},
      {"on ", true, false},     {"2", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseBool(c.text, true), c.withTrue) << c.text;
    EXPECT_EQ(ParseBool(c.text, false), c.withFalse) << c.text;
  }
}

TEST(StringUtil, NamesWithoutExtensionsAndFolders) {
  struct Case {
    const char* path;
    const char* stripped;
    const char* title;
  } cases[] = {
      {"models\\car.pm", "models\\car", "car"},
      {"a.pm", "a", "a"},
      {"a.b.c", "a.b", "a.b"},
      {"name.", "name.", "name."},
      {"x", "x", "x"},
      {"", "", ""},
      {"dir/", "dir/", "dir/"},
      {"levels.v2\\arena", "levels", "levels"},
      {"a/b\\c.lua", "a/b\\c", "c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripExtension(c.path), c.stripped) << c.path;
    EXPECT_EQ(GetFileTitle(c.path), c.title) << c.path;
  }
  // A folder name of 5000 characters shows that long paths are not cut short.
  EXPECT_EQ(GetFileTitle(std::string(5000, 'd') + "\\f.tga"), "f");
  // Only ASCII letters are lowered; the byte 0xC4 must pass through unchanged.
  EXPECT_EQ(ToLower("Textures\\GUI_Bar-\xC4.TGA"), "textures\\gui_bar-\xC4.tga");
}

class WriteTGA24Test : public InTempDirectory {};

TEST_F(WriteTGA24Test, WritesTheHeaderAndBlueGreenRedPixels) {
  std::vector<unsigned char> pixels = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(WriteTGA24("Font.tga", 2, 1, pixels.data()), 1);
  // The length of 18 is given because the header holds zero bytes, which would otherwise end the
  // string at once. The pixels 1 2 3 and 4 5 6 land in the file as 3 2 1 and 6 5 4.
  const std::string expected = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\1\0\x18\0", 18) + "\3\2\1\6\5\4";
  EXPECT_EQ(ReadFile("Font.tga"), expected);
  // The swap to blue first must not show in the caller's buffer.
  EXPECT_EQ(pixels, (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));

  std::vector<unsigned char> wide(3 * 300 * 2, 9);
  ASSERT_EQ(WriteTGA24("wide.tga", 300, 2, wide.data()), 1);
  std::string file = ReadFile("wide.tga");
  ASSERT_EQ(file.size(), 18u + wide.size());
  // 300 needs two bytes, low one first: 44 + 1 * 256.
  EXPECT_EQ(static_cast<unsigned char>(file[12]) | static_cast<unsigned char>(file[13]) << 8, 300);
}

TEST_F(WriteTGA24Test, ThirtyTwoBitPicturesKeepTheirAlpha) {
  const uint32_t pixels[2] = {0x80FF0000, 0x00010203};
  ASSERT_EQ(WriteTGA32("Font.tga", 2, 1, pixels), 1);
  const std::string expected = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\1\0\x20\x08", 18) +
                               std::string("\0\0\xFF\x80\3\2\1\0", 8);
  EXPECT_EQ(ReadFile("Font.tga"), expected);
  // A width of 70000 does not fit the 16-bit field of the header. The buffer holds just two
  // pixels, so the refusal must come before any are read.
  EXPECT_EQ(WriteTGA32("big.tga", 70000, 1, pixels), 0);
}

TEST_F(WriteTGA24Test, RefusesWhatItCannotWrite) {
  unsigned char pixel[3] = {1, 2, 3};
  EXPECT_EQ(WriteTGA24("no such folder\\x.tga", 1, 1, pixel), 0);
  EXPECT_EQ(WriteTGA24("big.tga", 70000, 1, pixel), 0);
  // -1 times -1 is 1, so a check of the product alone would let this size through; the same holds
  // for the swap below.
  EXPECT_EQ(WriteTGA24("negative.tga", -1, -1, pixel), 0);
  SwapRedBlue24(pixel, -1, -1);
  SwapRedBlue24(pixel, 0, 5);
  EXPECT_EQ(pixel[0], 1);
  SwapRedBlue24(pixel, 1, 1);
  EXPECT_EQ(pixel[0], 3);
}
