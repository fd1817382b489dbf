/*
 * Shows a scene object inside a control by borrowing the device and the scene's view matrix for
 * one draw. Render sets its own viewport and camera, clears the depth there, draws the object,
 * then puts back the viewport, the matrix and the GUI's render states. Update and Render both go
 * through ObjectStillShown first, so an object that has gone is dropped before it is used. The Ex
 * view draws its disc and then runs the same Render over it.
 */
#include "gui/CGUIModelView.h"

#include <cmath>

#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/DeviceMatrix.h"
#include "core/qorScene.h"
#include "gui/CGUIManager.h"
#include "gui/GUIDraw.h"
#include "gui/GUIShape.h"
#include "platform/d3dx/D3DXMath.h"
#include "render/CPMTemplate.h"

namespace {
constexpr float kDistanceBeyondBox = 10.0f;
constexpr float kEyeRise = 0.25f;
constexpr int32_t kDiscSegments = 32;

// Up is fixed to +y, which suits an eye standing further to the side than above; looking straight
// down would leave the view undefined.
Matrix4 lookAt(const Vec3& eye, const Vec3& target) {
  D3DXVECTOR3 from(eye.x, eye.y, eye.z), to(target.x, target.y, target.z), up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &from, &to, &up);
  return FromD3DMatrix(view);
}

bool isLeavingItsLevel(const CSceneObject& object) {
  const CLevel* level = object.GetOwnerLevel();
  return level && level->IsLeaving(&object);
}

void setDepth(IDirect3DDevice8* device, BOOL on) {
  device->SetRenderState(D3DRS_ZENABLE, on);
  device->SetRenderState(D3DRS_ZWRITEENABLE, on);
}
}  // namespace

CGUIModelView::CGUIModelView(int32_t left, int32_t top, int32_t w, int32_t h, CTemplateObject* shown, float eyeDistance)
    : distance(eyeDistance), object(shown), m_link(shown) {
  x = left;
  y = top;
  width = w;
  height = h;
}

void CGUIModelView::SetObject(CTemplateObject* shown) {
  if (shown && shown->GetTemplate()) {
    const CPMTemplate& model = *shown->GetTemplate();
    // A box diagonal of 40 at scale 0.5 gives 40 * 0.5 + 10 = 30.
    distance = baseDistance =
        (model.GetBoxMax() - model.GetBoxMin()).Length() * shown->GetUniformScale() + kDistanceBeyondBox;
  }
  object = shown;
  m_link = ObjectLink(shown);
}

CTemplateObject* CGUIModelView::ObjectStillShown() {
  // The handle is compared first: only while it still yields this object may the pointer be
  // followed to ask about the level.
  if (object && (m_link.Get() != object || isLeavingItsLevel(*object))) object = nullptr;
  return object;
}

void CGUIModelView::Update(qorScene* scene) {
  if (!ObjectStillShown() || !visible) return;
  if (autoRotate) angle += scene->GetDT();
  CGUIObject::Update(scene);
}

int32_t CGUIModelView::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect*) {
  if (!ObjectStillShown() || !visible) return 0;
  D3DVIEWPORT8 saved{};
  device->GetViewport(&saved);
  // The depth range is carried over from the current viewport; a negative x or y wraps to a huge
  // DWORD.
  const D3DVIEWPORT8 own{static_cast<DWORD>(x), static_cast<DWORD>(y), static_cast<DWORD>(width),
                         static_cast<DWORD>(height), saved.MinZ, saved.MaxZ};
  // A viewport the device refuses (off the screen, or empty) would leave the depth clear to the
  // whole screen.
  if (FAILED(device->SetViewport(&own))) return 1;
  const Vec3 target = object->GetWorldMatrix().GetTranslation();
  // With distance 40, angle 0 puts the eye at (0, 10, 40) from the object and a quarter turn at
  // (40, 10, 0).
  const Vec3 eye = target + Vec3(std::sin(angle) * distance, distance * kEyeRise, std::cos(angle) * distance);
  const Matrix4 savedView = scene->GetMatrix(qorScene::kMatrixView);
  scene->SetMatrix(qorScene::kMatrixView, lookAt(eye, target));
  // Clears depth alone, so the GUI already drawn underneath stays. It must follow SetViewport,
  // which confines the clear to this rectangle.
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  setDepth(device, TRUE);
  object->Render(device, scene);
  setDepth(device, FALSE);
  device->SetViewport(&saved);
  scene->SetMatrix(qorScene::kMatrixView, savedView);
  // The object's own Render may change states that the controls drawn after this one rely on.
  SetGUIRenderStates(device);
  return 1;
}

void CGUIModelView::OnClick(int32_t px, int32_t py) {
  if (IsShownAt(px, py)) PostEvent(this, kGUIEventClick, id);
}

int32_t CGUIModelViewEx::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  if (!ObjectStillShown() || !visible) return 0;
  const float halfWidth = static_cast<float>(width) * 0.5f, halfHeight = static_cast<float>(height) * 0.5f;
  GUIShape disc;
  // The radius is the mean of the half sides: 200 by 100 gives (100 + 50) * 0.5 = 75, so the disc
  // reaches 25 above and below the rectangle and is drawn without a clip.
  disc.BuildArc((halfWidth + halfHeight) * 0.5f, kDiscSegments, 0.0f, 360.0f);
  disc.BuildVertices();
  device->SetTexture(0, nullptr);
  DrawShape(disc, device, static_cast<int32_t>(static_cast<float>(x) + halfWidth),
            static_cast<int32_t>(static_cast<float>(y) + halfHeight), ringColour, nullptr, nullptr, 1.0f, 1.0f);
  return CGUIModelView::Render(device, scene, clip);
}
