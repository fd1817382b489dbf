// The water's surface on screen: the tiles around the camera and the far ring, drawn in three
// bump-mapped passes over the off-screen images, or in one plain pass without them, with the
// foam on top.
#include <algorithm>
#include <cmath>

#include "core/CFrustum.h"
#include "core/DeviceMatrix.h"
#include "core/EngineSettings.h"
#include "core/Matrix4.h"
#include "core/TruncateSaturated.h"
#include "core/qorScene.h"
#include "effects/EffectDevice.h"
#include "effects/qorWater.h"
#include "platform/d3d8/DeviceHelpers.h"
#include "render/CTexture.h"
#include "render/MaterialParams.h"
#include "render/PMDrawStates.h"

namespace {

constexpr float kUvScale = 1.0f / 512.0f;
constexpr float kUnderWaterUvScale = 1.0f / 2048.0f;
constexpr float kSurfaceHeightFactor = 0.02f;
constexpr float kUnderWaterFogPush = 1000.0f;
constexpr float kFarRingReach = 50000.0f;
// The three by three tiles end 1.5 widths from the camera, so the ring begins right at their edge.
constexpr float kFarRingInner = 1.5f;  // tile widths
constexpr float kBumpFramesPerSecond = 26.0f;
constexpr int32_t kFarRingTriangles = 8;
constexpr uint32_t kPieceTriangles = 64;  // even: every piece starts with the strip's winding

D3DCOLOR opaque(float red, float green, float blue) {
  auto byte = [](float channel) { return static_cast<D3DCOLOR>(std::clamp(channel, 0.0f, 1.0f) * 255.0f); };
  return 0xFF000000 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

// The shift drops each channel's lowest bit into the top of the next one, and the mask removes it:
// 0xFF804020 becomes 0xFF402010.
D3DCOLOR halved(D3DCOLOR colour) { return 0xFF000000 | ((colour >> 1) & 0x007F7F7F); }

float renderStateFloat(IDirect3DDevice8* device, D3DRENDERSTATETYPE state) {
  DWORD bits = 0;
  device->GetRenderState(state, &bits);
  return FloatFromBits(bits);
}

// How far from the camera the device's fog leaves colours as they are: linear fog starts at
// its start (or its end, if that is nearer); the exponential kinds fog every depth. Both the
// depth and the range the fog reads are at most the distance.
float foglessReach(IDirect3DDevice8* device) {
  DWORD table = D3DFOG_NONE, vertex = D3DFOG_NONE;
  device->GetRenderState(D3DRS_FOGTABLEMODE, &table);
  device->GetRenderState(D3DRS_FOGVERTEXMODE, &vertex);
  // Table fog overrides vertex fog, so the vertex mode counts only while the table mode is none.
  // Returning 0 tells DrawTiles to skip nothing, which is the cautious answer.
  if (table != D3DFOG_LINEAR && !(table == D3DFOG_NONE && vertex == D3DFOG_LINEAR)) return 0.0f;
  return std::max(0.0f, std::min(renderStateFloat(device, D3DRS_FOGSTART), renderStateFloat(device, D3DRS_FOGEND)));
}

// The distance from p to the farthest corner of the box.
float farthestCorner(const Vec3& p, const Vec3& boxMin, const Vec3& boxMax) {
  // Takes the farther face on each axis on its own; together they name the farthest corner without
  // testing all eight.
  float x = std::max(std::fabs(p.x - boxMin.x), std::fabs(p.x - boxMax.x));
  float y = std::max(std::fabs(p.y - boxMin.y), std::fabs(p.y - boxMax.y));
  float z = std::max(std::fabs(p.z - boxMin.z), std::fabs(p.z - boxMax.z));
  return std::sqrt(x * x + y * y + z * z);
}

void setWorld(IDirect3DDevice8* device, float x, float z) {
  SetDeviceTransform(device, D3DTS_WORLD, Matrix4().Translation(x, 0.0f, z));
}

// With blending off the factors are left as they were, so a caller that turns it on has to pass
// the ones it wants.
void setBlend(IDirect3DDevice8* device, bool on, DWORD source = D3DBLEND_ONE, DWORD destination = D3DBLEND_ZERO) {
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, on);
  if (!on) return;
  device->SetRenderState(D3DRS_SRCBLEND, source);
  device->SetRenderState(D3DRS_DESTBLEND, destination);
}

// Clears the stage when the texture is missing or won't bind; otherwise the draw would show
// whatever the pass before left there.
void bindTexture(IDirect3DDevice8* device, qorScene* scene, const char* name, DWORD stage) {
  CTexture* texture = scene->FindTexture(name);
  if (!texture || !texture->Bind(device, stage)) device->SetTexture(stage, nullptr);
}

// The sun as the water catches it: bluer, with a brighter highlight.
D3DLIGHT8 waterSun(const D3DLIGHT8& sun) {
  D3DLIGHT8 tinted = sun;
  tinted.Diffuse.r = std::min(1.0f, (sun.Diffuse.r + 0.15f) * 1.3f);
  tinted.Diffuse.g = std::min(1.0f, (sun.Diffuse.g + 0.15f) * 1.3f);
  tinted.Diffuse.b = std::min(1.0f, (sun.Diffuse.b + 0.3f) * 1.5f);
  // The highlight is built from the diffuse colour already tinted, so these lines must follow the
  // three above. A red of 0.5 becomes 0.845, then (0.845 + 0.1) x 1.5 is cut to 1.
  tinted.Specular.r = std::min(1.0f, (tinted.Diffuse.r + 0.1f) * 1.5f);
  tinted.Specular.g = std::min(1.0f, (tinted.Diffuse.g + 0.1f) * 1.5f);
  tinted.Specular.b = std::min(1.0f, (tinted.Diffuse.b + 0.2f) * 1.8f);
  tinted.Specular.a = tinted.Diffuse.a;
  return tinted;
}

// Stage 1 reads the target where the camera-space position projects: u = a x / z + 0.5 and
// v = b y / z + 0.5.
D3DMATRIX projectionOntoTarget(float a, float b) {
  // Positions are row vectors, so the third row is multiplied by z: the stage gets (a x + 0.5 z, b
  // y + 0.5 z, z) and divides by the last. A negative b turns the image upright, since v grows
  // downwards.
  D3DMATRIX m{};
  m._11 = a;
  m._22 = b;
  m._31 = 0.5f;
  m._32 = 0.5f;
  m._33 = 1.0f;
  m._44 = 1.0f;
  return m;
}

}  // namespace

// The states Render changes, as they were, and the sun it tints.
struct qorWater::SavedStates {
  DWORD cull, fogEnd, specular, localViewer;
  D3DLIGHT8 sun;
};

qorWater::SavedStates qorWater::SaveStates(IDirect3DDevice8* device) {
  SavedStates saved{};
  device->GetRenderState(D3DRS_CULLMODE, &saved.cull);
  device->GetRenderState(D3DRS_FOGEND, &saved.fogEnd);
  device->GetRenderState(D3DRS_SPECULARENABLE, &saved.specular);
  device->GetRenderState(D3DRS_LOCALVIEWER, &saved.localViewer);
  device->GetLight(0, &saved.sun);
  return saved;
}

// Puts back what SaveStates read, and sets lighting, blending, fog and the world transform to
// fixed values. The fog colour comes from the scene, not from the device.
void qorWater::RestoreStates(IDirect3DDevice8* device, qorScene* scene, const SavedStates& saved) {
  const FogParams& fog = scene->GetFog();
  setBlend(device, false);
  // The same test guards SetSunLight in Render, so the light is put back just when it was
  // replaced.
  if (scene->IsSkyDomeEnabled()) device->SetLight(0, &saved.sun);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_FOGCOLOR, opaque(fog.red, fog.green, fog.blue));
  device->SetRenderState(D3DRS_CULLMODE, saved.cull);
  device->SetRenderState(D3DRS_FOGEND, saved.fogEnd);
  // The highlight and its viewer are the water's alone.
  device->SetRenderState(D3DRS_SPECULARENABLE, saved.specular);
  device->SetRenderState(D3DRS_LOCALVIEWER, saved.localViewer);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  setWorld(device, 0.0f, 0.0f);
}

// One bump-mapped pass: the target stage 1 shows, how it is projected, and the script globals
// that give the bump matrix and the luminance scale.
struct qorWater::Pass {
  // Chooses the blending, fog and lighting in SetBumpPass, and lets RenderBumpPasses tell which
  // pass to leave out.
  int number;
  IDirect3DTexture8* target;
  // The far ring and the tiles each have their own projection factors onto the same image.
  float ringA, ringB, tileA, tileB;
  const char* bumpX;
  const char* bumpZ;
  const char* luminance;
};

// Rebuilds the sea around the camera, sets the shared states, then draws the surface and its foam,
// returning the number of triangles drawn. The order matters: the buffers must exist before the
// mesh is built, and the mesh must be built before it is copied and measured.
int32_t qorWater::Render(IDirect3DDevice8* device, qorScene* scene) {
  if (scene->IsMirroredPass() || scene->IsRefractionPass() || !m_ocean) return 0;
  if (!CreateSurfaceBuffers(device, scene)) return 0;
  bool embm = ReadSetting(*scene, setting::kEMBM);
  const Vec3& camera = scene->GetCameraPosition();
  // Kept in a member because RenderGodRays and RenderOffscreenPass read it too. The early returns
  // above leave the last value standing.
  m_underWater = IsRenderable() && camera.y < GetHeight(camera);
  scene->ApplyTransforms(device);
  setWorld(device, 0.0f, 0.0f);
  BuildSurface(scene, kSurfaceHeightFactor * m_heightScale, true);
  // A foam handler may have built a new sea, whose buffers are still to be made.
  if (!CreateSurfaceBuffers(device, scene)) return 0;

  // Has to come before the first state change below, or RestoreStates would put back the water's
  // own values.
  SavedStates saved = SaveStates(device);
  // From below, the surface's triangles wind the other way on screen, so the side to cull swaps.
  device->SetRenderState(D3DRS_CULLMODE, m_underWater ? D3DCULL_CCW : D3DCULL_CW);
  device->SetVertexShader(kVertexFormat);
  if (m_underWater) device->SetRenderState(D3DRS_FOGEND, FloatBits(scene->GetFog().end + kUnderWaterFogPush));
  float lowest = FillVertexBuffer(scene);
  MeasureStripPieces();
  device->SetIndices(m_surfaceIB, 0);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  std::vector<TileOffset> tiles = VisibleTiles(scene);
  // Without the sky the light is the level's, but the colour is still the water's own, not
  // that of whatever was drawn before.
  if (const MaterialParams* material = scene->FindMaterial("water1")) device->SetMaterial(&material->material);
  if (scene->IsSkyDomeEnabled()) SetSunLight(device, saved.sun);
  const FogParams& fog = scene->GetFog();
  // The script globals scale the scene's fog channel by channel, for the water alone;
  // RestoreStates returns to the unscaled colour.
  D3DCOLOR waterFog = opaque(scene->GetScriptGlobal("FFR") * fog.red, scene->GetScriptGlobal("FFG") * fog.green,
                             scene->GetScriptGlobal("FFB") * fog.blue);
  device->SetRenderState(D3DRS_FOGCOLOR, waterFog);

  int32_t count = embm ? RenderBumpPasses(device, scene, tiles, lowest, waterFog) : RenderPlainPass(device, scene, tiles);
  // Foam of alpha 0 everywhere would leave every pixel as it is.
  if (!m_underWater && AnyFoamShown()) count += RenderFoam(device, scene, tiles);
  RestoreStates(device, scene, saved);
  return count;
}

// Copies the mesh to the vertex buffer and returns the height at which DrawFarRing lays its plane.
// If the lock fails, the buffer keeps its old contents and the height is 0.
float qorWater::FillVertexBuffer(qorScene* scene) {
  const Vec3& camera = scene->GetCameraPosition();
  float uvScale = m_underWater ? kUnderWaterUvScale : kUvScale;
  BYTE* data = nullptr;
  if (FAILED(m_surfaceVB->Lock(0, 0, &data, 0))) return 0.0f;
  float lowest = FillVertices(reinterpret_cast<WaterVertex*>(data), camera, uvScale);
  m_surfaceVB->Unlock();
  return lowest;
}

// Tests the tile under the camera and its eight neighbours against the view. Each tile is the same
// mesh shifted by whole widths, so the result is a list of offsets, which all the passes share.
std::vector<qorWater::TileOffset> qorWater::VisibleTiles(qorScene* scene) const {
  static constexpr float kTiles[9][2] = {{0, 0},  {1, 0},  {-1, 0}, {0, 1},  {0, -1},
                                         {1, 1},  {1, -1}, {-1, 1}, {-1, -1}};
  // Counts cells, not vertices: 65 vertices a side make 64 cells.
  float width = (m_size - 1) * GetCellSize();
  const Vec3& camera = scene->GetCameraPosition();
  std::vector<TileOffset> visible;
  for (const auto& tile : kTiles) {
    TileOffset offset{tile[0] * width, tile[1] * width};
    Vec3 centre(camera.x + offset.x, 0.0f, camera.z + offset.z);
    Vec3 half(width / 2, m_heightScale, width / 2);
    if (scene->GetFrustum()->TestBox(centre - half, centre + half) != CFrustum::kOutside) visible.push_back(offset);
    // Under water only the centre tile, first in the table, is ever considered.
    if (m_underWater) break;
  }
  return visible;
}

// Cuts the strips into runs of at most 64 triangles and boxes each, so DrawTiles can drop those
// near the camera. A strip of 150 becomes 64, 64 and 22. The boxes come from the current positions
// and go stale when the mesh is rebuilt.
void qorWater::MeasureStripPieces() {
  m_pieces.clear();
  for (uint32_t s = 0; s < m_strips.size(); ++s) {
    const WaterStrip& strip = m_strips[s];
    for (uint32_t first = 0; first < strip.primitiveCount; first += kPieceTriangles) {
      // The box starts as a single point, the piece's first vertex, so the loop below only has to
      // widen it.
      StripPiece piece{s, strip.startIndex + first, std::min(kPieceTriangles, strip.primitiveCount - first),
                       m_positions[m_indices[strip.startIndex + first]], m_positions[m_indices[strip.startIndex + first]]};
      // A strip of n triangles reads n + 2 indices, so neighbouring pieces share two.
      for (uint32_t i = piece.startIndex; i < piece.startIndex + piece.primitiveCount + 2; ++i) {
        const Vec3& p = m_positions[m_indices[i]];
        piece.boxMin = Vec3(std::min(piece.boxMin.x, p.x), std::min(piece.boxMin.y, p.y), std::min(piece.boxMin.z, p.z));
        piece.boxMax = Vec3(std::max(piece.boxMax.x, p.x), std::max(piece.boxMax.y, p.y), std::max(piece.boxMax.z, p.z));
      }
      m_pieces.push_back(piece);
    }
  }
}

// Draws the mesh once for each tile. A reach above 0 leaves out the pieces that lie wholly within
// that distance of the camera; 0 draws them all. Returns the triangles drawn.
int32_t qorWater::DrawTiles(IDirect3DDevice8* device, const std::vector<TileOffset>& tiles, const Vec3& camera,
                            float reach) const {
  // Bound again on each call because DrawPrimitiveUP, which the far ring uses, clears stream 0.
  device->SetStreamSource(0, m_surfaceVB, sizeof(WaterVertex));
  device->SetIndices(m_surfaceIB, 0);
  int32_t count = 0;
  // Consecutive pieces of one strip that are drawn go in one draw.
  auto draw = [&](const StripPiece& run) {
    const WaterStrip& strip = m_strips[run.strip];
    device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, strip.firstVertex, strip.vertexCount, run.startIndex,
                                 run.primitiveCount);
    count += static_cast<int32_t>(run.primitiveCount);
  };
  for (const TileOffset& tile : tiles) {
    setWorld(device, tile.x, tile.z);
    Vec3 eye(camera.x - tile.x, camera.y, camera.z - tile.z);  // the camera as the tile's mesh sees it
    // A count of 0 means that no run is waiting to be drawn.
    StripPiece run{0, 0, 0, Vec3(), Vec3()};
    for (const StripPiece& piece : m_pieces) {
      if (reach > 0.0f && farthestCorner(eye, piece.boxMin, piece.boxMax) <= reach) continue;
      // Joins a piece that starts where the run ends. If pieces start at 0, 64, 128 and 192 and
      // the third is skipped, the run of 128 is drawn on reaching 192, and a new one begins.
      if (run.primitiveCount && run.strip == piece.strip && run.startIndex + run.primitiveCount == piece.startIndex) {
        run.primitiveCount += piece.primitiveCount;
        continue;
      }
      if (run.primitiveCount) draw(run);
      run = piece;
    }
    // The last run must go out before the next tile changes the world transform.
    if (run.primitiveCount) draw(run);
  }
  setWorld(device, 0.0f, 0.0f);
  return count;
}

// Fills the gap from the tiles to the horizon with a flat square ring at height y, centred on the
// camera. Its vertices are already in world coordinates, so the world offset is set to zero.
int32_t qorWater::DrawFarRing(IDirect3DDevice8* device, const Vec3& camera, float y) const {
  float inner = kFarRingInner * (m_size - 1) * GetCellSize(), outer = kFarRingReach;
  // One side's trapezoid between the tiles' square and the horizon's, turned to each side in
  // turn; both triangles wind as the surface's do.
  const float side[4][2] = {{-inner, inner}, {inner, inner}, {outer, outer}, {-outer, outer}};
  static constexpr int kCorners[6] = {0, 1, 2, 0, 2, 3};
  WaterVertex ring[3 * kFarRingTriangles];
  int next = 0;
  for (int quarter = 0; quarter < 4; ++quarter) {
    for (int corner : kCorners) {
      float x = side[corner][0], z = side[corner][1];
      // Each turn takes (x, z) to (z, -x), so the corner (-inner, inner) moves to (inner, inner)
      // and then to (inner, -inner). A rotation keeps the winding, which a mirror would flip.
      for (int turn = 0; turn < quarter; ++turn) {
        float turned = -x;
        x = z;
        z = turned;
      }
      float wx = camera.x + x, wz = camera.z + z;
      // Texture coordinates come from the world position, so the ripples stay in place while the
      // ring travels with the camera.
      ring[next++] = WaterVertex{wx, y, wz, 0.0f, 1.0f, 0.0f, 0xFFFFFFFF, wx * kUvScale, wz * kUvScale};
    }
  }
  setWorld(device, 0.0f, 0.0f);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kFarRingTriangles, ring, sizeof(WaterVertex));
  return kFarRingTriangles;
}

// Lights the water with the tinted sun. The local viewer makes the highlight depend on where the
// camera stands relative to each vertex, not just on the view direction.
void qorWater::SetSunLight(IDirect3DDevice8* device, const D3DLIGHT8& sun) {
  D3DLIGHT8 tinted = waterSun(sun);
  device->SetLight(0, &tinted);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  device->SetRenderState(D3DRS_LOCALVIEWER, TRUE);
}

IDirect3DTexture8* qorWater::BumpFrame(qorScene* scene) const {
  int32_t frame = TruncateSaturated(scene->GetElapsedTime() * kBumpFramesPerSecond) % kBumpFrames;
  // The remainder takes the sign of the frame count, so a negative one is moved back into the
  // table.
  return m_bumpFrames[frame < 0 ? frame + kBumpFrames : frame];
}

// Lays the refraction down first, then blends the reflection and the sky over it, so the order of
// the table matters. Above water the far ring goes through the same passes before the tiles do.
// Under water the reflection is drawn alone.
int32_t qorWater::RenderBumpPasses(IDirect3DDevice8* device, qorScene* scene, const std::vector<TileOffset>& tiles,
                                   float lowest, D3DCOLOR fogColour) {
  // The softened copy is preferred whenever its texture exists.
  IDirect3DTexture8* reflection = m_blurredReflection ? m_blurredReflection : m_reflection;
  const Pass passes[3] = {
      {1, m_refraction, 0.7f, -0.9f, 0.5f, -1.0f, "BUMP_RSX", "BUMP_RSZ", "BUMP_RSY"},
      {2, reflection, 0.6f, -1.0f, 0.6f, -1.0f, "BUMP_SX", "BUMP_SZ", "BUMP_SY"},
      {3, m_skyReflection, 0.6f, -1.0f, 0.6f, -1.0f, "BUMP_HSX", "BUMP_HSZ", "BUMP_HSY"},
  };
  // The sky's pass adds its image and its fog: with both black it adds nothing, and with a
  // black image nothing nearer than the fog starts.
  bool skyAddsNothing = !m_skyImageDrawn && halved(fogColour) == 0xFF000000;
  // Once the sky image holds something, the near pieces matter as well, so nothing may be skipped.
  float skyReach = m_skyImageDrawn ? 0.0f : foglessReach(device);
  auto drawn = [&](const Pass& pass) { return pass.number != 3 || !skyAddsNothing; };
  int32_t count = 0;
  if (!m_underWater) {
    for (const Pass& pass : passes) {
      if (!drawn(pass)) continue;
      SetBumpPass(device, scene, pass, true, fogColour);
      count += DrawFarRing(device, scene->GetCameraPosition(), lowest);
    }
  }
  // The frame render makes the off-screen images for the next frame only when they were shown.
  scene->SetWaterSeen(true);
  for (const Pass& pass : passes) {
    if ((m_underWater && pass.number != 2) || !drawn(pass)) continue;
    SetBumpPass(device, scene, pass, false, fogColour);
    count += DrawTiles(device, tiles, scene->GetCameraPosition(), pass.number == 3 ? skyReach : 0.0f);
  }
  // The camera-space projection on stage 1 would otherwise carry over into later draws that use
  // ordinary texture coordinates.
  D3DMATRIX identity = ToD3DMatrix();
  device->SetTransform(D3DTS_TEXTURE0, &identity);
  device->SetTransform(D3DTS_TEXTURE1, &identity);
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  // The sky's pass leaves the fog colour halved, and the foam drawn next needs it whole.
  device->SetRenderState(D3DRS_FOGCOLOR, fogColour);
  return count;
}

// Stage 0 reads the bump frame and shifts the coordinates with which stage 1 reads the pass's
// image, which is then multiplied by the diffuse colour. That is why the image has to sit on stage
// 1.
void qorWater::SetBumpPass(IDirect3DDevice8* device, qorScene* scene, const Pass& pass, bool ring,
                           D3DCOLOR fogColour) {
  device->SetTexture(0, BumpFrame(scene));
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  SetStageColour(device, 0, D3DTOP_BUMPENVMAP, D3DTA_TEXTURE, D3DTA_CURRENT);
  SetStageAlpha(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatBits(scene->GetScriptGlobal(pass.bumpX)));
  // With both cross terms at zero, each bump component moves just its own coordinate, by bumpX and
  // bumpZ.
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, FloatBits(0.0f));
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, FloatBits(0.0f));
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatBits(scene->GetScriptGlobal(pass.bumpZ)));
  device->SetTextureStageState(0, D3DTSS_BUMPENVLSCALE, FloatBits(scene->GetScriptGlobal(pass.luminance)));
  device->SetTextureStageState(0, D3DTSS_BUMPENVLOFFSET, FloatBits(0.0f));

  device->SetTexture(1, pass.target);
  // Clamped, because the bump can push a coordinate past the edge, and wrapping would bring in the
  // opposite side of the image.
  device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 1);
  // Three coordinates are made and the first two divided by the third, which the projection matrix
  // fills with the depth.
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
  D3DMATRIX projection = ring ? projectionOntoTarget(pass.ringA, pass.ringB) : projectionOntoTarget(pass.tileA, pass.tileB);
  device->SetTransform(D3DTS_TEXTURE1, &projection);
  SetStageColour(device, 1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  SetStageAlpha(device, 1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  DisableStage(device, 2);

  switch (pass.number) {
    case 1:
      setBlend(device, false);
      break;
    case 2:
      // Brightens where the reflection is bright and leaves the refraction where it is dark.
      setBlend(device, !m_underWater, D3DBLEND_SRCCOLOR, D3DBLEND_DESTCOLOR);
      break;
    default:
      // Adds the square of the source and keeps the destination whole, so black changes nothing
      // and 0.5 adds 0.25.
      setBlend(device, true, D3DBLEND_SRCCOLOR, D3DBLEND_ONE);
      break;
  }
  // Fog is mixed in before blending, so this adding pass would lay the full fog on top of the fog
  // already there; halving it keeps that small.
  device->SetRenderState(D3DRS_FOGCOLOR, pass.number == 3 ? halved(fogColour) : fogColour);
  device->SetRenderState(D3DRS_LIGHTING, pass.number != 3);
}

// Draws the tiles once with the ocean texture, whose alpha decides how much shows through. There
// is no far ring here.
int32_t qorWater::RenderPlainPass(IDirect3DDevice8* device, qorScene* scene, const std::vector<TileOffset>& tiles) {
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  setBlend(device, true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  bindTexture(device, scene, "water\\ocean", 0);
  // On stage 0 the current colour is the diffuse one, so the texture is multiplied by the lit
  // vertex colour.
  SetStageColour(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  SetStageAlpha(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  DisableStage(device, 1);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  return DrawTiles(device, tiles);
}

bool qorWater::AnyFoamShown() const {
  // Judges by the alpha value and not the raw foam, so foam too faint to give any alpha doesn't
  // cost a pass. An empty list counts as no foam.
  return std::any_of(m_vertexFoam.begin(), m_vertexFoam.end(), [](float foam) { return FoamAlpha(foam) != 0; });
}

int32_t qorWater::RenderFoam(IDirect3DDevice8* device, qorScene* scene, const std::vector<TileOffset>& tiles) {
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  bindTexture(device, scene, "water\\foam", 0);
  SetStageColour(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  // The texture's alpha is multiplied by the vertex's, which lets the foam vary across the mesh.
  SetStageAlpha(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  DisableStage(device, 1);
  setBlend(device, true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  // Unlit, the diffuse colour and alpha come straight from the vertices and not from the water's
  // material.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  return DrawTiles(device, tiles);
}
