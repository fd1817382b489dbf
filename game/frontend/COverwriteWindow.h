#pragma once
// "Overwrite": asks before a saved game is replaced.
#include <string>

#include "frontend/CQuestionWindow.h"

class COverwriteWindow : public CQuestionWindow {
 public:
  explicit COverwriteWindow(qorScene* scene);
  // Shown in front, asking about the slot of this name.
  void Ask(qorScene* scene, const std::string& name);

  std::string fileName;

 protected:
  void OnYes(qorScene* scene) override;
  void OnNo(qorScene* scene) override;
};
