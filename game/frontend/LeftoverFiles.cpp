#include "frontend/LeftoverFiles.h"

#include <chrono>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/PathResolver.h"
#include "platform/win32/Registry.h"

namespace {
// Earlier builds wrote a save beside its file under this suffix. A save takes a moment; a younger
// one may be a save in progress in another copy of the game.
constexpr char kSavePartSuffix[] = ".part";
constexpr std::chrono::seconds kSaveInProgress{10};
}  // namespace

void RemoveLeftoverFiles() {
  RemoveReplaceLeftovers(ResolvePath("Config.ini"));
  RemoveRegistryLeftovers();
  RemoveReplaceLeftovers(ResolvePath("EditorMaps"), "*.qorm");
  RemoveReplaceLeftovers(".", "*.gcf");
  RemoveReplaceLeftovers(ResolvePath("Saved Games"), "*.pgn");
  RemoveStaleFiles(ResolvePath("Saved Games"), std::string("*.pgn") + kSavePartSuffix, kSaveInProgress);
}
