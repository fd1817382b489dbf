/*
 * Answers the console for an on/off effect by comparing the first token with the toggle's word and
 * flipping the caller's flag.
 */
#include "effects/ToggleWord.h"

#include "core/CConsole.h"
#include "core/ConsoleCommand.h"
#include "core/qorScene.h"

void RunToggleWord(qorScene* scene, int32_t id, void* data, const ToggleWord& toggle, bool& flag) {
  if (id != kCommandConsole || !data) return;
  const std::vector<std::string>& tokens = static_cast<ConsoleCommand*>(data)->tokens;
  if (tokens.empty()) return;
  if (tokens[0] == toggle.word) {
    // Logged before the flip, so flag still holds the old state.
    LogMessage(scene->GetConsole(), flag ? toggle.offLine : toggle.onLine);
    flag = !flag;
  } else if (tokens[0] == "help") {
    LogMessage(scene->GetConsole(), toggle.helpLine);
  }
}
