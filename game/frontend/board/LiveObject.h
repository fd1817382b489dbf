#pragma once
// The board's parts and the level's objects go at different times: an object kept across frames
// is held by its handle, so it reads as null once deleted, and an object made later where it
// lived is not taken for it.
#include "core/CSceneObject.h"
#include "core/ObjectHandle.h"

template <class Object>
class LiveObject {
 public:
  LiveObject() = default;
  LiveObject(Object* object) : m_link(object) {}
  // Null once the object is deleted. The handle was taken from an Object, and no other object
  // ever takes it.
  Object* Get() const { return static_cast<Object*>(m_link.Get()); }
  friend bool operator==(const LiveObject& held, const Object* object) { return held.Get() == object; }

 private:
  ObjectLink m_link;
};
