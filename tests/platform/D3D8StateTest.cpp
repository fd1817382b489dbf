// The state shadow, buffers with their locks and indices, and the vertex program seam.
#include <cstring>

#include "D3D8Fixture.h"

namespace {

using D3D8State = D3D8Fixture;

// Walks the table through SetRenderState and GetRenderState one pair at a time, then draws once
// with the whole set in force. The pairs stay set after the loop, so the draw at the end depends
// on their combination and not on a single state.
TEST_F(D3D8State, SceneDefaultRenderStatesAreAcceptedAndReadBack) {
  // The scene's default table (values as it sets them).
  const DWORD table[][2] = {
      {D3DRS_ZENABLE, TRUE}, {D3DRS_FILLMODE, D3DFILL_SOLID}, {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
      {D3DRS_LINEPATTERN, 0}, {D3DRS_ZWRITEENABLE, TRUE}, {D3DRS_ALPHATESTENABLE, FALSE},
      {D3DRS_LASTPIXEL, TRUE}, {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_CULLMODE, D3DCULL_CCW}, {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_ALPHAREF, 0},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_DITHERENABLE, FALSE},
      {D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_FOGENABLE, FALSE}, {D3DRS_SPECULARENABLE, FALSE},
      {D3DRS_FOGCOLOR, 0}, {D3DRS_FOGTABLEMODE, D3DFOG_NONE}, {D3DRS_FOGSTART, 0},
      {D3DRS_FOGEND, 0}, {D3DRS_FOGDENSITY, 0}, {D3DRS_EDGEANTIALIAS, 0}, {D3DRS_ZBIAS, 0},
      {D3DRS_RANGEFOGENABLE, 0}, {D3DRS_STENCILENABLE, 0},
      {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP}, {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
      {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP}, {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
      {D3DRS_STENCILREF, 0}, {D3DRS_STENCILMASK, 0xFFFFFFFF},
      {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF}, {D3DRS_TEXTUREFACTOR, 0}, {D3DRS_WRAP0, 0},
      {D3DRS_WRAP7, 0}, {D3DRS_CLIPPING, TRUE}, {D3DRS_LIGHTING, FALSE},
      {D3DRS_AMBIENT, 0xFFFFFFFF}, {D3DRS_FOGVERTEXMODE, D3DFOG_NONE}, {D3DRS_COLORVERTEX, TRUE},
      {D3DRS_LOCALVIEWER, FALSE}, {D3DRS_NORMALIZENORMALS, TRUE},
      {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL}, {D3DRS_VERTEXBLEND, 0},
      {D3DRS_CLIPPLANEENABLE, 0}, {D3DRS_SOFTWAREVERTEXPROCESSING, FALSE},
      {D3DRS_POINTSIZE, 0x3F800000}, {D3DRS_POINTSIZE_MIN, 0}, {D3DRS_POINTSIZE_MAX, 0x42800000},
      {D3DRS_POINTSPRITEENABLE, FALSE}, {D3DRS_POINTSCALEENABLE, FALSE},
      {D3DRS_POINTSCALE_A, 0}, {D3DRS_POINTSCALE_B, 0}, {D3DRS_POINTSCALE_C, 0},
      {D3DRS_MULTISAMPLEANTIALIAS, FALSE}, {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
      {D3DRS_PATCHEDGESTYLE, D3DPATCHEDGE_CONTINUOUS}, {D3DRS_PATCHSEGMENTS, 0},
      {D3DRS_DEBUGMONITORTOKEN, D3DDMT_DISABLE}, {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
      {D3DRS_COLORWRITEENABLE, 15}, {D3DRS_TWEENFACTOR, 0}, {D3DRS_BLENDOP, D3DBLENDOP_ADD},
  };
  // Setting is asserted and reading back is merely expected: a refused state ends the test, while
  // a wrong value is reported by its state number and the loop goes on.
  for (const auto& entry : table) {
    ASSERT_EQ(device->SetRenderState(D3DRENDERSTATETYPE(entry[0]), entry[1]), D3D_OK) << entry[0];
    // Seeded with the complement of the expected value, so a read that leaves the output untouched
    // cannot pass. For an expected 0 it starts as 0xFFFFFFFF.
    DWORD value = ~entry[1];
    device->GetRenderState(D3DRENDERSTATETYPE(entry[0]), &value);
    EXPECT_EQ(value, entry[1]) << entry[0];
  }
  // Drawing with all of them set works.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  DrawRect(0, 0, 16, 16, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(8, 8), 0xFFFFFFFFu);
}

// Reads states without setting any first, so a value changed during the fixture's setup would show
// up here as a wrong default.
TEST_F(D3D8State, DefaultsOfDirect3D) {
  // Float states travel as their bit pattern in a DWORD: 0x3F800000 for the fog end is 1.0f.
  const DWORD renderStates[][2] = {{D3DRS_LIGHTING, TRUE},           {D3DRS_CULLMODE, D3DCULL_CCW},
                                   {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}, {D3DRS_ZENABLE, D3DZB_TRUE},
                                   {D3DRS_FOGEND, 0x3F800000},        {D3DRS_COLORWRITEENABLE, 15},
                                   {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1}};
  for (const auto& entry : renderStates) {
    // Zero is none of the expected values in the table above, so an untouched output fails.
    DWORD value = 0;
    device->GetRenderState(D3DRENDERSTATETYPE(entry[0]), &value);
    EXPECT_EQ(value, entry[1]) << entry[0];
  }
  // One variable serves the four stage reads. Each expected value differs from the one before it
  // (4, 1, 3, 1), so a read that writes nothing is still caught by the leftover.
  DWORD value = 0;
  device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
  // Stage 0 modulates by default and stage 1 is disabled, so a device with no stage setup runs a
  // single texture stage.
  device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, DWORD(D3DTOP_DISABLE));
  // The default coordinate set is the stage's own number, so stage 3 must give 3 and not 0.
  device->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &value);
  EXPECT_EQ(value, 3u);
  device->GetTextureStageState(2, D3DTSS_MAGFILTER, &value);
  EXPECT_EQ(value, DWORD(D3DTEXF_POINT));
  D3DMATRIX world;
  device->GetTransform(D3DTS_WORLD, &world);
  // One diagonal and one translation element stand for the identity matrix here; the other
  // fourteen are not compared.
  EXPECT_EQ(world._11, 1.0f);
  EXPECT_EQ(world._41, 0.0f);
}

// The limit is on how many lights are enabled together, not on their index. The test fills the
// eight places using index 40 and indices 0 to 6, then shows that a ninth is refused until one is
// given up.
TEST_F(D3D8State, LightsAtAnyIndexAtMostEightEnabled) {
  D3DLIGHT8 light{};
  EXPECT_EQ(device->GetLight(40, &light), D3DERR_INVALIDCALL);
  // Enabling a light never set gives Direct3D's default light.
  ASSERT_EQ(device->LightEnable(40, TRUE), D3D_OK);
  ASSERT_EQ(device->GetLight(40, &light), D3D_OK);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.Direction.z, 1.0f);
  // Seven more lights join number 40, which makes eight, the most that may be on at once.
  for (DWORD i = 0; i < 7; ++i) EXPECT_EQ(device->LightEnable(i, TRUE), D3D_OK);
  EXPECT_EQ(device->LightEnable(100, TRUE), D3DERR_INVALIDCALL);
  // Turning 40 off leaves seven enabled, so the same call for light 100 that was just refused now
  // succeeds. That shows the refusal came from the count and not from the high index.
  EXPECT_EQ(device->LightEnable(40, FALSE), D3D_OK);
  EXPECT_EQ(device->LightEnable(100, TRUE), D3D_OK);
  BOOL enabled = FALSE;
  device->GetLightEnable(100, &enabled);
  EXPECT_TRUE(enabled);
}

// Checks the capabilities with hardware vertex processing on, then off. The switch lies outside
// the device and outlives the test body, so it has to be turned on again before the end.
TEST_F(D3D8State, CapsProfileAndItsSwitch) {
  D3DCAPS8 caps;
  device->GetDeviceCaps(&caps);
  EXPECT_EQ(caps.MaxActiveLights, 8u);
  EXPECT_EQ(caps.MaxTextureWidth, 2048u);
  EXPECT_EQ(caps.VertexShaderVersion, DWORD(D3DVS_VERSION(1, 1)));
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_DOTPRODUCT3);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP);
  // From here to the call that turns the switch back on there are just EXPECT checks. An ASSERT
  // that failed in between would return early and leave the capability off for later tests.
  d3d8::SetHardwareVertexProcessingCaps(false);
  d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
  EXPECT_FALSE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  // The version word also carries a shader type tag in its upper half, so the major number is
  // extracted before it is compared with 0.
  EXPECT_EQ(D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion), 0u);
  IDirect3DDevice8* hardware = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                              &params, &hardware),
            D3DERR_INVALIDCALL);
  d3d8::SetHardwareVertexProcessingCaps(true);
  // The fixture's own device was created with hardware vertex processing and still reports that
  // flag after the switch has gone off and on.
  D3DDEVICE_CREATION_PARAMETERS creation;
  device->GetCreationParameters(&creation);
  EXPECT_EQ(creation.BehaviorFlags, DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING));
}

// Takes a size from the adapter's own list, so the test does not depend on the modes of one
// machine. The same request is then repeated with an unlisted size, first full screen and then in
// a window.
TEST_F(D3D8State, AFullScreenDeviceTakesOnlyASizeTheAdapterLists) {
  const UINT count = d3d->GetAdapterModeCount(0);
  ASSERT_GT(count, 0u);
  // After the loop this holds the last mode listed, which the full-screen request below uses. The
  // count was asserted to be above zero, so it has been filled at least once.
  D3DDISPLAYMODE mode{};
  for (UINT i = 0; i < count; ++i) {
    ASSERT_EQ(d3d->EnumAdapterModes(0, i, &mode), D3D_OK);
    EXPECT_GT(mode.Width * mode.Height, 0u) << "mode " << i;
  }
  D3DPRESENT_PARAMETERS fullScreen = params;
  fullScreen.Windowed = FALSE;
  fullScreen.BackBufferWidth = mode.Width;
  fullScreen.BackBufferHeight = mode.Height;
  IDirect3DDevice8* listed = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &fullScreen, &listed),
            D3D_OK);
  listed->Release();
  // 1111 by 777 is expected to be missing from the mode list; an adapter that listed it would make
  // this part fail.
  fullScreen.BackBufferWidth = 1111;
  fullScreen.BackBufferHeight = 777;
  IDirect3DDevice8* unlisted = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &fullScreen, &unlisted),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(unlisted, nullptr);
  // The size stays the same and just the windowed flag changes, so the refusal above is tied to
  // full screen.
  fullScreen.Windowed = TRUE;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &fullScreen, &unlisted),
            D3D_OK)
      << "a window takes any size";
  unlisted->Release();
}

// The format used with it, XYZRHW and DIFFUSE, covers 16 + 4 = 20 bytes, while the struct takes
// 24. A draw that stepped by the format's size instead of the stride would read wrong vertices
// from the second one on.
struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float pad;  // the stream stride is larger than the format
};

// One buffer holds two quads of four vertices, the left and right halves of the screen. Partial
// locks, start vertices and the base vertex are then told apart by which half shows which colour.
TEST_F(D3D8State, BufferLocksReadBackAndRewriteInPart) {
  IDirect3DVertexBuffer8* buffer = nullptr;
  // The format argument is 0, so the buffer itself does not describe its vertices; the layout
  // comes from SetVertexShader before the draw. The write-only flag does not stop the later lock
  // from reading the contents back.
  ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                       0, D3DPOOL_DEFAULT, &buffer),
            D3D_OK);
  BYTE* data = nullptr;
  // Offset 0 with size 0 locks the whole buffer, here 8 * 24 = 192 bytes.
  ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
  Vertex* v = reinterpret_cast<Vertex*>(data);
  const float rects[2][4] = {{0, 0, 8, 16}, {8, 0, 16, 16}};
  for (int r = 0; r < 2; ++r) {
    float x0 = rects[r][0], y0 = rects[r][1], x1 = rects[r][2], y1 = rects[r][3];
    Vertex quad[4] = {{x0, y0, 0.5f, 1, 0xFFFF0000, 0}, {x1, y0, 0.5f, 1, 0xFFFF0000, 0},
                      {x1, y1, 0.5f, 1, 0xFFFF0000, 0}, {x0, y1, 0.5f, 1, 0xFFFF0000, 0}};
    std::memcpy(v + 4 * r, quad, sizeof quad);
  }
  buffer->Unlock();
  // Read the second quad back and recolour it, leaving the first alone.
  ASSERT_EQ(buffer->Lock(4 * sizeof(Vertex), 4 * sizeof(Vertex), &data, D3DLOCK_NOOVERWRITE), D3D_OK);
  // The lock began at byte 96, so v[0] is now vertex 4 of the buffer. v[1] is the second quad's
  // top right corner, whose x was written as 16.
  v = reinterpret_cast<Vertex*>(data);
  EXPECT_EQ(v[1].x, 16.0f);
  for (int i = 0; i < 4; ++i) v[i].colour = 0xFF00FF00;
  buffer->Unlock();
  // Nine vertices need 216 bytes and the buffer has 192, so the range is refused. No Unlock
  // follows because no lock was taken.
  EXPECT_EQ(buffer->Lock(0, 9 * sizeof(Vertex), &data, 0), D3DERR_INVALIDCALL);

  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device->SetStreamSource(0, buffer, sizeof(Vertex));
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  // A fan of two triangles uses four vertices, so start vertices 0 and 4 select the two quads.
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 4, 2), D3D_OK);
  EXPECT_EQ(Pixel(3, 8), 0xFFFF0000u);
  EXPECT_EQ(Pixel(12, 8), 0xFF00FF00u);

  // 32-bit indices with a base vertex select the second quad.
  IDirect3DIndexBuffer8* indices = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(6 * 4, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &indices), D3D_OK);
  ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
  const DWORD list[6] = {0, 1, 2, 0, 2, 3};
  std::memcpy(data, list, sizeof list);
  indices->Unlock();
  // The base vertex 4 is added to each index: 0 to 3 in the list read vertices 4 to 7.
  device->SetIndices(indices, 4);
  // Colour alone is cleared. The quad returns at its former depth of 0.5, which a less-or-equal
  // depth test lets through. The left half must stay black, since its vertices are not indexed.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(Pixel(3, 8), 0xFF000000u);
  EXPECT_EQ(Pixel(12, 8), 0xFF00FF00u);
  device->SetStreamSource(0, nullptr, 0);
  device->SetIndices(nullptr, 0);
  indices->Release();
  buffer->Release();
}

// Follows one texture through its counts: a level obtained from it, a binding to stage 0 and the
// caller's own release.
TEST_F(D3D8State, ReferenceCountsAndBindings) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  IDirect3DSurface8* level = nullptr;
  texture->GetSurfaceLevel(0, &level);
  EXPECT_EQ(level->Release(), 1u);  // the level shares the texture's count
  device->SetTexture(0, texture);
  // The returned count covers the caller's references and leaves out the binding, so it reaches 0
  // while the device still keeps the texture alive.
  EXPECT_EQ(texture->Release(), 0u);
  // Still bound, so still usable through the device.
  IDirect3DBaseTexture8* bound = nullptr;
  device->GetTexture(0, &bound);
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->GetLevelCount(), 1u);
  // GetTexture handed out a new reference, which must be returned before the stage is cleared.
  // After that the old texture pointer must not be used.
  bound->Release();
  device->SetTexture(0, nullptr);
}

TEST_F(D3D8State, TranslatedVertexProgramFeedsTheTextureStages) {
  // What the shader translator hands over: GLSL with the common outputs, inputs by register.
  d3d8::VertexProgram program;
  // The offsets 0 and 12 match the vertex struct used below, three floats followed by the colour.
  // The last number of each entry matches the layout location in the GLSL, qd_v0 and qd_v1.
  program.inputs = {{0, 0, D3DVSDT_FLOAT3, 0}, {0, 12, D3DVSDT_D3DCOLOR, 1}};
  program.glsl =
      "#version 330 core\n"
      "layout(location = 0) in vec4 qd_v0;\n"
      "layout(location = 1) in vec4 qd_v1;\n"
      "uniform vec4 qd_c[96];\n"
      "out vec4 qd_Diffuse; out vec4 qd_Specular; out vec4 qd_TexCoord[8]; out float qd_Fog;\n"
      "void qd_SetPosition(vec4 clipPos);\n"
      "void main() {\n"
      "  qd_Diffuse = qd_v1 * qd_c[4];\n"
      "  qd_Specular = vec4(0.0); qd_Fog = 1.0;\n"
      "  for (int i = 0; i < 8; ++i) qd_TexCoord[i] = vec4(0.0);\n"
      "  qd_SetPosition(vec4(qd_v0.xyz, 1.0) + qd_c[0]);\n"
      "}\n";
  DWORD handle = 0;
  ASSERT_EQ(d3d8::CreateVertexProgram(device, program, &handle), D3D_OK);
  // Direct3D 8 passes vertex formats and shader handles through the same SetVertexShader argument.
  // The low bit, which is set in handles and clear in format codes, tells them apart.
  EXPECT_TRUE(handle & 1);
  ASSERT_EQ(device->SetVertexShader(handle), D3D_OK);
  const float offset[4] = {0.5f, 0, 0, 0}, scale[4] = {1, 0.5f, 1, 1};
  // The register numbers match the GLSL: constant 0 is added to the position and constant 4
  // multiplies the colour.
  device->SetVertexShaderConstant(0, offset, 1);
  device->SetVertexShaderConstant(4, scale, 1);
  // Stage 0 passes the diffuse colour on unchanged, so the pixels show what the program wrote to
  // qd_Diffuse.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  // The quad spans x from -1 to 0 in clip space. Adding 0.5 makes that -0.5 to 0.5, which is
  // columns 4 to 12 of 16, so columns 2 and 13 stay black.
  struct V {
    float x, y, z;
    D3DCOLOR colour;
  } quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFF}, {0, 1, 0.5f, 0xFFFFFFFF}, {0, -1, 0.5f, 0xFFFFFFFF},
               {-1, -1, 0.5f, 0xFFFFFFFF}};
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(V)), D3D_OK);
  // Moved right by a quarter of the screen, green halved.
  EXPECT_EQ(Pixel(2, 8), 0xFF000000u);
  // Half of 0xFF is 127.5, which may round to 0x7F or 0x80, hence the tolerance of 1.
  EXPECT_TRUE(ColourNear(Pixel(6, 8), 0xFFFF80FF, 1));
  EXPECT_EQ(Pixel(13, 8), 0xFF000000u);
  // The handle is deleted while it is still the current shader, and afterwards can no longer be
  // selected.
  EXPECT_EQ(device->DeleteVertexShader(handle), D3D_OK);
  EXPECT_EQ(device->SetVertexShader(handle), D3DERR_INVALIDCALL);
}

}  // namespace
