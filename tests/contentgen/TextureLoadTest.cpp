// The generated textures, pictures, cursor and font sheet through the engine's own decoders:
// the D3DX stand-in on the off-screen device, the cursor reader, and the console's sheet.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "../platform/D3D8Fixture.h"
#include "../platform/ScratchDirectory.h"
#include "ContentTestUtil.h"
#include "core/CConsole.h"
#include "core/qorScene.h"
#include "platform/d3dx/D3DXTexture.h"
#include "platform/win32/CursorFile.h"

namespace {

using content_test::ReadBytes;
using content_test::RunDirectory;

// Checks that generated files decode to the formats, sizes and texels the game relies on. Tests
// that need only a picture's measurements go through Load, which gives its texture back before
// returning. The symmetry and seam tests decode for themselves, because they must lock the texture
// and read its texels. The cursor test needs no device. The font test runs a whole scene: its
// settings and console commands come first, then the device objects, typed characters, rendered
// frames and a read of the back buffer.
class GeneratedTextures : public D3D8Fixture {
 protected:
  // Decodes the file as the engine's textures are made; the level-0 description and image info.
  bool Load(const std::filesystem::path& file, D3DXIMAGE_INFO& info, D3DSURFACE_DESC& desc) {
    std::string bytes = ReadBytes(file);
    IDirect3DTexture8* texture = nullptr;
    // D3DFMT_UNKNOWN leaves the pixel format to the file. D3DX_DEFAULT may round the texture up to
    // powers of two, so info holds the picture's own size while desc describes the texture made
    // from it.
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                   1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                   D3DX_FILTER_NONE, 0, &info, nullptr, &texture)))
      return false;
    texture->GetLevelDesc(0, &desc);
    // The description has been copied out by now, so callers get measurements only and have
    // nothing to release.
    texture->Release();
    return true;
  }
};

TEST_F(GeneratedTextures, EveryTextureDecodesWithItsAlpha) {
  std::vector<std::filesystem::path> files = content_test::GeneratedFiles(RunDirectory(), ".png");
  // Without a least count, an empty run folder would pass, since the loop would have nothing to
  // check.
  ASSERT_GE(files.size(), 20u);
  for (const auto& file : files) {
    D3DXIMAGE_INFO info{};
    D3DSURFACE_DESC desc{};
    ASSERT_TRUE(Load(RunDirectory() / file, info, desc)) << file;
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8) << file;
  }
}

TEST_F(GeneratedTextures, TheNamedTexturesHaveTheSizesTheyAreDrawnAt) {
  // Width comes first, then height. Each is a power of two, so a footprint 100 wide and 50 high
  // gets a 128 x 64 texture.
  const std::map<std::string, std::pair<UINT, UINT>> sizes = {
      {"Textures/GUI/GUIBar.png", {64, 16}},        {"Textures/GUI/GUICorner.png", {16, 16}},
      {"Textures/GUI/GUIBorder.png", {32, 4}},      {"Textures/GUI/GUIArrowUp.png", {16, 8}},
      {"Textures/GUI/GUISliderCursor.png", {8, 16}}, {"Textures/GUI/GUICheckbox.png", {16, 16}},
      {"Textures/GUI/GUIBoard.png", {256, 256}},    {"Textures/GUI/GUIKing.png", {32, 32}},
      {"Textures/GUI/GUIPawn.png", {32, 32}},       {"Textures/GUI/font.png", {512, 512}},
      {"Textures/Board/Board.png", {64, 64}},       {"Textures/Sprite/Shadow.png", {64, 64}},
      // The papers' footprints are 50 x 50 and the leaves' 100 x 50.
      {"Textures/Sprite/paper_fly.png", {64, 64}},  {"Textures/Sprite/leaf_fly.png", {128, 64}},
  };
  for (const auto& [file, size] : sizes) {
    D3DXIMAGE_INFO info{};
    D3DSURFACE_DESC desc{};
    ASSERT_TRUE(Load(RunDirectory() / file, info, desc)) << file;
    EXPECT_EQ(std::make_pair(info.Width, info.Height), size) << file;
  }
}

// The frame bar is drawn with its rows reversed on the left and bottom sides: it must read the
// same both ways, and it tiles along its length.
TEST_F(GeneratedTextures, TheFrameBarIsSymmetricAcrossItsDepth) {
  std::string bytes = ReadBytes(RunDirectory() / "Textures/GUI/GUIBar.png");
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1,
                                                0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
                                                0, nullptr, nullptr, &texture),
            D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Pitch counts bytes, so the row offset is added to a byte pointer before the cast to DWORD. The
  // pointer holds only until UnlockRect.
  auto pixel = [&](int x, int y) {
    return reinterpret_cast<const DWORD*>(static_cast<const unsigned char*>(locked.pBits) + y * locked.Pitch)[x];
  };
  // Row y is paired with row 15 - y: 0 with 15, down to 7 with 8. Steps of 7 sample ten columns, 0
  // to 63, both ends included.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; x += 7) EXPECT_EQ(pixel(x, y), pixel(x, 15 - y)) << x << "," << y;
  texture->UnlockRect(0);
  texture->Release();
}

// The sky wraps its clouds, rain and planets round a dome or a sphere: their first and last
// columns meet as any two neighbouring columns do. The terminator is drawn from a small disc at
// its centre, bright in the middle and darker towards the planet's rim.
TEST_F(GeneratedTextures, TheSkysTexturesTileRoundTheirDomesAndTheTerminatorIsCentred) {
  // Returns the texels row after row without the pitch's padding, so (x, y) is at y * width + x.
  // On a failed load the result is empty and width and height keep the caller's values.
  auto texels = [&](const char* file, UINT* width, UINT* height) {
    std::string bytes = ReadBytes(RunDirectory() / file);
    IDirect3DTexture8* texture = nullptr;
    D3DXIMAGE_INFO info{};
    std::vector<DWORD> out;
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                   1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                   D3DX_FILTER_NONE, 0, &info, nullptr, &texture)))
      return out;
    *width = info.Width;
    *height = info.Height;
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    for (UINT y = 0; y < info.Height; ++y)
      for (UINT x = 0; x < info.Width; ++x)
        out.push_back(reinterpret_cast<const DWORD*>(static_cast<const unsigned char*>(locked.pBits) + y * locked.Pitch)[x]);
    texture->UnlockRect(0);
    texture->Release();
    return out;
  };
  // The difference of two texels summed over their four channels, alpha included: 0 for equal
  // ones, at most 4 * 255 = 1020.
  auto step = [](DWORD a, DWORD b) {
    int sum = 0;
    for (int shift = 0; shift < 32; shift += 8) sum += std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
    return sum;
  };
  for (const char* file : {"Textures/Weather/sky1.png", "Textures/Weather/sky2.png", "Textures/Weather/sky3.png",
                           "Textures/Sprite/rain.png", "Textures/Planets/moon.png", "Textures/Planets/giant.png"}) {
    UINT width = 0, height = 0;
    std::vector<DWORD> t = texels(file, &width, &height);
    ASSERT_FALSE(t.empty()) << file;
    // seam adds up the steps from the last column to the first, inside those from the first to the
    // second, one of each per row.
    long seam = 0, inside = 0;
    for (UINT y = 0; y < height; ++y) {
      seam += step(t[y * width + width - 1], t[y * width]);
      inside += step(t[y * width], t[y * width + 1]);
    }
    // The seam may be twice as rough as its neighbour plus 8 a row. With 64 rows and an inside of
    // 300 the limit is 600 + 512 = 1112; the 8 a row keeps a flat picture, whose inside is 0, from
    // failing over tiny differences.
    EXPECT_LE(seam, 2 * inside + long(height) * 8) << file;
  }
  UINT width = 0, height = 0;
  std::vector<DWORD> term = texels("Textures/Planets/term.dds", &width, &height);
  // A failed load leaves width at 0, so this also stops the test before level indexes an empty
  // vector.
  ASSERT_EQ(width, 256u);
  // The lowest byte, which is blue in a 32-bit ARGB texel, stands for the brightness.
  auto level = [&](UINT x, UINT y) { return term[y * width + x] & 255; };
  EXPECT_GT(level(128, 128), 200u);
  EXPECT_LT(level(130, 128), level(128, 128));
  // (140, 128) is 12 texels right of the centre, and must already equal the corner.
  EXPECT_EQ(level(0, 0), level(140, 128)) << "outside the disc all is the rim's";
}

TEST_F(GeneratedTextures, ThePicturesAreBaselineJpegsOfAtLeast800By600) {
  std::vector<std::filesystem::path> pictures = content_test::GeneratedFiles(RunDirectory(), ".jpg");
  ASSERT_EQ(pictures.size(), 3u);
  for (const auto& file : pictures) {
    std::string bytes = ReadBytes(RunDirectory() / file);
    // FF C0 is the JPEG marker that opens a baseline frame, FF C2 a progressive one. Compressed
    // scan data cannot imitate them, as an FF byte there is followed by a stuffed 00 or a restart
    // marker.
    EXPECT_NE(bytes.find("\xFF\xC0"), std::string::npos) << file << ": no baseline frame";
    EXPECT_EQ(bytes.find("\xFF\xC2"), std::string::npos) << file << ": progressive";
    D3DXIMAGE_INFO info{};
    D3DSURFACE_DESC desc{};
    ASSERT_TRUE(Load(RunDirectory() / file, info, desc)) << file;
    // The picture's own size is compared, since a texture rounded up from a width below 800 could
    // still pass.
    EXPECT_GE(info.Width, 800u);
    EXPECT_GE(info.Height, 600u);
  }
}

TEST(GeneratedCursor, IsA32By32PointerWithItsHotSpotAtTheTip) {
  CursorPicture picture;
  ASSERT_TRUE(DecodeCursorFile(ReadBytes(RunDirectory() / "Textures/GUI/cursor.cur"), 32, 32, picture));
  EXPECT_EQ(picture.width, 32);
  EXPECT_EQ(picture.hotX, 1);
  EXPECT_EQ(picture.hotY, 1);
  // Pixels lie in rows of 32 with alpha in the top byte. Index 66 is (2, 2), one pixel diagonally
  // in from the hot spot; index 94 is (30, 2), near the right edge of the same row.
  EXPECT_GT(picture.pixels[size_t(2 * 32 + 2)] >> 24, 0x80u) << "the tip is drawn";
  EXPECT_EQ(picture.pixels[size_t(2 * 32 + 30)] >> 24, 0u) << "beside the arrow is clear";
}

// The console draws a line of text from the generated sheet: each character's cell holds ink,
// the blanks between stay clear.
class GeneratedFontSheet : public D3D8Fixture {
 protected:
  static constexpr UINT kScreen = 200;  // ten cells of 19.6 pixels each way
  void SetUp() override {
    CreateDevice(D3DFMT_A8R8G8B8, kScreen, kScreen);
    // The scene is given a copy, so a sheet saved under this name would not overwrite the
    // generated one.
    std::filesystem::copy_file(RunDirectory() / "Textures/GUI/font.png", scratch.Root() / "font.png");
    scene = std::make_unique<qorScene>();
    scene->SetSetting("FontFile", "font.png");
    // Opaque black, like the cleared target, so that only letters can pass the brightness
    // threshold in inkIn.
    for (const char* corner : {"Console_X1Y1_ARGB", "Console_X2Y1_ARGB", "Console_X1Y2_ARGB", "Console_X2Y2_ARGB"})
      scene->SetSetting(corner, "FF000000");
    for (const char* line : {"@console twidth 10", "@console theight 10", "@console cheight 10"})
      scene->GetConsole()->Execute(line, true, scene.get());
  }
  void TearDown() override {
    // The scene holds objects made on the device, so it must go before the base class tears the
    // device down.
    scene.reset();
    D3D8Fixture::TearDown();
  }
  ScratchDirectory scratch;
  std::unique_ptr<qorScene> scene;
};

TEST_F(GeneratedFontSheet, TheConsoleDrawsALineOfTextFromIt) {
  // Read before the device objects are made, so that the comparison below would show a rewritten
  // file.
  std::string sheet = ReadBytes("font.png");
  CConsole* console = scene->GetConsole();
  ASSERT_TRUE(scene->CreateDeviceObjects(device, scene.get()));
  ASSERT_NE(console->GetFontTexture(), nullptr);
  EXPECT_EQ(ReadBytes("font.png"), sheet) << "loaded, not drawn and saved anew";
  console->Show(true);
  for (char c : std::string("Q M")) console->OnChar(c, 1, scene.get());
  std::vector<D3DCOLOR> pixels;
  // Each frame clears the target, so only the last of the 20 is measured, after the console has
  // had time to open.
  for (int frame = 0; frame < 20; ++frame) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    console->Render(device, scene.get());
    device->EndScene();
  }
  pixels = ReadBackBuffer();
  // The edit line ">Q M" is the lowest row: cells 0..3 from the left, 1% of the width in.
  auto inkIn = [&](int column) {
    // In whole pixels cell is 19, bottom is 198 and column 3 starts at 2 + 57 = 59. The true cell
    // is 19.6 wide, so by column 3 the measured box lies nearly 2 pixels left of the drawn one;
    // more columns would widen the gap.
    int cell = int(kScreen) * 98 / 1000, left = int(kScreen) / 100 + column * cell, bottom = int(kScreen) - int(kScreen) / 100;
    int ink = 0;
    // The box is drawn in by a pixel or so on each side to keep a neighbour's ink out, leaving 17
    // x 17 = 289 pixels to count.
    for (int y = bottom - cell + 1; y < bottom - 1; ++y)
      for (int x = left + 1; x < left + cell - 1; ++x) ink += (pixels[size_t(y) * kScreen + x] & 0xFF) > 0x80;
    return ink;
  };
  EXPECT_GT(inkIn(0), 10) << ">";
  EXPECT_GT(inkIn(1), 20) << "Q";
  EXPECT_EQ(inkIn(2), 0) << "the blank";
  EXPECT_GT(inkIn(3), 20) << "M";
}

}  // namespace
