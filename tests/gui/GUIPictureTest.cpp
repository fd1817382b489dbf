// Pictures: the tile packer's cover of a picture, the file decoder's refusals, and the tiles on
// the device at one and two times the picture's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "../core/TempDirectory.h"
#include "GUISceneTestUtil.h"
#include "gui/GUIPicture.h"
#include "platform/win32/Display.h"
#include "render/CTexture.h"

namespace {

using TileNode = GUIPicture::TileNode;
using TileSize = GUIPicture::TileSize;

// Every power of two from 16 to `largest` each way, by area, as a device of that limit offers.
std::vector<TileSize> powerOfTwoSizes(UINT largest) {
  // A limit of 2048 gives 8 widths and 8 heights, 64 sizes in all.
  std::vector<TileSize> sizes;
  for (UINT w = largest; w >= 16; w /= 2)
    for (UINT h = largest; h >= 16; h /= 2) sizes.push_back({w, h});
  // The smallest area comes first. The stable sort keeps sizes of equal area in the order they
  // were made, wider before narrower, so 512 x 128 precedes 256 x 256 and the list is the same on
  // every run.
  std::stable_sort(sizes.begin(), sizes.end(),
                   [](const TileSize& a, const TileSize& b) { return a.width * a.height < b.width * b.height; });
  return sizes;
}

// Lists a node before its children, the root included, since each node is a tile of its own. The
// pointers refer into the tree, which must outlive the list.
void collect(const TileNode& node, std::vector<const TileNode*>& nodes) {
  nodes.push_back(&node);
  for (const auto& child : node.children) collect(*child, nodes);
}

// A 24-bit BMP of the colours colour(x, y), x rightwards and y downwards from the top-left.
std::string Bmp(int width, int height, const std::function<D3DCOLOR(int, int)>& colour) {
  // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored in 16.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  const int dataBytes = rowBytes * height;
  // Fourteen bytes of file header and forty of info header. Fields not written below stay zero,
  // which for the compression field means plain pixels.
  std::string file(54, '\0');
  // Writes the lowest byte first, as the format asks, whatever the byte order of the machine.
  auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, 54 + dataBytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  // A positive height declares the bottom row to be stored first, which is why the loop below
  // counts down.
  put32(22, static_cast<uint32_t>(height));
  file[26] = 1;
  file[28] = 24;
  put32(34, dataBytes);
  for (int row = height - 1; row >= 0; --row) {
    std::string line(rowBytes, '\0');
    for (int x = 0; x < width; ++x) {
      D3DCOLOR c = colour(x, row);
      // Pixels are stored blue, green, red. The alpha of the colour is dropped, as 24 bits have no
      // room for it.
      line[x * 3] = static_cast<char>(c);
      line[x * 3 + 1] = static_cast<char>(c >> 8);
      line[x * 3 + 2] = static_cast<char>(c >> 16);
    }
    file += line;
  }
  return file;
}

// No two neighbouring pixels alike, so a shifted or flipped tile shows.
D3DCOLOR pattern(int x, int y) {
  // The factors 37 and 23 are odd, so red takes a new value in each of 256 columns and green in
  // each of 256 rows: no two pixels of a 256 x 256 picture are alike. Pixel (1, 0) is 0xFF25000B.
  return 0xFF000000 | (x * 37 & 0xFF) << 16 | (y * 23 & 0xFF) << 8 | ((x * 11 + y * 29) & 0xFF);
}

TEST(GUIPictureTiles, TilesCoverThePictureAndNeighboursShareOnePixel) {
  const std::vector<TileSize> sizes = powerOfTwoSizes(2048);
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{640, 480}, {1023, 767}, {100, 70}, {17, 300}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    std::unique_ptr<TileNode> tree = GUIPicture::BuildTiles(sizes, {0, 0, width, height});
    ASSERT_NE(tree, nullptr);
    std::vector<const TileNode*> nodes;
    collect(*tree, nodes);
    // Holds, for each pixel of the picture, how many tiles lie over it: 0 would be a hole, 2 or
    // more a shared edge.
    std::vector<int> cover(static_cast<size_t>(width) * height);
    for (const TileNode* node : nodes) {
      const GUIRect& a = node->area;
      ASSERT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= width && a.y + a.height <= height) << a;
      // A tile's texture may be larger than the part of the picture it carries, never smaller.
      EXPECT_LE(static_cast<UINT>(a.width), node->tileWidth);
      EXPECT_LE(static_cast<UINT>(a.height), node->tileHeight);
      for (int py = a.y; py < a.y + a.height; ++py)
        for (int px = a.x; px < a.x + a.width; ++px) ++cover[static_cast<size_t>(py) * width + px];
    }
    EXPECT_EQ(std::count(cover.begin(), cover.end(), 0), 0);
    // Of the four pictures only 1023 x 767, which fits a 1024 x 1024 texture, is expected to stay
    // whole.
    EXPECT_EQ(nodes.size() > 1, width == 17 || width == 100 || width == 640);
    for (const TileNode* node : nodes) {
      // The first column and row past the picture's edge lie under a neighbour too.
      const GUIRect& a = node->area;
      // The test on a.x stands in the loop's condition, so a tile at the picture's left edge,
      // which has no neighbour there, is skipped; a.y does the same for the top edge below.
      for (int py = a.y; py < a.y + a.height && a.x > 0; ++py) EXPECT_GE(cover[py * width + a.x], 2) << a;
      for (int px = a.x; px < a.x + a.width && a.y > 0; ++px) EXPECT_GE(cover[a.y * width + px], 2) << a;
      // Every part past the first row moves up a row, also the right part of a part that had
      // moved up already: bands two pixels thick occur where three tiles meet.
      for (const TileNode* other : nodes) {
        GUIRect overlap{};
        if (other == node || !IntersectRectangles(overlap, a, other->area)) continue;
        // Being thin one way is enough: a band 1 wide and 200 tall passes, a block of 3 x 3 fails.
        EXPECT_TRUE(overlap.width <= 2 || overlap.height <= 2) << a << " and " << other->area;
      }
    }
  }
}

TEST(GUIPictureTiles, APowerOfTwoPictureIsOneTileAndNoSizeGivesNoTiles) {
  std::unique_ptr<TileNode> tree = GUIPicture::BuildTiles(powerOfTwoSizes(2048), {0, 0, 256, 256});
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(tree->children.empty());
  EXPECT_EQ(tree->tileWidth, 256u);
  EXPECT_EQ(tree->tileHeight, 256u);
  // Without any tile size the answer is null, not an empty tree, so a caller has to test for it.
  EXPECT_EQ(GUIPicture::BuildTiles({}, {0, 0, 256, 256}), nullptr);
}

class LoadPictureFileTest : public InTempDirectory {};

TEST_F(LoadPictureFileTest, RefusesWhatIsNoBelievablePicture) {
  std::string bmp = Bmp(4, 4, pattern);
  std::string wide = bmp, huge = bmp;
  // The width stands at byte 18, lowest byte first: 0x4E40 is 20,032. The two upper bytes are zero
  // already.
  wide[18] = 0x40, wide[19] = 0x4E;  // 20,032 pixels wide
  wide.resize(60);
  // 0x0FA0 is 4000 for both sides, which would need 48 million bytes of pixels. A decoder that
  // trusted the header would read far past the end of the file.
  huge[18] = huge[22] = static_cast<char>(0xA0), huge[19] = huge[23] = 0x0F;  // 4000 x 4000 in 100 bytes
  huge.resize(100);
  const std::pair<const char*, std::string> files[] = {
      {"empty.bmp", ""}, {"text.bmp", "not a picture"}, {"wide.bmp", wide}, {"huge.bmp", huge}};
  for (const auto& [name, bytes] : files) WriteFile(name, bytes);
  for (const char* name : {"missing.bmp", "empty.bmp", "text.bmp", "wide.bmp", "huge.bmp"}) {
    // Only the answer and the null pixels are checked after a refusal; nothing is asked of width
    // and height.
    uint32_t width = 7, height = 7;
    std::unique_ptr<uint32_t[]> pixels;
    EXPECT_FALSE(LoadPictureFile(name, width, height, pixels)) << name;
    EXPECT_EQ(pixels, nullptr) << name;
  }
}

TEST_F(LoadPictureFileTest, GivesOpaqueBgraPixelsBottomRowFirst) {
  WriteFile("Pics/Pattern.bmp", Bmp(5, 3, pattern));
  uint32_t width = 0, height = 0;
  std::unique_ptr<uint32_t[]> pixels;
  // The name differs from the written one in case and in the direction of its slash, and must
  // still find the file.
  ASSERT_TRUE(LoadPictureFile("pics\\pattern.BMP", width, height, pixels));
  ASSERT_EQ(width, 5u);
  ASSERT_EQ(height, 3u);
  // Row 0 of the result is the picture's lowest row, y = 2. At 5 pixels a row the file carries one
  // byte of padding, so a reader that ignored it would skew the rows above.
  for (int row = 0; row < 3; ++row)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(pixels[row * 5 + x], pattern(x, 2 - row)) << x << "," << row;
}

class GUIPictureTest : public GUISceneTest {
 protected:
  void SetUp() override {
    GUISceneTest::SetUp();
    WriteFile("pics/pattern.bmp", Bmp(kPictureWidth, kPictureHeight, pattern));
  }

  std::vector<D3DCOLOR> Draw(GUIPicture& picture, const GUIRect* clip = nullptr, D3DCOLOR background = 0xFF000000) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
    device->BeginScene();
    SetGUIRenderStates(device);
    // With point sampling each screen pixel shows one texel unmixed, so colours can be compared
    // exactly.
    SetStage0Filters(device, D3DTEXF_POINT);
    // A picture answers 0 from Render whether or not it drew anything, so tests have to look at
    // the pixels.
    EXPECT_EQ(picture.Render(device, scene.get(), clip), 0);
    device->EndScene();
    return BackBuffer();
  }
  // Pixels of the drawn picture unlike the picture's pixel that `source` names.
  int Mismatches(const std::vector<D3DCOLOR>& pixels, const GUIRect& area,
                 const std::function<bool(int, int, D3DCOLOR)>& matches) const {
    // The predicate gets positions relative to the area, and a colour whose alpha is forced to FF,
    // so the alpha in the back buffer plays no part.
    int wrong = 0;
    for (int py = 0; py < area.height; ++py)
      for (int px = 0; px < area.width; ++px)
        if (!matches(px, py, At(pixels, area.x + px, area.y + py) | 0xFF000000)) ++wrong;
    return wrong;
  }

  // Neither side is a power of two, so the picture is split into several tiles and its inner edges
  // are put to the test.
  static constexpr int kPictureWidth = 100, kPictureHeight = 70;
};

TEST_F(GUIPictureTest, APictureOfAnySizeDrawsUprightWithoutSeamsAtOneAndTwoTimesItsSize) {
  GUIPicture picture("pics\\pattern.bmp", D3DFMT_R8G8B8);
  // The picture's size is known before the first drawing.
  ASSERT_EQ(picture.GetPictureWidth(), 100u);
  picture.SetPos(10, 20);
  picture.SetSize(kPictureWidth, kPictureHeight);
  std::vector<D3DCOLOR> pixels = Draw(picture);
  EXPECT_GT(picture.GetTiles().size(), 1u);
  // Once the tiles are made, the decoded pixels must no longer be held in memory.
  EXPECT_FALSE(picture.HasPixels());
  EXPECT_EQ(Count("GUIPicture::Initialize: 100 70"), 1);
  EXPECT_EQ(Mismatches(pixels, {10, 20, kPictureWidth, kPictureHeight},
                       [](int px, int py, D3DCOLOR c) { return c == pattern(px, py); }),
            0);
  // The picture covers x 10 to 109, so columns 9 and 110 are the first ones outside it.
  EXPECT_EQ(At(pixels, 9, 20), 0xFF000000u);
  EXPECT_EQ(At(pixels, 110, 89), 0xFF000000u);

  // Twice the size about the top-left: each even pixel hits a texel's centre, each odd one lies
  // between two neighbours; a seam would show a third colour. The last row and column sample
  // beyond the picture and are left out.
  picture.SetSize(2 * kPictureWidth, 2 * kPictureHeight);
  pixels = Draw(picture);
  EXPECT_EQ(Mismatches(pixels, {10, 20, 2 * kPictureWidth - 1, 2 * kPictureHeight - 1},
                       [](int px, int py, D3DCOLOR c) {
                         // An even pixel has one candidate, an odd one two: px 4 must show column
                         // 2, px 5 column 2 or 3. Odd in both directions leaves four.
                         for (int dy = 0; dy <= py % 2; ++dy)
                           for (int dx = 0; dx <= px % 2; ++dx)
                             if (c == pattern(px / 2 + dx, py / 2 + dy)) return true;
                         return false;
                       }),
            0);
  EXPECT_EQ(At(pixels, 10 + 2 * kPictureWidth, 20), 0xFF000000u);
}

TEST_F(GUIPictureTest, APowerOfTwoPictureSpansItsOneTexture) {
  WriteFile("pics/square.bmp", Bmp(256, 256, pattern));
  GUIPicture picture("pics\\square.bmp", D3DFMT_R8G8B8);
  picture.SetPos(0, 0);
  picture.SetSize(256, 256);
  Draw(picture);
  ASSERT_EQ(picture.GetTiles().size(), 1u);
  const GUIPicture::Tile& tile = picture.GetTiles()[0];
  EXPECT_EQ(std::make_tuple(tile.leftU, tile.topV, tile.rightU, tile.bottomV), std::make_tuple(0.f, 0.f, 1.f, 1.f));
  // The texture's name joins the file's name with the tile's place and size, which lets another
  // picture of the same file find it.
  EXPECT_EQ(tile.texture, scene->FindTexture("pics\\square.bmp#X0Y0W256H256"));
}

TEST_F(GUIPictureTest, ASecondPictureOfTheFileDrawsWithTheFirstOnesTextures) {
  GUIPicture first("pics\\pattern.bmp", D3DFMT_R8G8B8);
  first.SetSize(kPictureWidth, kPictureHeight);
  Draw(first);
  GUIPicture second("pics\\pattern.bmp", D3DFMT_R8G8B8);
  second.SetSize(kPictureWidth, kPictureHeight);
  Draw(second);
  ASSERT_EQ(second.GetTiles().size(), first.GetTiles().size());
  for (size_t i = 0; i < first.GetTiles().size(); ++i) EXPECT_EQ(second.GetTiles()[i].texture, first.GetTiles()[i].texture);
  // The first picture is drawn again, now that the second has been set up, to show that the shared
  // textures still hold the right pixels.
  std::vector<D3DCOLOR> pixels = Draw(first);
  EXPECT_EQ(Mismatches(pixels, {0, 0, kPictureWidth, kPictureHeight},
                       [](int px, int py, D3DCOLOR c) { return c == pattern(px, py); }),
            0);
}

TEST_F(GUIPictureTest, APictureWithoutAlphaDrawsOpaqueInATextureWithAlpha) {
  GUIPicture picture("pics\\pattern.bmp", D3DFMT_A8R8G8B8);
  picture.SetSize(kPictureWidth, kPictureHeight);
  // The screen is red here: if the missing alpha were taken as 0, the red would show through the
  // picture.
  std::vector<D3DCOLOR> pixels = Draw(picture, nullptr, 0xFFFF0000);
  EXPECT_EQ(At(pixels, 3, 4) | 0xFF000000, pattern(3, 4));
  EXPECT_EQ(At(pixels, 60, 50) | 0xFF000000, pattern(60, 50));
}

TEST_F(GUIPictureTest, TheClipRectangleCutsTheTilesAndTheColourTintsThem) {
  GUIPicture picture("pics\\pattern.bmp", D3DFMT_R8G8B8);
  picture.SetSize(kPictureWidth, kPictureHeight);
  picture.SetColor(0xFF808080);
  const GUIRect clip{30, 30, 20, 20};
  std::vector<D3DCOLOR> pixels = Draw(picture, &clip);
  EXPECT_EQ(At(pixels, 29, 35), 0xFF000000u);
  EXPECT_EQ(At(pixels, 50, 35), 0xFF000000u);
  EXPECT_EQ(At(pixels, 35, 29), 0xFF000000u);
  // 0x80 is about half of 255. Pixel (40, 40) is 0xFFC89840 and its half 0x644C20; the mask
  // removes the bit that the shift carries into each channel from the one above.
  D3DCOLOR source = pattern(40, 40), half = (source >> 1) & 0x7F7F7F;
  EXPECT_TRUE(ColourNear(At(pixels, 40, 40) & 0xFFFFFF, half, 1));
}

TEST_F(GUIPictureTest, AFileThatDoesNotDecodeDrawsNothing) {
  WriteFile("pics/broken.jpg", "\xFF\xD8 not really");
  GUIPicture picture("pics\\broken.jpg", D3DFMT_R8G8B8);
  EXPECT_EQ(picture.GetPictureWidth(), 0u);
  // With no picture to take a size from, the control falls back to the width of the desktop.
  EXPECT_EQ(picture.width, GetSystemMetrics(SM_CXSCREEN));
  std::vector<D3DCOLOR> pixels = Draw(picture);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF000000u), static_cast<long>(pixels.size()));
  EXPECT_EQ(Count("GUIPicture::Initialize: 0 0"), 0);
}

}  // namespace
