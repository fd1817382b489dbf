#pragma once
// The editor's grid and tiles belong to the level, and a level script may destroy any of them
// between two frames: each is held by its handle, so it reads as null once deleted, and an
// object made later where it lived is never taken for it. It reads as the pointer it holds, so
// callers use it as they would the object.
#include "core/ObjectHandle.h"

template <class Object>
class LevelObjectLink {
 public:
  LevelObjectLink(Object* object = nullptr) : m_link(object) {}
  // The handle was taken from an Object, and no other object ever takes it.
  Object* Get() const { return static_cast<Object*>(m_link.Get()); }
  operator Object*() const { return Get(); }
  Object* operator->() const { return Get(); }
  double GetHandle() const { return m_link.GetHandle(); }

 private:
  ObjectLink m_link;
};
