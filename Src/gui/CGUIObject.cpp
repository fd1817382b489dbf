/*
 * Gives controls their shared behaviour, chiefly the way from a mouse release to an event. A
 * release becomes a click on the control, whose OnClick may call PostEvent; that climbs to the
 * root and queues the event there, and DispatchEvents on the root hands it to OnEvent.
 */
#include "gui/CGUIObject.h"

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "gui/CGUIManager.h"
#include "platform/crt/CrtString.h"
#include "render/CTexture.h"

CGUIObject::~CGUIObject() {
  // Without a scene instance there is no manager to tell, so a control may outlive the scene.
  if (qorScene* scene = qorScene::GetInstance()) scene->GetGUIManager()->OnControlDestroyed(this);
}

CGUIObject* CGUIObject::FindByName(const char* searched) {
  return searched && crt::stricmp(name.c_str(), searched) == 0 ? this : nullptr;
}

IDirect3DTexture8* CGUIObject::FontSheet(const CConsole& console) const {
  return font && font->GetD3DTexture() ? font->GetD3DTexture() : console.GetFontTexture();
}

void CGUIObject::MoveBy(int32_t dx, int32_t dy) {
  x += dx;
  y += dy;
}

void CGUIObject::SetSize(int32_t newWidth, int32_t newHeight) {
  width = newWidth;
  height = newHeight;
}

bool CGUIObject::OnLeftRelease(int32_t px, int32_t py) {
  OnClick(px, py);
  return true;
}

bool CGUIObject::OnRightRelease(int32_t px, int32_t py) {
  OnRightClick(px, py);
  return true;
}

void CGUIObject::PostEvent(CGUIObject* source, int32_t code, intptr_t eventId) {
  // A control without a parent is its own root. The climb ends only if the parent links form no
  // cycle.
  CGUIObject* root = this;
  while (root->parent) root = root->parent;
  root->m_eventQueue.push_back({source, code, eventId});
}

void CGUIObject::DispatchEvents(qorScene* scene) {
  // Events posted by the handlers land in the emptied queue and wait for the next update.
  m_dispatchList.insert(m_dispatchList.end(), m_eventQueue.begin(), m_eventQueue.end());
  m_eventQueue.clear();
  for (size_t i = 0; i < m_dispatchList.size(); ++i) OnEvent(scene, m_dispatchList[i]);
  m_dispatchList.clear();
}

CGUIObject* HitTestRect(CGUIObject* control, int32_t px, int32_t py) {
  return RectContains(control->GetRect(), px, py) ? control : nullptr;
}
