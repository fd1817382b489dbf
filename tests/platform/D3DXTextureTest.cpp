// Textures from files in memory, size and format requirements, surface loading, filtering and
// filling, read back from the device.
#include <stb_image_write.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "D3D8Fixture.h"
#include "platform/d3dx/D3DXShader.h"
#include "platform/d3dx/D3DXTexture.h"
#include "platform/d3dx/ImageFile.h"

namespace {

using Bytes = std::vector<BYTE>;

void append(Bytes& bytes, const void* data, size_t size) {
  const BYTE* p = static_cast<const BYTE*>(data);
  bytes.insert(bytes.end(), p, p + size);
}
void appendDword(Bytes& bytes, DWORD value) { append(bytes, &value, 4); }

void collect(void* context, void* data, int size) { append(*static_cast<Bytes*>(context), data, size_t(size)); }

// A 4 x 4 test picture, top row first, as 0xAARRGGBB: a different colour in each quadrant,
// one of them half transparent.
constexpr D3DCOLOR kQuadrants[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFF00};
D3DCOLOR quadrantAt(UINT x, UINT y) { return kQuadrants[(y / 2) * 2 + x / 2]; }

Bytes rgbaPixels(int channels, bool opaque = false) {
  Bytes pixels;
  for (UINT y = 0; y < 4; ++y)
    for (UINT x = 0; x < 4; ++x) {
      D3DCOLOR c = quadrantAt(x, y);
      BYTE rgba[4] = {BYTE(c >> 16), BYTE(c >> 8), BYTE(c), BYTE(opaque ? 255 : c >> 24)};
      append(pixels, rgba, size_t(channels));
    }
  return pixels;
}

// Uncompressed TGA: 24 or 32 bits, rows bottom-up unless the origin bit (0x20) says top-down.
Bytes tga(int bits, bool topDown) {
  BYTE header[18] = {0, 0, 2};
  header[12] = 4, header[14] = 4, header[16] = BYTE(bits);
  header[17] = BYTE((bits == 32 ? 8 : 0) | (topDown ? 0x20 : 0));
  Bytes file(header, header + 18);
  for (UINT row = 0; row < 4; ++row) {
    UINT y = topDown ? row : 3 - row;
    for (UINT x = 0; x < 4; ++x) {
      D3DCOLOR c = quadrantAt(x, y);
      BYTE bgra[4] = {BYTE(c), BYTE(c >> 8), BYTE(c >> 16), BYTE(c >> 24)};
      append(file, bgra, size_t(bits / 8));
    }
  }
  return file;
}

constexpr DWORD kDdsRgb = 0x40, kDdsAlphaPixels = 0x1, kDdsFourCC = 0x4, kDdsBumpDuDv = 0x80000;

struct DdsFormat {
  DWORD flags, fourCC, bitCount, r, g, b, a;
};
constexpr DdsFormat kDdsArgb{kDdsRgb | kDdsAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
constexpr DdsFormat kDdsDxt1{kDdsFourCC, MAKEFOURCC('D', 'X', 'T', '1'), 0, 0, 0, 0, 0};
constexpr DdsFormat kDdsV8U8{kDdsBumpDuDv, 0, 16, 0xFF, 0xFF00, 0, 0};

Bytes ddsHeader(UINT width, UINT height, UINT levels, const DdsFormat& format, bool cube) {
  Bytes file;
  appendDword(file, MAKEFOURCC('D', 'D', 'S', ' '));
  const DWORD header[31] = {124,    0x1007 | (levels > 1 ? 0x20000u : 0), height, width, 0, 0, levels,
                            0,      0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // reserved
                            32,     format.flags, format.fourCC, format.bitCount, format.r, format.g,
                            format.b, format.a,
                            0x1000, cube ? 0xFE00u : 0u, 0, 0, 0};
  append(file, header, sizeof header);
  return file;
}

void appendArgb(Bytes& file, UINT count, D3DCOLOR color) {
  for (UINT i = 0; i < count; ++i) appendDword(file, color);
}

class D3DXTexture : public D3D8Fixture {
 protected:
  void TearDown() override {
    for (IUnknown8* object : made) object->Release();
    D3D8Fixture::TearDown();
  }

  template <typename T>
  T* keep(T* object) {
    if (object) made.push_back(object);
    return object;
  }

  IDirect3DTexture8* FromFile(const Bytes& file, D3DFORMAT format = D3DFMT_UNKNOWN, UINT levels = 1,
                              D3DXIMAGE_INFO* info = nullptr, HRESULT expected = D3D_OK) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, levels, 0, format, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, info, nullptr, &texture),
              expected);
    return keep(texture);
  }

  std::vector<D3DCOLOR> Level(IDirect3DTexture8* texture, UINT level) {
    IDirect3DSurface8* surface = nullptr;
    texture->GetSurfaceLevel(level, &surface);
    std::vector<D3DCOLOR> pixels;
    EXPECT_EQ(d3d8::ReadSurface(surface, &pixels), D3D_OK);
    surface->Release();
    return pixels;
  }

  void ExpectQuadrants(IDirect3DTexture8* texture, bool opaque, int tolerance = 0) {
    ASSERT_NE(texture, nullptr);
    std::vector<D3DCOLOR> pixels = Level(texture, 0);
    ASSERT_EQ(pixels.size(), 16u);
    for (UINT y = 0; y < 4; ++y)
      for (UINT x = 0; x < 4; ++x)
        EXPECT_TRUE(ColourNear(pixels[y * 4 + x], quadrantAt(x, y) | (opaque ? 0xFF000000 : 0), tolerance))
            << x << "," << y;
  }

  std::vector<IUnknown8*> made;
};

}  // namespace

TEST_F(D3DXTexture, EachFileFormatLoadsTopRowFirst) {
  D3DXIMAGE_INFO info{};
  ExpectQuadrants(FromFile(tga(32, false), D3DFMT_UNKNOWN, 1, &info), false);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_TGA);
  EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
  ExpectQuadrants(FromFile(tga(32, true)), false);
  // Files without alpha read as opaque.
  ExpectQuadrants(FromFile(tga(24, false), D3DFMT_UNKNOWN, 1, &info), true);
  EXPECT_EQ(info.Format, D3DFMT_R8G8B8);
  Bytes bmp, png, jpg;
  Bytes rgb = rgbaPixels(3), rgba = rgbaPixels(4);
  stbi_write_bmp_to_func(collect, &bmp, 4, 4, 3, rgb.data());
  stbi_write_png_to_func(collect, &png, 4, 4, 4, rgba.data(), 16);
  ExpectQuadrants(FromFile(bmp, D3DFMT_UNKNOWN, 1, &info), true);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
  ExpectQuadrants(FromFile(png, D3DFMT_UNKNOWN, 1, &info), false);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
  // A flat JPEG survives its compression nearly unchanged.
  Bytes grey(4 * 4 * 3, 0x60);
  stbi_write_jpg_to_func(collect, &jpg, 4, 4, 3, grey.data(), 100);
  IDirect3DTexture8* texture = FromFile(jpg, D3DFMT_UNKNOWN, 1, &info);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
  for (D3DCOLOR pixel : Level(texture, 0)) EXPECT_TRUE(ColourNear(pixel, 0xFF606060, 3));
}

TEST_F(D3DXTexture, DdsKeepsItsFormatAndItsOwnMipLevels) {
  Bytes file = ddsHeader(4, 4, 2, kDdsArgb, false);
  for (UINT y = 0; y < 4; ++y)
    for (UINT x = 0; x < 4; ++x) appendDword(file, quadrantAt(x, y));
  appendArgb(file, 4, 0xFF123456);  // level 1 is not the average of level 0
  D3DXIMAGE_INFO info{};
  IDirect3DTexture8* texture = FromFile(file, D3DFMT_UNKNOWN, D3DX_DEFAULT, &info);
  ExpectQuadrants(texture, false);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
  EXPECT_EQ(info.MipLevels, 2u);
  ASSERT_EQ(texture->GetLevelCount(), 3u);
  EXPECT_EQ(Level(texture, 1), std::vector<D3DCOLOR>(4, 0xFF123456));
  // The level the file lacks is filtered from the one above.
  EXPECT_EQ(Level(texture, 2), std::vector<D3DCOLOR>(1, 0xFF123456));
}

TEST_F(D3DXTexture, DxtBlocksDecodeToTheirPaletteColours) {
  // Colour 0 pure red, colour 1 pure blue; rows use indices 0, 1, 2 and 3.
  auto block = [](WORD c0, WORD c1) {
    Bytes bytes;
    append(bytes, &c0, 2);
    append(bytes, &c1, 2);
    for (int row = 0; row < 4; ++row) bytes.push_back(BYTE(row * 0x55));  // every pixel of row r: index r
    return bytes;
  };
  Bytes fourColour = ddsHeader(4, 4, 1, kDdsDxt1, false), threeColour = fourColour;
  Bytes b = block(0xF800, 0x001F);
  fourColour.insert(fourColour.end(), b.begin(), b.end());
  b = block(0x001F, 0xF800);  // c0 <= c1: three colours and transparent black
  threeColour.insert(threeColour.end(), b.begin(), b.end());
  const D3DCOLOR expectedFour[4] = {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA};
  const D3DCOLOR expectedThree[4] = {0xFF0000FF, 0xFFFF0000, 0xFF800080, 0x00000000};
  for (D3DFORMAT format : {D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8}) {
    IDirect3DTexture8* four = FromFile(fourColour, format);
    IDirect3DTexture8* three = FromFile(threeColour, format);
    ASSERT_TRUE(four && three);
    D3DSURFACE_DESC desc;
    four->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, format == D3DFMT_UNKNOWN ? D3DFMT_DXT1 : D3DFMT_A8R8G8B8);
    std::vector<D3DCOLOR> a = Level(four, 0), c = Level(three, 0);
    for (UINT row = 0; row < 4; ++row) {
      EXPECT_TRUE(ColourNear(a[row * 4 + 1], expectedFour[row], 2)) << "row " << row << " format " << format;
      EXPECT_TRUE(ColourNear(c[row * 4 + 2], expectedThree[row], 2)) << "row " << row << " format " << format;
    }
  }
}

TEST_F(D3DXTexture, CubeDdsFacesComeInTheirOrder) {
  const D3DCOLOR faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
  Bytes file = ddsHeader(4, 4, 1, kDdsArgb, true);
  for (D3DCOLOR face : faces) appendArgb(file, 16, face);
  IDirect3DCubeTexture8* cube = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), D3DX_DEFAULT, 1, 0,
                                                    D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                    0, &info, nullptr, &cube),
            D3D_OK);
  keep(cube);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
  for (UINT face = 0; face < 6; ++face) {
    IDirect3DSurface8* surface = nullptr;
    cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, &surface);
    std::vector<D3DCOLOR> pixels;
    d3d8::ReadSurface(surface, &pixels);
    surface->Release();
    EXPECT_EQ(pixels, std::vector<D3DCOLOR>(16, faces[face])) << "face " << face;
  }
  // A 2-D file is no cube map: the engine falls back to the 2-D creation.
  Bytes flat = tga(32, false);
  IDirect3DCubeTexture8* none = nullptr;
  EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device, flat.data(), UINT(flat.size()), D3DX_DEFAULT, 1, 0,
                                                    D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                    0, nullptr, nullptr, &none),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(none, nullptr);
}

TEST_F(D3DXTexture, NonPowerOfTwoFilesAreStretchedToTheRoundedSize) {
  // 6 x 3: left half red, right half blue.
  Bytes rgb;
  for (UINT y = 0; y < 3; ++y)
    for (UINT x = 0; x < 6; ++x) {
      BYTE pixel[3] = {BYTE(x < 3 ? 255 : 0), 0, BYTE(x < 3 ? 0 : 255)};
      append(rgb, pixel, 3);
    }
  Bytes png;
  stbi_write_png_to_func(collect, &png, 6, 3, 3, rgb.data(), 18);
  D3DXIMAGE_INFO info{};
  IDirect3DTexture8* texture = FromFile(png, D3DFMT_UNKNOWN, 1, &info);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(info.Width, 6u);
  EXPECT_EQ(info.Height, 3u);
  D3DSURFACE_DESC desc;
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 8u);
  EXPECT_EQ(desc.Height, 4u);
  std::vector<D3DCOLOR> pixels = Level(texture, 0);
  for (UINT y = 0; y < 4; ++y) {
    EXPECT_TRUE(ColourNear(pixels[y * 8 + 0], 0xFFFF0000, 2));
    EXPECT_TRUE(ColourNear(pixels[y * 8 + 2], 0xFFFF0000, 2));
    EXPECT_TRUE(ColourNear(pixels[y * 8 + 5], 0xFF0000FF, 2));
    EXPECT_TRUE(ColourNear(pixels[y * 8 + 7], 0xFF0000FF, 2));
  }
}

TEST_F(D3DXTexture, BytesThatAreNoImageFail) {
  Bytes garbage = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(FromFile(garbage, D3DFMT_UNKNOWN, 1, nullptr, D3DXERR_INVALIDDATA), nullptr);
  Bytes truncated = ddsHeader(64, 64, 1, kDdsArgb, false);
  appendArgb(truncated, 100, 0);
  EXPECT_EQ(FromFile(truncated, D3DFMT_UNKNOWN, 1, nullptr, D3DXERR_INVALIDDATA), nullptr);
  Bytes empty;
  EXPECT_EQ(FromFile(empty, D3DFMT_UNKNOWN, 1, nullptr, D3DXERR_INVALIDDATA), nullptr);
}

Bytes fixture(const std::string& name) {
  std::ifstream file(std::string(QOR_FIXTURES_DIR) + "/pictures/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

// Run-length TGAs claim what a few bytes decode into; they are measured before decoding.
TEST_F(D3DXTexture, PicturesTooLargeForTheirFileOrAbove16384ASideFail) {
  const struct {
    const char* file;
    HRESULT expected;
  } cases[] = {
      {"huge-rle.tga", D3DXERR_INVALIDDATA},   // 20000 x 20000 in 23 bytes
      {"dense-rle.tga", D3DXERR_INVALIDDATA},  // 4000 x 4000 in 53 bytes
      {"wide-rle.tga", D3DXERR_INVALIDDATA},   // 16385 x 1, every pixel in the file
      {"tall-rle.tga", D3DXERR_INVALIDDATA},
      {"edge-rle.tga", D3D_OK},                // 16384 x 1
      {"png-chunk-longer-than-file.png", D3DXERR_INVALIDDATA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Bytes file = fixture(c.file);
    ASSERT_FALSE(file.empty());
    FromFile(file, D3DFMT_UNKNOWN, 1, nullptr, c.expected);
  }
  // The densest real picture: one flat colour at one bit a pixel, deflated at its best.
  Bytes flat = fixture("flat-4096.png");
  int width = 0, height = 0;
  ASSERT_TRUE(MeasurePicture(flat.data(), flat.size(), &width, &height));
  EXPECT_EQ(width, 4096);
  EXPECT_GT(size_t(width) * height / flat.size(), 7900u);
}

// A 69-byte PNG whose chunk declares more than the file holds once made the decoder ask for
// 2 GiB: the chunks are walked against the file before it decodes.
TEST_F(D3DXTexture, PngChunksMustLieWithinTheFile) {
  Bytes flat = fixture("flat-4096.png");
  Bytes longChunk = fixture("png-chunk-longer-than-file.png");
  ASSERT_EQ(longChunk.size(), 69u);
  Bytes cut(flat.begin(), flat.end() - 1);
  Bytes noEnd(flat.begin(), flat.end() - 12);
  EXPECT_TRUE(PngChunksFit(flat.data(), flat.size()));
  EXPECT_FALSE(PngChunksFit(longChunk.data(), longChunk.size()));
  EXPECT_FALSE(PngChunksFit(cut.data(), cut.size()));
  EXPECT_FALSE(PngChunksFit(noEnd.data(), noEnd.size()));
  int width = 0, height = 0;
  EXPECT_FALSE(MeasurePicture(longChunk.data(), longChunk.size(), &width, &height));
}

TEST_F(D3DXTexture, RequirementsFollowTheCapsProfile) {
  struct Case {
    UINT width, height, levels;
    D3DFORMAT format;
    DWORD usage;
    UINT expectedWidth, expectedHeight, expectedLevels;
    D3DFORMAT expectedFormat;
  } cases[] = {
      {0, 0, 0, D3DFMT_UNKNOWN, 0, 256, 256, 9, D3DFMT_A8R8G8B8},
      {640, 480, 1, D3DFMT_R5G6B5, 0, 1024, 512, 1, D3DFMT_R5G6B5},
      {3000, 10, D3DX_DEFAULT, D3DFMT_X8R8G8B8, 0, 2048, 16, 12, D3DFMT_X8R8G8B8},
      {8, 8, 20, D3DFMT_A8R8G8B8, 0, 8, 8, 4, D3DFMT_A8R8G8B8},
      {256, 256, 1, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, 256, 256, 1, D3DFMT_A8R8G8B8},
  };
  for (const Case& c : cases) {
    UINT width = c.width, height = c.height, levels = c.levels;
    D3DFORMAT format = c.format;
    ASSERT_EQ(D3DXCheckTextureRequirements(device, &width, &height, &levels, c.usage, &format, D3DPOOL_DEFAULT),
              D3D_OK);
    EXPECT_EQ(width, c.expectedWidth) << c.width;
    EXPECT_EQ(height, c.expectedHeight) << c.height;
    EXPECT_EQ(levels, c.expectedLevels) << c.width;
    EXPECT_EQ(format, c.expectedFormat) << c.width;
  }
  // Any output may be left out.
  EXPECT_EQ(D3DXCheckTextureRequirements(device, nullptr, nullptr, nullptr, 0, nullptr, D3DPOOL_DEFAULT), D3D_OK);
}

TEST_F(D3DXTexture, LoadSurfaceConvertsScalesAndKeysColours) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device, 4, 4, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3D_OK);
  keep(texture);
  IDirect3DSurface8* surface = nullptr;
  texture->GetSurfaceLevel(0, &surface);
  // A 2 x 2 source, doubled with the point filter into the whole surface.
  const D3DCOLOR source[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  RECT sourceRect{0, 0, 2, 2};
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, source, D3DFMT_A8R8G8B8, 8, nullptr, &sourceRect,
                                      D3DX_FILTER_POINT, 0),
            D3D_OK);
  std::vector<D3DCOLOR> pixels;
  d3d8::ReadSurface(surface, &pixels);
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  EXPECT_EQ(pixels[1 * 4 + 1], 0xFFFF0000u);
  EXPECT_EQ(pixels[0 * 4 + 3], 0xFF00FF00u);
  EXPECT_EQ(pixels[3 * 4 + 0], 0xFF0000FFu);
  EXPECT_EQ(pixels[3 * 4 + 3], 0xFFFFFFFFu);
  // Into a part of the surface, with green keyed out to transparent black.
  RECT target{2, 2, 4, 4};
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, &target, source, D3DFMT_A8R8G8B8, 8, nullptr, &sourceRect,
                                      D3DX_FILTER_NONE, 0xFF00FF00),
            D3D_OK);
  d3d8::ReadSurface(surface, &pixels);
  EXPECT_EQ(pixels[2 * 4 + 3], 0xFF000000u) << "R5G6B5 has no alpha: keyed texels read black";
  EXPECT_EQ(pixels[3 * 4 + 2], 0xFF0000FFu);
  EXPECT_EQ(pixels[0], 0xFFFF0000u) << "outside the rectangle nothing changes";
  RECT outside{3, 3, 5, 5};
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, &outside, source, D3DFMT_A8R8G8B8, 8, nullptr, &sourceRect,
                                      D3DX_DEFAULT, 0),
            D3DERR_INVALIDCALL);
  surface->Release();
}

TEST_F(D3DXTexture, BoxFilterAveragesLevelsAndKeepsDuDvSigned) {
  IDirect3DTexture8* colour = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device, 2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &colour), D3D_OK);
  keep(colour);
  const D3DCOLOR checker[4] = {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF};
  D3DLOCKED_RECT locked;
  colour->LockRect(0, &locked, nullptr, 0);
  for (int y = 0; y < 2; ++y) std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, checker + 2 * y, 8);
  colour->UnlockRect(0);
  EXPECT_EQ(D3DXFilterTexture(colour, nullptr, 0, D3DX_DEFAULT), D3D_OK);
  EXPECT_TRUE(ColourNear(Level(colour, 1)[0], 0xFF808080, 1));

  // Du/dv maps: opposite slopes average to none, as the water's bump frames need.
  IDirect3DTexture8* dudv = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device, 2, 2, 2, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &dudv), D3D_OK);
  keep(dudv);
  const signed char slopes[8] = {-100, 60, 100, 60, -20, -60, 20, -60};
  IDirect3DSurface8* top = nullptr;
  dudv->GetSurfaceLevel(0, &top);
  RECT rect{0, 0, 2, 2};
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(top, nullptr, nullptr, slopes, D3DFMT_V8U8, 4, nullptr, &rect,
                                      D3DX_FILTER_LINEAR, 0),
            D3D_OK);
  top->Release();
  EXPECT_EQ(D3DXFilterTexture(dudv, nullptr, 0, D3DX_FILTER_BOX), D3D_OK);
  dudv->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
  EXPECT_EQ(std::memcmp(locked.pBits, slopes, 4), 0) << "same format, same size: copied unchanged";
  dudv->UnlockRect(0);
  dudv->LockRect(1, &locked, nullptr, D3DLOCK_READONLY);
  const signed char* average = static_cast<const signed char*>(locked.pBits);
  EXPECT_EQ(average[0], 0);
  EXPECT_EQ(average[1], 0);
  dudv->UnlockRect(1);
}

TEST_F(D3DXTexture, FillTextureVisitsEveryTexelCentreOfEveryLevel) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device, 4, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  keep(texture);
  ASSERT_EQ(texture->GetLevelCount(), 3u);
  auto fill = [](D3DXVECTOR4* out, const D3DXVECTOR2* coord, const D3DXVECTOR2* size, LPVOID calls) {
    ++*static_cast<int*>(calls);
    *out = D3DXVECTOR4(coord->x, coord->y, size->x, 0);
  };
  int calls = 0;
  ASSERT_EQ(D3DXFillTexture(texture, fill, &calls), D3D_OK);
  EXPECT_EQ(calls, 4 * 2 + 2 * 1 + 1);
  std::vector<D3DCOLOR> top = Level(texture, 0);
  // Texel (1, 0) of 4 x 2: centre (0.375, 0.25), size 0.25.
  EXPECT_TRUE(ColourNear(top[1], D3DCOLOR_ARGB(0, 96, 64, 64), 1));
  EXPECT_TRUE(ColourNear(Level(texture, 2)[0], D3DCOLOR_ARGB(0, 128, 128, 255), 1));
}
