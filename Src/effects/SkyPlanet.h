#pragma once
// A textured sphere that orbits the sky on the great circle perpendicular to its axis.
#include <string>

#include "core/Matrix4.h"
#include "core/Vec3.h"

class CTexture;

struct SkyPlanet {
  // Units from the camera to the planet's centre.
  static constexpr float kDistance = 15000.0f;

  std::string name;             // "Planets\" and the script's name
  CTexture* texture = nullptr;  // the scene's, not owned
  float size = 0.0f;            // scale of the radius-20 sphere
  float spinAngle = 0.0f;       // radians
  float spinRate = 0.0f;        // radians per second
  float orbitAngle = 0.0f;      // radians
  float orbitRate = 0.0f;       // as the script gave it
  Vec3 axis;                    // unit length

  // The unit vector from the camera towards the planet: the axis' perpendicular turned about
  // the axis by the orbit angle.
  Vec3 GetDirection() const;
  Vec3 GetCentre(const Vec3& camera) const { return GetDirection() * kDistance + camera; }
  // From the camera-space position to the terminator texture: the planet seen along the line
  // of sight, its radius 20 x size a disc of 0.5 x 20 / 970 about the texture's centre.
  Matrix4 GetTerminatorTransform(const Matrix4& cameraMatrix, const Vec3& camera) const;
};
