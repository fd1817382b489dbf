// Shadow coverage files: applied to coverages of a few vertex counts (the file's count must
// match), then saved again and read back, as the level's "save" and "load" words do.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "core/qorScene.h"
#include "render/CShadowCoverage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: it would outlive the scratch folder its console may write into.
  static qorScene& scene = *new qorScene();
  std::string path = fuzz::WriteScratchFile("coverage.dat", data, size);
  std::string copy = fuzz::ScratchDirectory() + "/copy.dat";
  for (size_t vertices : {0, 1, 3, 64}) {
    CShadowCoverage coverage;
    coverage.GetVertices().resize(vertices);
    coverage.Load(&scene, path);
    if (coverage.Save(copy)) coverage.Load(&scene, copy);
  }
  std::remove(copy.c_str());
  return 0;
}
