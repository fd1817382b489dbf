/*
 * Draws a swaying funnel of smoke sprites around a curved axis and keeps a wind vortex registered
 * until it is destroyed. Render does the work: it reads position and brightness from the object's
 * properties, bends the axis by the shared wobble phases, then moves and draws the particles. The
 * first enabled Render only seeds them, because their places depend on that axis. Motion advances
 * per rendered frame, not by elapsed time, so its speed follows the frame rate.
 */
#include "frontend/board/CTornado.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/CWindField.h"
#include "core/CWindVortex.h"
#include "core/ConsoleCommand.h"
#include "core/MathHelpers.h"
#include "core/Matrix4.h"
#include "core/ObjectHandle.h"
#include "core/qorScene.h"
#include "platform/crt/Rand.h"
#include "platform/d3dx/D3DXMath.h"
#include "script/CScriptSystem.h"

namespace {

constexpr int32_t kSortedBlend = 2;
// A brightness past this either way takes every sprite's grey to its end already.
constexpr long kBrightnessReach = 255;

// Shared by every tornado of the run: four slow and two fast wobbles, drawn once.
struct Wobble {
  float speed[6];
  float phase[6] = {};
  Wobble() {
    // In radians per step: the slow four lie between about 0.003 and 0.035, the fast two at five
    // times that.
    for (int i = 0; i < 6; ++i) speed[i] = (Random() + 0.1f) * kPi * (i < 4 ? 0.01f : 0.05f);
  }
  // The 15-bit generator the funnel was shaped on: the C library's own reaches 2^31 here.
  static float Random() { return static_cast<float>(crt::rand()) / crt::kRandMax; }
};

Wobble& sharedWobble() {
  static Wobble wobble;
  return wobble;
}

Vec3 normalizedOrUp(const Vec3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // Guards the division below: a vector with next to no length becomes straight up.
  if (length < 1e-10f) return Vec3(0, 1, 0);
  return Vec3(v.x / length, v.y / length, v.z / length);
}

std::string Folder(const std::string& path) {
  // The slash stays on, so a name can be appended directly; a path without one gives an empty
  // string.
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

CTornado::CTornado() {
  SetKind(kKindTornado);
  // Draws the speeds when the first tornado is constructed, so those random numbers are not taken
  // later, in the middle of a Render.
  sharedWobble();
}

CTornado::~CTornado() {
  // Without a scene there is no wind field to take the vortex out of.
  if (qorScene* scene = qorScene::GetInstance()) scene->GetWindAffectors()->RemoveAffector(m_vortex);
}

bool CTornado::InitialUpdate(qorScene* scene, CLevel* level) {
  m_first = -1;
  m_count = 1000;
  m_bottomRadius = 10.0f;
  m_topRadius = 1000.0f;
  // Seeding waits for Render, which replaces the base and top set here with ones built from the
  // properties.
  m_needsSetUp = true;
  m_base = Vec3(0, 0, 0);
  m_top = Vec3(0, 1000, 0);
  const CWindVortex vortex(m_base, 10.0f, 1000.0f, 7000.0f, 200.0f, 300.0f, CWindAffector::kPermanentLife, 1);
  CWindField* wind = scene->GetWindAffectors();
  // The entry is fetched by the index AddAffector returned, since the destructor needs the pointer
  // to remove it.
  m_vortex = wind->GetAffector(wind->AddAffector(&vortex));
  const std::string folder = (level ? Folder(level->GetFileName()) : std::string()) + "Textures\\sprite\\";
  scene->LoadTexture(folder, "smoke5", 1);
  m_smoke = scene->FindTexture("smoke5");
  return true;
}

bool CTornado::Update(qorScene* scene) {
  scene->GetScriptSystem()->CallEvent("tornado_Update", {ObjectToHandle(this)});
  return true;
}

bool CTornado::OnCommand(qorScene* scene, int32_t id, void* data) {
  if (id != kCommandConsole || !data) return false;
  const auto& tokens = static_cast<ConsoleCommand*>(data)->tokens;
  if (tokens.empty()) return false;
  if (tokens[0] == "ts") {
    // Switching off stops the drawing and holds the particles where they are; Update still calls
    // the script.
    m_enabled = !m_enabled;
    LogMessage(scene->GetConsole(), m_enabled ? "Smerch ON" : "Smerch OFF");
  } else if (tokens[0] == "help") {
    LogMessage(scene->GetConsole(), "ts - togle smerch");
  }
  return false;
}

uint32_t CTornado::SpriteGrey(int k, float angle, int offset) {
  // With k 2, angle 0 and offset 100 this is 10 + 15 + 100 = 125. For k 1 to 4 the sum before the
  // offset stays within 5 to 50.
  const int grey = 5 * k + static_cast<int>(15.0f * (std::sin(angle) + 1.0f)) + offset;
  return static_cast<uint32_t>(std::clamp(grey, 0, 255));
}

void CTornado::ReadProperties() {
  float x = 0, y = 0, z = 0;
  // Numbers that cannot be read stay 0, so "100 5" gives a base of 100, 5, 0.
  std::sscanf(GetString("pos").c_str(), "%f %f %f", &x, &y, &z);
  m_base = Vec3(x, y, z);
  const long brightness = std::strtol(GetString("clr").c_str(), nullptr, 10);
  // Clamped while still a long, so a huge value cannot be cut by the cast or overflow the sum in
  // SpriteGrey.
  m_brightness = static_cast<int>(std::clamp(brightness, -kBrightnessReach, kBrightnessReach));
}

void CTornado::BuildAxis() {
  const float* phase = sharedWobble().phase;
  // With both phases at 0 the top is 1500 above the base and 500 along z; the sway stays within
  // 500 on either axis.
  m_top = m_base + Vec3(500.0f * std::sin(phase[0]), 1500.0f, 500.0f * std::cos(phase[1]));
  const Vec3 lean(m_top.x + 1350.0f * std::sin(phase[0]), m_top.y, m_top.z + 1350.0f * std::cos(phase[1]));
  m_tangent1 = normalizedOrUp(lean - m_base) * 2500.0f;
  const Vec3 back(m_base.x + 7750.0f * std::sin(phase[2]), m_base.y, m_base.z + 7750.0f * std::cos(phase[3]));
  // Aims from the top at a far point level with the base, so the curve bends over as it reaches
  // its upper end.
  m_tangent2 = normalizedOrUp(back - m_top) * 1300.0f;
}

Vec3 CTornado::AxisAt(float t) const {
  const D3DXVECTOR3 v1(m_base.x, m_base.y, m_base.z), t1(m_tangent1.x, m_tangent1.y, m_tangent1.z);
  const D3DXVECTOR3 v2(m_top.x, m_top.y, m_top.z), t2(m_tangent2.x, m_tangent2.y, m_tangent2.z);
  D3DXVECTOR3 out;
  // At t 0 the curve is at the base and at t 1 at the top; longer tangents make it bow out further
  // in between.
  D3DXVec3Hermite(&out, &v1, &t1, &v2, &t2, t);
  return Vec3(out.x, out.y, out.z);
}

int32_t CTornado::Render(IDirect3DDevice8*, qorScene* scene) {
  if (!m_enabled) return 0;
  ReadProperties();
  BuildAxis();
  Wobble& wobble = sharedWobble();
  // Advanced after the axis is built, so the new phases show in the next frame.
  for (int i = 0; i < 6; ++i) wobble.phase[i] += wobble.speed[i];
  if (m_needsSetUp) {
    SetUpParticles();
    return 1;
  }
  MoveParticles();
  DrawParticles(scene);
  m_first = -1;
  return 1;
}

void CTornado::SetUpParticles() {
  for (int i = 0; i < kParticles; ++i) {
    Particle& p = m_particles[i];
    p.angle = 2.0f * kPi * Wobble::Random();
    // At most 12 degrees a frame and at least 4.8; the cut at 1 gives about two in five particles
    // the full speed.
    p.angularSpeed = std::min(Wobble::Random() + 0.4f, 1.0f) * kPi / 15.0f;
    p.t = Wobble::Random();
    p.jitter = Wobble::Random() * 0.1f * m_topRadius;
    // A straight cone serves for the start: halfway up the radius is 10 + 990 * 0.5 = 505.
    const float radius = m_bottomRadius + (m_topRadius - m_bottomRadius) * p.t;
    p.position = AxisAt(p.t) + Vec3(std::cos(p.angle), 0.0f, -std::sin(p.angle)) * radius;
    m_trail[i] = p.position;
  }
  m_needsSetUp = false;
}

void CTornado::MoveParticles() {
  // m_first is the index before the first particle to move, so -1 with a count of 1000 covers 0 to
  // 999, or less if the array ends sooner.
  const int last = std::min(m_first + m_count, kParticles - 1);
  for (int i = m_first + 1; i <= last; ++i) {
    Particle& p = m_particles[i];
    // Saved before the move, because DrawParticles spreads its sprites between the old and the new
    // position.
    m_trail[i] = p.position;
    // The climb from bottom to top takes 1 / 0.0045, about 222 frames.
    p.t += 0.0045f;
    if (p.t > 1.0f) p.t = 0.0f;
    // At t = 0 the logarithm is -infinity and the radius 0.
    const float widening = m_bottomRadius + (m_topRadius - m_bottomRadius) * std::exp(p.t);
    // The logarithm is at most 0 here, so the divisor never falls below 5500 * 2.1. The funnel
    // flares towards the top: the radius is about 176 at t 0.5 and 632 at t 1.
    const float radius = widening * widening / (5500.0f * (2.1f - std::log(p.t)));
    p.angle += p.angularSpeed;
    if (p.angle > 2.0f * kPi) p.angle = 0.0f;
    p.position = AxisAt(p.t) + Vec3(std::cos(p.angle), 0.0f, -std::sin(p.angle)) * (radius + p.jitter);
  }
}

void CTornado::DrawParticles(qorScene* scene) {
  scene->ReserveSortedVertices(2 * 4 * kParticles);
  Matrix4 camera = scene->GetMatrix(qorScene::kMatrixView);
  // The inverted view matrix holds the camera's axes in world space; built on them, the sprites
  // face the viewer, 300 wide and 500 high.
  camera.Invert();
  const Vec3 right = Vec3(camera.m[0][0], camera.m[0][1], camera.m[0][2]) * 150.0f;
  const Vec3 up = Vec3(camera.m[1][0], camera.m[1][1], camera.m[1][2]) * 250.0f;
  static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < kParticles; ++i) {
    const Particle& p = m_particles[i];
    const Vec3 step = p.position - m_trail[i];
    for (int k = 1; k <= 4; ++k) {
      // The four sprites lie a quarter of the step apart, the last one exactly on the previous
      // position, which smears the motion.
      const Vec3 c = p.position - step * (static_cast<float>(k) * 0.25f);
      const uint32_t v = SpriteGrey(k, p.angle, m_brightness);
      // Half opaque grey; the clamp to 255 in SpriteGrey keeps one channel from spilling into the
      // next.
      const DWORD colour = 0x80000000u | v << 16 | v << 8 | v;
      const Vec3 corners[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
      scene->AddQuad(corners, uv, Vec3(0, 1, 0), m_smoke, -1, kSortedBlend, colour, 0, 0);
    }
  }
}
