#pragma once
// Lets moving objects find each other without scanning the level. Cars and characters register
// every frame; queries then ask for a free spot or for what lies in a view cone. Registrations
// are double-buffered so that every query of a frame sees the same, complete set of objects
// however the registering objects are ordered.
#include <cstdint>
#include <vector>

#include "core/CSceneObject.h"
#include "core/Vec3.h"

class CPMTemplate;
class CTemplateObject;

// The axis is unit length; the half-angle is in radians, strictly between 0 and pi/2.
struct ConeQuery {
  Vec3 apex;
  Vec3 axis;
  float halfAngle;
  float range;
};

class CObjectSensor : public CSceneObject {
 public:
  CObjectSensor() = default;

  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  // Once a frame: the registrations for the next frame become the ones queries read.
  bool Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;

  // With nextFrame clear the object is seen by the rest of this frame's queries; with it set,
  // by the next frame's. Objects without a template are not registered.
  void Register(CTemplateObject* object, bool nextFrame);
  // The sensor does not own what it lists: a level calls this for every object it lets go, so
  // that no query of the rest of the frame or the next one reaches a deleted object.
  void Forget(const CSceneObject* object);
  // False when another registered object's sphere overlaps the circle in the x-z plane.
  bool IsFree(const CTemplateObject* asking, const Vec3& position, float radius) const;
  // Appends, in registration order, every other object whose sphere the cone takes in; true when
  // found holds anything afterwards.
  bool FindInCone(const CTemplateObject* asking, const Vec3& apex, const Vec3& axis, float halfAngle, float range,
                  std::vector<CTemplateObject*>& found) const;

  // The translation of the object's draw matrix and its template's radius; the template.
  static CPMTemplate* GetObjectInfo(CTemplateObject* object, Vec3& position, float& radius);
  static bool TestCone(const ConeQuery& cone, const Vec3& centre, float radius);

 private:
  void Reset();
  const std::vector<CTemplateObject*>& ReadList() const { return m_current ? m_listB : m_listA; }
  std::vector<CTemplateObject*>& ReadList() { return m_current ? m_listB : m_listA; }
  std::vector<CTemplateObject*>& NextList() { return m_current ? m_listA : m_listB; }

  std::vector<CTemplateObject*> m_listA;
  std::vector<CTemplateObject*> m_listB;
  bool m_current = true;  // queries read list B while set
};
