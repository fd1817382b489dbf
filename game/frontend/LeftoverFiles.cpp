#include "frontend/LeftoverFiles.h"

#include <chrono>
#include <string>

#include "frontend/CSaveGameWindow.h"
#include "platform/AtomicFile.h"
#include "platform/PathResolver.h"
#include "platform/win32/Registry.h"

namespace {
// A save takes a moment; a younger ".part" may be a save in progress in another copy of the game.
constexpr std::chrono::seconds kSaveInProgress{10};
}  // namespace

void RemoveLeftoverFiles() {
  RemoveReplaceLeftovers(ResolvePath("Config.ini"));
  RemoveRegistryLeftovers();
  RemoveReplaceLeftovers(ResolvePath("EditorMaps"), "*.qorm");
  RemoveReplaceLeftovers(".", "*.gcf");
  RemoveStaleFiles(ResolvePath("Saved Games"), std::string("*.pgn") + kSavePartSuffix, kSaveInProgress);
}
