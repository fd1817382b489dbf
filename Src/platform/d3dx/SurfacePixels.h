#pragma once
// Reading and writing the pixels of a Direct3D surface through LockRect, in whatever format it
// has.
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/PixelImage.h"

// A level of a 2-D texture (face 0) or of one face of a cube texture.
HRESULT GetLevelSurface(IDirect3DBaseTexture8* texture, UINT face, UINT level, IDirect3DSurface8** surface);
UINT FaceCount(IDirect3DBaseTexture8* texture);

HRESULT ReadSurfacePixels(IDirect3DSurface8* surface, PixelImage& image);
// The image's size must match the rectangle (null: the whole surface). Block formats are
// rewritten whole, so the rectangle need not follow the 4 x 4 blocks.
HRESULT WriteSurfacePixels(IDirect3DSurface8* surface, const RECT* rect, const PixelImage& image);
// Copies rows of the surface's own format unchanged into the rectangle; block formats need a
// rectangle on block boundaries.
HRESULT WriteSurfaceBits(IDirect3DSurface8* surface, const RECT& rect, const BYTE* bits, UINT pitch);
