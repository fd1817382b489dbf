#pragma once
// The D3DX texture helpers: textures from file data in memory (DDS of our own reader; TGA, BMP,
// PNG and JPEG through stb_image), the device's size and format requirements, loading pixels
// into surfaces, and filling and filtering mip levels.
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/D3DXMath.h"

#define D3DX_DEFAULT ((UINT)-1)

#define D3DX_FILTER_NONE 0x00000001
#define D3DX_FILTER_POINT 0x00000002
#define D3DX_FILTER_LINEAR 0x00000003
#define D3DX_FILTER_TRIANGLE 0x00000004
#define D3DX_FILTER_BOX 0x00000005
#define D3DX_FILTER_MIRROR_U 0x00010000
#define D3DX_FILTER_MIRROR_V 0x00020000
#define D3DX_FILTER_MIRROR_W 0x00040000
#define D3DX_FILTER_MIRROR 0x00070000
#define D3DX_FILTER_DITHER 0x00080000

enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
};

struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// Palettes are never used by the engine; the arguments are accepted and ignored.
struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};

// Called once per texel with its centre in texture coordinates; writes (r, g, b, a).
typedef void (*LPD3DXFILL2D)(D3DXVECTOR4* out, const D3DXVECTOR2* texCoord, const D3DXVECTOR2* texelSize,
                             LPVOID data);

// Adjusts a request to what the device can create: 0 or D3DX_DEFAULT sizes become 256, sizes
// round up to powers of two where the caps ask for them and shrink to the largest texture, the
// level count to the full chain at most (0 or D3DX_DEFAULT: the full chain), and the format to
// the nearest the device takes for that usage (UNKNOWN: A8R8G8B8). Any pointer may be null.
// D3DERR_NOTAVAILABLE when no format fits.
HRESULT D3DXCheckTextureRequirements(LPDIRECT3DDEVICE8 device, UINT* width, UINT* height, UINT* numMipLevels,
                                     DWORD usage, D3DFORMAT* format, D3DPOOL pool);
HRESULT D3DXCheckCubeTextureRequirements(LPDIRECT3DDEVICE8 device, UINT* size, UINT* numMipLevels, DWORD usage,
                                         D3DFORMAT* format, D3DPOOL pool);
// A texture of the adjusted request.
HRESULT D3DXCreateTexture(LPDIRECT3DDEVICE8 device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, LPDIRECT3DTEXTURE8* texture);

HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE8 device, LPCVOID srcData, UINT srcDataSize,
                                          LPDIRECT3DTEXTURE8* texture);
// Size, levels and format D3DX_DEFAULT (or 0 / UNKNOWN) take the file's; the texture is then
// adjusted to the device. The image is scaled to the texture with `filter` (D3DX_DEFAULT:
// triangle); levels the file lacks are filtered with `mipFilter` (D3DX_DEFAULT: box). Texels
// equal to a non-zero colour key become transparent black. D3DXERR_INVALIDDATA for bytes that
// are no image.
HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 device, LPCVOID srcData, UINT srcDataSize, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                            LPDIRECT3DTEXTURE8* texture);
// Only DDS cube maps make cube textures; every other file gives D3DXERR_INVALIDDATA.
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 device, LPCVOID srcData, UINT srcDataSize,
                                                UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                                D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                                LPDIRECT3DCUBETEXTURE8* cubeTexture);

// Converts the source rectangle (required) into the destination rectangle (null: the whole
// surface), scaling with `filter` (D3DX_DEFAULT: triangle; NONE crops or pads with black).
HRESULT D3DXLoadSurfaceFromMemory(LPDIRECT3DSURFACE8 destSurface, const PALETTEENTRY* destPalette,
                                  const RECT* destRect, LPCVOID srcMemory, D3DFORMAT srcFormat, UINT srcPitch,
                                  const PALETTEENTRY* srcPalette, const RECT* srcRect, DWORD filter,
                                  D3DCOLOR colorKey);
// Rebuilds every level below srcLevel (D3DX_DEFAULT: 0) from the one above it (filter
// D3DX_DEFAULT: box), on each face of a cube texture.
HRESULT D3DXFilterTexture(LPDIRECT3DBASETEXTURE8 texture, const PALETTEENTRY* palette, UINT srcLevel,
                          DWORD filter);
HRESULT D3DXFillTexture(LPDIRECT3DTEXTURE8 texture, LPD3DXFILL2D function, LPVOID data);
