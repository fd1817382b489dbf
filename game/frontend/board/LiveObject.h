#pragma once
// The board's parts and the level's objects go at different times; a pointer kept across
// frames is used only while the object it names still lives.
#include "core/CSceneObject.h"
#include "core/ObjectHandle.h"

inline bool IsLive(const CSceneObject* object) { return object && HandleToObject(ObjectToHandle(object)) == object; }
