// Shafts of light under water: slabs across the view, leaning away from the sun, glowing in
// their middle and faded to black at both ends, with animated caustics running through them.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/DeviceMatrix.h"
#include "core/EngineSettings.h"
#include "core/TruncateSaturated.h"
#include "core/qorScene.h"
#include "effects/EffectDevice.h"
#include "effects/tlSkyDome.h"
#include "effects/qorWater.h"
#include "render/CTexture.h"
#include "render/PMDrawStates.h"

namespace {

// CausticFrame wraps with a mask of this minus one, so it must stay a power of two. It must also
// not pass 32, because each frame owns one bit of m_missingCaustics.
constexpr int kCausticFrames = 32;
constexpr float kCausticFramesPerSecond = 12.0f;
constexpr float kReach = 2000.0f;          // how far ahead the slabs go, and their half width
constexpr float kGlowDepth = -200.0f;      // where a slab is brightest
constexpr float kBehind = 500.0f;          // the first slab starts this far behind the camera
constexpr float kSnap = 200.0f;            // start points snap to this grid, so shafts stay put
constexpr float kSpacing = 200.0f;         // between slabs at density 1
constexpr float kClosestSpacing = 100.0f;
constexpr float kUvScale = 0.00066137564f;  // 1 / 1512
// Matches the closest spacing: 2000 / 100 gives 20 slabs. Lowering kClosestSpacing or raising
// kReach without raising this cuts the far slabs off.
constexpr int kMaxSlabs = 20;
constexpr D3DCOLOR kBlack = 0xFF000000;

// The layout has to follow the vertex format set before the draw: position, diffuse colour, then
// one pair of texture coordinates.
struct RayVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};

// Rounds down rather than towards zero, so the grid stays even across the origin: 250 gives 200
// and -50 gives -200.
float snapped(float value) { return std::floor(value / kSnap) * kSnap; }

}  // namespace

// Returns this moment's caustic texture after binding it to stage 0, or null if it can't be found
// or bound. The mask keeps the frame within 0 to 31 even for a negative count; at 3 seconds, 36 &
// 31 picks frame 4.
IDirect3DTexture8* qorWater::CausticFrame(IDirect3DDevice8* device, qorScene* scene) {
  int32_t frame = TruncateSaturated(scene->GetElapsedTime() * kCausticFramesPerSecond) & (kCausticFrames - 1);
  char name[32];
  std::snprintf(name, sizeof name, "caustlow\\caust%02d", frame);
  CTexture* texture = scene->FindTexture(name);
  // A frame that is not there is looked for once, not on every frame under water.
  if (!texture && !(m_missingCaustics & (1u << frame))) {
    if (!scene->LoadTexture(".\\textures\\", name, -1)) m_missingCaustics |= 1u << frame;
    texture = scene->FindTexture(name);
  }
  if (!texture || !texture->Bind(device, 0)) return nullptr;
  return texture->GetD3DTexture();
}

int32_t qorWater::RenderGodRays(IDirect3DDevice8* device, qorScene* scene) {
  // m_underWater is what qorWater::Render last worked out. The off-screen passes are skipped, so
  // the shafts go into the main view alone.
  if (!m_underWater || scene->IsMirroredPass() || scene->IsRefractionPass()) return 0;
  float density = ReadSetting(*scene, setting::kGodRays);
  // Written as a negation so that NaN is turned away too; past this point density is a safe
  // divisor for the spacing.
  if (!(density > 0.0f)) return 0;
  DWORD cull = 0, fogColour = 0, fogEnd = 0;
  device->GetRenderState(D3DRS_CULLMODE, &cull);
  device->GetRenderState(D3DRS_FOGCOLOR, &fogColour);
  device->GetRenderState(D3DRS_FOGEND, &fogEnd);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // Both factors are one, so a slab adds its colour and black adds nothing. That is what makes the
  // black ends, and the black fog set below, fade out instead of darkening.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  SetStageColour(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetRenderState(D3DRS_FOGCOLOR, kBlack);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGEND, FloatBits(kReach));
  DisableStage(device, 1);
  DisableStage(device, 2);
  SetDeviceTransform(device, D3DTS_WORLD, Matrix4());
  if (!CausticFrame(device, scene)) device->SetTexture(0, nullptr);

  float t = scene->GetElapsedTime();
  // Swings between 0.3 and 1.0. It drives both the glow and how deep the slabs reach, so the
  // shafts lengthen as they brighten.
  float flicker = std::fabs(std::sin(t)) * 0.7f + 0.3f;
  D3DLIGHT8 light{};
  device->GetLight(0, &light);
  // The clamp keeps a strong light from spilling into the neighbouring channel when the bytes are
  // packed. Full flicker with a diffuse of 1 gives 0.4 x 255 = 102.
  auto channel = [&](float value) { return static_cast<D3DCOLOR>(std::clamp(0.4f * flicker * value, 0.0f, 1.0f) * 255.0f); };
  D3DCOLOR glow = 0xFF000000 | channel(light.Diffuse.r) << 16 | channel(light.Diffuse.g) << 8 | channel(light.Diffuse.b);

  Vec3 sun = scene->GetSkyDome()->GetSunDirection();
  Vec3 forward = scene->GetMatrix(qorScene::kMatrixView).GetColumn2();
  forward.y = 0.0f;
  forward.Normalize();
  float fx = forward.x, fz = forward.z;
  Vec3 side(-kReach * fz, 0.0f, kReach * fx);
  // Runs from -2600 at the weakest flicker to -4000 at the strongest, well below kGlowDepth, so
  // the three rows keep their order.
  float bottom = -kReach - kReach * flicker;
  const Vec3& camera = scene->GetCameraPosition();
  // Follows the sun's slant from the camera up to height 0, then steps back by kBehind. With
  // camera.x 1000, camera.y -100, sun.x 0.5 and fx 0, x is 1050 and snaps to 1000.
  Vec3 point(snapped(camera.x - sun.x * camera.y - kBehind * fx), 0.0f,
             snapped(camera.z - sun.z * camera.y - kBehind * fz));
  // Density 1 gives 200 and density 2 gives 100; anything higher stays at 100.
  float spacing = std::max(kClosestSpacing, kSpacing / density);

  RayVertex vertices[6 * kMaxSlabs];
  uint16_t indices[12 * kMaxSlabs];
  int slabs = 0;
  for (float walked = 0.0f; walked < kReach && slabs < kMaxSlabs; walked += spacing, ++slabs) {
    RayVertex* v = vertices + 6 * slabs;
    for (int column = 0; column < 2; ++column) {
      Vec3 top = column == 0 ? point - side : point + side;
      // All three rows share the coordinates of their top point, so the caustic pattern doesn't
      // change down a slab and shows as streaks along the light.
      float u = top.x * kUvScale, w = top.z * kUvScale;
      const float depths[3] = {0.0f, kGlowDepth, bottom};
      const D3DCOLOR colours[3] = {kBlack, glow, kBlack};
      for (int row = 0; row < 3; ++row) {
        float y = depths[row];
        // Rows are the surface, the glow and the bottom, two vertices each. Depth slides a point
        // along the sun: at y -200 with sun.x 0.5 it moves by -100 in x.
        v[2 * row + column] = RayVertex{top.x + y * sun.x, y, top.z + y * sun.z, colours[row], u, w};
      }
    }
    static constexpr uint16_t kQuads[12] = {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4};
    for (int i = 0; i < 12; ++i) indices[12 * slabs + i] = static_cast<uint16_t>(6 * slabs + kQuads[i]);
    point += spacing * Vec3(fx, 0.0f, fz);
  }
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  if (slabs > 0)
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 6 * slabs, 4 * slabs, indices, D3DFMT_INDEX16, vertices,
                                   sizeof(RayVertex));
  // Cull mode, fog colour and fog end go back to what was read at the start; the other states are
  // left at fixed values.
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_FOGCOLOR, fogColour);
  device->SetRenderState(D3DRS_FOGEND, fogEnd);
  device->SetRenderState(D3DRS_CULLMODE, cull);
  return 0;
}
