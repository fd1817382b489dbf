// Model files (".pm"): the header and its arrays as the model template loads them, then the
// bounds and level-of-detail budget that loading sets up.
#include "FuzzSupport.h"
#include "render/CPMTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::WriteScratchFile("model.pm", data, size);
  CPMTemplate model("model");
  if (!model.Load(nullptr, path, nullptr, 0, false)) return 0;
  for (float lod : {0.0f, 0.5f, 1.0f}) model.VertexBudget(lod);
  return 0;
}
