// Texture stages, coordinate generation and transforms, cube maps and render targets, on real
// pixels.
#include "D3D8Fixture.h"

namespace {

// Used by the cube map test, where u, v and w form a direction rather than a place on a flat
// image. There is no rhw, so the positions go through the transforms.
struct TexturedVertex {  // XYZ | TEX1 with three coordinates
  float x, y, z;
  float u, v, w;
};

// Adds solid textures, a stage setter and a camera to the base fixture. Stage settings are written
// straight to the device and stay until they are overwritten, so a test that loops over cases must
// set whatever differs between them.
class D3D8Stages : public D3D8Fixture {
 protected:
  // The base setup has to run first, because the calls after it already use the device.
  void SetUp() override {
    D3D8Fixture::SetUp();
    DrawFlat();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  }
  // The caller owns the returned reference and must release it. All four texels are equal, so
  // coordinates and filtering cannot affect the colour that is sampled.
  IDirect3DTexture8* SolidTexture(D3DCOLOR colour) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    Fill(texture, 2, [colour](int, int) { return colour; });
    return texture;
  }
  // Fills level 0 by calling texel(x, y) for each position. Rows are found through the locked
  // pitch, which may be larger than size * 4 bytes. The return type has to be void because
  // ASSERT_EQ returns from the function without a value.
  template <class F>
  void Fill(IDirect3DTexture8* texture, int size, F texel) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = texel(x, y);
    texture->UnlockRect(0);
  }
  // Sets the colour and alpha operations with their two arguments. Coordinate source, transform
  // flags, filters and addressing are left as they were.
  void Stage(DWORD stage, DWORD colorOp, DWORD arg1, DWORD arg2, DWORD alphaOp, DWORD alphaArg1,
             DWORD alphaArg2) {
    device->SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
    device->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1);
    device->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
    device->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
  }
  // Perspective camera at the origin looking down +z with a 90 degree field of view.
  void SetCamera() {
    // The element _34 copies z into w, so x and y are divided by depth. With planes at 1 and 100,
    // z = 1 maps to (100 - 100) / 99 = 0, and z = 100 maps to (10000 - 100) / 99 / 100 = 1. World
    // and view are not touched.
    D3DMATRIX projection{};
    float zn = 1.0f, zf = 100.0f;
    projection._11 = 1.0f;
    projection._22 = 1.0f;
    projection._33 = zf / (zf - zn);
    projection._34 = 1.0f;
    projection._43 = -zn * zf / (zf - zn);
    device->SetTransform(D3DTS_PROJECTION, &projection);
  }
};

// Runs a table of operations, setting both stages again for each case and reading one pixel in the
// middle of a full rectangle. The inputs are constant over the area, so one pixel is enough.
TEST_F(D3D8Stages, OperationsAndArgumentsOverTwoStages) {
  // Texture 0 and 1, the vertex colour and the texture factor, each a distinct colour.
  IDirect3DTexture8* t0 = SolidTexture(0x80C08040);
  IDirect3DTexture8* t1 = SolidTexture(0x40406080);
  device->SetTexture(0, t0);
  device->SetTexture(1, t1);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xC0204060);
  const D3DCOLOR diffuse = 0xFF808080;
  // The expected colour has no alpha part; the comparison masks the pixel's alpha off.
  struct Case {
    DWORD op0, a01, a02, op1, a11, a12;
    D3DCOLOR expectedRgb;
  };
  // Values follow per channel, for red: MODULATE gives 0xC0 * 0x80 / 0xFF = 0x60, and ADD 0xC0 +
  // 0x20 = 0xE0. SUBTRACT clamps at zero, as blue shows with 0x40 - 0x60. BLENDTEXTUREALPHA mixes
  // by the alpha 0x80, about half, so 0xC0 and 0x20 give 0x70. DOTPRODUCT3 of current with itself
  // takes (0.25, 0, -0.25) after the bias, and 4 * (0.0625 + 0.0625) = 0.5, or 0x80; against the
  // mid-grey diffuse, which is biased to nearly nothing, it gives 0.
  const Case cases[] = {
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, 0, 0, 0xC08040},
      {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_DISABLE, 0, 0, 0x204060},
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0, 0x604020},
      {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0, 0xC08040},
      {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_DISABLE, 0, 0, 0xE0C0A0},
      {D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_DISABLE, 0, 0, 0xA04000},
      {D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0, 0xC08040},
      {D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_DISABLE, 0, 0, 0x706050},
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_CURRENT, D3DTOP_DISABLE, 0, 0,
       0x3F7FBF},
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_CURRENT, D3DTOP_DISABLE, 0, 0,
       0x808080},
      // Second stage: current from the first, and its own texture.
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE,
       D3DTA_CURRENT, 0x303020},
      {D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TEXTURE,
       0x60A0E0},
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
       D3DTA_DIFFUSE, 0x808080},
      // Dot product: (0xC0, 0x80, 0x40) and (0x40, 0x60, 0x80) biased.
      {D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0, 0x000000},
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DOTPRODUCT3, D3DTA_CURRENT,
       D3DTA_CURRENT, 0x808080},
  };
  for (const Case& c : cases) {
    Stage(0, c.op0, c.a01, c.a02, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
    // A disabled stage 1 gets its alpha operation disabled too; otherwise its alpha simply passes
    // the current value on.
    Stage(1, c.op1, c.a11, c.a12, c.op1 == D3DTOP_DISABLE ? D3DTOP_DISABLE : D3DTOP_SELECTARG1,
          D3DTA_CURRENT, D3DTA_CURRENT);
    DrawRect(0, 0, 16, 16, diffuse);
    // The tolerance of 2 absorbs rounding, since 0x80 is not exactly half of 0xFF.
    EXPECT_TRUE(ColourNear(Pixel(8, 8) & 0xFFFFFF, c.expectedRgb, 2))
        << "ops " << c.op0 << "/" << c.op1 << " args " << c.a01 << "," << c.a02;
  }
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  t0->Release();
  t1->Release();
}

// Colour is kept at plain texture while the alpha operation varies. The three sources have
// different alphas: texture 0x80, factor 0x40 and vertex colour 0x20.
TEST_F(D3D8Stages, AlphaOperationsAndTextureFactor) {
  IDirect3DTexture8* t0 = SolidTexture(0x80FFFFFF);
  device->SetTexture(0, t0);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40FFFFFF);
  struct Case {
    DWORD op, arg1, arg2;
    DWORD expectedAlpha;
  };
  // MODULATE gives 128 * 64 / 255, about 32 or 0x20, and ADD with the vertex colour gives 0x80 +
  // 0x20 = 0xA0.
  const Case cases[] = {{D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x80},
                        {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x40},
                        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x20},
                        {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xA0}};
  for (const Case& c : cases) {
    Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, c.op, c.arg1, c.arg2);
    DrawRect(0, 0, 16, 16, 0x20FFFFFF);
    EXPECT_NEAR(double(Pixel(8, 8) >> 24), double(c.expectedAlpha), 2.0) << c.op;
  }
  device->SetTexture(0, nullptr);
  t0->Release();
}

// In stage 0 the current colour is the vertex colour. Multiplying by white returns it exactly, so
// no tolerance is needed; an unbound texture read as black would give 0.
TEST_F(D3D8Stages, StageWithoutTextureReadsWhite) {
  Stage(0, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT,
        D3DTA_TEXTURE);
  DrawRect(0, 0, 16, 16, 0xFF336699);
  EXPECT_EQ(Pixel(8, 8), 0xFF336699u);
}

// Feeds the camera-space position into a texture matrix and compares the result with and without
// the divide by the third coordinate. The vertices carry a position and nothing else, so the
// coordinates can come from no other source.
TEST_F(D3D8Stages, CameraSpacePositionAndProjectedTransform) {
  // Four vertical stripes across the texture.
  IDirect3DTexture8* stripes = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &stripes), D3D_OK);
  const D3DCOLOR colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  Fill(stripes, 4, [&](int x, int) { return colours[x]; });
  SetCamera();
  device->SetTexture(0, stripes);
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
        D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  // u = 0.5 x + 0.5 z, v = 0.5 z - 0.5 y, q = z: divided, the screen position.
  D3DMATRIX m{};
  // Coordinates are row vectors, so u = x * _11 + z * _31. At z = 2 that is 0.5 x + 1 with q = 2,
  // and after the divide u runs from 0 at x = -2 to 1 at x = 2.
  m._11 = 0.5f;
  m._22 = -0.5f;
  m._31 = 0.5f;
  m._32 = 0.5f;
  m._33 = 1.0f;
  m._44 = 1.0f;
  device->SetTransform(D3DTS_TEXTURE0, &m);
  // A plane at depth 2 filling the view (x and y from -2 to 2), seen at an angle would be the
  // same: only the screen position counts once projected.
  struct V {
    float x, y, z;
  } quad[4] = {{-2, 2, 2}, {2, 2, 2}, {2, -2, 2}, {-2, -2, 2}};
  device->SetVertexShader(D3DFVF_XYZ);
  struct Case {
    DWORD flags;
    D3DCOLOR atColumn[4];  // pixels 1, 5, 9, 13 of the middle row
  };
  // Pixel 5 lies about a third of the way across. Divided, u is near 0.33 and hits stripe 1;
  // undivided it is near 0.66 and hits stripe 2. Past the middle the undivided u exceeds 1 and
  // wraps back to the first stripe.
  const Case cases[] = {
      {D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, {colours[0], colours[1], colours[2], colours[3]}},
      // Not divided: u = 0.5 x + 1 runs from 0 to 2, the stripes twice.
      {D3DTTFF_COUNT3, {colours[0], colours[2], colours[0], colours[2]}},
  };
  for (const Case& c : cases) {
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(V)), D3D_OK);
    std::vector<D3DCOLOR> pixels = ReadBackBuffer();
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(pixels[8 * kSize + 1 + 4 * i], c.atColumn[i]) << c.flags << " column " << i;
  }
  device->SetTexture(0, nullptr);
  stripes->Release();
}

// Draws the same quad twice with normals that differ in the sign of x, and tells from the texel
// which coordinate was generated.
TEST_F(D3D8Stages, CameraSpaceNormalGeneratesCoordinates) {
  IDirect3DTexture8* halves = nullptr;
  ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &halves), D3D_OK);
  Fill(halves, 2, [](int x, int) { return x ? 0xFF00FF00 : 0xFFFF0000; });
  SetCamera();
  device->SetTexture(0, halves);
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
        D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
  // Clamping is needed to tell the two cases apart: with wrapping, u = -0.5 would become 0.5 and
  // both would read the right texel.
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  struct V {
    float x, y, z, nx, ny, nz;
  };
  // The normal (0.5, 0, -1) is about 1.118 long. Normalised, its x would be 0.447 and fall in the
  // left texel, so green shows that the value is used as given.
  for (float nx : {-0.5f, 0.5f}) {
    V quad[4] = {{-2, 2, 2, nx, 0, -1}, {2, 2, 2, nx, 0, -1}, {2, -2, 2, nx, 0, -1},
                 {-2, -2, 2, nx, 0, -1}};
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(V)), D3D_OK);
    // u is the normal's x: clamped below 0 to the left texel, 0.5 the right one.
    EXPECT_EQ(Pixel(8, 8), nx < 0 ? 0xFFFF0000u : 0xFF00FF00u) << nx;
  }
  device->SetTexture(0, nullptr);
  halves->Release();
}

// Gives each face its own colour plus one marker texel. The colour tells which face a direction
// selects, and the marker tells whether the face is turned or mirrored.
TEST_F(D3D8Stages, CubeMapFacesAndOrientation) {
  IDirect3DCubeTexture8* cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
  const D3DCOLOR faceColours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                   0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
  for (int face = 0; face < 6; ++face) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)  // the top-right texel of each face is the marker
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
            (x == 1 && y == 0) ? 0xFF808080 : faceColours[face];
    cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
  }
  device->SetTexture(0, cube);
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
        D3DTA_CURRENT);
  struct Case {
    float x, y, z;
    D3DCOLOR expected;
  };
  // The component of largest magnitude picks the face. The others are 0.5 in size, which maps to
  // 0.25 or 0.75 on the face, the centre of a texel in a face two texels wide. The first six
  // directions avoid the marker corner.
  const Case cases[] = {
      {1, -0.5f, 0.5f, faceColours[0]}, {-1, -0.5f, 0.5f, faceColours[1]},
      {-0.5f, 1, 0.5f, faceColours[2]}, {-0.5f, -1, 0.5f, faceColours[3]},
      {-0.5f, -0.5f, 1, faceColours[4]}, {0.5f, -0.5f, -1, faceColours[5]},
      // +X face: s = -z, t = -y, so (1, 0.5, -0.5) reads the top-right texel.
      {1, 0.5f, -0.5f, 0xFF808080},
      // +Z face: s = x, t = -y.
      {0.5f, 0.5f, 1, 0xFF808080},
  };
  // A texture coordinate set has two floats unless the format says otherwise. The size flag makes
  // it three, to match TexturedVertex.
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
  for (const Case& c : cases) {
    // The four corners share one direction, so the whole quad reads a single point of the cube.
    TexturedVertex quad[4] = {{-1, 1, 0.5f, c.x, c.y, c.z}, {1, 1, 0.5f, c.x, c.y, c.z},
                              {1, -1, 0.5f, c.x, c.y, c.z}, {-1, -1, 0.5f, c.x, c.y, c.z}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TexturedVertex)), D3D_OK);
    EXPECT_EQ(Pixel(8, 8), c.expected) << c.x << "," << c.y << "," << c.z;
  }
  device->SetTexture(0, nullptr);
  cube->Release();
}

// Draws a marker into a texture, checks it by reading the surface, then samples the texture on the
// back buffer. The two checks separate a wrong render from a wrong orientation when sampling.
TEST_F(D3D8Stages, RenderIntoTextureThenSampleIt) {
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                  &target),
            D3D_OK);
  // The three getters below hand out references, which are released at the end of the test.
  IDirect3DSurface8 *surface = nullptr, *back = nullptr, *depth = nullptr;
  target->GetSurfaceLevel(0, &surface);
  device->GetRenderTarget(&back);
  device->GetDepthStencilSurface(&depth);
  ASSERT_EQ(device->SetRenderTarget(surface, nullptr), D3D_OK);
  D3DVIEWPORT8 viewport;
  // The viewport is not set by the test: selecting an 8 by 8 target must already have shrunk it.
  device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 8u);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
        D3DTA_CURRENT);
  DrawRect(0, 0, 4, 4, 0xFFFF0000);  // the marker: top-left quarter
  std::vector<D3DCOLOR> rendered;
  ASSERT_EQ(d3d8::ReadSurface(surface, &rendered), D3D_OK);
  EXPECT_EQ(rendered[1 * 8 + 1], 0xFFFF0000u);
  EXPECT_EQ(rendered[6 * 8 + 6], 0xFF000000u);

  // The back buffer returns as target before the texture is bound, so the texture is not read and
  // rendered to at the same time.
  ASSERT_EQ(device->SetRenderTarget(back, depth), D3D_OK);
  device->SetTexture(0, target);
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
        D3DTA_CURRENT);
  // Blue occurs nowhere in the texture, so a pixel the rectangle missed cannot pass for a sampled
  // one.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  // Direct3D 8 puts pixel centres at whole coordinates, so shifting by half a pixel lines the
  // rectangle's edges up with the pixel edges.
  DrawRect(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF);
  // Top left must be red and top right black. A vertical flip would lose the red here, and a
  // horizontal one would move it to (13, 2).
  EXPECT_EQ(Pixel(2, 2), 0xFFFF0000u);
  EXPECT_EQ(Pixel(13, 13), 0xFF000000u);
  EXPECT_EQ(Pixel(13, 2), 0xFF000000u);
  device->SetTexture(0, nullptr);
  surface->Release();
  back->Release();
  depth->Release();
  target->Release();
}

TEST_F(D3D8Stages, LockedRectsAndCompressedLevels) {
  IDirect3DTexture8* texture = nullptr;
  // Zero levels asks for the full chain: 8, 4, 2 and 1, four in all. Level 2 is therefore 8 >> 2 =
  // 2 wide.
  ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 4u);
  D3DSURFACE_DESC desc;
  texture->GetLevelDesc(2, &desc);
  EXPECT_EQ(desc.Width, 2u);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(locked.Pitch, 16);  // two 8-byte blocks a row
  // Every block: colour 0 pure red (0xF800), colour 1 pure blue, all texels index 1.
  for (int block = 0; block < 4; ++block) {
    // Level 0 is two blocks by two. Block 3, for example, starts at 1 * 16 + 1 * 8 = byte 24.
    BYTE* b = static_cast<BYTE*>(locked.pBits) + (block / 2) * locked.Pitch + (block % 2) * 8;
    // The 16-bit colours are stored low byte first. 0x55 is 01 four times in binary, so one byte
    // sets a row of four texels to index 1.
    const BYTE bytes[8] = {0x00, 0xF8, 0x1F, 0x00, 0x55, 0x55, 0x55, 0x55};
    std::copy(bytes, bytes + 8, b);
  }
  texture->UnlockRect(0);
  IDirect3DSurface8* level = nullptr;
  texture->GetSurfaceLevel(0, &level);
  std::vector<D3DCOLOR> pixels;
  ASSERT_EQ(d3d8::ReadSurface(level, &pixels), D3D_OK);
  EXPECT_EQ(pixels[0], 0xFF0000FFu);
  level->Release();

  // A locked rect of a plain texture points at its corner; the rest keeps its texels.
  IDirect3DTexture8* plain = SolidTexture(0xFF111111);
  // Right and bottom are exclusive, so this rectangle is the single texel (1, 1).
  RECT corner = {1, 1, 2, 2};
  ASSERT_EQ(plain->LockRect(0, &locked, &corner, 0), D3D_OK);
  *static_cast<DWORD*>(locked.pBits) = 0xFF222222;
  plain->UnlockRect(0);
  plain->GetSurfaceLevel(0, &level);
  d3d8::ReadSurface(level, &pixels);
  // Rows follow one another in the result, so texel (1, 1) of the 2 by 2 image is entry 1 * 2 + 1
  // = 3, the last one.
  EXPECT_EQ(pixels, (std::vector<D3DCOLOR>{0xFF111111, 0xFF111111, 0xFF111111, 0xFF222222}));
  level->Release();
  plain->Release();
  texture->Release();
}

}  // namespace
