#pragma once
// "Overwrite": asks before a saved game is replaced.
#include <string>

#include "frontend/CGUIFrameWindow.h"

class CGUILabel;
class CGUITextItem;

class COverwriteWindow : public CGUIFrameWindow {
 public:
  explicit COverwriteWindow(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  // Shown in front, asking about the slot of this name.
  void Ask(qorScene* scene, const std::string& name);

  CGUILabel* promptLabel = nullptr;
  CGUITextItem* yesButton = nullptr;
  CGUITextItem* cancelButton = nullptr;
  std::string fileName;
};
