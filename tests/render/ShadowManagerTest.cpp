// Shadow records, caster groups and slots, and the shadow textures the manager draws, judged by
// their texels and by the ground they darken.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "ShadowFixture.h"
#include "render/CTexture.h"

namespace {

// A texture level as A8R8G8B8 texels, row by row.
std::vector<D3DCOLOR> Texels(IDirect3DTexture8* texture, UINT* width = nullptr) {
  // GetSurfaceLevel hands out a counted reference, which the Release below gives back. A reference
  // left over would keep the surface alive after its owner let go of it.
  IDirect3DSurface8* surface = nullptr;
  EXPECT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  if (width) *width = desc.Width;
  std::vector<D3DCOLOR> texels;
  EXPECT_EQ(d3d8::ReadSurface(surface, &texels), D3D_OK);
  surface->Release();
  return texels;
}
// The shift leaves 0 to 255. The result is signed so that comparisons with a tolerance can
// subtract without wrapping.
int Alpha(D3DCOLOR colour) { return static_cast<int>(colour >> 24); }

// The fixture for tests that need a lit box over flat ground. Scene goes in a fixed order: slots,
// ground, caster, Reopen, and last the light, which is set on the manager that Shadows() returns
// after Reopen. The texture getters index a slot directly, so a test may ask only for slots it
// gave to Start.
class ShadowManager : public ShadowScene {
 protected:
  // A box of half-size 5 whose record is of the given type, above a white ground.
  void Scene(int decalSlots, int projectedSlots, int32_t type, const Vec3& light = Vec3(1, -1, 0)) {
    Start(decalSlots, projectedSlots);
    PMModel ground = FixedModel();
    AddGround(ground, -60, -60, 60, 60, 0);
    Place(Template("models\\ground", ground), Vec3(), true);
    PMModel box = FixedModel();
    AddBox(box, Vec3(), 5);
    boxModel = Template("models\\box", box);
    // The box spans x from -5 to 5 and y from 15 to 25. Under the default light each unit down
    // moves one unit along +x, so corner (-5, 15) lands at x = 10 and corner (5, 25) at x = 30.
    // The shadow therefore covers x from 10 to 30 and z from -5 to 5, which the ground probes in
    // the tests rely on.
    caster = Caster(boxModel, Vec3(0, 20, 0), type);
    Reopen();
    Shadows()->SetLightDirection(light);
    Shadows()->SetLightColor(1, 1, 1, 1);
  }
  IDirect3DTexture8* DecalTexture(size_t slot) { return Shadows()->GetDecalSlots()[slot].texture->GetD3DTexture(); }
  IDirect3DTexture8* ProjectedTexture(size_t slot) {
    return Shadows()->GetProjectedSlots()[slot].texture->GetD3DTexture();
  }
  // The settings alone change nothing until the manager reads them, and
  // BlurSettingsAreReadOnThe32ndUpdate pins that to the 32nd update. A new manager has to be taken
  // through this again, so call it after Scene.
  void EnableBlur() {
    scene->SetSetting("BlurDecaledShadows", "1");
    scene->SetSetting("BlurProjectedShadows", "1");
    for (int i = 0; i < 32; ++i) Shadows()->Update(scene.get());
  }

  CPMTemplate* boxModel = nullptr;
  ShadowCasterObject* caster = nullptr;
};

TEST_F(ShadowManager, LogsTheRecordsAllocatedAndThenAllocatesNoMore) {
  Start(0, 0);
  const struct {
    // The wording differs for none, one and several records, so each form has its own case.
    int records;
    const char* line;
  } cases[] = {{0, "There is no shadows were allocated by objects"},
               {1, "There is [1] shadow were allocated by objects"},
               {3, "There are [3] shadows were allocated by objects"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    qorShadowManager manager(0, 0);
    for (int i = 0; i < c.records; ++i) EXPECT_EQ(manager.AllocateShadow(), i);
    // The log already holds lines from Start and from earlier passes, so the check is on the
    // increase by one and not on a total.
    long before = Count(c.line);
    manager.LogStatus(scene.get());
    EXPECT_EQ(Count(c.line), before + 1);
    // LogStatus closes the allocation: from here on AllocateShadow answers -1, and the groups stay
    // at one for each record handed out before. Casters therefore have to get their records before
    // it runs.
    EXPECT_EQ(manager.AllocateShadow(), -1);
    EXPECT_EQ(manager.GetGroups().size(), static_cast<size_t>(c.records));
    // Indices run from 0 to records - 1, so this one is just past the end and the call must leave
    // without touching a group.
    manager.SetCaster(c.records, qorShadowManager::kDecalShadow, nullptr);  // names no group
  }
  EXPECT_GT(Count("Shadow manager successfully initialized"), 2);
}

// The merged sphere spans the far ends of both. In the case "apart" the spheres cover x from -1 to
// 1 and from 3 to 5, together -1 to 5, which gives centre 2 and radius 3. With the same centre
// there is no direction between the two, and the result must still be finite.
TEST(ShadowSpheres, MergeIntoOneSphereHoldingBoth) {
  const struct {
    const char* what;
    Vec3 centre;
    float radius;
    Vec3 otherCentre;
    float otherRadius;
    Vec3 centreAfter;
    float radiusAfter;
  } cases[] = {
      {"the other inside", Vec3(0, 0, 0), 5, Vec3(1, 0, 0), 1, Vec3(0, 0, 0), 5},
      {"inside the other", Vec3(1, 0, 0), 1, Vec3(0, 0, 0), 5, Vec3(0, 0, 0), 5},
      {"apart", Vec3(0, 0, 0), 1, Vec3(4, 0, 0), 1, Vec3(2, 0, 0), 3},
      {"same centre", Vec3(0, 2, 0), 1, Vec3(0, 2, 0), 1, Vec3(0, 2, 0), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // MergeSphere writes the result over its first two arguments, so it gets copies and the case
    // keeps its input.
    Vec3 centre = c.centre;
    float radius = c.radius;
    qorShadowManager::MergeSphere(centre, radius, c.otherCentre, c.otherRadius);
    EXPECT_NEAR((centre - c.centreAfter).Length(), 0, 1e-5f);
    EXPECT_NEAR(radius, c.radiusAfter, 1e-5f);
  }
}

TEST_F(ShadowManager, TheLightPointsDownAndBendsTowardNearPointLights) {
  Start(0, 0);
  D3DLIGHT8 point{};
  point.Type = D3DLIGHT_POINT;
  point.Range = 100;
  point.Diffuse = {1, 1, 1, 1};
  point.Attenuation0 = 1;
  // The light at x = -50 shines along +x onto the centre. The expected direction takes two thirds
  // of that and one third of the straight-down light, which fits 1 - 50 / 150 for a reach of range
  // 100 plus radius 50.
  const Vec3 oneThirdTwoThirds = Vec3(2.0f / 3, -1.0f / 3, 0).Normalized();
  // A missing direction becomes straight down, and a sideways one is pushed down to y = -0.25
  // before it is normalised. At 151 the point light is just past range plus radius, 100 + 50, and
  // has no effect. At the centre itself it gives no direction to bend toward, so the light stays
  // as it was.
  const struct {
    const char* what;
    Vec3 direction;
    bool light;
    Vec3 lightAt;
    Vec3 expected;
  } cases[] = {
      {"none", Vec3(0, 0, 0), false, Vec3(), Vec3(0, -1, 0)},
      {"sideways", Vec3(1, 0, 0), false, Vec3(), Vec3(1, -0.25f, 0).Normalized()},
      {"a point light 50 away", Vec3(0, -1, 0), true, Vec3(-50, 0, 0), oneThirdTwoThirds},
      {"a point light out of reach", Vec3(0, -1, 0), true, Vec3(-151, 0, 0), Vec3(0, -1, 0)},
      {"a point light at the centre", Vec3(0, -1, 0), true, Vec3(0, 0, 0), Vec3(0, -1, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    point.Position = {c.lightAt.x, c.lightAt.y, c.lightAt.z};
    // The light is written in each pass but enabled only where the case asks for it, so the first
    // two cases also show that a disabled light is ignored.
    ASSERT_EQ(device->SetLight(2, &point), D3D_OK);
    device->LightEnable(2, c.light);
    Vec3 bent = qorShadowManager::BendLight(device, 8, c.direction.Normalized(), Vec3(0, 0, 0), 50);
    EXPECT_NEAR((bent - c.expected).Length(), 0, 1e-4f) << bent.x << " " << bent.y << " " << bent.z;
  }
  device->LightEnable(2, FALSE);
}

TEST_F(ShadowManager, TheNearestGroupsGetTheSlots) {
  Scene(2, 0, qorShadowManager::kDecalShadow);
  const float distances[4] = {200, 10, 150, 30};  // along x from the box under the camera
  // These are added after the box from Scene, so in casters they take places 1 to 4 in the order
  // of the distances: x = 10 is place 2 and x = 30 is place 4.
  for (float x : distances) Caster(boxModel, Vec3(x, 20, -90), qorShadowManager::kDecalShadow);
  Reopen();
  Shadows()->SetLightColor(1, 1, 1, 1);
  Frame();
  const auto& records = Shadows()->GetRecords();
  ASSERT_EQ(records.size(), 5u);
  std::vector<int32_t> slotsOf;
  // A caster knows its record by index, and the record holds the slot it won in the last frame, or
  // -1 for none.
  for (ShadowCasterObject* c : casters) slotsOf.push_back(records[c->GetShadow()].slot);
  // Beside the camera, the boxes at x = 10 and 30 are nearer than the one under the view's centre.
  EXPECT_EQ(slotsOf[0], -1);
  EXPECT_EQ(slotsOf[1], -1);
  EXPECT_EQ(slotsOf[3], -1);
  // Which of the two gets slot 0 is left open. What matters is that both have a slot and that they
  // do not share one.
  EXPECT_TRUE((slotsOf[2] == 0 && slotsOf[4] == 1) || (slotsOf[2] == 1 && slotsOf[4] == 0));
}

TEST_F(ShadowManager, ShadowAlphaFollowsIntensityAndFade) {
  // A decal keeps an alpha of 50 even without light intensity, while a projected shadow goes down
  // to 0. Both reach 168 at full intensity. The fade scales the result: 168 * 0.5 = 84.
  const struct {
    const char* what;
    int32_t type;
    float intensity;
    float fade;
    int alpha;
  } cases[] = {
      {"decal, no intensity", qorShadowManager::kDecalShadow, 0, 1, 50},
      {"decal, full intensity", qorShadowManager::kDecalShadow, 1, 1, 168},
      {"decal, half faded", qorShadowManager::kDecalShadow, 1, 0.5f, 84},
      {"projected, no intensity", qorShadowManager::kProjectedShadow, 0, 1, 0},
      {"projected, full intensity", qorShadowManager::kProjectedShadow, 1, 1, 168},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each pass builds a new scene. The list of casters is emptied with it, so that the next frame
    // does not bind objects of the scene before.
    scene.reset();
    casters.clear();
    Scene(1, 1, c.type);
    Shadows()->SetLightColor(1, 1, 1, c.intensity);
    caster->SetFade(c.fade);
    // Direction 0 holds the fade at the value just set. A running fade would move it during the
    // frame and the expected alpha would be off.
    caster->SetFadeDirection(0);
    Frame();
    UINT width = 0;
    std::vector<D3DCOLOR> texels = Texels(c.type == 0 ? DecalTexture(0) : ProjectedTexture(0), &width);
    // The texture is square, so width serves as both row length and height, and this index is the
    // middle texel, well inside the shadow of the box. The tolerance of 1 allows for rounding to 8
    // bits.
    EXPECT_NEAR(Alpha(texels[width / 2 * width + width / 2]), c.alpha, 1);
    // The colour stays black, so the darkness of a shadow is carried by its alpha alone.
    EXPECT_EQ(texels[width / 2 * width + width / 2] & 0xFFFFFF, 0u);
  }
}

TEST_F(ShadowManager, BlurSettingsAreReadOnThe32ndUpdate) {
  Start(0, 0);
  scene->SetSetting("BlurDecaledShadows", "true");
  // 31 updates must leave the old value in place. The next one reads the settings, and the
  // projected flag, whose setting was not given, stays off.
  for (int i = 0; i < 31; ++i) Shadows()->Update(scene.get());
  EXPECT_FALSE(Shadows()->GetBlurDecaledShadows());
  Shadows()->Update(scene.get());
  EXPECT_TRUE(Shadows()->GetBlurDecaledShadows());
  EXPECT_FALSE(Shadows()->GetBlurProjectedShadows());
}

TEST_F(ShadowManager, BlurSoftensTheEdgeAndLeavesTheBorderOfAProjectedShadowClear) {
  Scene(1, 1, qorShadowManager::kDecalShadow);
  Frame();
  UINT width = 0;
  std::vector<D3DCOLOR> sharp = Texels(DecalTexture(0), &width);
  auto between = [](const std::vector<D3DCOLOR>& texels) {
    int soft = 0;
    // Counts the texels that are neither clear nor near the full 168. Each comparison adds 0 or 1.
    for (D3DCOLOR t : texels) soft += Alpha(t) > 8 && Alpha(t) < 160;
    return soft;
  };
  // Without blur a texel is either inside the shadow or outside it, so nothing falls between the
  // two limits.
  EXPECT_EQ(between(sharp), 0);
  EnableBlur();
  ASSERT_TRUE(Shadows()->IsBlurAvailable());
  Frame();
  std::vector<D3DCOLOR> blurred = Texels(DecalTexture(0));
  // Shifted copies: the edge gets a ramp some texels wide all round.
  EXPECT_GT(between(blurred), 4 * 100);
  // In the middle the shifted copies all overlap, so the blur must bring the alpha back to the
  // full value. The tolerance is 2 here because several blended layers each round.
  EXPECT_NEAR(Alpha(blurred[width / 2 * width + width / 2]), 168, 2);

}

TEST_F(ShadowManager, AProjectedShadowNeverWritesTheBorderOfItsTexture) {
  for (bool blur : {false, true}) {
    SCOPED_TRACE(blur);
    scene.reset();
    casters.clear();
    Scene(0, 1, qorShadowManager::kProjectedShadow);
    // The manager belongs to the scene made in this pass, so the blur has to be switched on anew.
    if (blur) EnableBlur();
    // Marks every texel, so that what the frame writes shows.
    IDirect3DTexture8* texture = ProjectedTexture(0);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    UINT width = desc.Width;
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // The rows are stepped by Pitch in bytes, because a locked row may be longer than width * 4.
    // White differs both from a cleared texel, 0, and from a black shadow texel with alpha 168.
    for (UINT y = 0; y < width; ++y)
      std::fill_n(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch), width, 0xFFFFFFFFu);
    texture->UnlockRect(0);
    Frame();
    std::vector<D3DCOLOR> texels = Texels(texture);
    // One step checks a texel on each of the four sides. The ASSERT stops at the first miss, where
    // an EXPECT could report the same fault hundreds of times.
    for (UINT i = 0; i < width; ++i) {
      for (UINT edge : {0u, width - 1}) {
        ASSERT_EQ(texels[edge * width + i], 0xFFFFFFFFu) << i;
        ASSERT_EQ(texels[i * width + edge], 0xFFFFFFFFu) << i;
      }
    }
    // Texel (1, 1) is the first one inside the border. It must have been cleared to 0, which shows
    // that the white left on the border was spared by the frame and that the frame did draw into
    // this texture.
    EXPECT_EQ(texels[width + 1], 0u);
    EXPECT_EQ(Alpha(texels[width / 2 * width + width / 2]), 168);
  }
}

TEST_F(ShadowManager, ABoxDarkensTheGroundWhereItsShadowFalls) {
  Scene(1, 0, qorShadowManager::kDecalShadow);
  // Light at 45 degrees along +x: the shadow of the box 20 up falls 20 to the side.
  std::vector<D3DCOLOR> pixels = Frame();
  EXPECT_TRUE(Shadowed(At(pixels, Vec3(20, 0, 0))));
  // The first probe lies on the side the light comes from. The second is level with the shadow in
  // x but at z = 25, far outside its range of -5 to 5.
  EXPECT_GT(Red(At(pixels, Vec3(-30, 0, 0))), 230);
  EXPECT_GT(Red(At(pixels, Vec3(20, 0, 25))), 230);

  // Without a caster bound there is no shadow.
  casters.clear();
  pixels = Frame();
  EXPECT_GT(Red(At(pixels, Vec3(20, 0, 0))), 230);
}

TEST_F(ShadowManager, ACasterCastsFromItsPosedVertices) {
  Scene(1, 0, qorShadowManager::kDecalShadow);
  // Posed figures draw through the per-frame path, as the figure scripts set them.
  caster->GetTemplate()->SetUseStaticBuffers(false);
  std::vector<D3DCOLOR> pixels = Frame();
  ASSERT_TRUE(Shadowed(At(pixels, Vec3(12, 0, 0))));
  // A pose that squeezes the box to a fifth of its width: its shadow narrows with it.
  Vec4* vertices = caster->GetObjectVertices();
  ASSERT_NE(vertices, nullptr);
  // The corners now lie at x = -1 and 1, so the shadow shrinks from 10..30 to 14..26. The probe at
  // 12 comes into the light while the one at 20 stays dark.
  for (uint32_t i = 0; i < caster->GetObjectVertexCount(); ++i) vertices[i].x *= 0.2f;
  pixels = Frame();
  EXPECT_GT(Red(At(pixels, Vec3(12, 0, 0))), 230);
  EXPECT_TRUE(Shadowed(At(pixels, Vec3(20, 0, 0))));
}

TEST_F(ShadowManager, AShadowFollowsTheGroundDownAStep) {
  Start(1, 0);
  PMModel ground = FixedModel();
  AddGround(ground, -60, -60, 20, 60, 0);
  AddGround(ground, 20, -60, 60, 60, -10);
  Place(Template("models\\step", ground), Vec3(), true);
  PMModel box = FixedModel();
  AddBox(box, Vec3(), 10);
  // Half-size 10 around (20, 30, 0) covers x from 10 to 30 and z from -10 to 10, with the edge of
  // the step at x = 20 in the middle. The probes at 12 and 27 are inside on either side of it, and
  // those at -20 and 45 are outside.
  Caster(Template("models\\box", box), Vec3(20, 30, 0), qorShadowManager::kDecalShadow);
  Reopen();
  Shadows()->SetLightDirection(Vec3(0, -1, 0));
  Shadows()->SetLightColor(1, 1, 1, 1);
  // Straight down: the shadow lies under the box on both sides of the step.
  std::vector<D3DCOLOR> pixels = Frame();
  EXPECT_TRUE(Shadowed(At(pixels, Vec3(12, 0, -8))));
  EXPECT_TRUE(Shadowed(At(pixels, Vec3(27, -10, -8))));
  EXPECT_GT(Red(At(pixels, Vec3(-20, 0, -8))), 230);
  EXPECT_GT(Red(At(pixels, Vec3(45, -10, -8))), 230);
}

TEST_F(ShadowManager, ALostDeviceBringsANewManagerThatStillCasts) {
  Scene(1, 1, qorShadowManager::kDecalShadow);
  Frame();
  d3d8::MakeDeviceLost(device);
  // Several frames are run so that the scene can notice the loss, reset the device and make its
  // objects again.
  for (int i = 0; i < 3; ++i) scene->RenderFrame();
  EXPECT_EQ(Count("Failed to reset"), 0);
  ASSERT_NE(Shadows(), nullptr);
  ASSERT_EQ(Shadows()->GetRecords().size(), 1u);
  // The new manager has given its one record to the caster and is closed again, as after a normal
  // start.
  EXPECT_EQ(Shadows()->AllocateShadow(), -1);
  // The light set by Scene went to the manager from before the loss, so the new one has to be told
  // again before it can cast.
  Shadows()->SetLightDirection(Vec3(1, -1, 0));
  Shadows()->SetLightColor(1, 1, 1, 1);
  std::vector<D3DCOLOR> pixels = Frame();
  EXPECT_TRUE(Shadowed(At(pixels, Vec3(20, 0, 0))));
}

TEST_F(ShadowManager, WithoutSlotsNothingIsDrawnButRecordsAreKept) {
  Scene(0, 0, qorShadowManager::kDecalShadow);
  EXPECT_EQ(Shadows()->GetRecords().size(), 1u);
  EXPECT_NE(Shadows()->GetStepTexture(), nullptr);
  std::vector<D3DCOLOR> pixels = Frame();
  EXPECT_GT(Red(At(pixels, Vec3(20, 0, 0))), 230);
  EXPECT_EQ(Shadows()->GetRecords()[0].slot, -1);
}

TEST_F(ShadowManager, SlotsWithoutTheirTexturesAreNeverUsed) {
  Scene(0, 0, qorShadowManager::kDecalShadow);
  // Slots sized but never given textures, decals or projectors: as a failed creation leaves them.
  for (int32_t type : {qorShadowManager::kDecalShadow, qorShadowManager::kProjectedShadow}) {
    SCOPED_TRACE(type);
    // This manager stands apart from the one in the scene. It is sized for two slots of each kind,
    // and the test goes through allocation, LogStatus and SetCaster in the usual order, so that
    // the empty slots are the one thing that differs.
    qorShadowManager manager(2, 2);
    int32_t index = manager.AllocateShadow();
    manager.LogStatus(scene.get());
    manager.SetLightColor(1, 1, 1, 1);
    manager.SetCaster(index, type, caster);
    // A result of 0 means that nothing was drawn. The slot below must still be -1 after both
    // calls, since a record given a slot here would lead to a texture that does not exist.
    EXPECT_EQ(manager.Render(device, scene.get()), 0);
    manager.ApplyShadows(device, scene.get());
    EXPECT_EQ(manager.GetRecords()[index].slot, -1);
  }
}

TEST_F(ShadowManager, ACasterWithoutExtentGetsNoShadow) {
  Start(1, 0);
  PMModel point = FixedModel();
  // All three corners share one point, so the bounds have radius 0 and there is no area to fit a
  // shadow view around. The caster must be passed over, leaving its record without a slot and the
  // decal without triangles.
  for (int i = 0; i < 3; ++i) point.positions.push_back(Vec3(0, 0, 0));
  float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  point.triangles.push_back(MakePMTriangle(0, 1, 2, 0, PMCornerMapping(uv)));
  ShadowCasterObject* dot = Caster(Template("models\\point", point), Vec3(0, 20, 0), qorShadowManager::kDecalShadow);
  Reopen();
  Shadows()->SetLightColor(1, 1, 1, 1);
  Frame();
  EXPECT_EQ(Shadows()->GetRecords()[dot->GetShadow()].slot, -1);
  EXPECT_TRUE(Shadows()->GetDecalSlots()[0].decal->GetTriangles().empty());
}

// Every slot's texture is made at each level start: surfaces of 2048 x 2048 with 64 slots of each
// kind once took 4.4 GB. Of a kind the slots hold no more texels than 64 of 256 x 256.
TEST_F(ShadowManager, TheSlotsOfAKindHoldNoMoreThanSixtyFourTexturesOfTheDefaultSize) {
  // 64 slots of 256 x 256 hold 4,194,304 texels, exactly as many as a single 2048 x 2048 texture.
  // The large size therefore leaves room for one slot, while the default size keeps all 64.
  const struct {
    const char* config;
    size_t slots;
  } cases[] = {{"slots-max.ini", 1}, {"slots-64-256.ini", 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    // The file must be in place before MakeScene, because the new scene takes its slot numbers and
    // sizes from it.
    std::filesystem::copy_file(std::string(QOR_FIXTURES_DIR) + "/repro/" + c.config, "Config.ini",
                               std::filesystem::copy_options::overwrite_existing);
    MakeScene();
    ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
    ASSERT_TRUE(scene->SwitchLevel("arena"));
    MakeDevice(kSize, kSize);
    uint64_t bytes = 0;
    auto add = [&](const CTexture* texture) {
      // An ASSERT inside the lambda leaves only the lambda. The test goes on with the next slot
      // and is still marked as failed.
      ASSERT_NE(texture, nullptr);
      D3DSURFACE_DESC desc{};
      ASSERT_EQ(texture->GetD3DTexture()->GetLevelDesc(0, &desc), D3D_OK);
      bytes += desc.Size;
    };
    for (const auto& slot : Shadows()->GetDecalSlots()) add(slot.texture.get());
    for (const auto& slot : Shadows()->GetProjectedSlots()) add(slot.texture.get());
    EXPECT_EQ(Shadows()->GetDecalSlots().size(), c.slots);
    EXPECT_EQ(Shadows()->GetProjectedSlots().size(), c.slots);
    // At 4 bytes a texel one kind may take 16 MiB, so the two kinds together may take 32 MiB.
    EXPECT_LE(bytes, 2 * 64 * 256 * 256 * 4u);
    const bool cut = c.slots < 64;
    for (const char* key : {"MaxDecaledShadows", "MaxProjectedShadows"})
      EXPECT_EQ(Count(std::string("Settings: ") + key + " 64 is too many slots of 2048 x 2048, using 1"), cut ? 1 : 0);
    // A new level start says it no more.
    ASSERT_TRUE(scene->CreateDeviceObjectsAll());
    EXPECT_EQ(Count("Settings: MaxDecaledShadows 64 is too many slots of 2048 x 2048, using 1"), cut ? 1 : 0);
  }
}

}  // namespace
