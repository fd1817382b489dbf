#pragma once
// The whirlwind the level scripts raise over the arena when a game is won: 200 smoke particles
// climb a wandering curved funnel while circling it ever wider, drawn as motion-stretched smoke
// sprites, with a wind vortex in the scene's wind field. The scripts place it through the text
// property "pos" and brighten it through "clr" from their tornado_Update.
#include <array>
#include <cstdint>

#include "core/CSceneObject.h"
#include "core/Vec3.h"

class CTexture;
class CWindAffector;

class CTornado : public CSceneObject {
 public:
  static constexpr int kParticles = 200;

  struct Particle {
    Vec3 position;
    float angularSpeed = 0.0f;  // radians per frame
    float t = 0.0f;             // height along the funnel, 0 to 1
    float angle = 0.0f;
    float jitter = 0.0f;
  };

  CTornado();
  // Takes its vortex out of the wind field.
  ~CTornado() override;

  bool ReleaseDeviceObjects() override { return true; }
  // The particles start again from new heights.
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override {
    m_needsSetUp = true;
    return true;
  }
  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  bool Update(qorScene* scene) override;
  // 0 while switched off.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  // "ts" switches the funnel on and off.
  bool OnCommand(qorScene* scene, int32_t id, void* data) override;

  bool IsEnabled() const { return m_enabled; }
  bool NeedsSetUp() const { return m_needsSetUp; }
  const Vec3& GetBasePosition() const { return m_base; }
  const Particle& GetParticle(int index) const { return m_particles[index]; }
  // The brightness of a sprite: 5k plus the particle's shimmer plus the offset, as a byte.
  static uint32_t SpriteGrey(int k, float angle, int offset);

 private:
  void ReadProperties();
  void BuildAxis();
  Vec3 AxisAt(float t) const;
  void SetUpParticles();
  void MoveParticles();
  void DrawParticles(qorScene* scene);

  bool m_enabled = true;
  bool m_needsSetUp = false;
  std::array<Particle, 1000> m_particles{};
  std::array<Vec3, 1000> m_trail{};
  int m_first = -1;
  int m_count = 1000;
  float m_bottomRadius = 0.0f;
  float m_topRadius = 50.0f;
  CWindAffector* m_vortex = nullptr;  // the wind field's copy
  Vec3 m_base;
  Vec3 m_top;
  Vec3 m_tangent1;
  Vec3 m_tangent2;
  int m_brightness = 0;
  CTexture* m_smoke = nullptr;
};
