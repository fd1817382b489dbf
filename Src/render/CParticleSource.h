#pragma once
// A scene object that emits textured sprites (fire, smoke, sparks, bubbles, exhaust, the
// selection glow) at a fixed rate, moves them, and hands them to the scene's depth-sorted
// transparent triangles as camera-facing or flat quads, with ribbon trails or as jagged charge
// lines. Its look comes from a ".psf" definition; scripts may shape each new particle and run
// once per update and once per render. Particle positions live in the source's local space,
// which the placement matrix carries into the world when they are drawn.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CSceneObject.h"
#include "core/Matrix4.h"
#include "core/Vec3.h"
#include "render/ParticleDefinition.h"

class CTexture;
class CTemplateObject;

class CParticleSource : public CSceneObject {
 public:
  static constexpr int32_t kMaxTrailPoints = 16;
  // Above this, emission would spawn without bound in one frame.
  static constexpr int32_t kMaxParticlesPerSecond = 10000;

  struct Particle {
    float age = 0.0f;  // in frames of 1/30 s
    float angle = 0.0f;
    float travelled = 0.0f;
    float width = 0.0f, height = 0.0f;
    Vec3 position;
    // Point 0 is the oldest.
    Vec3 trail[kMaxTrailPoints];
    Vec3 velocity;  // units per second
    bool dead = false;
  };

  CParticleSource();
  // The sources that exist in the process, in a level or not.
  static size_t GetLiveCount();
  // Every source's particles together stay within this: a definition may ask for more than any
  // machine holds, and none of the game's comes near it.
  static constexpr size_t kMaxLiveParticles = 400000;
  static size_t GetLiveParticleCount();

  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return ReleaseDeviceObjects(); }
  // The sprite, then the initial burst.
  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  bool Update(qorScene* scene) override;
  // The number of triangles queued.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  // Text lines: "pps n" sets the rate, "uwmode n" the underwater motion.
  bool OnCommand(qorScene* scene, int32_t id, void* data) override;
  CParticleSource* AsParticleSource() override { return this; }

  void SetDefaults();
  // The definition from the path (cached for the run), its sprite and its colour. False when the
  // file opens nowhere; the source keeps its defaults then.
  bool Start(qorScene* scene, const std::string& path);
  // Scaling, then rotation, then translation.
  void SetPlacement(const Vec3& position, const Vec3& scale, const Matrix4& rotation);
  void SetPlacementMatrix(const Matrix4& placement) { m_placement = placement; }
  const Matrix4& GetPlacement() const { return m_placement; }
  // With a texture, that one; otherwise the definition's sprite from "Textures\Sprite\".
  void LoadSprite(qorScene* scene, CTexture* texture);
  CTexture* GetSprite() const { return m_sprite; }

  // Script hooks, by global function name; empty for none.
  void SetCreationFunction(const std::string& name) { m_creationFunction = name; }
  void SetUpdateFunction(const std::string& name) { m_updateFunction = name; }
  const std::string& GetUpdateFunction() const { return m_updateFunction; }

  void RemoveAllParticles();
  void SetChargeParams(bool on, float width, float amplitude);
  // The trail texture from "Textures\"; the point count is kept within 1 to 16.
  void SetTraceParams(qorScene* scene, bool on, const std::string& texture, int32_t points, float width);
  // Negative rates emit nothing and rates are capped.
  void SetParticlesPerSecond(int32_t rate);
  void SetUnderwater(bool on) { m_underwater = on; }
  void SetColour(uint32_t argb) { m_colour = argb; }
  uint32_t GetColour() const { return m_colour; }
  // Whether the water's mirrored and refraction passes draw the source.
  void SetReflected(bool on) { m_drawOffscreen = on; }
  void SetRemoveWhenEmpty(bool on) { m_removeWhenEmpty = on; }
  // Held by handle: a parent deleted since is no parent.
  void SetParent(CTemplateObject* parent);
  CTemplateObject* GetParent() const;
  void SetEmitterPosition(const Vec3& position) { m_emitter = position; }
  // Seconds before emission starts, seconds of emission after it, seconds until removal.
  void SetDelay(float seconds) { m_delay = seconds; }
  void SetEmissionTime(float seconds) { m_emissionTime = seconds; }
  void SetLife(float seconds) { m_life = seconds; }

  // New particles for dt seconds at the rate, the fraction of an interval carried over.
  void Emit(qorScene* scene, float dt);
  // Moves every particle and drops the dead ones, keeping the order of the others.
  void UpdateParticles(qorScene* scene, float dt);

  const ParticleDefinition& GetDefinition() const { return m_definition; }
  const std::vector<Particle>& GetParticles() const { return m_particles; }
  float GetEmissionCarry() const { return m_carry; }

 private:
  // Counts this source among the live ones, copies included.
  struct LiveSource {
    LiveSource();
    LiveSource(const LiveSource&) : LiveSource() {}
    LiveSource& operator=(const LiveSource&) { return *this; }
    ~LiveSource();
  };
  LiveSource m_liveSource;
  // This source's part of every source's particles; a copy counts its own.
  class LiveParticles {
   public:
    LiveParticles() = default;
    LiveParticles(const LiveParticles&) {}
    LiveParticles& operator=(const LiveParticles&) { return *this; }
    ~LiveParticles() { Count(0); }
    void Count(size_t particles);
    // Whether one more particle fits beside the `particles` this source holds now.
    bool HasRoom(size_t particles) const;

   private:
    size_t m_counted = 0;
  };
  LiveParticles m_liveParticles;
  // One more particle, unless every source's together reached their bound.
  void SpawnOne(qorScene* scene);

  struct Axes {
    Vec3 right, up, forward;
  };
  struct Look {
    CTexture* texture;
    int32_t kind;
    uint32_t colour;
  };

  Particle Spawn(qorScene* scene);
  void CallCreationFunction(qorScene* scene, Particle& particle);
  void SpawnBurst(qorScene* scene);
  void MoveParticle(qorScene* scene, Particle& particle, float dt);
  void RemoveFromLevel(qorScene* scene);

  bool IsHidden(qorScene* scene) const;
  Axes ViewAxes(qorScene* scene) const;
  // Half sizes and colour after the fade with travelled distance.
  void Faded(const Particle& particle, float& halfWidth, float& halfHeight, uint32_t& colour) const;
  int32_t DrawSprite(qorScene* scene, const Particle& particle, const Axes& axes, float halfWidth, float halfHeight,
                     const Look& look) const;
  int32_t DrawTrail(qorScene* scene, const Particle& particle, const Vec3& forward, const Look& look) const;
  int32_t DrawCharge(qorScene* scene, const Particle& particle, const Vec3& forward, const Look& look) const;
  // Two triangles from P to Q, widened by w, with v running from t to t + step.
  void AddRibbonSegment(qorScene* scene, const Vec3& p, const Vec3& q, const Vec3& w, float t, float step,
                        const Look& look) const;
  void AddTriangle(qorScene* scene, const Vec3 corners[3], const float uv[3][2], const Look& look) const;

  Matrix4 m_placement;
  float m_carry = 0.0f;
  bool m_removeWhenEmpty = true;
  CTexture* m_sprite = nullptr;
  CTexture* m_trailTexture = nullptr;
  double m_parent = 0.0;
  float m_delay = 0.0f;
  float m_emissionTime = FLT_MAX;
  float m_life = FLT_MAX;
  bool m_charge = false;
  bool m_underwater = false;
  bool m_trail = false;
  int32_t m_trailLength = 1;
  float m_trailWidth = 0.0f;
  float m_chargeWidth = 10.0f;
  float m_chargeAmplitude = 20.0f;
  bool m_drawOffscreen = true;
  std::vector<Particle> m_particles;
  Vec3 m_emitter;
  ParticleDefinition m_definition;
  uint32_t m_colour = 0;
  std::string m_creationFunction;
  std::string m_updateFunction;
};
