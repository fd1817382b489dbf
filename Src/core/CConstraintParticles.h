#pragma once
// The constrained particles of one template object: a small Verlet system of named particles
// held together by hard and soft distance constraints, with bones spanned by particles that the
// object's skinned vertices can be bound to (cloth, ropes, hair, flags). Scripts build and step
// it; while it is enabled the model draw places the bound vertices where the bones carry them.
// Names are looked up without regard to case; the first of equal names is found. Declared in
// core, where every template object embeds one; the effects define it and its script functions.
#include <cstdint>
#include <string>
#include <vector>

#include "core/KeptText.h"
#include "core/Matrix4.h"
#include "core/Vec3.h"
#include "core/Vec4.h"

class CTemplateObject;
class IDirect3DDevice8;
class qorScene;

class CConstraintParticles {
 public:
  struct Particle {
    std::string name;
    Vec3 position;
    Vec3 previous;  // before the last integration: the velocity is position - previous
    Vec3 acceleration;
    float weight = 1.0f;  // divides the integration step, scales the corrections; 0 pins
    float radius = 1.0f;
    float friction = 0.0f;  // share of horizontal movement kept after a contact
  };
  struct Constraint {
    std::string name;
    int32_t a = -1, b = -1;
    float rest = 0.0f;
  };
  struct Bone {
    std::string name;
    int32_t origin = -1;
    int32_t axis[4] = {-1, -1, -1, -1};  // y runs from 0 to 1, the second axis from 2 to 3
    Matrix4 matrix;
  };
  struct Binding {
    uint32_t vertex = 0;
    uint32_t bone = 0;
    Vec3 offset;  // in the bone's frame
  };

  static constexpr int32_t kIterations = 3;
  static constexpr float kSoftStiffness = 0.3f;

  bool IsEnabled() const { return m_enabled; }
  // Switching on starts from an empty system; switching off keeps everything.
  void Enable(bool on);

  void AddParticle(const std::string& name, const Vec3& position, float weight, float radius);
  // Only when both particles exist.
  void AddConstraint(const std::string& name, const std::string& a, const std::string& b, float rest);
  void AddSoftConstraint(const std::string& name, const std::string& a, const std::string& b, float rest);
  // Whatever the names find: a missing particle leaves the bone at the identity.
  void AddBone(const std::string& name, const std::string& origin, const std::string& p0, const std::string& p1,
               const std::string& p2, const std::string& p3);
  // Binds the skin vertices of the track, in the object's current animation frame, to the bone.
  void AssignVertices(const std::string& bone, const std::string& track, CTemplateObject* object);
  void AddCollisionObject(double handle) {
    m_collisionObjects.push_back(handle);
    m_kept.Change(0, KeptText::EntryBytes(0, sizeof handle));
  }

  void SetInvMass(const std::string& name, float weight);
  void SetFriction(const std::string& name, float friction);
  // Replaces the acceleration; it halves at every step.
  void Accelerate(const std::string& name, const Vec3& acceleration);
  // Places the particle at rest.
  void Move(const std::string& name, const Vec3& position);
  void SetGravity(const Vec3& gravity) { m_gravity = gravity; }

  // False, leaving the position, when there is no such particle.
  bool GetPos(const std::string& name, Vec3& position) const;
  // 0 when either is missing.
  float GetDist(const std::string& a, const std::string& b) const;
  int32_t FindParticle(const std::string& name) const;
  int32_t FindBone(const std::string& name) const;

  // One step: nothing while disabled.
  void Iterate(qorScene* scene, float dt);

  // The model draw calls it for every drawn object whose set is enabled; nothing of its own to draw.
  void OnDraw(IDirect3DDevice8*, qorScene*) {}
  // Writes the bound vertices (of the count given) relative to the object's draw translation.
  void DeformVertices(Vec4* vertices, uint32_t count, CTemplateObject* object);

  const std::vector<Particle>& GetParticles() const { return m_particles; }
  const std::vector<Constraint>& GetConstraints() const { return m_constraints; }
  const std::vector<Constraint>& GetSoftConstraints() const { return m_softConstraints; }
  const std::vector<Bone>& GetBones() const { return m_bones; }
  const std::vector<Binding>& GetBindings() const { return m_bindings; }
  const std::vector<double>& GetCollisionObjects() const { return m_collisionObjects; }
  const Vec3& GetGravity() const { return m_gravity; }

 private:
  Particle* Find(const std::string& name);
  void Integrate(float dt);
  // The pair's offset d from a to b, its length (at least 0.01) and the share h of the error
  // each unit of weight corrects; false when both particles are pinned.
  bool Measure(const Constraint& constraint, Vec3& d, float& length, float& h) const;
  void RelaxSoft(const Constraint& constraint);
  void RelaxHard(qorScene* scene, const Constraint& constraint);
  // Pushes the particle out of the static objects it meets on its way from `from`.
  void Collide(qorScene* scene, Particle& particle, const Vec3& from);
  // The frame from the bone's particles; the identity while one is missing. False when the
  // particles coincide or the two axes run parallel, which gives no frame to invert.
  bool UpdateBone(Bone& bone);

  int32_t m_iterations = kIterations;
  bool m_enabled = false;
  std::vector<Particle> m_particles;
  std::vector<Constraint> m_constraints;
  std::vector<Constraint> m_softConstraints;
  std::vector<Bone> m_bones;
  std::vector<Binding> m_bindings;
  std::vector<double> m_collisionObjects;  // kept for scripts; no step reads them
  KeptText m_kept;
  Vec3 m_gravity = Vec3(0.0f, -50.0f, 0.0f);
};
