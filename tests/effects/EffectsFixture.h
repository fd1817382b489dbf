#pragma once
// A level with flat ground that answers the scenery queries the effects make (line tests, swept
// spheres, the triangles under a decal), which no object of the game answers yet, and the
// random sequence of the C runtime, predicted apart from the engine's own.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

#include "../core/SceneTestUtil.h"
#include "core/CLevel.h"
#include "core/CollectedTriangle.h"
#include "core/HitInfo.h"
#include "core/ObjectHandle.h"
#include "core/SphereContact.h"
#include "platform/crt/Rand.h"
#include "script/CScriptSystem.h"

// The plane y = height over the square |x|, |z| <= half, facing up.
class GroundPlane : public CSceneObject {
 public:
  explicit GroundPlane(float height = 0.0f, float half = 20000.0f) : m_height(height), m_half(half) {}

  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }

  bool IntersectLine(HitInfo& hit, const Vec3& from, const Vec3& to) override {
    ++lineTests;
    float a = from.y - m_height, b = to.y - m_height;
    if ((a > 0) == (b > 0) || a == b) return false;
    Vec3 point = from + (to - from) * (a / (a - b));
    if (!Covers(point)) return false;
    hit.point = point;
    hit.normal = Vec3(0, 1, 0);
    return true;
  }
  // A sphere whose centre is less than its radius above the plane is pushed straight up.
  void CollideSphere(const Vec3& position, const Vec3& previous, float radius,
                     std::vector<SphereContact>& contacts) override {
    ++sphereQueries;
    lastPrevious = previous;
    float depth = radius - (position.y - m_height);
    if (depth <= 0.0f || !Covers(position)) return;
    SphereContact contact;
    contact.point = Vec3(position.x, m_height, position.z);
    contact.normal = Vec3(0, 1, 0);
    contact.depth = depth;
    contacts.push_back(contact);
  }
  void CollectTriangles(std::vector<CollectedTriangle>& triangles, const CFrustum&) override {
    const Vec3 a(-m_half, m_height, -m_half), b(-m_half, m_height, m_half), c(m_half, m_height, m_half),
        d(m_half, m_height, -m_half);
    triangles.push_back({{a, b, c}});
    triangles.push_back({{a, c, d}});
  }

  int lineTests = 0;
  int sphereQueries = 0;
  Vec3 lastPrevious;

 private:
  bool Covers(const Vec3& p) const { return std::fabs(p.x) <= m_half && std::fabs(p.z) <= m_half; }

  float m_height;
  float m_half;
};

// The C runtime's sequence, for predicting what the effects draw.
class PredictedRand {
 public:
  explicit PredictedRand(uint32_t seed) : m_seed(seed) {}
  int Next() {
    m_seed = m_seed * 214013u + 2531011u;
    return static_cast<int>((m_seed >> 16) & 0x7FFF);
  }

 private:
  uint32_t m_seed;
};

// Scripts hold objects by handles, which the script host's float globals cannot carry.
inline void SetScriptHandle(CScriptSystem* host, const char* name, const CSceneObject* object) {
  lua_pushnumber(host->GetState(), ObjectToHandle(object));
  lua_setglobal(host->GetState(), name);
}

// A scene with a 64 x 64 device and a current level "arena".
class EffectsScene : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    MakeArena(64, 64);
    level = scene->GetLevel();
    scene->SetFOVAndClipPlanes(60, 1, 20000);
  }

  // Static ground the level owns, so line tests and sphere queries meet it.
  GroundPlane* AddGround(float height = 0.0f, float half = 20000.0f) {
    auto* ground = new GroundPlane(height, half);
    level->QueueObject(ground, true);
    level->AddStaticObject(ground);
    level->ProcessPendingObjects(scene.get());
    return ground;
  }
  // The camera at the eye looking along the horizontal direction.
  void Look(const Vec3& eye, const Vec3& along) { scene->LookAt(eye, eye + along * 1000.0f, 0); }

  CLevel* level = nullptr;
};

inline bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
