/*
 * Turns a planet's orbit angle into a direction and builds from it the transform for its
 * terminator texture, afresh at each call.
 */
#include "effects/SkyPlanet.h"

#include <cmath>

#include "core/DeviceMatrix.h"
#include "platform/d3dx/D3DXMath.h"

Vec3 SkyPlanet::GetDirection() const {
  Matrix4 orbit;
  orbit.RotationAxis(axis, orbitAngle);
  return axis.Perpendicular().TransformCoord(orbit).Normalized();
}

Matrix4 SkyPlanet::GetTerminatorTransform(const Matrix4& cameraMatrix, const Vec3& camera) const {
  const Vec3 direction = GetDirection();
  Matrix4 toCentre, scale, bias;
  toCentre.Translation(-GetCentre(camera));
  D3DXVECTOR3 eye(0, 0, 0), at(direction.x, direction.y, direction.z);
  // Straight up the look-at has no sideways axis: take one across the sky instead.
  D3DXVECTOR3 up = std::fabs(direction.y) > 0.999f ? D3DXVECTOR3(0, 0, 1) : D3DXVECTOR3(0, 1, 0);
  D3DXMATRIX lookAt;
  D3DXMatrixLookAtLH(&lookAt, &eye, &at, &up);
  float shrink = 1.0f / (970.0f * size);
  scale.Scaling(shrink, shrink, shrink);
  // Maps x and y from -1..1 onto 0..1, which puts the planet's centre at (0.5, 0.5).
  bias.m[0][0] = bias.m[1][1] = 0.5f;
  bias.m[3][0] = bias.m[3][1] = 0.5f;
  // Applied left to right: camera space to world, planet's centre to the origin, line of sight
  // onto z, then texture range.
  return cameraMatrix * toCentre * FromD3DMatrix(lookAt) * scale * bias;
}
