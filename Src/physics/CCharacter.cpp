#include "physics/CCharacter.h"

#include <new>

CSceneObject* CreateCharacter() { return new (std::nothrow) CCharacter; }
