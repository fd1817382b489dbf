#pragma once
// How scripts hold scene objects: a Lua number carrying the object's address. Scripts can pass
// any number, so a handle becomes an object again only through the set of live objects: a
// number that names no live object is no object, and nothing is ever read at its address.
#include <cstdint>

class CSceneObject;

// 0 for null.
double ObjectToHandle(const CSceneObject* object);
// The number is truncated toward zero first. Null for 0, for a number that never named an
// object and for the handle of a deleted one.
CSceneObject* HandleToObject(double handle);

// For CSceneObject's constructors and destructor only.
void RegisterLiveObject(CSceneObject* object);
void UnregisterLiveObject(CSceneObject* object);
