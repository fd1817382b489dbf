#include "physics/CCar.h"

#include <new>

CSceneObject* CreateCar() { return new (std::nothrow) CCar; }
