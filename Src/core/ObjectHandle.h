#pragma once
// How scripts hold scene objects: a Lua number that names one object for the whole run. Each
// object takes a number that no other object, earlier or later, takes, so the handle of a
// deleted object never comes back as another one. Scripts can pass any number: a number that
// names no live object is no object.
#include <cstdint>

class CSceneObject;

// 0 for null and for an address where no object lives.
double ObjectToHandle(const CSceneObject* object);
// The number is truncated toward zero first. Null for 0, for a number that never named an
// object and for the handle of a deleted one.
CSceneObject* HandleToObject(double handle);

// For CSceneObject's constructors and destructor only.
void RegisterLiveObject(CSceneObject* object);
void UnregisterLiveObject(CSceneObject* object);

// An object kept across frames that lives elsewhere: it reads as null once deleted.
class ObjectLink {
 public:
  ObjectLink() = default;
  ObjectLink(const CSceneObject* object) : m_handle(ObjectToHandle(object)) {}
  CSceneObject* Get() const { return HandleToObject(m_handle); }
  double GetHandle() const { return m_handle; }

 private:
  double m_handle = 0.0;
};
