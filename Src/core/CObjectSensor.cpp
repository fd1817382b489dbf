/*
 * Keeps two lists of registered objects and answers proximity questions from one while the other
 * fills. m_current decides their roles: Register writes to either, IsFree and FindInCone walk the
 * read list, and Update exchanges the roles once a frame. Both queries ask GetObjectInfo for
 * centre and radius at the time of the query, so they use an object's present place, not the one
 * it had when it registered.
 */
#include "core/CObjectSensor.h"

#include <cmath>

#include "core/CTemplateObject.h"

bool CObjectSensor::CreateDeviceObjects(IDirect3DDevice8*, qorScene*) {
  Reset();
  return true;
}

bool CObjectSensor::InitialUpdate(qorScene*, CLevel*) {
  Reset();
  return true;
}

bool CObjectSensor::Update(qorScene*) {
  // The clearing must come before the flip: the list just read is emptied to collect the next
  // frame, and the filled one becomes readable.
  std::vector<CTemplateObject*>().swap(ReadList());
  m_current = !m_current;
  return true;
}

int32_t CObjectSensor::Render(IDirect3DDevice8*, qorScene*) { return 1; }

void CObjectSensor::Reset() {
  m_current = true;
  m_listA.clear();
  m_listB.clear();
}

void CObjectSensor::Register(CTemplateObject* object, bool nextFrame) {
  if (!object || !object->GetTemplate()) return;
  (nextFrame ? NextList() : ReadList()).push_back(object);
}

void CObjectSensor::Forget(const CSceneObject* object) {
  auto same = [object](const CTemplateObject* listed) { return static_cast<const CSceneObject*>(listed) == object; };
  std::erase_if(m_listA, same);
  std::erase_if(m_listB, same);
}

bool CObjectSensor::IsFree(const CTemplateObject* asking, const Vec3& position, float radius) const {
  for (CTemplateObject* object : ReadList()) {
    if (object == asking) continue;
    Vec3 centre;
    float objectRadius;
    GetObjectInfo(object, centre, objectRadius);
    float dx = centre.x - position.x, dz = centre.z - position.z;
    float reach = objectRadius + radius;
    // Touching circles still count as free: radii 1 and 2 at a distance of 3 give 9 < 9.
    if (dx * dx + dz * dz < reach * reach) return false;
  }
  return true;
}

bool CObjectSensor::FindInCone(const CTemplateObject* asking, const Vec3& apex, const Vec3& axis, float halfAngle,
                               float range, std::vector<CTemplateObject*>& found) const {
  const ConeQuery cone = {apex, axis, halfAngle, range};
  for (CTemplateObject* object : ReadList()) {
    if (object == asking) continue;
    Vec3 centre;
    float radius;
    GetObjectInfo(object, centre, radius);
    if (TestCone(cone, centre, radius)) found.push_back(object);
  }
  return !found.empty();
}

CPMTemplate* CObjectSensor::GetObjectInfo(CTemplateObject* object, Vec3& position, float& radius) {
  CPMTemplate* modelTemplate = object->GetTemplate();
  position = object->GetDrawMatrix().GetTranslation();
  radius = object->GetTemplateRadius();
  return modelTemplate;
}

bool CObjectSensor::TestCone(const ConeQuery& cone, const Vec3& centre, float radius) {
  Vec3 v = centre - cone.apex;
  float distance = v.Length();
  if (distance - cone.range > radius) return false;
  // Moving the apex back by r / sin(angle) grows the cone by the sphere's radius.
  float s = std::sin(cone.halfAngle), c = std::cos(cone.halfAngle);
  // With a half-angle of 30 degrees and a radius of 1 the apex moves back by 1 / 0.5 = 2.
  Vec3 e = centre - (cone.apex - cone.axis * (radius / s));
  float ea = Vec3Dot(e, cone.axis);
  if (ea <= 0.0f) return false;
  if (ea * ea < c * c * Vec3Dot(e, e)) return false;
  float va = Vec3Dot(v, cone.axis);
  if (va >= 0.0f) return true;
  // The centre lies behind the apex.
  float vv = Vec3Dot(v, v);
  // Nearest to such a centre is either the cone's side, which the grown cone has already settled,
  // or the apex itself, which the sphere must then reach.
  if (s * s * vv > va * va) return true;
  return vv <= radius * radius;
}
