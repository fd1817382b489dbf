/*
 * Makes the plain physics object on the heap, with non-throwing new.
 */
#include "physics/CBox.h"

#include <new>

CSceneObject* CreateBox() { return new (std::nothrow) CBox; }
