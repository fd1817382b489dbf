#pragma once
// A template object drawn into the control's rectangle by a camera circling it, in a viewport of
// its own with its own depth; the Ex view puts a translucent disc behind the model.
#include "core/ObjectHandle.h"
#include "gui/CGUIObject.h"
#include "platform/d3d8/d3d8.h"

class CTemplateObject;

class CGUIModelView : public CGUIObject {
 public:
  // The object is shown, never owned; one that is deleted or leaves its level is let go.
  CGUIModelView(int32_t x, int32_t y, int32_t width, int32_t height, CTemplateObject* object, float distance);

  // Turns the camera by the frame time, a radian a second.
  void Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;
  CGUIObject* HitHover(int32_t px, int32_t py) override { return HitTestRect(this, px, py); }
  void OnClick(int32_t px, int32_t py) override;

  // The camera stands 10 beyond the diagonal of the object's model box as the object scales
  // it; null, or an object without a model, keeps the distance.
  void SetObject(CTemplateObject* shown);
  CTemplateObject* GetObject() const { return object; }

  float angle = 0.0f;  // radians about the vertical
  float distance;
  bool autoRotate = true;
  float baseDistance = 0.0f;  // chosen for the current object

 protected:
  // The object, or null from when it is deleted or leaves its level: a level script may destroy
  // it at any point of the frame.
  CTemplateObject* ObjectStillShown();

 private:
  CTemplateObject* object;
  ObjectLink m_link;  // the object's handle, which a later object at its address does not take
};

class CGUIModelViewEx : public CGUIModelView {
 public:
  using CGUIModelView::CGUIModelView;

  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;

  D3DCOLOR ringColour = 0x6400FFA6;
};
