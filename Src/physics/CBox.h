#pragma once
// The plain physics object, made by the scene's model factory for "box".
#include "physics/CPhysicsObject.h"

class CBox : public CPhysicsObject {};

// The model factory's callback: a new object, or null when memory runs out.
CSceneObject* CreateBox();
