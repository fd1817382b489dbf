#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ScratchDirectory.h"
#include "TestWindow.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/CursorFile.h"

namespace {

void put16(std::string& out, uint32_t v) { out += char(v & 0xFF), out += char(v >> 8 & 0xFF); }
void put32(std::string& out, uint32_t v) { put16(out, v & 0xFFFF), put16(out, v >> 16); }

// A cursor file of one 1-bit image: black with a white top-left pixel, the right half masked out.
std::string monochromeCursor(int size, int hotX, int hotY) {
  size_t colourRow = ((size + 31) / 32) * 4;
  std::string image;
  put32(image, 40), put32(image, size), put32(image, size * 2), put16(image, 1), put16(image, 1);
  for (int i = 0; i < 6; ++i) put32(image, 0);
  put32(image, 0x000000), put32(image, 0xFFFFFF);  // palette: black, white
  for (int y = size - 1; y >= 0; --y)               // bottom-up colour rows
    for (size_t b = 0; b < colourRow; ++b) image += char(y == 0 && b == 0 ? 0x80 : 0);
  for (int y = size - 1; y >= 0; --y)
    for (size_t b = 0; b < colourRow; ++b) image += char(int(b) * 8 >= size / 2 ? 0xFF : 0);
  std::string file;
  put16(file, 0), put16(file, 2), put16(file, 1);
  file += char(size), file += char(size), file += char(0), file += char(0);
  put16(file, hotX), put16(file, hotY), put32(file, uint32_t(image.size())), put32(file, 22);
  return file + image;
}

}  // namespace

TEST(CursorFile, DecodesAndScalesTheNearestImage) {
  CursorPicture picture;
  ASSERT_TRUE(DecodeCursorFile(monochromeCursor(32, 3, 5), 32, 32, picture));
  EXPECT_EQ(picture.width, 32);
  EXPECT_EQ(picture.hotX, 3);
  EXPECT_EQ(picture.hotY, 5);
  EXPECT_EQ(picture.pixels[0], 0xFFFFFFFFu);      // white, opaque
  EXPECT_EQ(picture.pixels[1], 0xFF000000u);      // black, opaque
  EXPECT_EQ(picture.pixels[20] >> 24, 0u);        // masked out
  ASSERT_TRUE(DecodeCursorFile(monochromeCursor(16, 4, 4), 32, 32, picture));
  EXPECT_EQ(picture.width, 32);
  EXPECT_EQ(picture.hotX, 8);
  EXPECT_EQ(picture.pixels[1], 0xFFFFFFFFu);  // the white pixel, doubled

  std::string file = monochromeCursor(32, 0, 0);
  for (size_t cut : {size_t(4), size_t(30), file.size() - 1}) EXPECT_FALSE(DecodeCursorFile(file.substr(0, cut), 32, 32, picture)) << cut;
  file[2] = 1;  // an icon, not a cursor
  EXPECT_FALSE(DecodeCursorFile(file, 32, 32, picture));
}

TEST(Cursor, LoadsFilesAndTheArrowAndFollowsTheShowCounter) {
  ScratchDirectory scratch;
  std::filesystem::create_directories("textures/gui");
  ScratchDirectory::Write("textures/gui/cursor.cur", monochromeCursor(32, 1, 1));
  TestWindow window;
  HCURSOR loaded = static_cast<HCURSOR>(LoadImage(nullptr, "Textures\\GUI\\cursor.cur", IMAGE_CURSOR, 32, 32, LR_LOADFROMFILE));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(LoadImage(nullptr, "Textures\\GUI\\missing.cur", IMAGE_CURSOR, 32, 32, LR_LOADFROMFILE), nullptr);
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);

  SetCursor(arrow);
  EXPECT_EQ(SetCursor(loaded), arrow);
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_EQ(SetCursor(nullptr), loaded);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  EXPECT_TRUE(DestroyCursor(loaded));
  EXPECT_FALSE(DestroyCursor(loaded));
}

TEST(Cursor, PositionIsInScreenCoordinates) {
  TestWindow window;
  POINT centre{400, 300};
  ClientToScreen(window.handle, &centre);
  ASSERT_TRUE(SetCursorPos(centre.x, centre.y));
  window.Drain();  // the warp comes back as a move
  POINT now;
  ASSERT_TRUE(GetCursorPos(&now));
  EXPECT_EQ(now.x, centre.x);
  EXPECT_EQ(now.y, centre.y);
  ScreenToClient(window.handle, &now);
  EXPECT_EQ(now.x, 400);
  EXPECT_EQ(now.y, 300);
}
