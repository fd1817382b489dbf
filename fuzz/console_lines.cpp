// Console lines as the player types them and as "autoexec.cfg" holds them: settings, console
// variables, key bindings and the console's own commands, run by the console of a scene.
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/CConsole.h"
#include "core/qorScene.h"

namespace {

constexpr size_t kMostLines = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: it would outlive the scratch folder its console may write into.
  static qorScene& scene = *new qorScene();
  CConsole* console = scene.GetConsole();
  std::istringstream lines(fuzz::Text(data, size));
  std::string line;
  for (size_t count = 0; count < kMostLines && std::getline(lines, line); ++count)
    console->Execute(line.c_str(), false, &scene);
  fuzz::WriteScratchFile("autoexec.cfg", data, size);
  console->ExecFile("autoexec.cfg", false, &scene);
  return 0;
}
