/*
 * Looks a window up by name through the scene's GUI manager on each call and keeps no pointer; a
 * null scene, a missing manager or an unknown name ends the call with nothing changed.
 */
#include "frontend/WindowLookup.h"

#include "core/qorScene.h"
#include "gui/CGUIManager.h"
#include "gui/CGUIObject.h"

CGUIManager* GetGUI(qorScene* scene) { return scene ? scene->GetGUIManager() : nullptr; }

void ShowWindow(qorScene* scene, const char* name, bool shown) {
  CGUIManager* gui = GetGUI(scene);
  CGUIObject* window = gui ? gui->FindWindow(name) : nullptr;
  if (!window) return;
  if (shown)
    window->Show(scene);
  else
    window->Hide(scene);
}

void ShowInFront(qorScene* scene, const char* name) {
  CGUIManager* gui = GetGUI(scene);
  CGUIObject* window = gui ? gui->FindWindow(name) : nullptr;
  if (!window) return;
  window->Show(scene);
  gui->BringToFront(window);
}
