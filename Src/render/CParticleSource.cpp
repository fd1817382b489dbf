/*
 * Spawns textured particles, moves them over time and queues them as transparent triangles for the
 * scene to draw. Start takes a definition from a file or the cache, InitialUpdate loads the sprite
 * and spawns the first burst, Update emits and moves, and Render turns the surviving particles
 * into quads, ribbons or jagged lines. Spawning and motion work on one list per source, while two
 * process-wide counters follow all sources so that a common particle limit can hold. Spawning,
 * underwater motion and charge drawing all draw from the same crt::rand sequence.
 */
#include "render/CParticleSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>

#include "core/CLevel.h"
#include "core/CScriptHost.h"
#include "core/CTemplateObject.h"
#include "core/ObjectHandle.h"
#include "core/MathHelpers.h"
#include "core/ParseValue.h"
#include "core/StreamFile.h"
#include "core/StringUtil.h"
#include "core/WrapAround.h"
#include "core/qorScene.h"
#include "platform/crt/Rand.h"
#include "render/CTexture.h"

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kOneOver255 = 0.003921569f;
// The queue kinds that blend onto the destination with INVSRCALPHA and with ONE.
constexpr int32_t kKindAlphaBlend = 2;
constexpr int32_t kKindAdditive = 6;

// Definitions by path, exactly as passed, for the whole run.
std::map<std::string, ParticleDefinition>& definitionCache() {
  static std::map<std::string, ParticleDefinition> cache;
  return cache;
}

// 0 to 254.
float R() { return static_cast<float>(crt::rand() % 255); }

// R() stops at 254, so the result comes close to high without reaching it: low 10 and high 20 give
// at most about 19.96.
float lerp255(float low, float high) { return low + R() * (high - low) * kOneOver255; }

// Particles stay within 300 units of the camera.
constexpr float kWrapHalf = 300.0f;

}  // namespace

namespace {
// Relaxed ordering is enough for both counters because they are plain tallies: no other data is
// published through them.
std::atomic<size_t> g_liveSources{0};
std::atomic<size_t> g_liveParticles{0};
}  // namespace

size_t CParticleSource::GetLiveParticleCount() { return g_liveParticles.load(std::memory_order_relaxed); }

// Adds the change since the last count, not the whole size. The subtraction is unsigned, so a
// shrinking list relies on wrap-around: going from 10 to 4 adds a huge value that lowers the total
// by exactly 6.
void CParticleSource::LiveParticles::Count(size_t particles) {
  g_liveParticles.fetch_add(particles - m_counted, std::memory_order_relaxed);
  m_counted = particles;
}

// The total lags behind this source's list during a run of spawns, so its old share is taken out
// and its present size put in. With 399,990 counted in total, 10 of them from here, and 15 held
// now, the sum is 399,995 and one more fits.
bool CParticleSource::LiveParticles::HasRoom(size_t particles) const {
  return GetLiveParticleCount() - m_counted + particles < kMaxLiveParticles;
}

// Leaves the shared total alone, so a loop over it has to end in Count, directly or through
// UpdateParticles. At the limit no particle is made and the caller is not told.
void CParticleSource::SpawnOne(qorScene* scene) {
  if (!m_liveParticles.HasRoom(m_particles.size())) return;
  m_particles.push_back(Spawn(scene));
}

void CParticleSource::RemoveAllParticles() {
  m_particles.clear();
  m_liveParticles.Count(0);
}

CParticleSource::LiveSource::LiveSource() { g_liveSources.fetch_add(1, std::memory_order_relaxed); }

CParticleSource::LiveSource::~LiveSource() { g_liveSources.fetch_sub(1, std::memory_order_relaxed); }

size_t CParticleSource::GetLiveCount() { return g_liveSources.load(std::memory_order_relaxed); }

CParticleSource::CParticleSource() { SetDefaults(); }

// Resets the look, the modes and the script hooks. Particles already alive, the timers, the
// placement, the loaded sprite and the parent keep their values.
void CParticleSource::SetDefaults() {
  m_definition = ParticleDefinition();
  m_trailLength = 1;
  m_chargeWidth = 10.0f;
  m_chargeAmplitude = 20.0f;
  m_charge = m_underwater = m_trail = false;
  m_creationFunction.clear();
  m_updateFunction.clear();
  m_colour = 0;
}

bool CParticleSource::Start(qorScene* scene, const std::string& path) {
  auto& cache = definitionCache();
  auto cached = cache.find(path);
  if (cached != cache.end()) {
    m_definition = cached->second;
  } else {
    StreamFile* file = FileOpen(path.c_str(), "rb");
    if (!file) return false;
    unsigned char bytes[sizeof(ParticleDefinition)];
    size_t read = FileRead(bytes, 1, sizeof bytes, file);
    FileClose(file);
    DecodeParticleDefinition(bytes, read, m_definition);
    // The cache gets the definition as decoded, before the rate is clamped and the sprite name is
    // cut down, since both of those change this source's own copy. A file edited later is not read
    // again in this run, while a path that failed to open is tried anew on the next call.
    cache.emplace(path, m_definition);
  }
  SetParticlesPerSecond(m_definition.particlesPerSecond);
  LoadSprite(scene, nullptr);
  // Packed as ARGB with full alpha: red 255, green 128 and blue 0 give 0xFFFF8000.
  m_colour = 0xFF000000u | uint32_t(m_definition.red) << 16 | uint32_t(m_definition.green) << 8 | m_definition.blue;
  return true;
}

void CParticleSource::SetPlacement(const Vec3& position, const Vec3& scale, const Matrix4& rotation) {
  Matrix4 scaling, translation;
  scaling.Scaling(scale);
  translation.Translation(position);
  m_placement = scaling * rotation * translation;
}

// A texture passed in lasts until the next call with null, and InitialUpdate makes such a call.
// The base name is written back into the definition, terminator included, so later calls look up
// the same name.
void CParticleSource::LoadSprite(qorScene* scene, CTexture* texture) {
  if (texture) {
    m_sprite = texture;
    return;
  }
  std::string base = GetBaseFileName(m_definition.sprite);
  std::memcpy(m_definition.sprite, base.c_str(), base.size() + 1);
  scene->LoadTexture(".\\Textures\\Sprite\\", base, 1);
  m_sprite = scene->FindTexture(base);
}

void CParticleSource::SetParent(CTemplateObject* parent) { m_parent = ObjectToHandle(parent); }

CTemplateObject* CParticleSource::GetParent() const {
  CSceneObject* parent = HandleToObject(m_parent);
  return parent ? parent->AsTemplateObject() : nullptr;
}

void CParticleSource::SetChargeParams(bool on, float width, float amplitude) {
  m_charge = on;
  m_chargeWidth = width;
  m_chargeAmplitude = amplitude;
}

void CParticleSource::SetTraceParams(qorScene* scene, bool on, const std::string& texture, int32_t points,
                                     float width) {
  scene->LoadTexture(".\\Textures\\", texture, 1);
  m_trailTexture = scene->FindTexture(texture);
  m_trail = on;
  // A particle holds 16 trail points, and room in the queue is reserved per point.
  m_trailLength = std::clamp(points, 1, kMaxTrailPoints);
  m_trailWidth = width;
}

void CParticleSource::SetParticlesPerSecond(int32_t rate) {
  // A negative interval would never be used up.
  m_definition.particlesPerSecond = std::clamp(rate, 0, kMaxParticlesPerSecond);
}

// A word without a value counts as "0", so a bare "pps" stops emission and a bare "uwmode" turns
// the underwater motion off. Unknown words change nothing but still return true.
bool CParticleSource::OnCommand(qorScene*, int32_t id, void* data) {
  if (id != kCommandText || !data) return false;
  std::vector<std::string> words = CommandWords(static_cast<const char*>(data));
  if (words.empty()) return false;
  std::string value = words.size() > 1 ? words[1] : "0";
  if (words[0] == "pps") SetParticlesPerSecond(ParseInt(value, 0));
  if (words[0] == "uwmode") m_underwater = ParseInt(value, 0) != 0;
  return true;
}

// --- Particles.

CParticleSource::Particle CParticleSource::Spawn(qorScene* scene) {
  const ParticleDefinition& d = m_definition;
  Particle particle;
  particle.angle = R() * (d.rotationRange * kDegrees) * kOneOver255;
  Vec3 v;
  v.x = R() * kOneOver255 - 0.5f;
  v.y = R() * kOneOver255 - 0.5f;
  v.z = R() * kOneOver255 - 0.5f;
  v.Normalize();
  particle.position = m_emitter;
  // The two constants multiply to 1/360, so the random unit vector is weighted by spread/360
  // before the direction is added. Spread 0 follows the direction exactly, and spread 360 gives
  // chance the weight of a unit-length direction.
  v = v * (d.spread * kDegrees * 0.15915494f) + Vec3(d.direction[0], d.direction[1], d.direction[2]);
  v.Normalize();
  // Each axis draws its own speed, so unless speedMin equals speedMax the particle also turns away
  // from the direction computed above.
  v.x *= lerp255(d.speedMin, d.speedMax);
  v.y *= lerp255(d.speedMin, d.speedMax);
  v.z *= lerp255(d.speedMin, d.speedMax);
  particle.velocity = v;
  particle.width = lerp255(d.widthMin, d.widthMax);
  particle.height = lerp255(d.heightMin, d.heightMax);
  CallCreationFunction(scene, particle);
  // This has to follow the creation function, which may move the particle; otherwise the ribbon
  // would start at the emitter. All 16 points are filled, not just the trail length in use, so a
  // trail lengthened later finds no unset points.
  std::fill(std::begin(particle.trail), std::end(particle.trail), particle.position);
  return particle;
}

// Passes nine particle values, this source's handle and the parent's handle, or 0 when the parent
// no longer resolves. The nine results replace the values in the same order. They are read after a
// successful call alone, because the array starts out unset.
void CParticleSource::CallCreationFunction(qorScene* scene, Particle& particle) {
  if (m_creationFunction.empty()) return;
  CScriptHost* host = scene->GetScriptHost();
  if (!host) return;
  Vec3& p = particle.position;
  Vec3& v = particle.velocity;
  float results[9];
  double parent = GetParent() ? m_parent : 0.0;
  if (!host->CallEvent(m_creationFunction.c_str(),
                       {p.x, p.y, p.z, particle.width, particle.height, particle.angle, v.x, v.y, v.z,
                        ObjectToHandle(this), parent},
                       results))
    return;
  p = Vec3(results[0], results[1], results[2]);
  particle.width = results[3];
  particle.height = results[4];
  particle.angle = results[5];
  v = Vec3(results[6], results[7], results[8]);
}

void CParticleSource::SpawnBurst(qorScene* scene) {
  for (int32_t i = 0; i < m_definition.initialBurst; ++i) SpawnOne(scene);
  m_liveParticles.Count(m_particles.size());
}

void CParticleSource::MoveParticle(qorScene* scene, Particle& particle, float dt) {
  Vec3& v = particle.velocity;
  if (m_underwater) {
    float speed = v.Length();
    v.Normalize();
    // The factor is 0.2/255, so each axis is nudged by -0.1 to just under 0.1. Normalizing before
    // and after makes this a change of heading, and the saved speed is then put back.
    v.x += R() * 0.0007843137f - 0.1f;
    v.y += R() * 0.0007843137f - 0.1f;
    v.z += R() * 0.0007843137f - 0.1f;
    v.Normalize();
    v *= speed;
    particle.angle += speed * 0.00048828125f;
  } else {
    // Gravity is scaled to steps of 1/30 s: a dt of 1/30 adds the definition's value once.
    v.y += dt * m_definition.gravity * 30.0f;
  }
  Vec3 step = v * dt;
  particle.position += step;
  if (m_trailLength > 0) {
    // Shifts the points down by one, dropping the oldest at index 0 and freeing the last slot for
    // the new position. The forward copy suits this overlap because the destination lies before
    // the source.
    std::copy(particle.trail + 1, particle.trail + m_trailLength, particle.trail);
    particle.trail[m_trailLength - 1] = particle.position;
  }
  if (m_underwater) {
    // Bubbles stay in a box around the camera and never die of distance.
    const Vec3& camera = scene->GetCameraPosition();
    particle.position = Vec3(WrapAround(particle.position.x, camera.x, kWrapHalf),
                             WrapAround(particle.position.y, camera.y, kWrapHalf),
                             WrapAround(particle.position.z, camera.z, kWrapHalf));
  } else {
    particle.travelled += step.Length();
    // A motion that is no number (a damaged definition) would keep it forever, nowhere.
    if (std::isnan(particle.travelled) || particle.travelled >= m_definition.maxDistance) {
      particle.dead = true;
      return;
    }
  }
  particle.age += dt * 30.0f;
}

void CParticleSource::UpdateParticles(qorScene* scene, float dt) {
  // MoveParticle just marks the dead, so the list does not change while it is walked.
  for (Particle& particle : m_particles) MoveParticle(scene, particle, dt);
  std::erase_if(m_particles, [](const Particle& particle) { return particle.dead; });
  m_liveParticles.Count(m_particles.size());
}

void CParticleSource::Emit(qorScene* scene, float dt) {
  int32_t rate = m_definition.particlesPerSecond;
  if (rate <= 0) return;
  // A long step is cut into whole seconds, each spawning a full second's worth and moving it
  // before the next. Particles that reach their distance are dropped in between instead of all
  // piling up at once.
  while (dt > 1.0f) {
    for (int32_t i = 0; i < rate; ++i) SpawnOne(scene);
    UpdateParticles(scene, 1.0f);
    dt -= 1.0f;
  }
  float interval = 1.0f / static_cast<float>(rate);
  float a = dt + m_carry;
  // At rate 10 the interval is 0.1 s, so 0.25 s spawns two particles and carries about 0.05 s
  // over. An interval is used up even when the particle limit refuses the spawn, so no backlog
  // builds up to burst out later.
  for (; a > interval; a -= interval) SpawnOne(scene);
  m_carry = a;
  m_liveParticles.Count(m_particles.size());
}

bool CParticleSource::InitialUpdate(qorScene* scene, CLevel*) {
  LoadSprite(scene, nullptr);
  SpawnBurst(scene);
  return true;
}

void CParticleSource::RemoveFromLevel(qorScene* scene) {
  // The level that holds the source, which is the current one whenever the scene updates it.
  if (CLevel* level = GetOwnerLevel()) scene->RemoveObjectFromLevel(this, level, 0);
}

bool CParticleSource::Update(qorScene* scene) {
  float dt = scene->GetDT();
  // Decided from the timers before this frame's dt is taken off. It gates motion as well as
  // emission: while it is false the existing particles stand still, though Render can still draw
  // them.
  bool run = m_delay <= 0.0f && m_emissionTime > 0.0f;
  if (m_life <= 0.0f) {
    SetUpdatable(false);
    SetRenderable(false);
    RemoveFromLevel(scene);
    run = false;
  }
  // The defaults of FLT_MAX are so large that subtracting a frame's seconds rounds back to the
  // same value, so a source without set times does not run out.
  m_delay -= dt;
  m_emissionTime -= dt;
  m_life -= dt;
  if (run) {
    Emit(scene, dt);
    UpdateParticles(scene, dt);
  }
  // Meant for a rate of 0, where nothing refills the list once the burst has died. A source with a
  // positive rate may be empty between spawns and stays.
  if (m_particles.empty() && m_definition.particlesPerSecond == 0 && m_removeWhenEmpty) RemoveFromLevel(scene);
  if (!m_updateFunction.empty() && scene->GetScriptHost())
    scene->GetScriptHost()->CallEvent(m_updateFunction.c_str(), {ObjectToHandle(this)});
  return true;
}

// --- Drawing.

bool CParticleSource::IsHidden(qorScene* scene) const {
  if (m_underwater && !scene->IsCameraUnderWater()) return true;
  if (!m_drawOffscreen && (scene->IsMirroredPass() || scene->IsRefractionPass())) return true;
  return m_sprite == nullptr;
}

CParticleSource::Axes CParticleSource::ViewAxes(qorScene* scene) const {
  const Matrix4& view = scene->GetMatrix(qorScene::kMatrixView);
  // The view matrix is transposed on copying because the inversion expects column-major layout.
  // The inverse leads from camera to world, so its first three columns are the camera's right, up
  // and forward axes.
  Matrix4 camera;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) camera.m[r][c] = view.m[c][r];
  camera.InvertAffineColumnMajor();
  // Flat quads lie in the X-Z plane; ribbons still widen across the view.
  if (m_definition.flags & ParticleDefinition::kFlat) return {Vec3(1, 0, 0), Vec3(0, 0, 1), camera.GetColumn2()};
  return {camera.GetColumn0(), camera.GetColumn1(), camera.GetColumn2()};
}

void CParticleSource::Faded(const Particle& particle, float& halfWidth, float& halfHeight, uint32_t& colour) const {
  halfWidth = particle.width / 2.0f;
  halfHeight = particle.height / 2.0f;
  colour = m_colour;
  int8_t fade = m_definition.fade;
  if (fade < ParticleDefinition::kFadeAlpha || fade > ParticleDefinition::kFadeAlphaAndSize) return;
  // Without a distance to fade over, nothing fades.
  float maxDistance = m_definition.maxDistance;
  // Travelling 50 of 200 units gives f = 0.75, which makes alpha 191 and, where size fades, each
  // half size three quarters. The alpha replaces the one in m_colour and is not multiplied with
  // it. Underwater particles add no travelled distance, so they stay at full strength.
  float f = maxDistance > 0.0f ? std::clamp(1.0f - particle.travelled / maxDistance, 0.0f, 1.0f) : 1.0f;
  if (fade != ParticleDefinition::kFadeSize)
    colour = (colour & 0x00FFFFFFu) | static_cast<uint32_t>(std::trunc(f * 255.0f)) << 24;
  if (fade != ParticleDefinition::kFadeAlpha) {
    halfWidth *= f;
    halfHeight *= f;
  }
}

void CParticleSource::AddTriangle(qorScene* scene, const Vec3 corners[3], const float uv[3][2], const Look& look) const {
  // The call returns room for three vertices, which must be filled before AddSortedTriangle
  // completes the triangle.
  TransparentVertex* v = scene->AllocSortedTriangleTex(look.texture, look.kind, look.colour);
  for (int i = 0; i < 3; ++i) {
    Vec3TransformCoord(&v[i].position, corners[i], m_placement);
    v[i].normal = Vec3(0, 1, 0);
    v[i].u0 = uv[i][0];
    v[i].v0 = uv[i][1];
    v[i].u1 = v[i].v1 = 0.0f;
  }
  scene->AddSortedTriangle();
}

int32_t CParticleSource::DrawSprite(qorScene* scene, const Particle& particle, const Axes& axes, float halfWidth,
                                    float halfHeight, const Look& look) const {
  Vec3 right = axes.right, up = axes.up;
  // Turns both axes by the same angle within the view plane, so the quad keeps its shape. At a
  // quarter turn, right becomes up and up becomes minus right.
  if (!(m_definition.flags & ParticleDefinition::kFlat) && particle.angle != 0.0f) {
    float c = std::cos(particle.angle), s = std::sin(particle.angle);
    right = c * axes.right + s * axes.up;
    up = c * axes.up - s * axes.right;
  }
  const Vec3& p = particle.position;
  Vec3 r = right * halfWidth, u = up * halfHeight;
  // The corners run from lower left through lower right and upper right to upper left. Both
  // triangles share the diagonal from a to c and wind the same way.
  Vec3 a = p - r - u, b = p + r - u, c = p + r + u, d = p - r + u;
  const Vec3 first[3] = {a, b, c}, second[3] = {d, a, c};
  const float uvFirst[3][2] = {{0, 0}, {1, 0}, {1, 1}}, uvSecond[3][2] = {{0, 1}, {0, 0}, {1, 1}};
  AddTriangle(scene, first, uvFirst, look);
  AddTriangle(scene, second, uvSecond, look);
  return 2;
}

void CParticleSource::AddRibbonSegment(qorScene* scene, const Vec3& p, const Vec3& q, const Vec3& w, float t,
                                       float step, const Look& look) const {
  const Vec3 first[3] = {p - w, p + w, q + w}, second[3] = {q - w, p - w, q + w};
  const float uvFirst[3][2] = {{0, t}, {1, t}, {1, t + step}};
  const float uvSecond[3][2] = {{0, t + step}, {0, t}, {1, t + step}};
  AddTriangle(scene, first, uvFirst, look);
  AddTriangle(scene, second, uvSecond, look);
}

int32_t CParticleSource::DrawTrail(qorScene* scene, const Particle& particle, const Vec3& forward,
                                   const Look& look) const {
  // The ribbon widens at right angles to the view and to the line from the local origin to the
  // particle. One width vector serves the whole trail, so neighbouring segments meet without gaps.
  Vec3 w = Cross(particle.position, forward).Normalized() * (m_trailWidth / 2.0f);
  float step = 1.0f / static_cast<float>(m_trailLength), t = 0.0f;
  int32_t triangles = 0;
  // Goes from the newest point to the oldest, with v starting at 0 on the particle. Sixteen points
  // give 15 segments ending at v = 15/16; a length of 1 draws nothing.
  for (int32_t k = m_trailLength - 1; k >= 1; --k, t += step) {
    AddRibbonSegment(scene, particle.trail[k], particle.trail[k - 1], w, t, step, look);
    triangles += 2;
  }
  return triangles;
}

int32_t CParticleSource::DrawCharge(qorScene* scene, const Particle& particle, const Vec3& forward,
                                    const Look& look) const {
  const Vec3& target = particle.position;
  Vec3 points[16];
  // Point k sits k/16 of the way to the particle, pushed off by exactly the amplitude in a random
  // direction. The jitter is drawn afresh on every call, so the line changes shape each time it is
  // rendered.
  for (int k = 1; k < 15; ++k) {
    Vec3 jitter;
    jitter.x = R() - 128.0f;
    jitter.y = R() - 128.0f;
    jitter.z = R() - 128.0f;
    points[k] = target * (float(k) / 16.0f) + jitter.Normalized() * m_chargeAmplitude;
  }
  points[15] = target;
  Vec3 w = Cross(target, forward).Normalized() * (m_chargeWidth / 2.0f);
  for (int k = 0; k < 15; ++k) AddRibbonSegment(scene, points[k], points[k + 1], w, 0.0f, 1.0f, look);
  return 30;
}

int32_t CParticleSource::Render(IDirect3DDevice8*, qorScene* scene) {
  if (IsHidden(scene)) return 0;
  if (!m_updateFunction.empty() && scene->GetScriptHost())
    scene->GetScriptHost()->CallEvent((m_updateFunction + "Render").c_str(), {ObjectToHandle(this)});
  int32_t kind = m_definition.blend == ParticleDefinition::kBlendAlpha ? kKindAlphaBlend : kKindAdditive;
  Axes axes = ViewAxes(scene);
  // A trailed particle queues 2 triangles for its sprite and 2 x (length - 1) for its ribbon,
  // which makes 2 x length. A charge line queues 30, within the 32 set here. Keep these figures in
  // step with the drawing methods.
  uint32_t perParticle = m_charge ? 32 : m_trail ? 2 * static_cast<uint32_t>(m_trailLength) : 2;
  scene->ReserveSortedVertices(perParticle * static_cast<uint32_t>(m_particles.size()));
  int32_t triangles = 0;
  for (const Particle& particle : m_particles) {
    float hw, hh;
    uint32_t colour;
    Faded(particle, hw, hh, colour);
    // A charge line replaces both sprite and trail. It takes the faded colour, but its width comes
    // from the charge settings, so a size fade does not thin it.
    if (m_charge) {
      triangles += DrawCharge(scene, particle, axes.forward, {m_sprite, kind, colour});
      continue;
    }
    triangles += DrawSprite(scene, particle, axes, hw, hh, {m_sprite, kind, colour});
    if (m_trail) triangles += DrawTrail(scene, particle, axes.forward, {m_trailTexture, kind, colour});
  }
  return triangles;
}
