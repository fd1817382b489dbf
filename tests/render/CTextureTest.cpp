// Engine textures on the headless device: files found loose or archived, created at the first
// bind, raw pixels, failures, and re-creation around a lost device.
#include <zip.h>

#include "RenderTestUtil.h"
#include "render/CTexture.h"

namespace {

using Texture = RenderTest;

// Follows a texture from its name to a pixel on the screen. A test puts a file on disk or into an
// archive, registers its name with the scene and gets a CTexture that owns nothing on the device
// until Bind or Create. Bind makes the Direct3D texture if needed and sets it on a stage, and
// drawing that stage lets the test read the colour back. Files and archives must be in place
// before the first bind, since that is when the bytes are looked for and decoded.
void zipOne(const std::string& member, const std::string& bytes) {
  // Starts a new archive each time, so a second call would replace the first member instead of
  // adding to it.
  zipFile zip = zipOpen64("data.zip", APPEND_STATUS_CREATE);
  // A failed ASSERT leaves only this helper; the calling test runs on without the archive.
  ASSERT_NE(zip, nullptr);
  zip_fileinfo info{};
  ASSERT_EQ(zipOpenNewFileInZip64(zip, member.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0),
            ZIP_OK);
  zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size()));
  zipCloseFileInZip(zip);
  // Closing writes the archive's directory, so it has to come before the archives are reset and
  // opened again.
  zipClose(zip, nullptr);
  // The scene's start-up opened the archives before this one existed.
  FileArchivesReset();
}

TEST_F(Texture, AFileTextureIsCreatedAtItsFirstBindAndDrawn) {
  // The file is "Rock" and the request "rock": the lookup ignores case.
  WriteFile("Textures/Rock.tga", Tga(4, 2, 0xFF20C040));
  ASSERT_TRUE(scene->LoadTexture(".\\Textures\\", "rock", 1));
  CTexture* rock = scene->FindTexture("rock");
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(rock->GetD3DTexture(), nullptr);
  EXPECT_EQ(rock->GetSurfaceDesc().Width, 0u);
  ASSERT_TRUE(rock->Bind(device, 0));
  ASSERT_NE(rock->GetD3DTexture(), nullptr);
  EXPECT_EQ(rock->GetSurfaceDesc().Width, 4u);
  EXPECT_EQ(rock->GetSurfaceDesc().Height, 2u);
  DrawTextureStage();
  EXPECT_TRUE(RgbNear(Pixel(8, 8), 0x20C040));
}

TEST_F(Texture, EachExtensionIsTriedLooseThenArchivedBeforeTheNext) {
  // The loose .tga is red and the archived .dds blue. Blue must win, because .dds is tried in both
  // places before .tga is tried at all.
  WriteFile("Textures/stone.tga", Tga(1, 1, 0xFFFF0000));
  zipOne("textures/stone.dds", Dds({0xFF0000FF}));
  ASSERT_TRUE(scene->LoadTexture(".\\Textures\\", "stone", 1));
  ASSERT_TRUE(scene->FindTexture("stone")->Bind(device, 0));
  DrawTextureStage();
  EXPECT_TRUE(RgbNear(Pixel(8, 8), 0x0000FF));
}

TEST_F(Texture, ACubeMapFileBindsAsACubeTexture) {
  // One colour for each face: six make a cube map, one makes a flat texture.
  WriteFile("Textures/sky.dds", Dds({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF}));
  WriteFile("Textures/flat.dds", Dds({0xFFFF0000}));
  for (const char* name : {"sky", "flat"}) {
    ASSERT_TRUE(scene->LoadTexture(".\\Textures\\", name, 1));
    CTexture* texture = scene->FindTexture(name);
    ASSERT_TRUE(texture->Bind(device, 0)) << name;
    IDirect3DBaseTexture8* bound = nullptr;
    // GetTexture adds a reference, which the Release at the end of the loop gives back.
    device->GetTexture(0, &bound);
    ASSERT_NE(bound, nullptr);
    bool cube = std::string(name) == "sky";
    EXPECT_EQ(bound->GetType(), cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE) << name;
    // A cube texture is not handed out here, so callers must be ready for null even after a bind
    // that worked.
    EXPECT_EQ(texture->GetD3DTexture() != nullptr, !cube) << name;
    EXPECT_EQ(texture->GetSurfaceDesc().Width, 1u) << name;
    bound->Release();
  }
}

TEST_F(Texture, BytesThatDoNotDecodeFailOncePerDeviceAndBindNoTexture) {
  WriteFile("Textures/good.tga", Tga(1, 1, 0xFF00FF00));
  WriteFile("Textures/bad.tga", "no picture");
  ASSERT_TRUE(scene->LoadTexture(".\\Textures\\", "good", 1));
  ASSERT_TRUE(scene->LoadTexture(".\\Textures\\", "bad", 1));
  CTexture* bad = scene->FindTexture("bad");
  const std::string failed = "Texture [bad] creation failed!";
  for (int bind = 0; bind < 3; ++bind) {
    // Puts a working texture on the stage first, so one left behind by the failed bind would show.
    ASSERT_TRUE(scene->FindTexture("good")->Bind(device, 0));
    // Only the bind that tried to create it fails; none leaves the good texture on the stage.
    EXPECT_EQ(bad->Bind(device, 0), bind != 0) << bind;
    // Starts from a non-null value, so the null checked below must have been written by the
    // device.
    IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr) << bind;
    EXPECT_EQ(Count(failed), 1) << bind;
  }
  // Clears to black so that the white read back comes from the draw, which has no texture to
  // colour it.
  Clear(0xFF000000);
  DrawTextureStage();
  EXPECT_TRUE(RgbNear(Pixel(8, 8), 0xFFFFFF));
  // A new device tries again; the log has named the file already.
  bad->ReleaseDeviceObjects();
  EXPECT_FALSE(bad->Bind(device, 0));
  EXPECT_EQ(Count(failed), 1);
}

TEST_F(Texture, RawPixelsAreCopiedOnlyWhenTheyCoverTheirSize) {
  const DWORD pixels[4] = {0xFF2060A0, 0xFF2060A0, 0xFF2060A0, 0xFF2060A0};
  struct Case {
    const char* what;
    UINT width, height, pitch;
    const void* pixels;
    // A row of two 4-byte pixels needs a pitch of 8; a pitch of 4 covers only one of them.
    bool drawn;
  } cases[] = {
      {"2 x 2, pitch 8", 2, 2, 8, pixels, true},
      {"no pixels", 2, 2, 8, nullptr, false},
      {"rows shorter than the width", 2, 2, 4, pixels, false},
      {"no width", 0, 2, 8, pixels, false},
      {"no height", 2, 0, 8, pixels, false},
  };
  for (const Case& c : cases) {
    CTexture raw("tile", c.width, c.height, c.pitch, c.pixels, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, -1);
    EXPECT_EQ(raw.IsEmpty(), !c.drawn) << c.what;
    EXPECT_EQ(raw.Create(device), c.drawn) << c.what;
    if (!c.drawn) continue;
    // 2 x 2 and 1 x 1 make two levels.
    EXPECT_EQ(raw.GetD3DTexture()->GetLevelCount(), 2u) << "the mip chain is built";
    ASSERT_TRUE(raw.Bind(device, 0));
    DrawTextureStage();
    EXPECT_TRUE(RgbNear(Pixel(8, 8), 0x2060A0)) << c.what;
    // raw is destroyed at the end of this pass, so the stage must let go of its texture first.
    device->SetTexture(0, nullptr);
  }
}

TEST_F(Texture, ThePoolFollowsOptimizeFor) {
  WriteFile("Textures/rock.tga", Tga(1, 1, 0xFFFFFFFF));
  ASSERT_TRUE(scene->LoadTexture(".\\Textures\\", "rock", 1));
  CTexture* rock = scene->FindTexture("rock");
  // Only the first setting asks for the managed pool; the other two, the empty one included, give
  // the default pool.
  for (auto [setting, pool] : {std::pair{"Compatibility", D3DPOOL_MANAGED}, std::pair{"perfomance", D3DPOOL_DEFAULT},
                               std::pair{"", D3DPOOL_DEFAULT}}) {
    scene->SetSetting("OptimizeFor", setting);
    // Create is called directly because a bind would keep the texture it already has and miss the
    // new setting.
    ASSERT_TRUE(rock->Create(device));
    EXPECT_EQ(rock->GetSurfaceDesc().Pool, pool) << setting;
  }
}

TEST_F(Texture, ALostDeviceIsResetAndTexturesAreMadeAgain) {
  WriteFile("Textures/rock.tga", Tga(1, 1, 0xFF804020));
  ASSERT_TRUE(scene->LoadTexture(".\\Textures\\", "rock", 1));
  CTexture* rock = scene->FindTexture("rock");
  ASSERT_TRUE(rock->Bind(device, 0));
  ASSERT_EQ(rock->GetSurfaceDesc().Pool, D3DPOOL_DEFAULT);
  // The stage holds a reference of its own, and a default-pool texture still referenced makes a
  // device reset fail.
  device->SetTexture(0, nullptr);
  d3d8::MakeDeviceLost(device);
  scene->RenderFrame();
  scene->RenderFrame();
  // A default-pool texture still held would have failed the reset.
  EXPECT_EQ(Count("Failed to reset"), 0);
  ASSERT_EQ(device->TestCooperativeLevel(), D3D_OK);
  // The reset only drops the texture. It stays null until the next bind makes it again from the
  // file.
  EXPECT_EQ(rock->GetD3DTexture(), nullptr);
  ASSERT_TRUE(rock->Bind(device, 0));
  Clear(0xFF000000);
  DrawTextureStage();
  EXPECT_TRUE(RgbNear(Pixel(8, 8), 0x804020));
}

}  // namespace
