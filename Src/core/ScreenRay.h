#pragma once
// The world points under a pixel on the near and the far clip plane, through the scene's
// viewport, projection and view with no world transform: the pick ray of clicks and scripts.
#include "core/Vec3.h"

class qorScene;

// False, leaving the points, before the device gives the scene a viewport.
bool ScreenPickRay(const qorScene& scene, float x, float y, Vec3& nearPoint, Vec3& farPoint);
