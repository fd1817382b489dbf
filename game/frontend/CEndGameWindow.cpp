/*
 * Words the quit question, sizes the window to its translation and acts on the answer; both
 * answers hide the window first.
 */
#include "frontend/CEndGameWindow.h"

#include <cstring>

#include "frontend/CTarvaneGame.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"

namespace {
Question endGameQuestion() {
  const char* question = Translate("Quit to Main Menu ?");
  const int32_t width = EndGameWidth(question);
  return {.window = "EndGame",
          .width = width,
          .text = question,
          .textWidth = width - 50,
          .wrap = false,
          .no = Translate("No"),
          .noWidth = 100};
}
}  // namespace

// 13 pixels a byte with two bytes to spare, plus 50 for the margins: the 19 characters of the
// untranslated question give 13 * 21 + 50 = 323, of which the text gets 273.
int32_t EndGameWidth(const char* question) { return 13 * (static_cast<int32_t>(std::strlen(question)) + 2) + 50; }

CEndGameWindow::CEndGameWindow(qorScene* scene) : CQuestionWindow(scene, endGameQuestion()) {}

void CEndGameWindow::OnYes(qorScene* scene) {
  Hide(scene);
  if (CTarvaneGame* game = GetTarvaneGame(scene)) game->ReturnToMainMenu(scene);
}

void CEndGameWindow::OnNo(qorScene* scene) {
  Hide(scene);
  ShowWindow(scene, "GameMenu", true);
}
