/*
 * Asks before a saved game is replaced: Ask stores the name and shows the question, and OnYes or
 * OnNo then acts on it.
 */
#include "frontend/COverwriteWindow.h"

#include <cstdio>

#include "core/qorScene.h"
#include "frontend/CSaveGameWindow.h"
#include "frontend/GUIBuilder.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"
#include "gui/CGUILabel.h"

COverwriteWindow::COverwriteWindow(qorScene* scene)
    : CQuestionWindow(scene, {.window = "Overwrite",
                              .width = 300,
                              .text = Translate("Would you like to overwrite existing game ?"),
                              .textWidth = 275,
                              .wrap = true,
                              .no = Translate("Cancel"),
                              .noWidth = ButtonWidth(Translate("Cancel"))}) {}

void COverwriteWindow::Ask(qorScene* scene, const std::string& name) {
  ShowInFront(scene, "Overwrite");
  char prompt[256];
  // A very long name is cut to the buffer in the question only; fileName below keeps it whole for
  // saving.
  std::snprintf(prompt, sizeof prompt, "%s  '%s' ?", Translate("Would you like to overwrite existing game"), name.c_str());
  promptLabel->text = prompt;
  fileName = name;
  // The label's height must be right before the rows are laid out, and the window's height follows
  // from them.
  promptLabel->FitHeightToText(scene);
  LayoutChildren();
  SetSize(width, contentHeight + 32);
}

void COverwriteWindow::OnYes(qorScene* scene) {
  if (auto* save = FindGameWindow<CSaveGameWindow>(scene, "SaveGame")) {
    Hide(scene);
    // The scene resumes only after a successful save. Without a save window this question stays
    // open.
    if (save->SaveGame(scene, fileName)) scene->Resume();
  }
}

void COverwriteWindow::OnNo(qorScene* scene) {
  Hide(scene);
  // Back to the save window, where another name can be chosen.
  ShowWindow(scene, "SaveGame", true);
}
