/*
 * Confirms leaving the program: yes runs the console command "exit", no returns to the main menu.
 * Either answer hides this window first, so it does not stay open over what follows. Layout and
 * click handling come from the question window.
 */
#include "frontend/CQuitWindow.h"

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"

CQuitWindow::CQuitWindow(qorScene* scene)
    : CQuestionWindow(scene, {.window = "Quit",
                              .width = 300,
                              .text = Translate("Are you sure ?"),
                              .textWidth = 275,
                              .wrap = true,
                              .no = Translate("No"),
                              .noWidth = 100}) {}

void CQuitWindow::OnYes(qorScene* scene) {
  Hide(scene);
  scene->GetConsole()->Execute("exit", true, scene);
}

void CQuitWindow::OnNo(qorScene* scene) {
  Hide(scene);
  ShowInFront(scene, "MainMenu");
}
