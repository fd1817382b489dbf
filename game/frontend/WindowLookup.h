#pragma once
// The game's windows find each other by name; a window that is missing is skipped.
#include "gui/CGUIManager.h"

class qorScene;

void ShowWindow(qorScene* scene, const char* name, bool shown);
// Shown and raised above the others.
void ShowInFront(qorScene* scene, const char* name);
CGUIManager* GetGUI(qorScene* scene);

template <typename T>
T* FindGameWindow(qorScene* scene, const char* name) {
  CGUIManager* gui = GetGUI(scene);
  return gui ? gui->FindWindow<T>(name) : nullptr;
}
