// The console's font sheet and panel on the off-screen device, read back as pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../platform/D3D8Fixture.h"
#include "../platform/ScratchDirectory.h"
#include "core/CConsole.h"
#include "core/Matrix4.h"
#include "core/WriteTGA24.h"
#include "core/qorScene.h"
#include "gui/CGUIManager.h"

namespace {

constexpr UINT kScreen = 500;
// With ten rows of ten characters on a 500 x 500 screen every character cell is 49 pixels
// square, the first one starting 5 pixels in from the left and the bottom.
constexpr int kCell = 49;
constexpr int kMargin = 5;

struct Box {
  int left, top, right, bottom;  // right and bottom exclusive
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The screen pixels of character column `column` in row `row` (0 the lowest).
Box screenCell(int column, int row) {
  int left = kMargin + kCell * column, bottom = static_cast<int>(kScreen) - kMargin - kCell * row;
  return {left, bottom - kCell, left + kCell, bottom};
}

// Every cell of the rows `lowest` to `highest` inside the frame.
Box rowBand(int lowest, int highest) {
  Box band = screenCell(0, lowest);
  band.top = screenCell(0, highest).top;
  band.right = static_cast<int>(kScreen) - kMargin;
  return band;
}
Box rowBand(int row) { return rowBand(row, row); }

// The device objects' report of the video memory, "There is ...Kb of video memory", takes five
// rows of ten characters.
constexpr int kMemoryLineRows = 5;

bool isInk(D3DCOLOR colour) { return (colour & 0xFF) > 0x60; }

class ConsoleRenderTest : public D3D8Fixture {
 protected:
  void SetUp() override {
    CreateDevice(D3DFMT_A8R8G8B8, kScreen, kScreen);
    scene = std::make_unique<qorScene>();
    console = scene->GetConsole();
    scene->SetSetting("FontFile", "Fonts\\console.tga");
    for (const char* corner : {"Console_X1Y1_ARGB", "Console_X2Y1_ARGB", "Console_X1Y2_ARGB", "Console_X2Y2_ARGB"})
      scene->SetSetting(corner, "FF000000");
    std::filesystem::create_directories("Fonts");
    for (const char* line : {"@console twidth 10", "@console theight 10", "@console cheight 10"})
      console->Execute(line, true, scene.get());
  }
  void TearDown() override {
    scene.reset();
    D3D8Fixture::TearDown();
  }

  // Frames of the GUI and the console over a black screen; the pixels of the last one.
  std::vector<D3DCOLOR> RenderFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
      device->BeginScene();
      scene->GetGUIManager()->Render(device, scene.get());
      console->Render(device, scene.get());
      device->EndScene();
    }
    return ReadBackBuffer();
  }

  // True when every inked pixel lies in one of the boxes and each box holds some ink.
  static ::testing::AssertionResult InkOnlyIn(const std::vector<D3DCOLOR>& pixels, const std::vector<Box>& boxes,
                                              const Box& area) {
    std::vector<int> inkPerBox(boxes.size(), 0);
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        if (!isInk(pixels[static_cast<size_t>(y) * kScreen + x])) continue;
        size_t found = 0;
        while (found < boxes.size() && !boxes[found].Contains(x, y)) ++found;
        if (found == boxes.size()) return ::testing::AssertionFailure() << "ink at " << x << "," << y;
        ++inkPerBox[found];
      }
    }
    for (size_t i = 0; i < boxes.size(); ++i)
      if (inkPerBox[i] < 20) return ::testing::AssertionFailure() << "box " << i << " holds no glyph";
    return ::testing::AssertionSuccess();
  }

  ScratchDirectory directory;
  std::unique_ptr<qorScene> scene;
  CConsole* console = nullptr;
};

TEST_F(ConsoleRenderTest, TheDrawnSheetHasWhiteGlyphsInsideTheirCells) {
  ASSERT_TRUE(scene->CreateDeviceObjects(device, scene.get()));
  IDirect3DTexture8* font = console->GetFontTexture();
  ASSERT_NE(font, nullptr);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(font->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::vector<int> inkPerCell(256, 0);
  for (int y = 0; y < CConsole::kFontSheetSize; ++y) {
    const auto* row = reinterpret_cast<const DWORD*>(static_cast<const unsigned char*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < CConsole::kFontSheetSize; ++x) {
      if (!(row[x] >> 24)) continue;
      ASSERT_EQ(row[x] & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
      // Each cell keeps its last column and row empty.
      ASSERT_NE(x % 32, 31) << x << "," << y;
      ASSERT_NE(y % 32, 31) << x << "," << y;
      ++inkPerCell[(y / 32) * 16 + x / 32];
    }
  }
  font->UnlockRect(0);
  for (int code : {65, 77, 103, 126, 35, 0xE9}) EXPECT_GT(inkPerCell[code], 20) << code;
  for (int code : {0, 9, 32, 127}) EXPECT_EQ(inkPerCell[code], 0) << code;
  const CConsole::GlyphRect& m = console->GetGlyphTable()['M'];
  EXPECT_FLOAT_EQ(m.umin, 13 * 32 / 512.0f);
  EXPECT_FLOAT_EQ(m.vmin, 4 * 32 / 512.0f);
  EXPECT_FLOAT_EQ(m.umax, (13 * 32 + 31) / 512.0f);
  EXPECT_FLOAT_EQ(m.vmax, (4 * 32 + 31) / 512.0f);
}

TEST_F(ConsoleRenderTest, ThePanelShowsTheLinesInTheirCells) {
  ASSERT_TRUE(scene->CreateDeviceObjects(device, scene.get()));
  LogMessage(console, "%s", "A");
  console->Show(true);
  for (char c : std::string("MW")) console->OnChar(c, 1, scene.get());
  std::vector<D3DCOLOR> pixels = RenderFrames(20);
  ASSERT_GE(console->GetSlide(), 1.0f);
  // Row 0 is the edit line ">MW ", row 1 the log line "#A ", the rows above it the report of the
  // video memory.
  std::vector<Box> cells = {screenCell(0, 0), screenCell(1, 0), screenCell(2, 0), screenCell(0, 1),
                            screenCell(1, 1), rowBand(2, 1 + kMemoryLineRows)};
  // Inside the frame line drawn 2.5 pixels in from the edges.
  EXPECT_TRUE(InkOnlyIn(pixels, cells, {4, 4, static_cast<int>(kScreen) - 4, static_cast<int>(kScreen) - 4}));
}

}  // namespace

namespace {

TEST_F(ConsoleRenderTest, TheClosedConsoleFlashesTheNewestLines) {
  // The device objects log the video memory first: with "MW" there are two log lines.
  ASSERT_TRUE(scene->CreateDeviceObjects(device, scene.get()));
  LogMessage(console, "%s", "MW");
  // Off by default.
  std::vector<D3DCOLOR> pixels = RenderFrames(1);
  EXPECT_TRUE(InkOnlyIn(pixels, {}, {0, 0, static_cast<int>(kScreen), static_cast<int>(kScreen)}));

  // The lines go to the GUI manager, which draws them in the next frame.
  scene->SetSetting("ConsoleDebugInfo", "on");
  console->SetNumber("timeout", 3.0f);
  pixels = RenderFrames(2);
  EXPECT_FLOAT_EQ(console->GetTimeout(), 3.0f - 2.0f * scene->GetDT());
  // At most the two lines there are, newest lowest, in cells of 40 x 60 below 1024 pixels of width.
  const std::vector<Box> cells = {{0, 0, static_cast<int>(kScreen), 60}, {0, 60, 40, 120}, {40, 60, 80, 120}};
  EXPECT_TRUE(InkOnlyIn(pixels, cells, {0, 0, static_cast<int>(kScreen), static_cast<int>(kScreen)}));

  console->SetNumber("timeout", 0.0f);
  pixels = RenderFrames(2);
  EXPECT_TRUE(InkOnlyIn(pixels, {}, {0, 0, static_cast<int>(kScreen), static_cast<int>(kScreen)}));
}

}  // namespace

namespace {

TEST_F(ConsoleRenderTest, ThePanelCoversItsShareOfTheScreenInTheCornerColours) {
  for (const char* corner : {"Console_X1Y1_ARGB", "Console_X2Y1_ARGB", "Console_X1Y2_ARGB", "Console_X2Y2_ARGB"})
    scene->SetSetting(corner, "80FF0000");
  ASSERT_TRUE(scene->CreateDeviceObjects(device, scene.get()));
  console->Execute("@console cheight 5", true, scene.get());
  console->Show(true);
  std::vector<D3DCOLOR> pixels = RenderFrames(20);
  // Half red over black (the alpha blends too), down to the middle of the screen.
  EXPECT_TRUE(ColourNear(pixels[200 * kScreen + 250], 0xBF800000, 2));
  EXPECT_TRUE(ColourNear(pixels[245 * kScreen + 400], 0xBF800000, 2));
  EXPECT_EQ(pixels[255 * kScreen + 250], 0xFF000000u);
}

}  // namespace

namespace {

TEST_F(ConsoleRenderTest, AFullPanelTakesSeveralBatchesAndLeavesTheTransforms) {
  ASSERT_TRUE(scene->CreateDeviceObjects(device, scene.get()));
  console->Execute("@console twidth 100", true, scene.get());
  // Nine rows of 99 cells and the edit line: more glyphs than one batch of the buffer holds.
  for (int i = 0; i < 9; ++i) LogMessage(console, "%s", std::string(97, 'M').c_str());
  Matrix4 view(2.0f);
  view.Translation(1, 2, 3);
  scene->SetMatrix(qorScene::kMatrixView, view);
  console->Show(true);
  std::vector<D3DCOLOR> pixels = RenderFrames(20);
  for (int row : {1, 9}) {
    Box band = rowBand(row);
    EXPECT_TRUE(InkOnlyIn(pixels, {band}, band)) << row;
  }
  EXPECT_EQ(std::memcmp(scene->GetMatrix(qorScene::kMatrixView).m, view.m, sizeof view.m), 0);
  D3DMATRIX applied;
  device->GetTransform(D3DTS_VIEW, &applied);
  EXPECT_EQ(std::memcmp(applied.m, view.m, sizeof view.m), 0);
}

}  // namespace

namespace {

TEST_F(ConsoleRenderTest, ASavedSheetDrawsAsTheDrawnOneDid) {
  ASSERT_TRUE(scene->CreateDeviceObjects(device, scene.get()));
  LogMessage(console, "%s", "Ag~#");
  console->Show(true);
  for (char c : std::string("MW")) console->OnChar(c, 1, scene.get());
  std::vector<D3DCOLOR> drawn = RenderFrames(20);
  const std::string saved = ScratchDirectory::Read("Fonts/console.tga");
  ASSERT_EQ(saved.size(), 18u + 512u * 512u * 4u);

  // The next start: a face that would draw other glyphs shows that the file is what is used.
  scene->SetSetting("Font", "Times New Roman");
  scene->ReleaseDeviceObjects();
  ASSERT_TRUE(scene->CreateDeviceObjects(device, scene.get()));
  LogMessage(console, "%s", "Ag~#");
  EXPECT_EQ(ScratchDirectory::Read("Fonts/console.tga"), saved);
  std::vector<D3DCOLOR> loaded = RenderFrames(1);
  // The edit line, "Ag~#" and the report of the video memory; above them the second start's
  // lines follow.
  const size_t firstRow = static_cast<size_t>(rowBand(1 + kMemoryLineRows).top) * kScreen;
  EXPECT_TRUE(std::equal(drawn.begin() + static_cast<std::ptrdiff_t>(firstRow), drawn.end(),
                         loaded.begin() + static_cast<std::ptrdiff_t>(firstRow)));
}

TEST_F(ConsoleRenderTest, ASheetWithoutAlphaIsDrawnAgain) {
  std::vector<unsigned char> white(512 * 512 * 3, 0xFF);
  ASSERT_EQ(WriteTGA24("Fonts\\console.tga", 512, 512, white.data()), 1);
  ASSERT_TRUE(scene->CreateDeviceObjects(device, scene.get()));
  console->Show(true);
  std::vector<D3DCOLOR> pixels = RenderFrames(20);
  // The edit line's ">" and the report of the video memory above it.
  EXPECT_TRUE(InkOnlyIn(pixels, {screenCell(0, 0), rowBand(1, kMemoryLineRows)},
                        {4, 4, static_cast<int>(kScreen) - 4, static_cast<int>(kScreen) - 4}));
  // The file stands as it was: the sheet is drawn again at every start.
  EXPECT_EQ(ScratchDirectory::Read("Fonts/console.tga").size(), 18u + 512u * 512u * 3u);
}

}  // namespace
