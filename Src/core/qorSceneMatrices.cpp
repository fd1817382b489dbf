// The scene's transforms: the four matrices, the two projections and the camera.
#include <cmath>

#include "core/CLevel.h"
#include "core/CScriptHost.h"
#include "core/DeviceMatrix.h"
#include "core/MathHelpers.h"
#include "core/EngineSettings.h"
#include "platform/d3dx/D3DXMath.h"
#include "core/qorLibErrors.h"
#include "core/qorScene.h"

namespace {
constexpr float kDegreesToRadians = kPi / 180.0f;

Matrix4 perspective(float fovRadians, float aspect, float nearPlane, float farPlane) {
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, fovRadians, aspect, nearPlane, farPlane);
  return FromD3DMatrix(projection);
}

// The kind is used directly as an index into m_matrices, so a value outside the range must throw
// before the array is touched.
void checkKind(int32_t kind) {
  if (kind < qorScene::kMatrixWorld || kind > qorScene::kMatrixProjection)
    throw qorLib::ErrorInvalidParam("Invalid matrix type", ".\\Src\\qorScene", __LINE__);
}
}  // namespace

void qorScene::SetFOVAndClipPlanes(float fov, float nearPlane, float farPlane) {
  // Such a projection is singular and would turn every transformed point into NaN.
  if (!(fov > 0.0f && fov < 180.0f && nearPlane > 0.0f && farPlane > nearPlane && std::isfinite(farPlane))) return;
  // The negated test above also turns away NaN, for which each comparison is false. A refused call
  // leaves the earlier projection and planes in place.
  m_fov = fov;
  m_near = nearPlane;
  m_far = farPlane;
  // A viewport of zero height falls back to 4:3 rather than dividing by zero.
  float aspect = m_viewport.Height == 0 ? 4.0f / 3.0f
                                        : static_cast<float>(m_viewport.Width) / static_cast<float>(m_viewport.Height);
  float angle = fov * kDegreesToRadians;
  // Under water the fog ends the view, so the far plane follows the fog.
  bool underWater = ReadSetting(*this, setting::kWaterRefl) && IsCameraUnderWater() && !m_mirroredPass;
  float backgroundFar = underWater ? m_fog.end + 1000.0f : farPlane;
  // The offset grows with the depth range: planes at 1 and 1001 give 0.005 above water and 0.002
  // under it. It is taken from the requested far plane, not from the one that follows the fog.
  float shift = (farPlane - nearPlane) * (underWater ? 0.000002f : 0.000005f);
  m_backgroundProjection = perspective(angle, aspect, nearPlane, backgroundFar);
  // Moving both planes away by the offset gives the same point a slightly smaller depth than in
  // the background projection, so scene geometry wins the depth test where the two coincide.
  m_sceneProjection = perspective(angle, aspect, nearPlane + shift, backgroundFar + shift);
  m_matrices[kMatrixProjection] = m_backgroundProjection;
  if (!m_frustumLocked) UpdateFrustum();
}

// The camera matrix is the inverse of the view and is refreshed with it. This has to happen before
// UpdateFrustum, which takes the camera position from it.
void qorScene::SetMatrix(int32_t kind, const Matrix4& matrix) {
  checkKind(kind);
  m_matrices[kind] = matrix;
  if (kind == kMatrixView) {
    m_matrices[kMatrixCamera] = matrix;
    m_matrices[kMatrixCamera].Invert();
  }
  if ((kind == kMatrixView || kind == kMatrixProjection) && !m_frustumLocked) UpdateFrustum();
}

const Matrix4& qorScene::GetMatrix(int32_t kind) const {
  checkKind(kind);
  return m_matrices[kind];
}

// Ignored in free flight, where the view is left as it stands. A script may replace both points:
// when LookAt_modifier answers, its first three numbers are the eye and the last three the target.
void qorScene::LookAt(const Vec3& eye, const Vec3& target, float roll) {
  if (m_freeFly) return;
  D3DXVECTOR3 from(eye.x, eye.y, eye.z), to(target.x, target.y, target.z);
  float modified[6];
  if (GetScriptHost()->CallEvent("LookAt_modifier", {eye.x, eye.y, eye.z, target.x, target.y, target.z}, modified)) {
    from = D3DXVECTOR3(modified[0], modified[1], modified[2]);
    to = D3DXVECTOR3(modified[3], modified[4], modified[5]);
  }
  D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &from, &to, &up);
  SetMatrix(kMatrixView, FromD3DMatrix(view));
  Matrix4 rolled;
  rolled.RotationZ(roll);
  // Multiplying on the right applies the roll after the view transform, so the picture turns about
  // the viewing axis and the eye stays where it is.
  SetMatrix(kMatrixView, m_matrices[kMatrixView] * rolled);
}

// The first transform the device rejects throws, and those after it in the table are not set.
void qorScene::ApplyTransforms(IDirect3DDevice8* device) {
  const struct {
    D3DTRANSFORMSTATETYPE state;
    int32_t kind;
  } kTransforms[] = {{D3DTS_WORLD, kMatrixWorld}, {D3DTS_VIEW, kMatrixView}, {D3DTS_PROJECTION, kMatrixProjection}};
  for (const auto& transform : kTransforms) {
    const D3DMATRIX matrix = ToD3DMatrix(m_matrices[transform.kind]);
    HRESULT result = device->SetTransform(transform.state, &matrix);
    if (FAILED(result)) throw qorLib::ErrorDXFail(static_cast<uint32_t>(result), ".\\Src\\qorScene", __LINE__);
  }
}

void qorScene::UpdateFrustum() {
  // View comes before projection because vectors are rows here, as in Direct3D. The translation of
  // the inverted view is the eye's position in the world.
  m_frustum.FromMatrix(m_matrices[kMatrixView] * m_matrices[kMatrixProjection]);
  m_cameraPosition = m_matrices[kMatrixCamera].GetTranslation();
}
