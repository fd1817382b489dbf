/*
 * Simulates named particles held at set distances from one another and carries model vertices
 * along with them. Names become indices when a constraint or bone is added, so the particles must
 * exist by then. Iterate carries on the last displacement, adds acceleration and gravity, then
 * relaxes the constraints in passes, with scenery contacts handled inside the hard ones.
 * AssignVertices stores vertices as offsets in a bone's frame; DeformVertices rebuilds the frames
 * from the moved particles and writes the vertices back.
 */
#include "core/CConstraintParticles.h"

#include <algorithm>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/MathHelpers.h"
#include "core/SphereContact.h"
#include "core/TruncateSaturated.h"
#include "core/qorScene.h"
#include "platform/crt/CrtString.h"
#include "render/AlfFormat.h"
#include "render/CPMTemplate.h"

namespace {

// Floor for the length that Measure divides by, since two particles may share one spot.
constexpr float kShortest = 0.01f;
// Shorter axes, or axes closer to parallel, give no frame worth inverting.
constexpr float kDegenerate = 1e-4f;

// Case is ignored and the first match wins, so a later record of the same name is not reachable by
// name.
template <typename Record>
int32_t findNamed(const std::vector<Record>& records, const std::string& name) {
  for (size_t i = 0; i < records.size(); ++i)
    if (crt::stricmp(records[i].name.c_str(), name.c_str()) == 0) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

void CConstraintParticles::Enable(bool on) {
  if (on == m_enabled) return;
  if (on) {
    // Constraints, bones and bindings hold indices into these lists, so they are emptied together.
    // Disabling leaves them in place.
    m_particles.clear();
    m_constraints.clear();
    m_softConstraints.clear();
    m_bones.clear();
    m_bindings.clear();
    m_collisionObjects.clear();
    m_kept.Clear();
  }
  m_enabled = on;
}

int32_t CConstraintParticles::FindParticle(const std::string& name) const { return findNamed(m_particles, name); }

int32_t CConstraintParticles::FindBone(const std::string& name) const { return findNamed(m_bones, name); }

CConstraintParticles::Particle* CConstraintParticles::Find(const std::string& name) {
  int32_t index = FindParticle(name);
  return index < 0 ? nullptr : &m_particles[index];
}

void CConstraintParticles::AddParticle(const std::string& name, const Vec3& position, float weight, float radius) {
  Particle particle;
  particle.name = name;
  particle.position = particle.previous = position;
  particle.weight = weight;
  particle.radius = radius;
  m_particles.push_back(particle);
  m_kept.Change(0, KeptText::EntryBytes(name.size(), sizeof(Particle)));
}

void CConstraintParticles::AddConstraint(const std::string& name, const std::string& a, const std::string& b,
                                         float rest) {
  // An unknown name drops the constraint silently. The indices stay right because particles are
  // only appended until Enable clears the lists.
  int32_t ia = FindParticle(a), ib = FindParticle(b);
  if (ia < 0 || ib < 0) return;
  m_constraints.push_back({name, ia, ib, rest});
  m_kept.Change(0, KeptText::EntryBytes(name.size(), sizeof(Constraint)));
}

void CConstraintParticles::AddSoftConstraint(const std::string& name, const std::string& a, const std::string& b,
                                             float rest) {
  int32_t ia = FindParticle(a), ib = FindParticle(b);
  if (ia < 0 || ib < 0) return;
  m_softConstraints.push_back({name, ia, ib, rest});
  m_kept.Change(0, KeptText::EntryBytes(name.size(), sizeof(Constraint)));
}

void CConstraintParticles::AddBone(const std::string& name, const std::string& origin, const std::string& p0,
                                   const std::string& p1, const std::string& p2, const std::string& p3) {
  Bone bone;
  bone.name = name;
  // A name that is not found stays -1, even if the particle is added later, and UpdateBone then
  // leaves the bone at the default matrix.
  bone.origin = FindParticle(origin);
  const std::string* axes[4] = {&p0, &p1, &p2, &p3};
  for (int i = 0; i < 4; ++i) bone.axis[i] = FindParticle(*axes[i]);
  m_bones.push_back(bone);
  m_kept.Change(0, KeptText::EntryBytes(name.size(), sizeof(Bone)));
}

void CConstraintParticles::SetInvMass(const std::string& name, float weight) {
  // Zero pins the particle: Integrate skips it and its share of a constraint's correction is
  // nothing.
  if (Particle* particle = Find(name)) particle->weight = weight;
}

void CConstraintParticles::SetFriction(const std::string& name, float friction) {
  if (Particle* particle = Find(name)) particle->friction = friction;
}

void CConstraintParticles::Accelerate(const std::string& name, const Vec3& acceleration) {
  if (Particle* particle = Find(name)) particle->acceleration = acceleration;
}

void CConstraintParticles::Move(const std::string& name, const Vec3& position) {
  Particle* particle = Find(name);
  if (!particle) return;
  // With both positions equal, the next Integrate sees no displacement to carry on, so the jump
  // adds no speed.
  particle->position = particle->previous = position;
  particle->acceleration = Vec3();
}

bool CConstraintParticles::GetPos(const std::string& name, Vec3& position) const {
  int32_t index = FindParticle(name);
  if (index < 0) return false;
  position = m_particles[index].position;
  return true;
}

float CConstraintParticles::GetDist(const std::string& a, const std::string& b) const {
  int32_t ia = FindParticle(a), ib = FindParticle(b);
  if (ia < 0 || ib < 0) return 0.0f;
  return (m_particles[ib].position - m_particles[ia].position).Length();
}

// --- The step.

void CConstraintParticles::Iterate(qorScene* scene, float dt) {
  if (!m_enabled) return;
  Integrate(dt);
  for (int32_t pass = 0; pass < m_iterations; ++pass) {
    // Soft before hard, so the hard distances have the last word in a pass.
    for (const Constraint& constraint : m_softConstraints) RelaxSoft(constraint);
    for (const Constraint& constraint : m_constraints) RelaxHard(scene, constraint);
  }
}

void CConstraintParticles::Integrate(float dt) {
  // An acceleration is halved before each use: a value of 8 acts as 4, then 2, then 1.
  for (Particle& particle : m_particles) particle.acceleration *= 0.5f;
  for (Particle& particle : m_particles) {
    Vec3 old = particle.position;
    if (particle.weight != 0.0f)
      particle.position += (old - particle.previous) + (particle.acceleration + m_gravity) * (dt * dt / particle.weight);
    particle.previous = old;
  }
}

// Gives h, the factor by which both relaxations scale d, positive when the pair is too far apart.
// With rest 2, length 4 and weights 1 and 1, h is 2 / (4 * 2) = 0.25, so each end moves 1 and they
// finish 2 apart. Two pinned ends give false: neither may move, and the division would be by zero.
bool CConstraintParticles::Measure(const Constraint& constraint, Vec3& d, float& length, float& h) const {
  const Particle& a = m_particles[constraint.a];
  const Particle& b = m_particles[constraint.b];
  float weights = a.weight + b.weight;
  if (weights == 0.0f) return false;
  d = b.position - a.position;
  length = std::max(d.Length(), kShortest);
  h = (length - constraint.rest) / (length * weights);
  return true;
}

void CConstraintParticles::RelaxSoft(const Constraint& constraint) {
  Vec3 d;
  float length, h;
  // Soft constraints only keep their particles apart.
  if (!Measure(constraint, d, length, h) || length >= constraint.rest) return;
  Particle& a = m_particles[constraint.a];
  Particle& b = m_particles[constraint.b];
  // h is negative here, so these signs push the two apart.
  a.position += d * (a.weight * kSoftStiffness * h);
  b.position -= d * (b.weight * kSoftStiffness * h);
}

void CConstraintParticles::RelaxHard(qorScene* scene, const Constraint& constraint) {
  Vec3 d;
  float length, h;
  if (!Measure(constraint, d, length, h)) return;
  Particle& a = m_particles[constraint.a];
  Particle& b = m_particles[constraint.b];
  // Collide needs the places before the correction as the start of the move.
  Vec3 fromA = a.position, fromB = b.position;
  a.position += d * (a.weight * h);
  b.position -= d * (b.weight * h);
  Collide(scene, a, fromA);
  Collide(scene, b, fromB);
}

void CConstraintParticles::Collide(qorScene* scene, Particle& particle, const Vec3& from) {
  CLevel* level = scene ? scene->GetLevel() : nullptr;
  if (!level) return;
  std::vector<SphereContact> contacts;
  level->QueryStaticObjects(particle.position, from, particle.radius, contacts);
  if (contacts.empty()) return;
  for (const SphereContact& contact : contacts) particle.position += contact.normal * contact.depth;
  // Friction is the share of the horizontal step that survives a contact. With previous x at 10, x
  // at 14 and friction 0.25, x becomes 11. A contact in a later pass damps again.
  const Vec3& previous = particle.previous;
  particle.position.x = previous.x + (particle.position.x - previous.x) * particle.friction;
  particle.position.z = previous.z + (particle.position.z - previous.z) * particle.friction;
}

// --- Bones and bound vertices.

bool CConstraintParticles::UpdateBone(Bone& bone) {
  // The loop below writes three columns; the last comes from the default matrix. A bone with a
  // missing particle keeps that matrix and counts as sound.
  bone.matrix = Matrix4();
  if (bone.origin < 0 || std::any_of(std::begin(bone.axis), std::end(bone.axis), [](int32_t i) { return i < 0; }))
    return true;
  auto at = [this](int32_t index) { return m_particles[index].position; };
  Vec3 y = at(bone.axis[1]) - at(bone.axis[0]);
  Vec3 w = at(bone.axis[3]) - at(bone.axis[2]);
  // Measured before normalizing, while the lengths still tell something. The cross product of unit
  // vectors is as long as the sine of their angle, so it nears zero as the axes line up.
  bool sound = y.Length() >= kDegenerate && w.Length() >= kDegenerate &&
               Cross(y.Normalized(), w.Normalized()).Length() >= kDegenerate;
  y.Normalize();
  w.Normalize();
  // y keeps its direction, while z comes out as the part of w square to y, so the rows are
  // perpendicular even when the axes are not.
  Vec3 x = Cross(y, w).Normalized();
  Vec3 z = Cross(x, y).Normalized();
  const Vec3 rows[4] = {x, y, z, at(bone.origin)};
  for (int r = 0; r < 4; ++r) {
    bone.matrix.m[r][0] = rows[r].x;
    bone.matrix.m[r][1] = rows[r].y;
    bone.matrix.m[r][2] = rows[r].z;
  }
  return sound;
}

// Binds the vertices skinned to this track in the object's current pose. Bindings are appended, so
// for a vertex bound twice the later one wins in DeformVertices.
void CConstraintParticles::AssignVertices(const std::string& boneName, const std::string& trackName,
                                          CTemplateObject* object) {
  int32_t boneIndex = FindBone(boneName);
  CPMTemplate* model = object ? object->GetTemplate() : nullptr;
  if (boneIndex < 0 || !model) return;
  int32_t animationIndex = object->GetAnimation();
  const AlfAnimation* animation = model->GetAnimation(animationIndex);
  int32_t track = animation ? model->FindBone(animationIndex, trackName) : -1;
  if (track < 0) return;
  Bone& bone = m_bones[boneIndex];
  // A bone without a frame would bind the vertices through a singular inverse.
  if (!UpdateBone(bone)) {
    LogMessage(qorScene::GetInstance() ? qorScene::GetInstance()->GetConsole() : nullptr,
               "Bone [%s] has no frame: its particles coincide or line up", boneName.c_str());
    return;
  }
  const std::vector<AlfMatrix>& frames = animation->tracks[track].frames;
  int32_t count = model->GetNumFrames(animationIndex);
  if (count <= 0 || frames.empty()) return;
  // Wraps the frame into the animation: of 10 frames, 23 gives 3, and -1 stays -1 under % and
  // becomes 9 below. The track may still hold fewer frames than that.
  int32_t frame = TruncateSaturated(object->GetFrame()) % count;
  if (frame < 0) frame += count;
  if (static_cast<size_t>(frame) >= frames.size()) return;
  Matrix4 inverse = bone.matrix;
  inverse.Invert();
  const Matrix4& draw = object->GetDrawMatrix();
  for (size_t i = 0; i < animation->skins.size(); ++i) {
    const AlfSkin& skin = animation->skins[i];
    if (skin.track != track) continue;
    // Taken through the inverse frame, the position becomes an offset that stays fixed while the
    // bone moves. The skin record's index serves as the vertex number.
    Vec3 world = SkinPosition(skin, frames[frame]).TransformCoord(draw);
    m_bindings.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(boneIndex), world.TransformCoord(inverse)});
  }
}

void CConstraintParticles::DeformVertices(Vec4* vertices, uint32_t count, CTemplateObject* object) {
  for (Bone& bone : m_bones) UpdateBone(bone);
  if (!vertices || !object) return;
  Vec3 translation = object->GetDrawMatrix().GetTranslation();
  for (const Binding& binding : m_bindings) {
    // Skin records name vertices the object may not have.
    if (binding.vertex >= count) continue;
    // Only the draw matrix's translation is taken out, so the result stays along the world axes.
    Vec3 p = binding.offset.TransformCoord(m_bones[binding.bone].matrix) - translation;
    vertices[binding.vertex].x = p.x;
    vertices[binding.vertex].y = p.y;
    vertices[binding.vertex].z = p.z;
  }
}
