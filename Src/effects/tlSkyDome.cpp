/*
 * Draws a sky that moves with the camera and works out the directional light it casts on the
 * scene. A worker computes the dome's colours in passes; when Update finds one done, HandOver
 * copies the colours into the vertex buffer and moves the base time on by one step. Between
 * hand-overs the worker's progress is the clock that carries the time and the sun from one end of
 * the interval to the other. CreateDeviceObjects must succeed before Update or Render do their
 * work, and planets are added after it, since it begins by clearing them.
 */
#include "effects/tlSkyDome.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/CLevel.h"
#include "core/DeviceMatrix.h"
#include "core/EngineSettings.h"
#include "core/MathHelpers.h"
#include "core/Matrix4.h"
#include "core/qorScene.h"
#include "effects/CPlanetMesh.h"
#include "effects/CStarDome.h"
#include "effects/CSun.h"
#include "effects/CWeather.h"
#include "effects/EffectDevice.h"
#include "effects/SkyDomeMesh.h"
#include "platform/crt/Rand.h"
#include "render/CTexture.h"
#include "script/CScriptSystem.h"

namespace {

constexpr DWORD kDomeFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr char kTag[] = "tlSkyDome";
// The fixed place and date of the sky.
constexpr float kLatitude = 30.0f, kLongitude = 45.0f;
constexpr int kTimeZone = 0, kDay = 175;

// The layout has to match kDomeFvf: position first, packed colour right behind it, 12 + 4 = 16
// bytes. DrawDome passes this size as the stream's stride.
struct DomeVertex {
  Vec3 position;
  D3DCOLOR colour;
};
static_assert(sizeof(DomeVertex) == 16);

// Degrees reduced into [0, 360), as radians.
float wrappedRadians(float degrees) {
  // fmod keeps the sign of its dividend, so a negative angle needs one more turn: -390 becomes
  // -30, then 330 degrees, about 5.76 radians.
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  return wrapped * kPi / 180.0f;
}

// Radians reduced into [0, 2 pi).
float wrappedAngle(float angle) {
  angle = std::fmod(angle, kTwoPi);
  return angle < 0.0f ? angle + kTwoPi : angle;
}

// The turn from one azimuth to the other the short way round: the model's azimuth leaps by a
// whole turn where the sun is lowest, and the sun must not swing round the sky there.
float shortestTurn(float from, float to) {
  // remainder takes off the nearest whole number of turns, which leaves at most half a turn either
  // way. From 6.2 to 0.1 the plain difference is -6.1, but the result is about 0.18, a small step
  // onwards.
  float turn = std::remainder(to - from, kTwoPi);
  // With an end angle that is NaN or infinite the sun keeps its start azimuth, rather than NaN
  // spreading into its direction.
  return std::isfinite(turn) ? turn : 0.0f;
}

// The braces zero the light, so its colours are black until they are filled in. Direct3D ignores
// range and falloff for a directional light, but both get valid values.
D3DLIGHT8 directionalLight() {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Range = std::sqrt(FLT_MAX);
  light.Falloff = 1.0f;
  light.Direction = {0.0f, -1.0f, 0.0f};
  return light;
}

D3DCOLORVALUE Scaled(const D3DCOLORVALUE& c, float w) { return {w * c.r, w * c.g, w * c.b, w * c.a}; }

}  // namespace

tlSkyDome::tlSkyDome()
    : m_starDome(std::make_unique<CStarDome>()),
      m_sun(std::make_unique<CSun>(*this)),
      m_planetMesh(std::make_unique<CPlanetMesh>()),
      m_sunLight(directionalLight()),
      m_planetLight(directionalLight()) {
  // The planet light keeps this colour; UpdateSunLight changes only its direction.
  m_planetLight.Diffuse = {0.75f, 0.75f, 0.75f, 0.75f};
  m_material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  m_material.Emissive = {0.01f, 0.01f, 0.01f, 0.01f};
  m_worker.Start();
}

tlSkyDome::~tlSkyDome() {
  ReleaseDeviceObjects();
  m_worker.Stop();
}

// Also runs at the start of CreateDeviceObjects and after a failed one, so it has to cope with
// objects that were not made. Clearing m_created makes Update return false and Render return -1.
// The planets go too and must be added again.
bool tlSkyDome::ReleaseDeviceObjects() {
  ReleaseInterface(m_vertexBuffer);
  ReleaseInterface(m_indexBuffer);
  m_vertexCount = m_primitiveCount = 0;
  m_terminator.reset();
  m_starDome->ReleaseDeviceObjects();
  m_sun->ReleaseDeviceObjects();
  m_planetMesh->ReleaseDeviceObjects();
  m_created = false;
  ClearPlanets();
  return true;
}

bool tlSkyDome::CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) {
  ReleaseDeviceObjects();
  m_timeSpeed = ReadSetting(*scene, setting::kTimeSpeed);
  m_terminator = std::make_unique<CTexture>(".\\textures\\planets\\", "term", 1);
  // The terminator texture is optional: without it SetPlanetStates binds no texture to stage 1,
  // and creation goes on.
  if (m_terminator->IsEmpty() || !m_terminator->Create(device)) m_terminator.reset();
  // Only the dome can make creation fail; the results of the stars, the sun and the planet mesh
  // are not looked at.
  if (!CreateDome(device, scene)) {
    ReleaseDeviceObjects();
    return false;
  }
  m_starDome->CreateDeviceObjects(device, scene);
  m_sun->CreateDeviceObjects(device, scene);
  m_planetMesh->CreateDeviceObjects(device, scene);
  m_skyModel.SetTurbidity(2.25f);
  m_skyModel.Set(kLatitude, kLongitude, kTimeZone, kDay, m_baseTime);
  m_worker.SetModel(m_skyModel);
  // The second pass takes the exposure the first one found.
  m_worker.ComputeColors();
  m_worker.ComputeColors();
  device->SetLight(0, &m_sunLight);
  device->SetLight(1, &m_planetLight);
  m_created = true;
  // Passes the base time through WrapHours, hands it to the worker and starts it on the passes
  // that Update will collect.
  SetTime(m_baseTime);
  return true;
}

// Black until the first hand-over.
bool tlSkyDome::CreateDome(IDirect3DDevice8* device, qorScene* scene) {
  CSphereMesh sphere = SkyDomeMesh();
  std::vector<Vec3> positions = sphere.BuildPositions();
  std::vector<DomeVertex> vertices(positions.size());
  for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = {positions[i], 0u};
  // The water reflects the sky from below the horizon too.
  if (ReadSetting(*scene, setting::kWaterRefl) && vertices.size() >= 64)
    for (size_t i = vertices.size() - 64; i < vertices.size(); ++i) vertices[i].position.y -= 100.0f;
  // The worker gets the positions as they were before the rim was lowered, so the extra 100 units
  // stretch the dome without changing the directions its colours are computed for.
  m_worker.SetDirections(positions);
  m_vertexBuffer = CreateStaticVertexBuffer(device, scene, kTag, vertices, kDomeFvf, 0);
  m_indexBuffer = CreateStripIndexBuffer(device, scene, kTag, sphere, &m_primitiveCount);
  m_vertexCount = UINT(vertices.size());
  // If just one buffer was made, the caller's ReleaseDeviceObjects frees it.
  return m_vertexBuffer && m_indexBuffer;
}

void tlSkyDome::SetTime(float hours) {
  if (!std::isfinite(hours)) return;
  m_baseTime = WrapHours(hours);
  m_worker.SetBaseTime(m_baseTime);
  m_worker.Start();
}

bool tlSkyDome::Update(qorScene* scene) {
  if (!m_created) return false;
  // TakeDone claims the finished pass. If its colours cannot be copied, the clock, the planets and
  // the light all stay as they are for this call.
  if (m_worker.IsRunning() && m_worker.TakeDone() && !HandOver()) return false;
  AdvanceClock();
  AdvancePlanets(scene->GetDT());
  if (IsRenderable()) {
    m_starDome->Update(scene);
    m_sun->Update(scene);
  }
  UpdateSunLight(scene);
  return true;
}

bool tlSkyDome::HandOver() {
  // Until the sky is renderable a pass counts without being copied, since Render draws no dome
  // then. The copy comes before any change to the clock, so a failed lock can give the pass back
  // and the next Update can try again.
  if (IsRenderable() && !CopyColours()) {
    m_worker.ReturnDone();
    return false;
  }
  ++m_passCount;
  // The base time must move before SetInterval reads it, and the progress must restart with it, or
  // AdvanceClock would apply the old progress to the new interval. With a base of 10 and a step of
  // 0.25 the new interval is 10.25 to 10.5.
  m_baseTime = WrapHours(m_baseTime + m_timeSpeed);
  m_worker.SetBaseTime(m_baseTime);
  m_currentTime = m_baseTime;
  m_worker.ResetProgress();
  SetInterval();
  return true;
}

bool tlSkyDome::CopyColours() {
  BYTE* data = nullptr;
  if (!m_vertexBuffer || FAILED(m_vertexBuffer->Lock(0, 0, &data, 0))) return false;
  auto* vertices = reinterpret_cast<DomeVertex*>(data);
  std::vector<uint32_t> colours = m_worker.GetColors();
  // The smaller of the two counts bounds the loop, so neither the colours nor the locked buffer
  // are overrun.
  for (size_t i = 0; i < std::min<size_t>(colours.size(), m_vertexCount); ++i) vertices[i].colour = colours[i];
  m_vertexBuffer->Unlock();
  return true;
}

// The sun's places at both ends of the interval the next pass covers.
void tlSkyDome::SetInterval() {
  CSkyModel::SetSunPosition(kLatitude, kLongitude, kTimeZone, kDay, m_baseTime, &m_startAzimuth, &m_startZenith);
  // The end time is not wrapped, so it may lie past the range of m_baseTime; any leap in azimuth
  // this brings is taken up by shortestTurn.
  CSkyModel::SetSunPosition(kLatitude, kLongitude, kTimeZone, kDay, m_baseTime + m_timeSpeed, &m_endAzimuth,
                            &m_endZenith);
  m_azimuth = m_startAzimuth;
  m_zenith = m_startZenith;
}

void tlSkyDome::AdvanceClock() {
  float progress = m_worker.GetProgress();
  // Halfway through a pass, with a base of 10.25 and a step of 0.25, the time is 10.375 and the
  // sun stands midway between its two places.
  m_currentTime = WrapHours(progress * m_timeSpeed + m_baseTime);
  m_azimuth = m_startAzimuth + progress * shortestTurn(m_startAzimuth, m_endAzimuth);
  m_zenith = m_startZenith + progress * (m_endZenith - m_startZenith);
}

void tlSkyDome::AdvancePlanets(float dt) {
  for (SkyPlanet& planet : m_planets) {
    // Wrapping each time keeps the angles small, so that float steps do not lose precision as the
    // sky keeps turning.
    planet.orbitAngle = wrappedAngle(planet.orbitAngle + dt * planet.orbitRate);
    planet.spinAngle = wrappedAngle(planet.spinAngle + dt * planet.spinRate);
  }
}

// The sun's colour scaled by the weather, its light always falling; planets above the horizon
// brighten it and pull it towards themselves, the more the lower the sun.
void tlSkyDome::UpdateSunLight(qorScene* scene) {
  D3DCOLORVALUE c = GetSunColor();
  c = {std::max(c.r, 0.0f), std::max(c.g, 0.0f), std::max(c.b, 0.0f), std::max(c.a, 0.0f)};
  Vec3 light = -GetSunDirection();
  // With the sun below the horizon its light would shine upwards; flipping y keeps it falling.
  if (light.y > 0.0f) light.y = -light.y;
  // Runs from 0 with the sun overhead to 1 with it on the horizon, and so weighs what the planets
  // add below.
  const float k = light.y + 1.0f;
  for (const SkyPlanet& planet : m_planets) {
    Vec3 u = -planet.GetCentre(scene->GetCameraPosition()).Normalized();
    if (u.y >= 0.0f) continue;
    // u.y is negative here, so subtracting brightens. With k = 0.5 and u.y = -0.8, red and green
    // gain 0.08 and blue 0.14, each capped at 1 before the weather scales them.
    c.r = std::min(c.r - k * u.y * 0.2f, 1.0f);
    c.g = std::min(c.g - k * u.y * 0.2f, 1.0f);
    c.b = std::min(c.b - k * u.y * 0.35f, 1.0f);
    light += u * (k * k);
  }
  light.Normalize();
  m_sunLight.Direction = m_planetLight.Direction = {light.x, light.y, light.z};
  const CWeather* weather = scene->GetWeather();
  const float w = weather ? weather->GetLight() : 1.0f;
  m_sunLight.Diffuse = m_sunLight.Specular = Scaled(c, w);
  // The ambient light is grey and takes its strength from the sun colour's alpha, which the
  // planets do not change.
  const float ambient = 0.75f * w * c.a;
  m_sunLight.Ambient = {ambient, ambient, ambient, ambient};
}

Vec3 tlSkyDome::GetSunDirection() const { return SphericalToDirection(m_azimuth, m_zenith); }

D3DCOLORVALUE tlSkyDome::GetSunColor() const {
  SkyColor c = m_skyModel.GetSunColorAt(m_zenith);
  return {c.r, c.g, c.b, c.a};
}

void tlSkyDome::SetSunSize(float size) { m_sun->SetSize(size); }

float tlSkyDome::GetSunSize() const { return m_sun->GetSize(); }

int32_t tlSkyDome::ApplySunLight(qorScene* scene, IDirect3DDevice8* device, bool underWater) {
  CLevel* level = scene->GetLevel();
  if (!level || !IsSunLitPass(scene, underWater)) return 0;
  CScriptSystem* host = scene->GetScriptSystem();
  if (!host || !host->GetState()) return 1;
  // The tint goes on a copy, so it does not build up in m_sunLight from one pass to the next.
  D3DLIGHT8 light = m_sunLight;
  // The level's script may tint the sun, above and below the water.
  std::string filter = "_";
  // A level with the base name Harbour is asked through the event _Harbour_FilterLight.
  filter += level->GetBaseName();
  filter += "_FilterLight";
  float tinted[3];
  // The array is read only if the call succeeds; otherwise the light is set untinted. Specular and
  // ambient keep the sun's own values either way.
  if (host->CallEvent(filter.c_str(), {underWater ? 1 : 0, light.Diffuse.r, light.Diffuse.g, light.Diffuse.b},
                      tinted)) {
    light.Diffuse.r = tinted[0];
    light.Diffuse.g = tinted[1];
    light.Diffuse.b = tinted[2];
  }
  device->SetLight(0, &light);
  return 1;
}

void tlSkyDome::AddPlanet(qorScene* scene, const std::string& name, float size, float spinRate, float orbitAngle,
                          float orbitRate, const Vec3& axis) {
  SkyPlanet planet;
  planet.name = "Planets\\" + name;
  scene->LoadTexture("Textures\\", planet.name, -1);
  // The texture may be null; DrawPlanets then draws the planet without one.
  planet.texture = scene->FindTexture(planet.name);
  planet.size = size;
  planet.spinAngle = float(crt::rand()) * kPi / float(crt::kRandMax);
  planet.spinRate = wrappedRadians(spinRate);
  planet.orbitAngle = wrappedRadians(orbitAngle);
  // Unlike the spin rate and the starting angle, which arrive in degrees, this is stored as given
  // and used as radians per unit of GetDT.
  planet.orbitRate = orbitRate;
  planet.axis = axis.Normalized();
  m_planets.push_back(planet);
}

int32_t tlSkyDome::Render(IDirect3DDevice8* device, qorScene* scene) {
  if (!m_created) return -1;
  const bool underWater = scene->IsCameraUnderWater();
  // Comes before the sky test, because a pass that shows no sky may still need the sun's light.
  ApplySunLight(scene, device, underWater);
  if (!IsSkyPass(scene, underWater)) return 0;
  const bool mirrored = scene->IsMirroredPass();
  const Matrix4 savedView = scene->GetMatrix(qorScene::kMatrixView);
  const Matrix4 savedWorld = scene->GetMatrix(qorScene::kMatrixWorld);
  const Vec3 camera = scene->GetCameraPosition();
  DWORD fog = FALSE, clipPlanes = 0;
  device->GetRenderState(D3DRS_FOGENABLE, &fog);
  device->GetRenderState(D3DRS_CLIPPLANEENABLE, &clipPlanes);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  if (mirrored) {
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    // From below the water the mirrored sky is upside down.
    Matrix4 turn;
    turn.RotationZ(kPi);
    if (underWater) scene->SetMatrix(qorScene::kMatrixView, turn * savedView);
  }
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  Matrix4 world;
  // Centred on the camera, the dome stays equally far away wherever the camera goes.
  world.Translation(camera);
  scene->SetMatrix(qorScene::kMatrixWorld, world);
  scene->ApplyTransforms(device);
  int32_t count = 0;
  // A reflection pass leaves out the dome and the stars but still draws planets and sun. Without a
  // dome behind them the planets are drawn opaque.
  const bool withDome = !scene->IsReflectionPass() && IsRenderable();
  if (withDome) count += DrawDome(device);
  if (IsRenderable()) count += DrawPlanets(device, scene, camera, withDome);
  if (withDome) count += m_starDome->Render(device, scene);
  if (IsRenderable()) count += m_sun->Render(device, scene);
  if (mirrored) {
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, clipPlanes);
    scene->SetMatrix(qorScene::kMatrixView, savedView);
    SetDeviceTransform(device, D3DTS_VIEW, savedView);
  }
  scene->SetMatrix(qorScene::kMatrixWorld, savedWorld);
  device->SetRenderState(D3DRS_FOGENABLE, fog);
  return count;
}

int32_t tlSkyDome::DrawDome(IDirect3DDevice8* device) {
  if (!m_vertexBuffer || !m_indexBuffer) return 0;
  DWORD cull = D3DCULL_CCW;
  device->GetRenderState(D3DRS_CULLMODE, &cull);
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  SetStage(device, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
  DisableStage(device, 1);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  // Seen from inside, and in the mirrored passes from the other side.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // With depth off the dome is neither tested nor written, so whatever is drawn later covers it,
  // however near its vertices are.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetStreamSource(0, m_vertexBuffer, sizeof(DomeVertex));
  device->SetIndices(m_indexBuffer, 0);
  device->SetVertexShader(kDomeFvf);
  device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, m_vertexCount, 0, m_primitiveCount);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_CULLMODE, cull);
  return int32_t(m_primitiveCount);
}

// Over the dome a planet adds its light to the sky's: its night side shows the sky behind it,
// as a moon by day does, and its alpha hides the stars drawn after it.
void tlSkyDome::SetPlanetStates(IDirect3DDevice8* device, bool overDome) {
  device->SetMaterial(&m_material);
  device->SetLight(1, &m_planetLight);
  device->LightEnable(1, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  // The result is planet times alpha plus what is already there, so black parts add nothing and
  // the sky shows through.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, overDome);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  // Texture coordinates interpolate the short way round, which avoids a smeared strip where they
  // jump from 1 back to 0.
  device->SetRenderState(D3DRS_WRAP0, D3DWRAP_U | D3DWRAP_V | D3DWRAP_W);
  SetStage(device, 0, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT);
  device->SetTexture(1, m_terminator ? m_terminator->GetD3DTexture() : nullptr);
  SetStage(device, 1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  // Stage 1 makes its coordinates from each vertex's camera-space position; the D3DTS_TEXTURE1
  // matrix that DrawPlanets sets per planet turns them into a place on the terminator texture.
  // Clamping extends the edge texels instead of repeating the picture.
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  DisableStage(device, 2);
}

int32_t tlSkyDome::DrawPlanets(IDirect3DDevice8* device, qorScene* scene, const Vec3& camera, bool overDome) {
  if (m_planets.empty() || !m_planetMesh->HasBuffers()) return 0;
  SetPlanetStates(device, overDome);
  int32_t count = 0;
  for (const SkyPlanet& planet : m_planets) {
    if (planet.texture)
      planet.texture->Bind(device, 0);
    else
      device->SetTexture(0, nullptr);
    Matrix4 scale, spin, place;
    scale.Scaling(planet.size, planet.size, planet.size);
    spin.RotationY(planet.spinAngle);
    place.Translation(planet.GetCentre(camera));
    // Direct3D multiplies row vectors from the left, so the planet is sized and spun about its own
    // centre before it is moved into place.
    SetDeviceTransform(device, D3DTS_WORLD, scale * spin * place);
    SetDeviceTransform(device, D3DTS_TEXTURE1,
                       planet.GetTerminatorTransform(scene->GetMatrix(qorScene::kMatrixCamera), camera));
    count += m_planetMesh->Draw(device);
  }
  RestorePlanetStates(device);
  return count;
}

void tlSkyDome::RestorePlanetStates(IDirect3DDevice8* device) {
  device->SetTexture(1, nullptr);
  device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  // Stage 1 goes back to its own coordinate set without a transform; otherwise the next draw to
  // use it would still get coordinates generated for a planet.
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  DisableStage(device, 1);
  device->SetRenderState(D3DRS_WRAP0, 0);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Left on, light 1 would also shine on lit geometry drawn later.
  device->LightEnable(1, FALSE);
}
