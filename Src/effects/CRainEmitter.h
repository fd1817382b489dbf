#pragma once
// One rain curtain: a tall strip of scrolling rain texture that falls from above the camera to
// the ground, turned to face the camera and kept within reach of it, throwing splashes once its
// foot is down. Its life runs out in the air; in its last second the top falls after the foot.
#include "core/TransparentQueue.h"
#include "core/Vec3.h"

class qorScene;

class CRainEmitter {
 public:
  enum Corner { kTopLeft = 0, kTopRight = 1, kBottomRight = 2, kBottomLeft = 3 };
  // Units a side of the camera a curtain may drift before it is moved across.
  static constexpr float kReach = 1500.0f;
  static constexpr float kFallSpeed = 5000.0f;
  // Splashes sit on the ground; the foot of a curtain that found ground reaches this far below.
  static constexpr float kBelowGround = 1000.0f;

  // Draws one random byte, the curtain's turn before it first faces the camera.
  CRainEmitter(const Vec3& top, const Vec3& ground, float width, float scrollSpeed, float life);

  void Update(qorScene* scene);
  // A point on the foot, raised onto the ground, once the foot is down.
  bool SpawnDrop(Vec3* position) const;

  const TransparentVertex& GetCorner(int corner) const { return m_corners[corner]; }
  float GetLife() const { return m_life; }
  float GetWidth() const { return m_width; }
  float GetScrollSpeed() const { return m_scrollSpeed; }
  const Vec3& GetGround() const { return m_ground; }

 private:
  void Sway();
  static float ShiftIntoReach(float offset);
  void StayNear(const Vec3& camera);
  void FaceCamera(const Vec3& forward);
  void Fall(float dt);
  bool IsFootDown() const;

  TransparentVertex m_corners[4];
  float m_scrollSpeed;
  float m_life;
  float m_scroll = 0.0f;
  float m_width;
  Vec3 m_top;
  Vec3 m_ground;
  Vec3 m_fall;
};

// The low byte of the next value of the scene's random generator.
int RandomByte();
